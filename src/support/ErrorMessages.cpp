#include "support/ErrorMessages.hpp"

#include "support/NeverDestroyed.hpp"

#include <stdexcept>

namespace velora {

const std::map<int, std::string>& ErrorMessages::catalogue()
{
    // A function-local table, so that other load-time tables may use it safely.
    static const NeverDestroyed<std::map<int, std::string>> table{
#define ORDO_MESSAGE(name, id, text) {id, text},
#include "support/error_catalogue_data.inc"
#undef ORDO_MESSAGE
    };
    return *table;
}

namespace {
// Fill the table at load time, before any compile can start; without memory
// then, on first use (a throw here would end the process that loads the
// library).
[[maybe_unused]] const bool kCatalogueLoaded = [] {
    try {
        ErrorMessages::text(msg::kCommandWithoutValidRegister);
        return true;
    } catch (...) {
        return false;
    }
}();
}  // namespace

const std::string& ErrorMessages::text(int id)
{
    const auto& table = catalogue();
    const auto it = table.find(id);
    if (it == table.end()) {
        // Callers and tests rely on this wording, which this standard library
        // does not produce on its own.
        throw std::out_of_range("invalid map<K, T> key");
    }
    return it->second;
}

}  // namespace velora

#include "driver/Version.hpp"

#include <boost/algorithm/string/split.hpp>
#include <boost/lexical_cast.hpp>

#include <vector>

namespace velora {

uint32_t Version::packed() const noexcept
{
    return static_cast<uint32_t>((((major << 8) | minor) << 16) | (revision & 0xFFFF));
}

namespace {

// Leading signs and white space would pass a lexical conversion to an
// unsigned type ("-1" wraps), so only plain digits are numbers here.
bool isPlainNumber(const std::string& part)
{
    return !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

Version Version::fromString(const std::string& text)
{
    std::vector<std::string> parts;
    boost::algorithm::split(parts, text, [](char c) { return c == '.'; });
    Version version;
    uint64_t* const fields[] = {&version.major, &version.minor, &version.revision};
    for (std::size_t i = 0; i < parts.size() && i < 3; ++i) {
        uint64_t value = 0;
        if (!isPlainNumber(parts[i]) || !boost::conversion::try_lexical_convert(parts[i], value)) {
            return {};
        }
        *fields[i] = value;
    }
    return version;
}

Version ownVersion()
{
    // Every image carries it twice; read the text once per process.
    static const Version version = Version::fromString(ORDO_VERSION);
    return version;
}

}  // namespace velora

/*
 * Supplies the boost.system category "vl:kind" that names ErrorKind values, and builds error
 * conditions bound to its single instance.
 */
#include "support/ErrorKindCategory.hpp"

#include <array>

namespace velora {

namespace {

constexpr std::array<const char*, 10> kindTexts = {
    "Ok",          "Cancelled",     "Unknown",  "Not Found",   "Overwhelmed",
    "Bad Request", "Unimplemented", "Internal", "Unavailable", "Timeout",
};

const ErrorKindCategory kindCategoryInstance{};

}  // namespace

const char* ErrorKindCategory::name() const noexcept
{
    return "vl:kind";
}

std::string ErrorKindCategory::message(int value) const
{
    // Only the low 16 bits choose the text: 0x10005 reads as "Bad Request", and any kind of 10 or
    // above reads as "Unknown".
    const auto kind = static_cast<std::uint16_t>(static_cast<unsigned>(value) & 0xFFFFu);
    return kind < kindTexts.size() ? kindTexts[kind] : "Unknown";
}

const boost::system::error_category& errorKindCategory() noexcept
{
    return kindCategoryInstance;
}

boost::system::error_condition makeErrorKindCondition(ErrorKind kind) noexcept
{
    return boost::system::error_condition(static_cast<int>(kind), kindCategoryInstance);
}

}  // namespace velora

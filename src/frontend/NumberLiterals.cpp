#include "frontend/NumberLiterals.hpp"

#include "support/ShortenedText.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace velora {

namespace {

// The scanner hands over digits only, so the conversion cannot stop early.
// Out-of-range values saturate at the 64-bit limit before being narrowed.
uint64_t unsignedDigits(const char* digits, int base)
{
    return std::strtoull(digits, nullptr, base);
}

// Most literals are short: up to 19 decimal digits cannot overflow, so they
// need none of strtoull's checks.
uint64_t decimalDigits(const char* digits)
{
    uint64_t value = 0;
    const char* at = digits;
    for (; *at >= '0' && *at <= '9'; ++at) {
        if (at - digits == 19) {
            return unsignedDigits(digits, 10);
        }
        value = value * 10 + static_cast<uint64_t>(*at - '0');
    }
    return value;
}

}  // namespace

double hexLiteralValue(const char* digits)
{
    return static_cast<double>(static_cast<uint32_t>(unsignedDigits(digits, 16)));
}

double binaryLiteralValue(const char* digits)
{
    errno = 0;
    const uint64_t value = unsignedDigits(digits, 2);
    if (errno == ERANGE) {
        throw std::out_of_range("stoull argument out of range");
    }
    return static_cast<double>(value);
}

bool binaryLiteralFits(const char* digits)
{
    while (*digits == '0') {
        ++digits;
    }
    return std::strlen(digits) <= 64;
}

std::string binaryLiteralTooLong(const char* literal)
{
    return "binary literal " + shortenedText(literal) + " is too long: it has more than 64 significant digits";
}

double decimalLiteralValue(const char* digits)
{
    // As hexadecimal digits are: 3000000000 and 0xB2D05E00 are the same
    // number, the one a 32-bit register holds as -1294967296.
    return static_cast<double>(static_cast<uint32_t>(decimalDigits(digits)));
}

double realLiteralValue(const char* text)
{
    return std::strtod(text, nullptr);
}

}  // namespace velora

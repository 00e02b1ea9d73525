#include "builtins/FormatFieldLimit.hpp"

#include <cctype>
#include <cstring>

namespace velora {

namespace {

bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Characters that may stand between the numbers of one printf-style
// directive: argument marker, flags, the precision dot and the star.
bool isDirectiveFiller(char c)
{
    return c != '\0' && std::strchr("$-=_+ #'0.*", c) != nullptr;
}

// The numbers of the directive starting at `pos`, one past its '%'; returns
// false at the first one above the limit, and leaves `pos` after the
// directive's numeric part (after the closing '%' of "%N%"). The conversion
// letter and what follows are ordinary text to this scan, which cannot miss
// a number: Boost.Format reads numbers only before the conversion.
bool directiveWithinLimit(std::string_view format, std::size_t& pos)
{
    const bool bracketed = pos < format.size() && format[pos] == '|';
    if (bracketed) {
        ++pos;
    }
    const std::size_t start = pos;
    bool onlyDigits = true;
    while (pos < format.size() && (isDigit(format[pos]) || isDirectiveFiller(format[pos]))) {
        if (!isDigit(format[pos])) {
            onlyDigits = false;
            ++pos;
            continue;
        }
        int64_t number = 0;
        for (; pos < format.size() && isDigit(format[pos]); ++pos) {
            number = number * 10 + (format[pos] - '0');
            if (number > kMaxFormatField) {
                return false;
            }
        }
    }
    if (!bracketed && onlyDigits && pos > start && pos < format.size() && format[pos] == '%') {
        ++pos;
    }
    return true;
}

}  // namespace

bool formatFieldsWithinLimit(std::string_view format)
{
    std::size_t pos = 0;
    while ((pos = format.find('%', pos)) != std::string_view::npos) {
        ++pos;
        if (pos < format.size() && format[pos] == '%') {
            ++pos;
            continue;
        }
        if (!directiveWithinLimit(format, pos)) {
            return false;
        }
    }
    return true;
}

}  // namespace velora

/*
 * Matches node paths by forward scans over ASCII. matchHead checks a case-insensitive head, a
 * slash, a run of digits and a second slash, and each public matcher adds its own test of what
 * follows. Results are views into the caller's path, which must outlive them.
 */
#include "builtins/NodePathPatterns.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace velora {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A word character of the path patterns: ASCII letters, digits and '_'.
bool isWord(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase)
{
    // The second argument must already be lower case, since only text is lowered; sizes are
    // compared first, so std::equal never reads past lowerCase.
    return text.size() == lowerCase.size() &&
           std::equal(text.begin(), text.end(), lowerCase.begin(), [](char a, char b) { return lower(a) == b; });
}

// The run of digits at the start of text.
std::string_view leadingDigits(std::string_view text)
{
    const auto end = std::find_if_not(text.begin(), text.end(), isDigit);
    return text.substr(0, static_cast<std::size_t>(end - text.begin()));
}

// "<head>/<digits>/" at the start of path, head without regard to case: the
// digits, with tail set to what follows the second slash.
std::optional<std::string_view> matchHead(std::string_view path, std::string_view head, std::string_view& tail)
{
    // An empty head, as matchDevicePrefix passes, only demands a leading '/'. Example:
    // "AWGS/3/enable" with head "awgs" gives digits "3" and tail "enable"; "awgs/3" fails for want
    // of the second slash.
    if (path.size() <= head.size() || !equalsIgnoringCase(path.substr(0, head.size()), head) ||
        path[head.size()] != '/') {
        return std::nullopt;
    }
    const std::string_view afterHead = path.substr(head.size() + 1);
    const std::string_view digits = leadingDigits(afterHead);
    if (digits.empty() || digits.size() == afterHead.size() || afterHead[digits.size()] != '/') {
        return std::nullopt;
    }
    tail = afterHead.substr(digits.size() + 1);
    return digits;
}

}  // namespace

std::optional<DevicePrefixedPath> matchDevicePrefix(std::string_view path)
{
    std::string_view rest;
    const auto device = matchHead(path, "", rest);
    // A one-character rest such as "/1/a" is refused; "/1/awgs/0/enable" gives device "1" and rest
    // "awgs/0/enable".
    if (!device || rest.size() < 2 || !isWord(rest.back()) ||
        !std::all_of(rest.begin(), rest.end(), [](char c) { return isWord(c) || c == '/'; })) {
        return std::nullopt;
    }
    return DevicePrefixedPath{*device, rest};
}

std::optional<std::string_view> matchNumberedNode(std::string_view path, std::string_view head)
{
    std::string_view rest;
    const auto digits = matchHead(path, head, rest);
    if (!digits || rest.find_first_of("\n\r") != std::string_view::npos) {
        return std::nullopt;
    }
    return digits;
}

bool isSineOscSelect(std::string_view path)
{
    std::string_view rest;
    return matchHead(path, "sines", rest) && equalsIgnoringCase(rest, "oscselect");
}

std::uint32_t parsePathNumber(std::string_view digits)
{
    std::uint64_t number = 0;
    for (const char c : digits) {
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
        // Checking after each digit keeps number below 2^32 before the next multiply, so the
        // 64-bit accumulator cannot wrap; "4294967296" throws, and empty digits give 0.
        if (number > std::numeric_limits<std::uint32_t>::max()) {
            throw std::out_of_range("node path number " + std::string(digits) + " out of range");
        }
    }
    return static_cast<std::uint32_t>(number);
}

}  // namespace velora

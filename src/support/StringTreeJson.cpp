/*
 * Builds compact JSON, every value a quoted string, straight into one string opened by the
 * constructor's brace and closed by finish. Before each key, bare value or opened container,
 * separate places the comma from one fill bit per depth, and a key's flag spares its value the
 * comma; arrays reuse the object bookkeeping.
 */
#include "support/StringTreeJson.hpp"

#include <stdexcept>

namespace velora {

namespace {

bool passesUnescaped(unsigned char c)
{
    return c >= 0x20 && c != '"' && c != '/' && c != '\\';
}

char escapeLetter(unsigned char c)
{
    switch (c) {
    case '\b':
        return 'b';
    case '\f':
        return 'f';
    case '\n':
        return 'n';
    case '\r':
        return 'r';
    case '\t':
        return 't';
    case '"':
    case '/':
    case '\\':
        return static_cast<char>(c);
    default:
        return 0;
    }
}

}  // namespace

void StringTreeJson::appendEscaped(std::string& out, std::string_view text)
{
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (passesUnescaped(c)) {
            continue;
        }
        // Copies the run of plain bytes since the last escape in one append; the last run goes
        // after the loop.
        out.append(text.data() + run, i - run);
        run = i + 1;
        out += '\\';
        if (const char letter = escapeLetter(c)) {
            out += letter;
        } else {
            out += "u00";
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 15];
        }
    }
    out.append(text.data() + run, text.size() - run);
}

void StringTreeJson::separate()
{
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    const uint64_t bit = uint64_t{1} << depth_;
    if ((filled_ & bit) != 0) {
        text_ += ',';
    }
    filled_ |= bit;
}

void StringTreeJson::key(std::string_view name)
{
    separate();
    text_ += '"';
    appendEscaped(text_, name);
    text_ += "\":";
    afterKey_ = true;
}

void StringTreeJson::value(std::string_view text)
{
    separate();
    text_ += '"';
    appendEscaped(text_, text);
    text_ += '"';
}

void StringTreeJson::openObject()
{
    separate();
    // Depth 63 is the deepest a container opens at, which keeps the shift in separate below 64
    // bits.
    if (depth_ + 1 >= 64) {
        throw std::length_error("StringTreeJson: nesting too deep");
    }
    ++depth_;
    // A new container starts with no items, whatever an earlier one at this depth left.
    filled_ &= ~(uint64_t{1} << depth_);
    text_ += '{';
}

void StringTreeJson::closeObject()
{
    --depth_;
    text_ += '}';
}

void StringTreeJson::openArray()
{
    openObject();
    text_.back() = '[';
}

void StringTreeJson::closeArray()
{
    --depth_;
    text_ += ']';
}

std::string StringTreeJson::finish() &&
{
    text_ += "}\n";
    return std::move(text_);
}

}  // namespace velora

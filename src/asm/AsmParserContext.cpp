/*
 * Holds the state that the scanner and parser share across lines: comment flags that the begin and
 * end calls toggle, the current line that every report is tagged with, the label names seen so far
 * in a set hashed with FNV-1a, and a pool that owns copied token strings until freeStrings.
 * Messages go to the line callback when one is set and to the log otherwise.
 */
#include "asm/AsmParserContext.hpp"

#include "support/Logging.hpp"

#include <algorithm>
#include <cstring>

namespace velora {

void AsmParserContext::reset()
{
    // This also clears the error flag. line_ is 0 until the first reset.
    flags_ = {};
    line_ = 1;
}

void AsmParserContext::beginBlockComment()
{
    if (!flags_[eIN_LINE_COMMENT]) {
        flags_[eIN_COMMENT] = true;
        flags_[eIN_BLOCK_COMMENT] = true;
    }
}

void AsmParserContext::endBlockComment()
{
    if (!flags_[eIN_LINE_COMMENT]) {
        flags_[eIN_COMMENT] = false;
        flags_[eIN_BLOCK_COMMENT] = false;
    }
}

void AsmParserContext::beginLineComment()
{
    if (!flags_[eIN_BLOCK_COMMENT]) {
        flags_[eIN_COMMENT] = true;
        flags_[eIN_LINE_COMMENT] = true;
    }
}

void AsmParserContext::endLineComment()
{
    if (!flags_[eIN_BLOCK_COMMENT]) {
        flags_[eIN_COMMENT] = false;
        flags_[eIN_LINE_COMMENT] = false;
    }
}

std::size_t AsmParserContext::NameHash::operator()(const std::string& name) const noexcept
{
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // On a 32-bit size_t the cast keeps only the low half of the hash.
    return static_cast<std::size_t>(hash);
}

bool AsmParserContext::hasLabel(const std::string& name) const
{
    return labelNames_.count(name) != 0;
}

void AsmParserContext::addLabel(const std::string& name)
{
    labelNames_.insert(name);
}

char* AsmParserContext::keepString(const char* text)
{
    // The + 1 copies the terminator. Each string is its own heap array, so pointers already handed
    // out stay valid when the pool vector grows.
    const std::size_t size = std::strlen(text) + 1;
    auto copy = std::make_unique<char[]>(size);
    std::memcpy(copy.get(), text, size);
    stringPool_.push_back(std::move(copy));
    return stringPool_.back().get();
}

void AsmParserContext::freeStrings()
{
    stringPool_.clear();
}

void AsmParserContext::report(const std::string& text)
{
    if (errorCallback_) {
        errorCallback_(text, line_);
        return;
    }
    VELORA_LOG(logging::Severity::warning) << "Line " << line_ << ": Warning not tracked: " << text;
}

int AsmParserContext::syntaxError(const std::string& text)
{
    report(text);
    setError();
    return 1;
}

std::unique_ptr<AsmExpression> AsmParserContext::makePlaceholder(const char* text)
{
    if (text == nullptr) {
        report("line needs to contain node");
        return nullptr;
    }
    auto placeholder = std::make_unique<AsmExpression>();
    placeholder->command = -1;

    const std::string line(text);
    const std::size_t first = line.find('#');
    const std::size_t parts =
        1 + static_cast<std::size_t>(std::count(line.begin(), line.end(), '#'));
    // A count other than one is reported but not marked as an error, and parsing goes on with the
    // first '#'. Without any '#', nodeText keeps its default.
    if (parts != 2) {
        report("line needs to contain exactly one '#' character");
    }
    if (first != std::string::npos) {
        const std::size_t second = line.find('#', first + 1);
        // The node text runs from the first '#' to the second, or to the end, and is then trimmed:
        // "p # {a} # x" gives "{a}", and all-blank text gives an empty string.
        std::string node = line.substr(first + 1, second == std::string::npos
                                                      ? std::string::npos
                                                      : second - first - 1);
        const char* blanks = " \t\n\v\f\r";
        const std::size_t begin = node.find_first_not_of(blanks);
        const std::size_t end = node.find_last_not_of(blanks);
        placeholder->nodeText =
            begin == std::string::npos ? std::string() : node.substr(begin, end - begin + 1);
    }
    return placeholder;
}

}  // namespace velora

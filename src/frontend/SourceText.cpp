#include "frontend/SourceText.hpp"

#include "support/CancelScope.hpp"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace velora {

namespace {

// The line ends of out[start..] as appendNormalizedLineEnds makes them.
void normalizeLineEndsInPlace(std::string& out, std::size_t start)
{
    const std::size_t first = out.find("\r\n", start);
    if (first == std::string::npos) {
        // Lone CRs are rare: look for them a block at a time rather than
        // testing every byte.
        char* at = out.data() + start;
        char* const end = out.data() + out.size();
        while ((at = static_cast<char*>(std::memchr(at, '\r', static_cast<std::size_t>(end - at)))) != nullptr) {
            *at++ = '\n';
        }
        return;
    }
    // Each CR LF becomes one LF; a lone CR stays.
    std::size_t to = first;
    for (std::size_t from = first; from < out.size(); ++from) {
        if (out[from] == '\r' && from + 1 < out.size() && out[from + 1] == '\n') {
            continue;
        }
        out[to++] = out[from];
    }
    out.resize(to);
}

}  // namespace

void appendNormalizedLineEnds(std::string& out, std::string_view text)
{
    const std::size_t start = out.size();
    out += text;
    normalizeLineEndsInPlace(out, start);
}

SourceText::SourceText(std::string text)
{
    text.append(2, '\0');
    adopt(std::move(text));
}

SourceText SourceText::withNormalizedLineEnds(std::string_view text)
{
    std::string buffer;
    buffer.reserve(text.size() + 2);
    // A long program's copy fills many fresh pages: a piece at a time,
    // asking between pieces whether the compile is to stop.
    constexpr std::size_t kPieceBytes = kCancelPiece * sizeof(double);
    forEachCancellablePiece(
        text.size(), [&](std::size_t begin, std::size_t end) { buffer.append(text.substr(begin, end - begin)); },
        kPieceBytes);
    normalizeLineEndsInPlace(buffer, 0);
    buffer.append(2, '\0');
    SourceText source;
    source.adopt(std::move(buffer));
    return source;
}

void SourceText::adopt(std::string&& buffer)
{
    if (buffer.size() - 2 > UINT32_MAX) {
        // Line starts are kept in 32 bits.
        throw std::length_error("program text longer than 4 GiB");
    }
    buffer_ = std::move(buffer);
    size_ = buffer_.size() - 2;
    lineStarts_.clear();
    linesFound_ = false;
}

void SourceText::findLines() const
{
    if (linesFound_) {
        return;
    }
    lineStarts_.clear();
    for (std::size_t start = 0; start < size_;) {
        lineStarts_.push_back(static_cast<uint32_t>(start));
        const void* end = std::memchr(buffer_.data() + start, '\n', size_ - start);
        start = end == nullptr ? size_ : static_cast<std::size_t>(static_cast<const char*>(end) - buffer_.data()) + 1;
    }
    linesFound_ = true;
}

std::size_t SourceText::lineCount() const
{
    findLines();
    return lineStarts_.size();
}

std::string_view SourceText::line(std::size_t number) const
{
    findLines();
    if (number == 0 || number > lineStarts_.size()) {
        return {};
    }
    const std::size_t start = lineStarts_[number - 1];
    std::size_t end = number < lineStarts_.size() ? lineStarts_[number] - 1 : size_;
    if (end > start && number == lineStarts_.size() && buffer_[end - 1] == '\n') {
        --end;
    }
    return {buffer_.data() + start, end - start};
}

void SourceLines::append(SourceText text)
{
    count_ += text.lineCount();
    texts_.push_back(std::move(text));
}

std::string_view SourceLines::operator[](std::size_t index) const
{
    for (const SourceText& text : texts_) {
        if (index < text.lineCount()) {
            return text.line(index + 1);
        }
        index -= text.lineCount();
    }
    return {};
}

}  // namespace velora

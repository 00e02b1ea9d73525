#include "frontend/SourceText.hpp"

#include "support/CancelScope.hpp"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace velora {

namespace {

// Normalises the line ends of the `size` bytes at `text` as
// appendNormalizedLineEnds does; returns their new count.
std::size_t normalizeLineEndsInPlace(char* text, std::size_t size)
{
    const std::size_t first = std::string_view(text, size).find("\r\n");
    if (first == std::string_view::npos) {
        // Lone CRs are rare: look for them a block at a time rather than
        // testing every byte.
        char* at = text;
        char* const end = text + size;
        while ((at = static_cast<char*>(std::memchr(at, '\r', static_cast<std::size_t>(end - at)))) != nullptr) {
            *at++ = '\n';
        }
        return size;
    }
    // Each CR LF becomes one LF; a lone CR stays.
    std::size_t to = first;
    for (std::size_t from = first; from < size; ++from) {
        if (text[from] == '\r' && from + 1 < size && text[from + 1] == '\n') {
            continue;
        }
        text[to++] = text[from];
    }
    return to;
}

}  // namespace

void appendNormalizedLineEnds(std::string& out, std::string_view text)
{
    const std::size_t start = out.size();
    out += text;
    out.resize(start + normalizeLineEndsInPlace(out.data() + start, out.size() - start));
}

// Zero bytes with room for a text of `textSize` and its two NUL bytes. The
// text goes in with memcpy: a vector with an allocator of its own copies
// element by element, several instructions a byte.
SourceText::Buffer SourceText::zeroedBuffer(std::size_t textSize)
{
    return Buffer(textSize + 2);
}

SourceText::SourceText(std::string_view text)
{
    Buffer buffer = zeroedBuffer(text.size());
    std::memcpy(buffer.data(), text.data(), text.size());
    adopt(std::move(buffer));
}

SourceText SourceText::withNormalizedLineEnds(std::string_view text)
{
    Buffer buffer = zeroedBuffer(text.size());
    // A long program's copy fills many fresh pages: a piece at a time,
    // asking between pieces whether the compile is to stop.
    forEachCancellablePiece(
        text.size(),
        [&](std::size_t begin, std::size_t end) {
            std::memcpy(buffer.data() + begin, text.data() + begin, end - begin);
        },
        kCancelPieceBytes);
    const std::size_t size = normalizeLineEndsInPlace(buffer.data(), text.size());
    buffer.resize(size + 2);
    buffer[size] = '\0';
    buffer[size + 1] = '\0';
    SourceText source;
    source.adopt(std::move(buffer));
    return source;
}

void SourceText::adopt(Buffer&& buffer)
{
    if (buffer.size() - 2 > UINT32_MAX) {
        // Line starts are kept in 32 bits.
        throw std::length_error("program text longer than 4 GiB");
    }
    buffer_ = std::move(buffer);
    size_ = buffer_.size() - 2;
    lineCount_ = kNotCounted;
    lineStarts_ = LargePageBlock();
}

void SourceText::findLines() const
{
    if (lineStarts_.get() != nullptr || lineCount() == 0) {
        return;
    }
    LargePageBlock starts(lineCount_ * sizeof(uint32_t));
    auto* next = static_cast<uint32_t*>(starts.get());
    for (std::size_t start = 0; start < size_;) {
        *next++ = static_cast<uint32_t>(start);
        const void* end = std::memchr(data() + start, '\n', size_ - start);
        start = end == nullptr ? size_ : static_cast<std::size_t>(static_cast<const char*>(end) - data()) + 1;
    }
    lineStarts_ = std::move(starts);
}

std::size_t SourceText::lineCount() const
{
    if (lineCount_ == kNotCounted) {
        // Every line feed ends a line; text after the last one is a line
        // too. The C library's search takes a line at a time far faster than
        // a loop over the bytes.
        const char* const text = data();
        const char* const end = text + size_;
        std::size_t feeds = 0;
        const char* at = text;
        // An empty text may have no buffer at all, which memchr must not see.
        while (const void* feed = at == end ? nullptr : std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
            ++feeds;
            at = static_cast<const char*>(feed) + 1;
        }
        lineCount_ = feeds + (size_ > 0 && text[size_ - 1] != '\n' ? 1 : 0);
    }
    return lineCount_;
}

std::string_view SourceText::line(std::size_t number) const
{
    findLines();
    const std::size_t count = lineCount();
    if (number == 0 || number > count) {
        return {};
    }
    const uint32_t* starts = lineStarts();
    const std::size_t start = starts[number - 1];
    std::size_t end = number < count ? starts[number] - 1 : size_;
    if (end > start && number == count && data()[end - 1] == '\n') {
        --end;
    }
    return {data() + start, end - start};
}

void SourceText::borrow(std::string_view sameText)
{
    if (sameText.size() != size_) {
        throw std::logic_error("a borrowed text must be the same as the copy");
    }
    borrowed_ = sameText.data();
    Buffer().swap(buffer_);
}

void SourceText::ownAgain()
{
    if (borrowed_ == nullptr) {
        return;
    }
    Buffer buffer = zeroedBuffer(size_);
    std::memcpy(buffer.data(), borrowed_, size_);
    buffer_ = std::move(buffer);
    borrowed_ = nullptr;
}

void SourceText::forget() noexcept
{
    if (borrowed_ != nullptr) {
        *this = SourceText();
    }
}

void SourceLines::ownAll()
{
    for (SourceText& text : texts_) {
        text.ownAgain();
    }
}

void SourceLines::forgetBorrowed() noexcept
{
    for (SourceText& text : texts_) {
        text.forget();
    }
}

void SourceLines::append(SourceText text)
{
    texts_.push_back(std::move(text));
}

std::size_t SourceLines::size() const
{
    std::size_t count = 0;
    for (const SourceText& text : texts_) {
        count += text.lineCount();
    }
    return count;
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

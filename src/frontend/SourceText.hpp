#pragma once

#include "support/LargePageAllocator.hpp"
#include "support/LargePageBlock.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velora {

// The one copy of a program's text that a compile keeps: line ends
// normalised, scanned in place, and read back by line for the listing's
// source comments. Lines are counted on the first request for the count
// and found through their start offsets, built on the first request for a
// line, so that a compile that never asks for one pays for no index. A
// long program's text and index are kept in large pages.
// Appends the text to `out` with its line ends normalised (see
// SourceText::withNormalizedLineEnds).
void appendNormalizedLineEnds(std::string& out, std::string_view text);

class SourceText {
public:
    SourceText() = default;
    // The text as it stands.
    explicit SourceText(std::string_view text);
    // The text with its line ends normalised as the compile pipeline wants
    // them: every CR LF becomes LF when the text holds one; otherwise every
    // lone CR becomes LF.
    static SourceText withNormalizedLineEnds(std::string_view text);

    // The text.
    std::string_view text() const { return {data(), size_}; }

    // The text followed by the two NUL bytes that end a scan buffer, for the
    // scanner to read in place; it may write into it while it runs. Not
    // while the text is borrowed.
    char* scanBuffer() { return buffer_.data(); }
    std::size_t scanBufferSize() const { return size_ + 2; }

    // The scanner needs a copy of its own to write into; once it is done, a
    // text that is byte for byte the caller's can read the caller's instead
    // and free the copy, so that a long program is not held twice while it
    // is evaluated. `sameText` must equal text() and outlive the borrow,
    // which ends with ownAgain (a copy once more) or forget (no text).
    void borrow(std::string_view sameText);
    void ownAgain();
    void forget() noexcept;
    bool borrowed() const { return borrowed_ != nullptr; }

    // The lines as std::getline splits the text at LF: a last line feed ends
    // the last line rather than starting an empty one.
    std::size_t lineCount() const;
    // Line `number`, counted from 1, without its line feed; empty beyond the end.
    std::string_view line(std::size_t number) const;

private:
    using Buffer = std::vector<char, LargePageAllocator<char>>;
    static Buffer zeroedBuffer(std::size_t textSize);
    // Takes the text with the two NUL bytes already appended.
    void adopt(Buffer&& buffer);
    void findLines() const;
    const char* data() const { return borrowed_ != nullptr ? borrowed_ : buffer_.data(); }
    const uint32_t* lineStarts() const { return static_cast<const uint32_t*>(lineStarts_.get()); }

    // The text, then two NUL bytes; empty while the text is borrowed.
    Buffer buffer_;
    const char* borrowed_ = nullptr;
    std::size_t size_ = 0;
    static constexpr std::size_t kNotCounted = SIZE_MAX;
    mutable std::size_t lineCount_ = kNotCounted;
    // lineCount() entries once found.
    mutable LargePageBlock lineStarts_;
};

// The lines of every text parsed so far, one after the other: a compiler
// appends the lines of each text it parses, and line n of the whole is
// element n - 1. The texts are counted when the lines are first asked for.
class SourceLines {
public:
    void append(SourceText text);
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // Element `index` (from 0), without its line feed; empty beyond the end.
    std::string_view operator[](std::size_t index) const;
    // The whole of the text appended last; empty when there is none.
    std::string_view lastText() const { return texts_.empty() ? std::string_view() : texts_.back().text(); }
    // The text appended last reads `sameText` instead of its copy (see
    // SourceText::borrow); ownAll copies every borrowed text back, and
    // forgetBorrowed drops them, for a compile that ends in an exception.
    void borrowLast(std::string_view sameText) { texts_.back().borrow(sameText); }
    void ownAll();
    void forgetBorrowed() noexcept;

private:
    std::vector<SourceText> texts_;
};

}  // namespace velora

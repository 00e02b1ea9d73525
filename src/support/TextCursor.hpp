#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace velora {

// Writes text at the end of a string in place: room is made a stretch at a
// time and each piece only checks that it fits, so that a listing of
// thousands of lines costs no append per field and no copy through a
// buffer. The string holds exactly what was written once the cursor is gone.
class TextCursor {
public:
    explicit TextCursor(std::string& out) : out_(out), at_(out.data() + out.size()), end_(at_) {}
    ~TextCursor() { out_.resize(position()); }
    TextCursor(const TextCursor&) = delete;
    TextCursor& operator=(const TextCursor&) = delete;

    void put(char c)
    {
        room(1);
        *at_++ = c;
    }
    void put(std::string_view text)
    {
        if (text.empty()) {
            // Either side may be no buffer at all, which memcpy must not see.
            return;
        }
        room(text.size());
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }
    void fill(std::size_t count, char c)
    {
        room(count);
        at_ = std::fill_n(at_, count, c);
    }
    template <typename Number>
    void putNumber(Number number)
    {
        // Any 32-bit number with its sign.
        constexpr std::size_t kNumberRoom = 11;
        room(kNumberRoom);
        at_ = std::to_chars(at_, at_ + kNumberRoom, number).ptr;
    }
    // Takes back the last character written.
    void dropLast() { --at_; }
    // Characters in the string so far, counting what was there before.
    std::size_t position() const { return static_cast<std::size_t>(at_ - out_.data()); }

private:
    // A string sets every character it grows by, so the room made ahead is
    // a few pages rather than all the room it has reserved, whose unused
    // rest would cost fresh pages for nothing.
    static constexpr std::size_t kStretch = 64 * 1024;

    void room(std::size_t count)
    {
        if (static_cast<std::size_t>(end_ - at_) < count) [[unlikely]] {
            grow(count);
        }
    }
    // Out of line, so that the check above is inlined into every put.
    [[gnu::noinline]] void grow(std::size_t count)
    {
        const std::size_t used = position();
        const std::size_t ahead = std::min(kStretch, out_.capacity() - used);
        out_.resize(used + std::max(count, ahead));
        at_ = out_.data() + used;
        end_ = out_.data() + out_.size();
    }

    std::string& out_;
    char* at_;
    char* end_;
};

}  // namespace velora

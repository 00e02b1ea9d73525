#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace velora {

// Text that nearly every holder leaves empty (a record's comment, an
// operand's text): one pointer, and the heap only when set. Records are
// moved several times each on their way into the program, so their size
// is paid for again and again.
class SparseText {
public:
    SparseText() = default;
    SparseText(const SparseText& other) : text_(copyOf(other.text_)) {}
    SparseText(SparseText&&) noexcept = default;
    SparseText& operator=(const SparseText& other)
    {
        if (this != &other) {
            text_ = copyOf(other.text_);
        }
        return *this;
    }
    SparseText& operator=(SparseText&&) noexcept = default;
    SparseText& operator=(std::string text);
    SparseText& operator+=(std::string_view more);

    bool empty() const { return !text_ || text_->empty(); }
    const std::string& str() const;
    operator const std::string&() const { return str(); }

    friend bool operator==(const SparseText& a, std::string_view b) { return std::string_view(a.str()) == b; }

private:
    static std::unique_ptr<std::string> copyOf(const std::unique_ptr<std::string>& text)
    {
        return text ? std::make_unique<std::string>(*text) : nullptr;
    }

    std::unique_ptr<std::string> text_;
};

}  // namespace velora

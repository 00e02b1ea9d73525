#pragma once

#include "support/CopiedPtr.hpp"

#include <string>
#include <string_view>

namespace velora {

// Text that nearly every holder leaves empty (a record's comment, its label):
// one pointer, and the heap only when set. Records are moved several times
// each on their way into the program, so their size is paid for again and
// again.
class SparseText {
public:
    SparseText() = default;
    SparseText& operator=(std::string text);
    SparseText& operator=(const char* text) { return *this = std::string(text); }
    SparseText& operator+=(std::string_view more);
    void clear() { text_.reset(); }

    bool empty() const { return !text_ || text_->empty(); }
    // A text that stays where it is while this one is unchanged.
    const std::string& str() const;
    operator const std::string&() const { return str(); }

    friend bool operator==(const SparseText& a, std::string_view b) { return std::string_view(a.str()) == b; }
    friend bool operator==(const SparseText& a, const SparseText& b) { return a.str() == b.str(); }
    friend bool operator!=(const SparseText& a, const SparseText& b) { return !(a == b); }

private:
    CopiedPtr<std::string> text_;
};

}  // namespace velora

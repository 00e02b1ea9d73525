/*
 * Setters and reader of SparseText: assigning empty text frees the string, appending nothing
 * allocates nothing, and str() of an unset text returns one shared empty string that is never
 * destroyed.
 */
#include "asm/SparseText.hpp"

#include "support/NeverDestroyed.hpp"

namespace velora {

SparseText& SparseText::operator=(std::string text)
{
    if (text.empty()) {
        text_.reset();
    } else if (text_) {
        *text_ = std::move(text);
    } else {
        text_.emplace(std::move(text));
    }
    return *this;
}

SparseText& SparseText::operator+=(std::string_view more)
{
    if (!more.empty()) {
        if (!text_) {
            text_.emplace();
        }
        text_->append(more);
    }
    return *this;
}

const std::string& SparseText::str() const
{
    static const NeverDestroyed<std::string> empty;
    return text_ ? *text_ : *empty;
}

}  // namespace velora

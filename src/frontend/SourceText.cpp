#include "frontend/SourceText.hpp"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace velora {

void appendNormalizedLineEnds(std::string& out, std::string_view text)
{
    if (text.find("\r\n") == std::string_view::npos) {
        const std::size_t start = out.size();
        out += text;
        for (std::size_t i = start; i < out.size(); ++i) {
            if (out[i] == '\r') {
                out[i] = '\n';
            }
        }
        return;
    }
    std::size_t from = 0;
    for (std::size_t found = text.find("\r\n"); found != std::string_view::npos; found = text.find("\r\n", from)) {
        out.append(text.substr(from, found - from));
        out += '\n';
        from = found + 2;
    }
    out.append(text.substr(from));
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
    appendNormalizedLineEnds(buffer, text);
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

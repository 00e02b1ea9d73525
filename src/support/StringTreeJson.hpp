#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velora {

// Writes the JSON text the image's metadata sections have always carried:
// compact, every value a string, keys and values escaped alike ("/" as "\/",
// control bytes other than \b \f \n \r \t as \u00XX, bytes from 0x7F on as
// they are), one line feed after the root object. An empty list has no
// array form in this dialect; `textList` writes it as the empty string.
// Built straight into one string: the sections are small and written on
// every compile.
class StringTreeJson {
public:
    StringTreeJson() { text_ += '{'; }

    // `"key":` inside the current object.
    void key(std::string_view name);
    // A string value: after `key` or as an item of an open array.
    void value(std::string_view text);
    // `"key":"text"`.
    void field(std::string_view name, std::string_view text)
    {
        key(name);
        value(text);
    }
    // `"key":[...]` of the texts, or `"key":""` when there are none.
    template <class Texts>
    void textList(std::string_view name, const Texts& texts)
    {
        key(name);
        if (texts.begin() == texts.end()) {
            value("");
            return;
        }
        openArray();
        for (const auto& text : texts) {
            value(text);
        }
        closeArray();
    }

    void openObject();
    void closeObject();
    void openArray();
    void closeArray();

    // Closes the root object and hands out the text.
    std::string finish() &&;

    // The escaped form of one text, appended to `out`.
    static void appendEscaped(std::string& out, std::string_view text);

private:
    // Writes the comma before an item that is not its container's first.
    void separate();

    std::string text_;
    // Bit n: the container at depth n has an item already.
    uint64_t filled_ = 0;
    unsigned depth_ = 0;
    // Set by `key`: the next value belongs to it and needs no comma.
    bool afterKey_ = false;
};

}  // namespace velora

#pragma once

#include <cstddef>
#include <string>

namespace velora {

// A caller's text as a message quotes it: whole when it has at most
// maxBytes bytes, otherwise its first bytes up to that many, cut before a
// UTF-8 character rather than inside one, followed by "...". A message must
// stay readable whatever the caller passed.
std::string shortenedText(const std::string& text, std::size_t maxBytes = 64);

}  // namespace velora

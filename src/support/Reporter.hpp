#pragma once

#include <functional>
#include <string>

namespace velora {

// How a component hands its errors, warnings and notes to whoever drives it.
// A component takes one reporter per kind of message and never decides how
// the message is kept: the compiler binds its reporters to its own message
// list, a test binds them to a vector. Both forms take the text first.
//
// Reporter: the message belongs to the line the receiver is at (for the
// compiler, the line being evaluated).
using Reporter = std::function<void(const std::string& text)>;
// LineReporter: the sender names the line; a line below 0 means the line the
// receiver is at.
using LineReporter = std::function<void(const std::string& text, int line)>;

}  // namespace velora

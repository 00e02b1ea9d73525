#pragma once

#include <string_view>

namespace velora {

// A name a program may give a wave: a letter or underscore, then letters,
// digits and underscores.
bool isValidWaveName(std::string_view name);

}  // namespace velora

#pragma once

#include <cstdint>
#include <string_view>

namespace velora {

// How the signature texts of user functions compare: var, const and cvar
// parameters accept each other's arguments, so a text reads with "cvar" and
// "const" as "var". Both work on the texts in place, without building the
// read form.

// Whether the two texts read alike.
bool sameParameterTypes(std::string_view first, std::string_view second);

// A hash of the read form of a signature text: equal for texts that
// sameParameterTypes finds alike.
uint64_t parameterTypesHash(std::string_view signature);

}  // namespace velora

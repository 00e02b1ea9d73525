#pragma once

namespace velora::msg {

// One named constant per catalogue message, named after what it says; pass
// it to ErrorMessages::format. The ids are what users see, so they never
// change; the list is in error_catalogue_data.inc.
#define ORDO_MESSAGE(name, id, text) inline constexpr int name = id;
#include "support/error_catalogue_data.inc"
#undef ORDO_MESSAGE

}  // namespace velora::msg

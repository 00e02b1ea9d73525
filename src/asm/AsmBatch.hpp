#pragma once

#include "asm/Asm.hpp"

#include <boost/container/static_vector.hpp>

namespace velora {

// The one to three records of an immediate ALU operation (a constant too
// wide for one instruction takes more), held inside the batch itself:
// nearly every assignment makes one, and a vector would cost a heap block
// each time.
using AsmBatch = boost::container::static_vector<Asm, 3>;

}  // namespace velora

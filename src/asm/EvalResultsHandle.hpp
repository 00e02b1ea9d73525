#pragma once

#include "support/CountedHandle.hpp"

namespace velora {

struct EvalResults;

// How every result is held and passed on (asm/EvalResults.hpp); a null
// handle is a legal absent result.
using EvalResultsHandle = CountedHandle<EvalResults>;

// The last handle of a result went: the result is emptied and kept for the
// next request, or freed (asm/EvalResultsPool.cpp).
void lastHandleGone(EvalResults* results) noexcept;

}  // namespace velora

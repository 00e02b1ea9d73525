// The shift operators << and >>.

#include "codegen/Compiler.hpp"

namespace velora {

Compiler::Result Compiler::evalShift(const Result& /*left*/, const Result& /*right*/, const Scope& /*scope*/,
                                     bool shiftRight)
{
    return unsupported(shiftRight ? "operator >>" : "operator <<");
}

}  // namespace velora

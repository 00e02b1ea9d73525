// The shift operators << and >>.
//
// The sequencer shifts by one place per instruction, so a compile-time count
// becomes that many single shifts and a run-time count a counting loop. A
// negative count shifts the other way; only the count's low five bits of its
// magnitude matter, at compile time and at run time alike.

#include "codegen/Compiler.hpp"

#include "asm/AsmCommands.hpp"
#include "codegen/OperatorOperands.hpp"
#include "frontend/Resources.hpp"
#include "support/ErrorMessages.hpp"

#include <cstdlib>

namespace velora {

using namespace operands;

namespace {

struct ShiftSteps {
    bool right;
    int count;  // 0 to 31
};

ShiftSteps shiftSteps(int32_t n, bool shiftRight)
{
    const bool right = shiftRight == (n >= 0);
    return {right, static_cast<int>(std::llabs(static_cast<long long>(n)) % 32)};
}

int32_t shifted(int32_t value, ShiftSteps steps)
{
    if (steps.right) {
        return value >> steps.count;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(value) << steps.count);
}

}  // namespace

Compiler::Result Compiler::evalShift(const Result& left, const Result& right, const Scope& /*scope*/,
                                     bool shiftRight)
{
    const EvalResults& l = *left;
    const EvalResults& r = *right;
    const auto refuse = [&] {
        error(ErrorMessages::format(msg::kCannotShiftDependingOn, varTypeName(l.getVarType()),
                                    varTypeName(r.getVarType())),
              -1);
    };

    if (isCompileTime(l) && isCompileTime(r)) {
        const ShiftSteps steps = shiftSteps(r.getValue().toInt(), shiftRight);
        return folded(l, r, Value(shifted(l.getValue().toInt(), steps)));
    }
    if (!isVar(l) && !isVar(r)) {
        refuse();
        return makeEvalResults();
    }

    auto result = makeEvalResults();
    result->takeAsmList(l);
    const AsmRegister shiftedRegister(Resources::newRegister());
    result->setKindValueRegister(VarType::eVAR, mergeValueKinds(l.getValueKind(), r.getValueKind()), Value(),
                                 shiftedRegister);
    AsmRegister source;
    if (isVar(l)) {
        source = registerOf(l);
    } else if (isCompileTime(l)) {
        source = AsmRegister(Resources::newRegister());
        result->addAsmList(asmCommands->ADDI(source, kR0, asmCommands->valueToInt(l.getValue())));
    } else {
        refuse();
        return result;
    }

    const auto step = [&](bool stepRight) {
        return stepRight ? asmCommands->SSR(shiftedRegister) : asmCommands->SSL(shiftedRegister);
    };

    if (isCompileTime(r)) {
        result->takeAsmList(r);
        const ShiftSteps steps = shiftSteps(r.getValue().toInt(), shiftRight);
        result->addAsmList(asmCommands->ADDI(shiftedRegister, source, 0));
        for (int i = 0; i < steps.count; ++i) {
            result->addAsm(step(steps.right));
        }
        return result;
    }
    if (!isVar(r)) {
        refuse();
        return result;
    }

    // Run-time count C: a forward loop for C > 0, a backward one for C < 0.
    // The loops test after their step, so a step count of 0 (C = 32, -32,
    // 64, ...) must skip them to shift by 0 as the fold does.
    result->takeAsmList(r);
    const AsmRegister count = registerOf(r);
    const std::string forward = Resources::newLabel("shift");
    const std::string end = Resources::newLabel("end");
    const std::string backwardLoop = Resources::newLabel("iloop");
    const std::string forwardLoop = Resources::newLabel("loop");
    const AsmRegister steps(Resources::newRegister());

    result->addAsmList(asmCommands->ADDI(shiftedRegister, source, 0));
    result->addAsm(asmCommands->BRGZ(count, forward, false));
    result->addAsm(asmCommands->BRZ(count, end, false));
    result->addAsm(asmCommands->clearRegister(steps));
    result->addAsm(asmCommands->SUBR(steps, count));
    result->addAsmList(asmCommands->ANDI(steps, steps, 31));
    result->addAsm(asmCommands->BRZ(steps, end, false));
    result->addAsm(asmCommands->label(backwardLoop));
    result->addAsm(step(!shiftRight));
    result->addAsmList(asmCommands->ADDI(steps, steps, -1));
    result->addAsm(asmCommands->BRGZ(steps, backwardLoop, false));
    result->addAsm(asmCommands->BRZ(kR0, end, false));
    result->addAsm(asmCommands->label(forward));
    result->addAsmList(asmCommands->ANDI(steps, count, 31));
    result->addAsm(asmCommands->BRZ(steps, end, false));
    result->addAsm(asmCommands->label(forwardLoop));
    result->addAsm(step(shiftRight));
    result->addAsmList(asmCommands->ADDI(steps, steps, -1));
    result->addAsm(asmCommands->BRGZ(steps, forwardLoop, false));
    result->addAsm(asmCommands->label(end));
    return result;
}

}  // namespace velora

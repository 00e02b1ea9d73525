// The repeat loop: a body run a given number of times.
//
// With a compile-time count a trial evaluation of the body decides: a body
// that emits no instruction (labels alone, as of a call's expansion, are
// none) only computes compile-time values and is unrolled, one that emits
// instructions becomes a counted loop on a register. A
// run-time count always gives a counted loop, guarded against a zero count.

#include "codegen/Compiler.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/Node.hpp"
#include "codegen/DryRunGuard.hpp"
#include "codegen/ExpressionChildren.hpp"
#include "asm/GraphLinks.hpp"
#include "asm/NodeChain.hpp"
#include "frontend/Expression.hpp"
#include "frontend/Resources.hpp"
#include "frontend/ValueConversions.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/ErrorMessages.hpp"

#include <string_view>
#include <vector>

namespace velora {

namespace {

// A body that only computes compile-time values unrolls. An expanded call
// leaves its return label, and a return in it the jump there: labels, and
// jumps that land where they would have gone on anyway, are no instructions.
bool emitsNoInstruction(const AsmList& code)
{
    std::vector<std::string_view> pending;
    for (const Asm& entry : code) {
        const Assembler& command = entry.command;
        if (command.command == Assembler::eLABEL) {
            std::erase(pending, std::string_view(command.label.str()));
        } else if (command.isUnconditionalJump()) {
            pending.push_back(std::string_view(command.label.str()));
        } else {
            return false;
        }
    }
    return pending.empty();
}

}  // namespace

Compiler::Result Compiler::evalRepeat(const ExpressionPtr& node, const Scope& scope)
{
    auto result = makeEvalResults();
    const ExpressionPtr countNode = childAt(node, 0);
    const ExpressionPtr bodyNode = childAt(node, 1);

    const Scope repeatScope = scope->createChild("repeat");
    const Result count = evaluate(countNode, repeatScope);
    if (!count) {
        error(ErrorMessages::format(msg::kExpectsVarOrConstArgument, "repeat"), -1);
        return result;
    }
    const bool compileTimeCount = count->isVarTypeOneOf(VarType::eCONST, VarType::eCVAR);
    if (compileTimeCount && !convertedInt(count->getValue())) {
        // Beyond 32 bits no counter register holds it.
        error(ErrorMessages::format(msg::kValueOutOfRange, count->getValue().toDouble(), 32), -1);
        return result;
    }
    if (compileTimeCount && count->getValue().toInt() < 0) {
        error(ErrorMessages::text(msg::kNegativeRepeatCount), -1);
        return result;
    }
    if (!compileTimeCount && !count->isVarType(VarType::eVAR)) {
        // A string, a wave or several values would give a counter that is
        // never loaded.
        error(ErrorMessages::format(msg::kExpectsVarOrConstArgument, "repeat"), -1);
        return result;
    }

    result->takeAsmList(count);
    if (buildTexts) {
        result->text = "repeat(" + count->text + ")";
    }
    bool zeroTest = true;
    const AsmRegister counter(Resources::newRegister());
    bool unroll = false;
    int32_t repetitions = 0;

    if (compileTimeCount) {
        repetitions = count->getValue().toInt();
        if (repetitions < 2) {
            unroll = true;
        } else {
            zeroTest = false;
            if (repetitions <= config->maxUnroll) {
                const int32_t savedLine = currentLine;
                Result trial;
                {
                    DryRunGuard dryRun(*repeatScope);
                    trial = evaluate(bodyNode, repeatScope->createChild("maybe_unroll"));
                }
                stampLine(savedLine);
                unroll = !trial || emitsNoInstruction(trial->code);
            }
            if (!unroll) {
                result->addAsmList(asmCommands->ADDI(counter, kR0, repetitions));
            }
        }
    } else {
        result->addAsmList(asmCommands->ADDI(counter, count->values.back().reg, int32_t{0}));
    }

    if (unroll) {
        NodeChain passes;
        Result pass;
        for (int32_t i = 0; i < repetitions; ++i) {
            if (unrollPass(messageLine(countNode), bodyNode, repeatScope, *result, passes, pass)) {
                break;
            }
        }
        result->node = passes.head();
        result->returned = pass && pass->returned;
        return result;
    }

    const std::string loopLabel = Resources::newLabel("loop");
    std::string endLabel;
    if (zeroTest) {
        endLabel = Resources::newLabel("end");
        result->addAsm(asmCommands->BRZ(counter, endLabel, false));
    }
    result->addAsm(asmCommands->label(loopLabel));
    Asm loop = asmCommands->placeholderLoop();
    loop.node->loopBodyRunsAtLeastOnce = !zeroTest;
    result->node = loop.node;
    result->addAsm(loop);

    repeatScope->setScopeKind(ScopeKind::Loop);
    const Result body = evaluate(bodyNode, repeatScope);
    if (body) {
        result->takeAsmList(body);
        result->setConstValue(body->getValue());
    }
    result->addAsmList(asmCommands->ADDI(counter, counter, int32_t{-1}));
    result->addAsm(asmCommands->BRGZ(counter, loopLabel, false));
    if (zeroTest) {
        result->addAsm(asmCommands->label(endLabel));
    }

    appendLoopBodyKeepAsmId(loop.node, count->node);
    if (body) {
        appendLoopBody(loop.node, body->node);
    }
    result->returned = body && body->returned;
    return result;
}

}  // namespace velora

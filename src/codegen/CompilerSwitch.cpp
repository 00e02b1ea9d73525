// The switch statement.
//
// A var selector gives a run-time dispatch: a chain of compare-and-branch
// steps, one per case, then the case bodies, each waiting on the wait trigger
// first and jumping to the end last. A compile-time selector picks its case
// while compiling and emits only that case's code.

#include "codegen/Compiler.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/Node.hpp"
#include "codegen/ExpressionChildren.hpp"
#include "codegen/OperatorOperands.hpp"
#include "frontend/Expression.hpp"
#include "frontend/Resources.hpp"
#include "support/ErrorMessages.hpp"

#include <optional>

namespace velora {

namespace {

// The sequencer reads the length of the compare chain from this user register.
constexpr uint32_t kChainLengthUserRegister = 26;

bool isCase(const EvalResults& entry)
{
    return entry.isVarTypeOneOf(VarType::eCONST, VarType::eCVAR);
}

// Entries without a single typed value are the default.
bool isDefault(const EvalResults& entry)
{
    return entry.isVarType(VarType::eNOTYPE);
}

}  // namespace

Compiler::Result Compiler::evalSwitch(const ExpressionPtr& node, const Scope& scope)
{
    auto result = makeEvalResults();
    const Scope switchScope = scope->createChild("switch");
    const Result selector = evaluate(childAt(node, 0), switchScope);
    if (!selector) {
        error(ErrorMessages::format(msg::kExpectsVarOrConstArgument, "switch"), -1);
        return result;
    }
    if (buildTexts) {
        result->text = "switch (" + selector->text + ")";
    }
    const ExpressionPtr body = childAt(node, 1);

    if (selector->isVarType(VarType::eVAR)) {
        switchScope->setScopeKind(ScopeKind::Branch);
        if (!body) {
            warning(ErrorMessages::text(msg::kSwitchWithoutCases), -1);
            return result;
        }
        const std::vector<Result> cases = evalCases(body, switchScope, selector);
        emitRuntimeSwitch(*result, *selector, cases, switchScope);
        return result;
    }

    if (selector->isVarTypeOneOf(VarType::eCONST, VarType::eCVAR)) {
        if (!body) {
            warning(ErrorMessages::text(msg::kSwitchWithoutCases), -1);
            return result;
        }
        // The cases not selected are dry runs (evalCases).
        const std::vector<Result> cases = evalCases(body, switchScope, selector);
        chooseCompileTimeCase(*result, *selector, cases, switchScope);
        return result;
    }

    error(ErrorMessages::format(msg::kExpectsVarOrConstArgument, "switch"), -1);
    return result;
}

void Compiler::emitRuntimeSwitch(EvalResults& result, const EvalResults& selector,
                                 const std::vector<Result>& cases, const Scope& switchScope)
{
    result.takeAsmList(selector);
    Asm branch = asmCommands->placeholderBranch();
    Node& branchNode = *branch.node;
    branchNode.branchMaySkipAllBodies = true;
    result.node = branch.node;
    result.addAsm(branch);
    result.returned = true;

    const AsmRegister selectorRegister = selector.values.back().reg;
    const int32_t waitTrigger =
        asmCommands->valueToInt(switchScope->getConst("AWG_WAIT_TRIGGER", true).value);

    // Gathered apart and joined at the end, each record moved once.
    EvalResults dispatch;
    EvalResults bodies;
    EvalResults defaultBody;

    const AsmRegister count(Resources::newRegister());
    // Two instruction words per compare step.
    const int64_t chainLength = 2 * (static_cast<int64_t>(cases.size()) + 1) - 4;
    dispatch.addAsmList(asmCommands->ADDI(count, kR0, static_cast<int32_t>(chainLength)));
    dispatch.addAsm(asmCommands->SUSER(count, kChainLengthUserRegister));
    const std::string endLabel = Resources::newLabel("end");

    // Every body starts by waiting on the wait trigger and ends with a jump
    // to the end that the optimiser must keep.
    auto appendBody = [&](EvalResults& to, const EvalResults& entry) {
        const AsmRegister wait(Resources::newRegister());
        to.addAsmList(asmCommands->ADDI(wait, kR0, waitTrigger));
        to.addAsm(asmCommands->WTRIG(wait, wait));
        to.takeAsmList(entry);
        to.addAsm(asmCommands->BRZ(kR0, endLabel, true));
    };

    bool defaultReturned = false;
    for (const Result& entry : cases) {
        if (isCase(*entry)) {
            const AsmRegister compare(Resources::newRegister());
            const std::string caseLabel = Resources::newLabel("case");
            const int64_t caseNumber = asmCommands->valueToInt(entry->getValue());
            dispatch.addAsmList(asmCommands->ADDI(compare, selectorRegister, static_cast<int32_t>(-caseNumber)));
            dispatch.addAsm(asmCommands->BRZ(compare, caseLabel, false));
            bodies.addAsm(asmCommands->label(caseLabel));
            appendBody(bodies, *entry);
            branchNode.branches.push_back(entry->node);
            result.returned = result.returned && entry->returned;
        } else if (isDefault(*entry)) {
            branchNode.branchMaySkipAllBodies = false;
            appendBody(defaultBody, *entry);
            branchNode.branches.push_back(entry->node);
            defaultReturned = entry->returned;
        } else {
            error(ErrorMessages::text(msg::kCaseNeedsConst), -1);
        }
    }

    dispatch.addAsm(asmCommands->NOP());
    std::optional<std::string> defaultLabel;
    if (defaultBody.code.empty()) {
        dispatch.addAsm(asmCommands->BRZ(kR0, endLabel, false));
    } else {
        defaultLabel = Resources::newLabel("default");
        dispatch.addAsm(asmCommands->BRZ(kR0, *defaultLabel, false));
    }
    dispatch.code.append(std::move(bodies.code));
    if (defaultLabel) {
        dispatch.addAsm(asmCommands->label(*defaultLabel));
        dispatch.code.append(std::move(defaultBody.code));
    }
    dispatch.addAsm(asmCommands->label(endLabel));

    result.code.append(std::move(dispatch.code));
    // Every path returns only when there is a default and it returns too.
    result.returned = result.returned && defaultReturned;
}

void Compiler::chooseCompileTimeCase(EvalResults& result, const EvalResults& selector,
                                     const std::vector<Result>& cases, const Scope& switchScope)
{
    if (definingFunction) {
        result.returned = true;
    }
    Result match;
    Result defaultEntry;
    bool defaultReturned = false;
    for (const Result& entry : cases) {
        if (isCase(*entry)) {
            // A selector folded to an integer still matches a case written as
            // a number literal.
            if (operands::numbersEqual(entry->getValue(), selector.getValue())) {
                match = entry;
            }
            result.returned = result.returned && entry->returned;
        } else {
            defaultEntry = entry;
            defaultReturned = entry->returned;
        }
    }

    const Result& chosen = match ? match : defaultEntry;
    if (chosen) {
        result.takeAsmList(chosen);
        if (chosen->returned) {
            result.setKindValue(VarType::eCONST, switchScope->getReturnKind(), switchScope->getReturnValue());
            result.values.back().identity = switchScope->getReturnIdentity();
            if (!definingFunction) {
                result.returned = true;
                return;
            }
        }
        result.node = chosen->node;
    }
    if (definingFunction) {
        result.returned = result.returned && defaultReturned;
    }
}

}  // namespace velora

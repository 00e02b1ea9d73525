// Loops: for, while and do-while, unrolled where the condition is a cvar.
//
// An unrolled loop evaluates its body once per pass in a fresh scope and
// re-evaluates the condition at compile time, up to the configured number of
// passes. Any other condition gives a run-time loop: labels, a conditional
// jump and a loop placeholder whose node lists the loop's parts for the wave
// planner. A run-time loop's scope is marked Loop before anything that belongs
// to the loop is evaluated in it, so that the scopes refuse cvar and const
// changes there.

#include "codegen/Compiler.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/Node.hpp"
#include "codegen/DryRunGuard.hpp"
#include "codegen/ExpressionChildren.hpp"
#include "codegen/ScopeFreeNodes.hpp"
#include "asm/GraphLinks.hpp"
#include "asm/NodeChain.hpp"
#include "frontend/Expression.hpp"
#include "frontend/Resources.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/ErrorMessages.hpp"

#include <algorithm>

namespace velora {

namespace {

bool isUnrollCondition(const EvalResults& condition)
{
    return condition.isVarType(VarType::eCVAR);
}

// A cvar condition holds while its value is not 0; a condition without a
// value does not hold.
bool holds(const EvalResults& condition)
{
    return !condition.values.empty() && condition.getValue().toDouble() != 0.0;
}

}  // namespace

Compiler::Result Compiler::evalFor(const ExpressionPtr& node, const Scope& scope)
{
    auto result = makeEvalResults();
    const ExpressionPtr conditionNode = childAt(node, 1);
    const ExpressionPtr incrementNode = childAt(node, 2);
    const ExpressionPtr bodyNode = childAt(node, 3);

    const Scope forScope = scope->createChild("for");
    Result initializer = evaluate(childAt(node, 0), forScope);
    if (!initializer) {
        initializer = makeEvalResults();
    }
    const std::string forLabel = Resources::newLabel("for");
    Result condition = evaluate(conditionNode, forScope);
    const bool hasCondition = condition != nullptr;
    if (!condition) {
        condition = makeEvalResults();
    }
    const std::string conditionText = condition->text;
    auto loopText = [&](const Result& increment) {
        return "for (" + initializer->text + "; " + conditionText + "; " + (increment ? increment->text : "") + ")";
    };

    if (isUnrollCondition(*condition)) {
        const int loopLine = messageLine(conditionNode);
        // The initializer ran once, before the first pass; the increment runs
        // after each pass and never before the first one.
        result->takeAsmList(initializer);
        NodeChain passes(initializer->node);
        Result increment;
        Result body;
        for (int64_t pass = 0; holds(*condition); ++pass) {
            if (unrollPass(loopLine, bodyNode, forScope, *result, passes, body)) {
                break;
            }
            increment = evaluate(incrementNode, forScope);
            if (pastUnrollLimit(pass)) {
                break;
            }
            condition = evaluate(conditionNode, forScope);
            if (!condition) {
                break;
            }
        }
        result->node = passes.head();
        result->returned = body && body->returned;
        if (buildTexts) {
            result->text = loopText(increment);
        }
        return result;
    }

    result->takeAsmList(initializer);
    result->addAsm(asmCommands->label(forLabel));
    forScope->setScopeKind(ScopeKind::Loop);
    const Result increment = evaluate(incrementNode, forScope);
    if (buildTexts) {
        result->text = loopText(increment);
    }

    const std::string bodyLabel = Resources::newLabel("body");
    const std::string endLabel = Resources::newLabel("end");
    result->takeAsmList(condition);
    const std::vector<Asm> exitTest = branchIfFalse(condition, endLabel);
    result->addAsmList(exitTest);
    result->addAsm(asmCommands->label(bodyLabel));
    Asm loop = asmCommands->placeholderLoop();
    loop.node->loopBodyRunsAtLeastOnce = !hasCondition || exitTest.empty();
    result->node = loop.node;
    result->addAsm(loop);
    const Result body = evaluate(bodyNode, forScope->createChild("for-body"));
    if (body) {
        result->takeAsmList(body);
    }
    if (increment) {
        result->takeAsmList(increment);
    }
    result->addAsm(asmCommands->BRZ(forLabel, false));
    result->addAsm(asmCommands->label(endLabel));

    appendLoopBodyKeepAsmId(loop.node, initializer->node);
    appendLoopBodyKeepAsmId(loop.node, condition->node);
    if (increment) {
        appendLoopBodyKeepAsmId(loop.node, increment->node);
    }
    if (body) {
        appendLoopBody(loop.node, body->node);
    }
    result->returned = body && body->returned;
    return result;
}

Compiler::Result Compiler::evalWhile(const ExpressionPtr& node, const Scope& scope)
{
    auto result = makeEvalResults();
    const ExpressionPtr conditionNode = childAt(node, 0);
    const ExpressionPtr bodyNode = childAt(node, 1);

    const Scope whileScope = scope->createChild("while");
    Result condition = evaluate(conditionNode, whileScope);
    if (!condition) {
        error(ErrorMessages::format(msg::kExpectsVarOrConstArgument, "while"), -1);
        return result;
    }
    const std::string startLabel = Resources::newLabel("while");
    result->addAsm(asmCommands->label(startLabel));
    result->takeAsmList(condition);
    if (buildTexts) {
        result->text = "while (" + condition->text + ")";
    }

    if (!isUnrollCondition(*condition)) {
        const std::string loopLabel = Resources::newLabel("loop");
        const std::string endLabel = Resources::newLabel("end");
        const std::vector<Asm> exitTest = branchIfFalse(condition, endLabel);
        result->addAsmList(exitTest);
        Asm loop = asmCommands->placeholderLoop();
        loop.node->loopBodyRunsAtLeastOnce = exitTest.empty();
        result->node = loop.node;
        result->addAsm(loop);
        result->addAsm(asmCommands->label(loopLabel));
        whileScope->setScopeKind(ScopeKind::Loop);
        const Result body = evaluate(bodyNode, whileScope->createChild("while-body"));
        if (body) {
            result->takeAsmList(body);
        }
        result->addAsm(asmCommands->BRZ(startLabel, false));
        result->addAsm(asmCommands->label(endLabel));
        appendLoopBodyKeepAsmId(loop.node, condition->node);
        if (body) {
            appendLoopBody(loop.node, body->node);
        }
        result->returned = body && body->returned;
        return result;
    }

    const int loopLine = messageLine(conditionNode);
    NodeChain passes;
    Result body;
    auto holdsAsInt = [](const EvalResults& test) { return !test.values.empty() && test.getValue().toInt() != 0; };
    for (int64_t pass = 0; holdsAsInt(*condition); ++pass) {
        if (unrollPass(loopLine, bodyNode, whileScope, *result, passes, body)) {
            break;
        }
        condition = evaluate(conditionNode, whileScope);
        if (!condition) {
            error(ErrorMessages::format(msg::kExpectsVarOrConstArgument, "while"), messageLine(conditionNode));
            result->returned = false;
            return result;
        }
        if (pastUnrollLimit(pass)) {
            result->returned = false;
            return result;
        }
    }
    result->node = passes.head();
    result->returned = body && body->returned;
    return result;
}

Compiler::Result Compiler::evalDoWhile(const ExpressionPtr& node, const Scope& scope)
{
    auto result = makeEvalResults();
    const ExpressionPtr bodyNode = childAt(node, 0);
    const ExpressionPtr conditionNode = childAt(node, 1);

    const std::string doLabel = Resources::newLabel("do");
    const std::string whileLabel = Resources::newLabel("while");
    const std::string endLabel = Resources::newLabel("end");
    result->addAsm(asmCommands->label(doLabel));

    const Scope doScope = scope->createChild("dowhile");
    Result trial;
    {
        // Only to learn the condition's class: its effects must not stick.
        DryRunGuard dryRun(*doScope);
        trial = evaluate(conditionNode, doScope);
    }
    if (!trial) {
        error(ErrorMessages::format(msg::kExpectsVarOrConstArgument, "do/while"), -1);
        return result;
    }
    const bool unrolled = isUnrollCondition(*trial);
    if (!unrolled) {
        doScope->setScopeKind(ScopeKind::Loop);
    }

    Result body = evaluate(bodyNode, doScope->createChild("dowhile-body"));
    if (body) {
        result->takeAsmList(body);
    }
    Result condition = evaluate(conditionNode, doScope);
    result->addAsm(asmCommands->label(whileLabel));

    if (!unrolled) {
        // The trial's code belongs to its pass, whose waves and stores are
        // gone: the loop tests the condition evaluated after the body.
        if (!condition) {
            error(ErrorMessages::format(msg::kExpectsVarOrConstArgument, "do/while"), -1);
            return result;
        }
        result->takeAsmList(condition);
        Asm loop = asmCommands->placeholderLoop();
        loop.node->loopBodyRunsAtLeastOnce = true;
        result->node = loop.node;
        result->addAsm(loop);
        result->addAsmList(branchIfTrue(condition, doLabel));
        result->addAsm(asmCommands->label(endLabel));
        appendLoopBodyKeepAsmId(loop.node, condition->node);
        if (body) {
            appendLoopBody(loop.node, body->node);
        }
        result->returned = body && body->returned;
        if (buildTexts) {
            result->text = "while (" + condition->text + ")";
        }
        return result;
    }

    const int loopLine = messageLine(conditionNode);
    NodeChain passes(body ? body->node : nullptr);
    auto finish = [&] {
        result->node = passes.head();
        result->returned = body && body->returned;
        if (buildTexts) {
            result->text = "while (" + (condition ? condition->text : std::string()) + ")";
        }
        return result;
    };
    if (!condition) {
        error(ErrorMessages::format(msg::kExpectsVarOrConstArgument, "do/while"), -1);
        return finish();
    }
    if (body && body->returned) {
        result->setConstValue(body->getValue());
        return finish();
    }
    for (int64_t pass = 0; holds(*condition); ++pass) {
        if (unrollPass(loopLine, bodyNode, doScope, *result, passes, body)) {
            break;
        }
        condition = evaluate(conditionNode, doScope);
        if (!condition) {
            error(ErrorMessages::format(msg::kExpectsVarOrConstArgument, "do/while"), -1);
            break;
        }
        if (pastUnrollLimit(pass)) {
            break;
        }
    }
    return finish();
}

int64_t Compiler::unrollBudget() const
{
    return kUnrollBudgetFactor * std::max<int64_t>(config->maxUnroll, 1);
}

bool Compiler::pastUnrollLimit(int64_t pass)
{
    if (pass <= config->maxUnroll) {
        return false;
    }
    error(ErrorMessages::text(msg::kTooManyIterationsToUnroll), -1);
    return true;
}

bool Compiler::unrollPass(int loopLine, const ExpressionPtr& bodyNode, const Scope& loopScope, EvalResults& result,
                          NodeChain& passes, Result& body)
{
    if (unrolledPasses >= unrollBudget()) {
        // Reported once: the loops around this one stop on the same count.
        if (unrolledPasses++ == unrollBudget()) {
            error(ErrorMessages::text(msg::kTooManyIterationsToUnroll), loopLine);
        }
        body = nullptr;
        return true;
    }
    ++unrolledPasses;
    // A body that can declare nothing runs in the loop's scope; a pass scope
    // is still made where the scope dump shows it and below a dry-run scope,
    // whose flag the body's reads would otherwise see.
    const bool ownScope = loopScope->keepsChildren || loopScope->dryRun || mayNeedOwnScope(bodyNode);
    const Scope passScope = ownScope ? loopScope->createChild("unroll") : loopScope;
    body = evaluate(bodyNode, passScope);
    if (ownScope && !(config->debugFlags & AWGCompilerConfig::kDumpScopeTree)) {
        // Only the scope-tree dump would still read a finished pass's scope;
        // keeping them all would grow memory with every pass.
        loopScope->releaseChild(passScope);
    }
    if (body) {
        result.takeAsmList(body);
        passes.append(body->node);
        if (body->returned) {
            result.setConstValue(body->getValue());
            return true;
        }
    }
    return stopUnrolling();
}

}  // namespace velora

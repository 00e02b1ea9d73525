// if, if-else and the cases of a switch.
//
// A condition known at compile time picks its branch while compiling and
// emits no jump; the branch not taken of an if-else is still evaluated, as a
// dry run, so that its errors are reported. A var condition emits the test,
// labels and a branch placeholder whose node lists the bodies the branch can
// reach.

#include "codegen/Compiler.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/Node.hpp"
#include "codegen/DryRunGuard.hpp"
#include "codegen/ExpressionChildren.hpp"
#include "asm/NodeChain.hpp"
#include "codegen/OperatorOperands.hpp"
#include "codegen/ScopeFreeNodes.hpp"
#include "frontend/Expression.hpp"
#include "frontend/Resources.hpp"
#include "frontend/ValueConversions.hpp"
#include "support/CompilerException.hpp"
#include "support/ErrorMessages.hpp"

#include <optional>
#include <unordered_set>

namespace velora {

namespace {

bool isCompileTime(const EvalResults& result)
{
    return result.isVarTypeOneOf(VarType::eCONST, VarType::eCVAR);
}

bool isCaseNode(const Compiler::ExpressionPtr& node)
{
    return node && node->kind == ExpressionKind::eCOMMAND && node->command == ExpressionCommand::eCASE;
}

// The head both forms of if share: the condition, evaluated in its own scope,
// and the statement's text; null (reported) when the condition gives nothing.
// The condition's scope is made where the condition may need it, where the
// scope dump shows it, and below a dry-run scope, whose flag reads of the
// condition would otherwise see.
Compiler::Result evalIfCondition(Compiler& compiler, const Compiler::ExpressionPtr& conditionNode,
                                 const Compiler::Scope& scope, EvalResults& result)
{
    const bool ownScope = scope->keepsChildren || scope->dryRun || mayNeedOwnScope(conditionNode);
    Compiler::Result condition = compiler.evaluate(conditionNode, ownScope ? scope->createChild("if-args") : scope);
    if (!condition) {
        compiler.error(ErrorMessages::format(msg::kExpectsVarOrConstArgument, "if"), -1);
        return nullptr;
    }
    if (compiler.buildsTexts()) {
        result.text = "if (" + condition->text + ")";
    }
    return condition;
}

// A condition known at compile time: the chosen body stands for the whole
// statement.
void takeChosenBody(EvalResults& result, const EvalResults& body)
{
    result.takeAsmList(body);
    result.setConstValue(body.getValue());
    result.node = body.node;
    result.returned = body.returned;
}

// A condition that is neither var nor known at compile time.
void refuseIfCondition(Compiler& compiler, const Compiler::ExpressionPtr& conditionNode)
{
    compiler.error(ErrorMessages::format(msg::kExpectsVarOrConstArgument, "if"), messageLine(conditionNode));
}

}  // namespace

Compiler::Result Compiler::evalIf(const ExpressionPtr& node, const Scope& scope)
{
    auto result = makeEvalResults();
    const std::string endLabel = Resources::newLabel("end");

    const ExpressionPtr conditionNode = childAt(node, 0);
    const Result condition = evalIfCondition(*this, conditionNode, scope, *result);
    if (!condition) {
        return result;
    }
    const Scope ifScope = scope->createChild("if");

    if (condition->isVarType(VarType::eVAR)) {
        result->takeAsmList(condition);
        Asm branch = asmCommands->placeholderBranch();
        branch.node->branchMaySkipAllBodies = true;
        result->node = branch.node;
        result->addAsm(branch);
        result->addAsmList(branchIfFalse(condition, endLabel));
        result->addAsm(asmCommands->label(Resources::newLabel("if")));
        ifScope->setScopeKind(ScopeKind::Branch);
        const Result body = evaluate(childAt(node, 1), ifScope->createChild("if-body"));
        if (body) {
            result->takeAsmList(body);
            branch.node->branches.push_back(body->node);
        }
        result->addAsm(asmCommands->label(endLabel));
        return result;
    }

    if (isCompileTime(*condition)) {
        if (condition->getValue().toInt() != 0) {
            const Result body = evaluate(childAt(node, 1), ifScope);
            if (body) {
                takeChosenBody(*result, *body);
            }
        }
        return result;
    }

    refuseIfCondition(*this, conditionNode);
    return result;
}

Compiler::Result Compiler::evalIfElse(const ExpressionPtr& node, const Scope& scope)
{
    auto result = makeEvalResults();
    const ExpressionPtr conditionNode = childAt(node, 0);
    const Result condition = evalIfCondition(*this, conditionNode, scope, *result);
    if (!condition) {
        return result;
    }

    if (condition->isVarType(VarType::eVAR)) {
        const std::string ifLabel = Resources::newLabel("if");
        const std::string elseLabel = Resources::newLabel("else");
        const std::string endLabel = Resources::newLabel("end");

        result->takeAsmList(condition);
        Asm branch = asmCommands->placeholderBranch();
        result->node = branch.node;
        result->addAsm(branch);
        result->addAsmList(branchIfFalse(condition, elseLabel));

        const Scope trueScope = scope->createChild("if-true");
        trueScope->setScopeKind(ScopeKind::Branch);
        const Result whenTrue = evaluate(childAt(node, 1), trueScope->createChild("if-true-body"));
        const Scope falseScope = scope->createChild("if-false");
        falseScope->setScopeKind(ScopeKind::Branch);
        const Result whenFalse = evaluate(childAt(node, 2), falseScope->createChild("if-false-body"));

        auto addBody = [&](const Result& body) {
            if (body) {
                result->takeAsmList(body);
                branch.node->branches.push_back(body->node);
            } else {
                branch.node->branchMaySkipAllBodies = true;
            }
        };
        result->addAsm(asmCommands->label(ifLabel));
        addBody(whenTrue);
        asmCommands->setCurrentLine(conditionNode->line);
        result->addAsm(asmCommands->BRZ(endLabel, false));
        result->addAsm(asmCommands->label(elseLabel));
        addBody(whenFalse);
        result->addAsm(asmCommands->label(endLabel));
        result->returned = whenTrue && whenFalse && whenTrue->returned && whenFalse->returned;
        return result;
    }

    if (isCompileTime(*condition)) {
        const bool taken = condition->getValue().toInt() != 0;
        Result whenTrue;
        Result whenFalse;
        {
            // The branch not taken only reports its errors.
            DryRunGuard dryRun(*scope);
            if (taken) {
                whenFalse = evaluate(childAt(node, 2), scope->createChild("if-false"));
            } else {
                whenTrue = evaluate(childAt(node, 1), scope->createChild("if-true"));
            }
        }
        if (taken) {
            whenTrue = evaluate(childAt(node, 1), scope->createChild("if-true"));
        } else {
            whenFalse = evaluate(childAt(node, 2), scope->createChild("if-false"));
        }
        const Result& chosen = taken ? whenTrue : whenFalse;
        if (chosen) {
            takeChosenBody(*result, *chosen);
        }
        if (definingFunction) {
            // The parameters have no values yet, so the branch actually taken
            // is not known: both must return.
            result->returned = whenTrue && whenFalse && whenTrue->returned && whenFalse->returned;
        }
        return result;
    }

    refuseIfCondition(*this, conditionNode);
    return result;
}

Compiler::Result Compiler::evalCase(const ExpressionPtr& caseNode, const Scope& scope)
{
    auto result = makeEvalResults();
    const ExpressionPtr valueNode = childAt(caseNode, 0);
    if (!valueNode) {
        if (buildTexts) {
            result->text = "default";
        }
        return result;
    }
    const Result label = evaluate(valueNode, scope);
    if (!label || !label->isVarType(VarType::eCONST)) {
        throw CompilerException(ErrorMessages::text(msg::kCaseNeedsConst));
    }
    const Value value = label->getValue();
    const std::optional<int32_t> converted = convertedInt(value);
    if (!converted) {
        // Beyond 32 bits: no case a switch value could reach.
        throw CompilerException(ErrorMessages::format(msg::kCaseNotNatural, value.toDouble()));
    }
    const int32_t number = *converted;
    Value caseValue = value;
    if (value.toDouble() != static_cast<double>(number)) {
        warning(ErrorMessages::format(msg::kCaseRounded, value.toDouble(), number), -1);
        // Keep the tag, drop the fraction.
        caseValue = Value(static_cast<double>(number));
    }
    if (number < 0) {
        throw CompilerException(ErrorMessages::format(msg::kCaseNotNatural, number));
    }
    result->setTypedValue(VarType::eCONST, caseValue);
    if (buildTexts) {
        result->text = "case " + caseValue.toString();
    }
    return result;
}

void Compiler::evalCaseItem(const ExpressionPtr& caseNode, std::vector<Result>& cases,
                            std::unordered_set<int64_t>& labels, const Scope& switchScope, bool live)
{
    const Result label = evalCase(caseNode, switchScope);
    const bool isDefault = label->valueCount() == 0;
    // Labels are natural numbers, so -1 stands for the default.
    const int64_t number = isDefault ? -1 : label->getValue().toInt();
    if (!labels.insert(number).second) {
        if (isDefault) {
            error(ErrorMessages::text(msg::kRedefinedDefaultCase), messageLine(caseNode));
        } else {
            error(ErrorMessages::format(msg::kRedefinedCase, label->getValue().toInt()), messageLine(caseNode));
        }
    }

    const Result statement = evaluate(childAt(caseNode, 1), switchScope);
    if (statement) {
        if (live) {
            label->takeAsmList(statement);
            label->node = statement->node;
        }
        label->returned = statement->returned;
    }
    cases.push_back(label);
}

Compiler::ExpressionPtr Compiler::chosenCase(const ExpressionPtr& body, const Scope& switchScope,
                                             const EvalResults& switchValue)
{
    std::vector<ExpressionPtr> caseNodes;
    if (isCaseNode(body)) {
        caseNodes.push_back(body);
    } else if (body && body->kind == ExpressionKind::eSTMTLIST) {
        for (const ExpressionPtr statement : body->children) {
            if (isCaseNode(statement)) {
                caseNodes.push_back(statement);
            }
        }
    }

    // The labels are evaluated again, with their messages, when the cases
    // run: this look-ahead must leave no trace. A label that fails here is
    // chosen by nothing. The last match and the last default count, as they
    // do when the switch takes the chosen case's code.
    const std::size_t messageCount = messages.size();
    const bool hadError = errorFlag;
    const int32_t line = currentLine;
    ExpressionPtr match;
    ExpressionPtr fallback;
    {
        DryRunGuard lookAhead(*switchScope);
        for (const ExpressionPtr caseNode : caseNodes) {
            try {
                const Result label = evalCase(caseNode, switchScope);
                if (label->valueCount() == 0) {
                    fallback = caseNode;
                } else if (operands::numbersEqual(label->getValue(), switchValue.getValue())) {
                    match = caseNode;
                }
            } catch (const CompilerException&) {
            }
        }
    }
    messages.resize(messageCount);
    errorFlag = hadError;
    stampLine(line);
    return match ? match : fallback;
}

std::vector<Compiler::Result> Compiler::evalCases(const ExpressionPtr& body, const Scope& switchScope,
                                                  const Result& switchValue)
{
    std::vector<Result> cases;
    if (!body) {
        return cases;
    }
    CaseList list{cases, {}, switchScope};
    const bool compileTime = switchValue && isCompileTime(*switchValue);
    const ExpressionPtr chosen = compileTime ? chosenCase(body, switchScope, *switchValue) : nullptr;

    if (body->kind != ExpressionKind::eSTMTLIST) {
        if (isCaseNode(body)) {
            evalCaseGroup(list, {body, nullptr, 0, 0}, !compileTime || body == chosen);
        } else {
            error(ErrorMessages::text(msg::kCaseBeforeStatement), -1);
        }
        return cases;
    }

    // A label and the statements up to the next one are one case.
    const ExpressionList& statements = body->children;
    if (!statements.empty() && !isCaseNode(statements[0])) {
        error(ErrorMessages::text(msg::kCaseBeforeStatement), -1);
        return cases;
    }
    for (std::size_t first = 0; first < statements.size();) {
        std::size_t next = first + 1;
        while (next < statements.size() && !isCaseNode(statements[next])) {
            ++next;
        }
        const ExpressionPtr label = statements[first];
        evalCaseGroup(list, {label, &statements, first + 1, next}, !compileTime || label == chosen);
        first = next;
    }
    return cases;
}

void Compiler::evalCaseGroup(CaseList& list, const CaseGroup& group, bool live)
{
    if (live) {
        evalCaseStatements(list, group, true);
        return;
    }
    // A case a compile-time switch does not select, from its label to the
    // next one, is one pass whose effects are not kept.
    DryRunGuard notSelected(*list.switchScope);
    evalCaseStatements(list, group, false);
}

void Compiler::evalCaseStatements(CaseList& list, const CaseGroup& group, bool live)
{
    std::vector<Result>& cases = list.cases;
    const std::size_t before = cases.size();
    try {
        evalCaseItem(group.label, cases, list.labels, list.switchScope, live);
    } catch (const CompilerException& e) {
        error(e.what(), -1);
    }
    // The statements after a label that failed belong to no case: they are
    // only checked.
    const bool labelFailed = cases.size() == before;
    NodeChain caseNodes(labelFailed ? nullptr : cases.back()->node);
    for (std::size_t i = group.first; i < group.end; ++i) {
        const Result statement = evaluate((*group.statements)[i], list.switchScope);
        if (!statement || labelFailed) {
            continue;
        }
        const Result& current = cases.back();
        current->takeAsmList(statement);
        caseNodes.append(statement->node);
        current->node = caseNodes.head();
        // A return anywhere in the case ends every path through it.
        current->returned = current->returned || statement->returned;
    }
}

}  // namespace velora

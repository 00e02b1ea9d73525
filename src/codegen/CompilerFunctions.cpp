// Function definitions and calls. Ordo has no run-time calls: a call of a
// user function expands a fresh copy of the function's body in place, in a
// fresh scope, and ends in the call's own return label. A call that names no
// user function goes to the built-in functions.

#include "codegen/Compiler.hpp"

#include "asm/AsmCommands.hpp"
#include "builtins/CustomFunctions.hpp"
#include "codegen/DryRunGuard.hpp"
#include "codegen/ExpressionChildren.hpp"
#include "codegen/FlagGuard.hpp"
#include "frontend/Expression.hpp"
#include "frontend/Resources.hpp"
#include "frontend/ResourcesException.hpp"
#include "image/WaveformFront.hpp"
#include "support/CompilerException.hpp"
#include "support/ErrorMessages.hpp"
#include "support/ScopeExit.hpp"
#include "wavetable/WavetableException.hpp"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace velora {

namespace {

using ExpressionPtr = ExpressionRef;

// A generator-call text with ten or more arguments is cut before the tenth comma.
std::string shortenCallText(const std::string& text)
{
    std::size_t commas = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ',' && ++commas == 10) {
            return text.substr(0, i) + " ...)";
        }
    }
    return text;
}

std::string callText(const std::string& name, const Compiler::Result& arguments)
{
    return name + "(" + (arguments ? arguments->text : std::string()) + ")";
}

bool isCompileTime(VarType type)
{
    return type == VarType::eCONST || type == VarType::eCVAR;
}

// Keeps the return-label stack balanced on every way out of a call
// expansion, so that a failed call cannot leave its label behind for the
// returns of an enclosing expansion.
class ReturnLabelGuard {
public:
    explicit ReturnLabelGuard(std::vector<std::string>& labels) : labels_(labels), depth_(labels.size())
    {
        labels_.push_back(Resources::newLabel("ret"));
    }
    ~ReturnLabelGuard()
    {
        if (labels_.size() > depth_) {
            labels_.resize(depth_);
        }
    }
    ReturnLabelGuard(const ReturnLabelGuard&) = delete;
    ReturnLabelGuard& operator=(const ReturnLabelGuard&) = delete;

private:
    std::vector<std::string>& labels_;
    std::size_t depth_;
};


// The argument type a parameter of this type takes, for msg::kInvalidArgumentType; empty
// when any argument is taken.
std::string expectedArgumentType(VarType parameterType, VarType argumentType)
{
    switch (parameterType) {
    case VarType::eSTRING:
        return argumentType == VarType::eSTRING ? std::string() : "string";
    case VarType::eCONST:
    case VarType::eCVAR:
        return isCompileTime(argumentType) ? std::string() : "const";
    case VarType::eWAVE:
        return argumentType == VarType::eWAVE ? std::string() : "wave";
    default:
        return std::string();
    }
}

// Binds argument i to parameter i in the call's fresh scope. A wrongly typed
// argument ends the binding (false); a refused store is reported and the
// binding goes on.
bool bindParameters(Compiler& compiler, const Resources::Function& function, const Compiler::Scope& callScope,
                    const EvalResultValues& arguments, EvalResults& result)
{
    AsmCommands& asmCommands = compiler.commands();
    for (std::size_t i = 0; i < function.parameters.size(); ++i) {
        const Resources::Variable& parameter = function.parameters[i];
        const EvalResultValue& argument = arguments[i];
        const std::string expected = expectedArgumentType(parameter.type, argument.varType);
        if (!expected.empty()) {
            compiler.error(ErrorMessages::format(msg::kInvalidArgumentType, varTypeName(argument.varType),
                                                 function.name, parameter.name, expected),
                           -1);
            return false;
        }
        try {
            switch (parameter.type) {
            case VarType::eVAR: {
                const AsmRegister target(callScope->getRegister(parameter.name));
                result.addAsmList(isCompileTime(argument.varType)
                                      ? asmCommands.ADDI(target, kR0, asmCommands.valueToInt(argument.value))
                                      : asmCommands.ADDI(target, argument.reg, int32_t{0}));
                break;
            }
            case VarType::eSTRING:
                callScope->setString(parameter.name, argument.value.toString(), argument.valueKind);
                break;
            case VarType::eCONST:
                callScope->setConst(parameter.name, argument.value.toDouble(), argument.valueKind, true);
                break;
            case VarType::eWAVE:
                // The parameter is tied to the argument: stores through
                // either reach the other.
                callScope->setWave(parameter.name, argument.value.toString(), argument.valueKind,
                                   argument.identity);
                break;
            case VarType::eCVAR:
                callScope->setCvar(parameter.name, argument.value.toDouble(), argument.valueKind);
                break;
            default:
                break;
            }
        } catch (const ResourcesException& e) {
            compiler.error(e.what(), -1);
        }
    }
    return true;
}

// The name the call wrote at `position` of its arguments when that argument
// is a plain variable; empty otherwise.
std::string argumentName(const ExpressionPtr& arguments, int64_t position)
{
    const auto names = Compiler::collectArgumentNames(arguments);
    return position >= 0 && static_cast<uint64_t>(position) < names.size() ? names[static_cast<std::size_t>(position)]
                                                                            : std::string();
}

}  // namespace

// ---------------------------------------------------------------- definition

Compiler::Result Compiler::evalFunction(const ExpressionPtr& definition, const Scope& scope)
{
    auto result = makeEvalResults();
    if (definition->children.empty()) {
        error(ErrorMessages::text(msg::kFunctionWithoutName), -1);
        return result;
    }
    const ExpressionPtr name = childAt(childAt(definition, 0), 0);
    const std::string functionName = name ? name->text() : std::string();
    if (customFunctions->isFunction(functionName)) {
        error(ErrorMessages::format(msg::kFunctionIsPredefined, functionName), -1);
        return result;
    }

    const ExpressionPtr parameters = childAt(definition, 1);
    const ExpressionPtr body = childAt(definition, 2);
    const ExpressionPtr typeNode = childAt(definition, 3);
    const std::string signature = parameterSignature(parameters);
    const VarType returnType = typeNode ? typeNode->varType : VarType::eVOID;

    std::shared_ptr<Resources::Function> function;
    try {
        function = scope->addFunction(functionName, signature, returnType);
    } catch (const ResourcesException& e) {
        error(e.what(), -1);
        return result;
    }
    try {
        function->declareParameters(parameters);
    } catch (const ResourcesException& e) {
        error(e.what(), parameters ? parameters->line : -1);
        return result;
    }

    if (!body) {
        warning(ErrorMessages::format(msg::kFunctionEmpty, varTypeName(returnType), functionName, signature), -1);
        return result;
    }
    function->scope->setParent(scope);

    // The body is evaluated once here, with its parameters declared but not
    // bound, so that its own faults are reported at the definition, once.
    const bool isMain = functionName == "main";
    Result evaluated;
    if (isMain) {
        evaluated = evaluate(body, function->scope);
        mainEntryNode = evaluated ? evaluated->node : nullptr;
        if (evaluated) {
            result->takeAsmList(evaluated);
        }
    } else {
        // Evaluating a body leaves it fit for the next call (the one change
        // it makes, the declared type given to an initialised declaration's
        // target, is made alike every time), so each call expands the body
        // from the tree itself.
        function->body = body;
        FlagGuard defining(definingFunction, true);
        // Only the calls do what the body says: this pass keeps nothing,
        // neither stores to the names around the function nor anything else.
        DryRunGuard definitionOnly(*scope);
        evaluated = evaluate(body, function->scope);
    }

    if (returnType == VarType::eVOID || (evaluated && evaluated->returned)) {
        return result;
    }
    error(ErrorMessages::format(msg::kFunctionEndsWithoutReturn, functionName, varTypeName(returnType)),
          definition->line);
    return makeEvalResults();
}

// ---------------------------------------------------------------- calls

Compiler::Result Compiler::evalFunctionCall(const ExpressionPtr& call, const Scope& scope)
{
    const ExpressionPtr nameNode = childAt(call, 0);
    const std::string name = nameNode ? nameNode->text() : std::string();
    if (scope->hasFunction(name, "")) {
        return expandUserCall(call, scope);
    }

    auto result = makeEvalResults();
    const ExpressionPtr argumentNode = childAt(call, 1);
    const int callLine = nameNode ? nameNode->line : -1;

    const Result arguments = evaluate(argumentNode, scope->createChild(name));
    if (arguments) {
        result->takeAsmList(arguments);
        result->values = arguments->values;
    }
    try {
        const Result called = customFunctions->call(name, result->values.toVector(), scope);
        result->takeAsmList(called);
        result->values = called->values;
        result->node = called->node;
        result->waveform = called->waveform;
    } catch (const CustomFunctionsValueException& e) {
        error(e.what(), expansions.empty() ? callLine : argumentErrorLine(e, argumentNode));
        return makeEvalResults();
    } catch (const CustomFunctionsException& e) {
        error(e.what(), callLine);
        return makeEvalResults();
    } catch (const WavetableException& e) {
        error(e.what(), -1);
        return makeEvalResults();
    }

    if (buildTexts) {
        result->text = callText(name, arguments);
    }
    if (result->waveform) {
        if (buildTexts) {
            result->text = shortenCallText(result->waveform->functionArgs);
        }
    }
    return result;
}

int32_t Compiler::argumentErrorLine(const CustomFunctionsValueException& e, const ExpressionPtr& arguments) const
{
    // The value came in through a parameter of the innermost expansion: its
    // call wrote it, or passed on a parameter of the expansion around it.
    std::string name = argumentName(arguments, e.argumentNumber);
    for (auto expansion = expansions.rbegin(); expansion != expansions.rend(); ++expansion) {
        const auto& parameters = expansion->function->parameters;
        const auto parameter = std::find_if(parameters.begin(), parameters.end(),
                                            [&name](const Resources::Variable& p) { return p.name == name; });
        if (parameter == parameters.end()) {
            // Written inside the body: where it stands.
            return -1;
        }
        if (std::next(expansion) != expansions.rend()) {
            std::string passed = argumentName(expansion->arguments, parameter - parameters.begin());
            if (!passed.empty()) {
                name = std::move(passed);
                continue;
            }
        }
        return expansion->line;
    }
    return -1;
}

Compiler::Result Compiler::expandUserCall(const ExpressionPtr& call, const Scope& scope)
{
    const ExpressionPtr argumentNode = childAt(call, 1);
    const std::string name = childAt(call, 0)->text();
    auto result = makeEvalResults();

    ReturnLabelGuard returnLabel(returnLabels);
    const Result arguments = evaluate(argumentNode, scope);
    const std::string signature = argumentSignature(arguments);

    const std::shared_ptr<Resources::Function> function = scope->findFunction(name, signature);
    if (!function) {
        error(ErrorMessages::format(msg::kFunctionNotFoundAlternatives, name + signature), -1);
        for (const auto& alternative : scope->getFunctionSignatures(name)) {
            error("\t" + alternative, -1);
        }
        return result;
    }

    function->renewScope();
    // A recursive call renews the record's scope again: this expansion keeps
    // its own.
    const Scope callScope = function->scope;
    if (arguments) {
        result->takeAsmList(arguments);
    }
    const std::size_t argumentCount = arguments ? arguments->values.size() : 0;
    if (argumentCount != function->parameters.size()) {
        error(ErrorMessages::format(msg::kFunctionArgumentCount, name, function->parameters.size(), argumentCount), -1);
        return makeEvalResults();
    }
    if (arguments && !bindParameters(*this, *function, callScope, arguments->values, *result)) {
        return makeEvalResults();
    }
    if (function->returnType == VarType::eVAR) {
        callScope->setReturnRegister(Resources::newRegister());
    }

    Result body;
    {
        expansions.push_back({function.get(), argumentNode, currentLine});
        const ScopeExit expanded([this] { expansions.pop_back(); });
        body = evaluate(function->body, callScope);
    }

    if (!body) {
        // A function defined with an empty body: its label is dropped unseen.
        return result;
    }
    result->takeAsmList(body);
    result->node = body->node;
    if (buildTexts) {
        result->text = callText(name, arguments);
    }
    if (returnLabels.empty()) {
        throw CompilerException(ErrorMessages::text(msg::kReturnLabelStackEmpty));
    }
    result->addAsm(asmCommands->label(returnLabels.back()));
    returnLabels.pop_back();

    if (function->returnType == VarType::eVOID || body->returned) {
        const AsmRegister returnRegister = function->returnType == VarType::eVAR
                                               ? AsmRegister(callScope->getReturnRegister())
                                               : AsmRegister(-1);
        // A value that waits for the call binding this one's parameters
        // comes back unbound, so that nothing checks its stand-in.
        result->setValue({function->returnType, callScope->getReturnKind(), callScope->getReturnValue(),
                          returnRegister, callScope->getReturnIdentity()});
    }
    return result;
}

}  // namespace velora

// Function definitions and calls. A call that names no user function goes to
// the built-in functions.

#include "codegen/Compiler.hpp"

#include "builtins/CustomFunctions.hpp"
#include "frontend/Expression.hpp"
#include "frontend/Resources.hpp"
#include "wavetable/WaveformFront.hpp"
#include "wavetable/WavetableException.hpp"

namespace velora {

namespace {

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

}  // namespace

Compiler::Result Compiler::evalFunction(const ExpressionPtr& /*definition*/, const Scope& /*scope*/)
{
    return unsupported("function definition");
}

Compiler::Result Compiler::evalFunctionCall(const ExpressionPtr& call, const Scope& scope)
{
    auto result = std::make_shared<EvalResults>();
    const ExpressionPtr nameNode = call->children.size() > 0 ? call->children[0] : nullptr;
    const ExpressionPtr argumentNode = call->children.size() > 1 ? call->children[1] : nullptr;
    const std::string name = nameNode ? nameNode->text : std::string();
    const int callLine = nameNode ? nameNode->line : -1;

    if (scope->hasFunction(name, "")) {
        return unsupported("calling the user function '" + name + "'");
    }

    const Result arguments = evaluate(argumentNode, scope->createChild(name));
    if (arguments) {
        result->addAsmList(arguments->code);
        result->values = arguments->values;
    }
    try {
        const Result called = customFunctions->call(name, result->values, scope);
        result->addAsmList(called->code);
        result->values = called->values;
        result->node = called->node;
        result->waveform = called->waveform;
    } catch (const CustomFunctionsValueException& e) {
        if (inCallExpansion) {
            // Let the expanding call name the argument the user wrote.
            CustomFunctionsValueException named = e;
            const auto names = collectArgumentNames(argumentNode);
            named.argumentName = e.argumentNumber >= 0 && static_cast<uint64_t>(e.argumentNumber) < names.size()
                                     ? names[static_cast<std::size_t>(e.argumentNumber)]
                                     : std::string();
            throw named;
        }
        error(e.what(), callLine);
        return std::make_shared<EvalResults>();
    } catch (const CustomFunctionsException& e) {
        error(e.what(), callLine);
        return std::make_shared<EvalResults>();
    } catch (const WavetableException& e) {
        error(e.what(), -1);
        return std::make_shared<EvalResults>();
    }

    result->text = name + "(" + (arguments ? arguments->text : std::string()) + ")";
    if (result->waveform) {
        result->text = shortenCallText(result->waveform->functionArgs);
    }
    return result;
}

}  // namespace velora

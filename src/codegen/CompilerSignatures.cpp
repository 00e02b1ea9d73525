// Signature texts of user functions and the names of call arguments.

#include "codegen/Compiler.hpp"

#include "codegen/CallSignatures.hpp"

namespace velora {

std::vector<std::string> Compiler::parameterTypeNames(const ExpressionPtr& parameters)
{
    return velora::parameterTypeNames(parameters);
}

std::string Compiler::parameterSignature(const ExpressionPtr& parameters)
{
    return velora::parameterSignature(parameters);
}

std::string Compiler::argumentSignature(const Result& arguments)
{
    return velora::argumentSignature(arguments);
}

std::vector<std::string> Compiler::collectArgumentNames(const ExpressionPtr& arguments)
{
    return velora::collectArgumentNames(arguments);
}

}  // namespace velora

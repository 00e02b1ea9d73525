#include "asm/EvalResults.hpp"

#include "asm/Node.hpp"

namespace velora {

EvalResults::EvalResults(VarType type) : values{EvalResultValue{type, ValueKind::eNONE, Value(), AsmRegister(-1)}} {}

void EvalResults::setValue(const EvalResultValue& value)
{
    values.assign(1, value);
}

void EvalResults::setConstValue(const Value& value)
{
    setValue({VarType::eCONST, ValueKind::eNONE, value, AsmRegister(-1)});
}

void EvalResults::setConstDouble(double value)
{
    setValue({VarType::eCONST, ValueKind::eNONE, Value(value), AsmRegister(-1)});
}

void EvalResults::setVarType(VarType type)
{
    setValue({type, ValueKind::eNONE, Value(), AsmRegister(-1)});
}

void EvalResults::setStringValue(VarType type, const std::string& text)
{
    setValue({type, ValueKind::eNONE, Value(text), AsmRegister(-1)});
}

void EvalResults::setTypedValue(VarType type, const Value& value)
{
    setValue({type, ValueKind::eNONE, value, AsmRegister(-1)});
}

void EvalResults::setRegister(VarType type, AsmRegister reg)
{
    setValue({type, ValueKind::eNONE, Value(), reg});
}

void EvalResults::setKindValue(VarType type, ValueKind kind, const Value& value)
{
    setValue({type, kind, value, AsmRegister(-1)});
}

void EvalResults::setKindValueRegister(VarType type, ValueKind kind, const Value& value,
                                       AsmRegister reg)
{
    setValue({type, kind, value, reg});
}

void EvalResults::addAsm(const Asm& entry)
{
    code.push_back(entry);
}

void EvalResults::addAsmList(const std::vector<Asm>& entries)
{
    code.insert(code.end(), entries.begin(), entries.end());
}

VarType EvalResults::getVarType() const
{
    return values.size() == 1 ? values.front().varType : VarType::eNOTYPE;
}

ValueKind EvalResults::getValueKind() const
{
    return values.size() == 1 ? values.front().valueKind : ValueKind::eNONE;
}

Value EvalResults::getValue() const
{
    return values.empty() ? Value() : values.back().value;
}

bool EvalResults::isVarType(VarType type) const
{
    return getVarType() == type;
}

bool EvalResults::isVarTypeOneOf(VarType first, VarType second) const
{
    const VarType type = getVarType();
    return type == first || type == second;
}

void EvalResults::linkNode(const std::shared_ptr<Node>& linked)
{
    if (node) {
        node->next = linked;
    } else {
        node = linked;
    }
}

}  // namespace velora

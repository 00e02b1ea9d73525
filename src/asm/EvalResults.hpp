#pragma once

#include "asm/Asm.hpp"
#include "frontend/EvalResultValue.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace velora {

class Node;
class WaveformFront;

// What evaluating one expression, statement or call yields. Always handled
// through std::shared_ptr; a null pointer is a legal absent result.
//
// "The value" of a result means its single value: the type and kind queries
// answer notype/none unless there is exactly one.
struct EvalResults {
    EvalResults() = default;
    // Exactly one value of that type, nothing else.
    explicit EvalResults(VarType type);

    // Each setter replaces all values by exactly one and touches nothing else.
    void setValue(const EvalResultValue& value);
    void setConstValue(const Value& value);
    void setConstDouble(double value);
    void setVarType(VarType type);
    void setStringValue(VarType type, const std::string& text);
    void setTypedValue(VarType type, const Value& value);
    void setRegister(VarType type, AsmRegister reg);
    void setKindValue(VarType type, ValueKind kind, const Value& value);
    void setKindValueRegister(VarType type, ValueKind kind, const Value& value, AsmRegister reg);

    void addAsm(const Asm& entry);
    void addAsmList(const std::vector<Asm>& entries);
    // The node becomes the result's node, or, when it has one, that node's
    // next link: an indexed play links its play node behind its setvar node.
    void linkNode(const std::shared_ptr<Node>& linked);

    VarType getVarType() const;
    ValueKind getValueKind() const;
    // The last value's Value, whatever the number of values; empty when none.
    Value getValue() const;
    bool isVarType(VarType type) const;
    bool isVarTypeOneOf(VarType first, VarType second) const;
    std::size_t valueCount() const { return values.size(); }

    std::vector<EvalResultValue> values;
    std::vector<Asm> code;
    // The code ends in a return on every path.
    bool returned = false;
    // Head of the play/load graph chain this code created.
    std::shared_ptr<Node> node;
    std::shared_ptr<WaveformFront> waveform;
    std::string text;
    // Wave-array element access only: {wave, vect, index} and the indexed wave.
    std::shared_ptr<EvalResults> element;
};

}  // namespace velora

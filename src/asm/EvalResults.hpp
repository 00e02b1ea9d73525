#pragma once

#include "asm/Asm.hpp"
#include "asm/AsmBatch.hpp"
#include "asm/AsmList.hpp"
#include "asm/EvalResultValues.hpp"
#include "asm/EvalResultsHandle.hpp"
#include "frontend/EvalResultValue.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velora {

class Node;
class WaveformFront;

// What evaluating one expression, statement or call yields. Always handled
// through an EvalResultsHandle (made by makeEvalResults); a null handle is a
// legal absent result.
//
// "The value" of a result means its single value: the type and kind queries
// answer notype/none unless there is exactly one.
//
// A result counts the handles that hold it, so that a construct can take
// its operands' records over, instead of copying them, when one handle
// alone holds them. A result is used by one compile, on one thread: the
// count is a plain one (the library starts no threads; a result may be
// handed to another thread whole, never used by two at once), and a handle
// is one pointer with no control block beside the result.
//
// It lives here, not beside EvalResultValue in frontend/, because it holds
// program entries (Asm) and graph nodes; the frontend needs only the one
// value and the register. The program's own statement list keeps its
// statements' entries but none of their values, which nobody reads.
struct EvalResults : HandleCount {
    EvalResults() = default;
    // Exactly one value of that type, nothing else.
    explicit EvalResults(VarType type);

    // Each setter replaces all values by exactly one and touches nothing else.
    void setValue(const EvalResultValue& value);
    void setValue(EvalResultValue&& value);
    void setConstValue(const Value& value);
    void setConstDouble(double value);
    void setVarType(VarType type);
    void setStringValue(VarType type, const std::string& text);
    void setTypedValue(VarType type, const Value& value);
    void setRegister(VarType type, AsmRegister reg);
    void setKindValue(VarType type, ValueKind kind, const Value& value);
    void setKindValueRegister(VarType type, ValueKind kind, const Value& value, AsmRegister reg);

    void addAsm(const Asm& entry);
    void addAsm(Asm&& entry);
    void addAsmList(const std::vector<Asm>& entries);
    void addAsmList(std::vector<Asm>&& entries);
    void addAsmList(AsmBatch&& entries);
    // Appends the code of another result: moved when nobody else holds that
    // result (its code is then empty), copied otherwise. The records of a
    // result are read once, by the construct they become part of.
    void takeAsmList(const EvalResultsHandle& from);
    void takeAsmList(const EvalResults& from);
    // The node becomes the result's node, or, when it has one, that node's
    // next link: an indexed play links its play node behind its setvar node.
    void linkNode(const std::shared_ptr<Node>& linked);

    // Asked for every operand of every node: kept inline.
    VarType getVarType() const { return values.size() == 1 ? values.front().varType : VarType::eNOTYPE; }
    ValueKind getValueKind() const { return values.size() == 1 ? values.front().valueKind : ValueKind::eNONE; }
    // The last value's Value, whatever the number of values; empty when none.
    Value getValue() const { return values.empty() ? Value() : values.back().value; }
    bool isVarType(VarType type) const { return getVarType() == type; }
    bool isVarTypeOneOf(VarType first, VarType second) const
    {
        const VarType type = getVarType();
        return type == first || type == second;
    }
    std::size_t valueCount() const { return values.size(); }

    EvalResultValues values;
    AsmList code;
    // The code ends in a return on every path.
    bool returned = false;
    // Head of the play/load graph chain this code created.
    std::shared_ptr<Node> node;
    std::shared_ptr<WaveformFront> waveform;
    std::string text;
    // Wave-array element access only: {wave, vect, index} and the indexed wave.
    EvalResultsHandle element;
};

// A fresh result, as a default-made one. Code generation makes one per node
// it evaluates and drops most of them at once, so a result whose last
// handle goes is emptied and kept for the next request (see
// EvalResultsPool.cpp) instead of being destroyed and made anew.
EvalResultsHandle makeEvalResults();
// Exactly one value of that type, as EvalResults(type).
EvalResultsHandle makeEvalResults(VarType type);

}  // namespace velora

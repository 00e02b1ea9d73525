/*
 * Each setter here builds one EvalResultValue and passes it to setValue, which replaces every
 * value with exactly that one through assignOne. Where a setter is given no kind it uses none, and
 * where it is given no register it uses AsmRegister(-1). The addAsm and addAsmList overloads only
 * append records to code. takeAsmList appends another result's records, moving them when the
 * caller's handle is that result's only holder and copying them otherwise.
 */
#include "asm/EvalResults.hpp"

#include "asm/Node.hpp"

#include <utility>

namespace velora {

EvalResults::EvalResults(VarType type)
{
    // AsmRegister(-1) is the register of every value made here that names no register: an absent
    // register has a negative number.
    values.assignOne(EvalResultValue{type, ValueKind::eNONE, Value(), AsmRegister(-1)});
}

void EvalResults::setValue(const EvalResultValue& value)
{
    values.assignOne(value);
}

void EvalResults::setValue(EvalResultValue&& value)
{
    values.assignOne(std::move(value));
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

void EvalResults::addAsm(Asm&& entry)
{
    code.push_back(std::move(entry));
}

void EvalResults::addAsmList(const std::vector<Asm>& entries)
{
    code.append(entries);
}

void EvalResults::addAsmList(std::vector<Asm>&& entries)
{
    code.append(std::move(entries));
}

void EvalResults::addAsmList(AsmBatch&& entries)
{
    for (Asm& entry : entries) {
        // Entries are moved out one by one, so the batch keeps its length but holds moved-from
        // entries.
        code.push_back(std::move(entry));
    }
}

void EvalResults::takeAsmList(const EvalResultsHandle& from)
{
    if (from) {
        takeAsmList(*from);
    }
}

void EvalResults::takeAsmList(const EvalResults& from)
{
    // Taking from itself, or from a result with no records, returns with nothing changed.
    if (&from == this || from.code.empty()) {
        return;
    }
    // Held by exactly one handle, that of the caller: nobody else can read
    // the records any more. A result made on the stack (held by none), or
    // shared, keeps its records.
    if (from.holderCount() == 1) {
        // The const_cast is used only when the caller's handle is the single holder, so nothing
        // else can read the moved-from records.
        code.append(std::move(const_cast<EvalResults&>(from).code));
    } else {
        code.append(from.code);
    }
}

void EvalResults::linkNode(const std::shared_ptr<Node>& linked)
{
    // When a node already exists, its next link is overwritten, not extended, so any chain behind
    // it is replaced by the linked node.
    if (node) {
        node->next = linked;
    } else {
        node = linked;
    }
}

}  // namespace velora

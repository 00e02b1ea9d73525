#include "asm/EvalResults.hpp"

#include "asm/Node.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace velora {

namespace {

// Lists gather their statements' code a few records at a time: growing from
// a handful of slots straight to this many spares the moves of doubling.
constexpr std::size_t kFirstGrowth = 16;

void appendMoved(std::vector<Asm>& code, std::vector<Asm>& entries)
{
    if (code.empty()) {
        code = std::move(entries);
        return;
    }
    const std::size_t needed = code.size() + entries.size();
    if (needed > code.capacity()) {
        code.reserve(std::max({needed, 2 * code.capacity(), kFirstGrowth}));
    }
    code.insert(code.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
}

}  // namespace

EvalResults::EvalResults(VarType type)
{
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
    code.insert(code.end(), entries.begin(), entries.end());
}

void EvalResults::addAsmList(std::vector<Asm>&& entries)
{
    appendMoved(code, entries);
}

void EvalResults::takeAsmList(const std::shared_ptr<EvalResults>& from)
{
    if (!from || from.get() == this) {
        return;
    }
    if (from.use_count() != 1) {
        addAsmList(from->code);
        return;
    }
    appendMoved(code, from->code);
    from->code.clear();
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

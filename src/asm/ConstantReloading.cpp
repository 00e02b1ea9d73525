// The register stage's fallback: when the registers do not fit, constants that
// are loaded long before a use are loaded again right before that use, which
// shortens their live ranges.
#include "asm/AsmCommandWords.hpp"
#include "asm/AsmOptimizer.hpp"
#include "asm/RegisterRoles.hpp"
#include "frontend/CompileCounters.hpp"
#include "support/CancelScope.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace velora {

namespace {

// A use this close after the constant's load (in instructions) keeps the load.
constexpr int64_t kNearUse = 10;

// Counts instructions between two positions while loads are being inserted
// and removed (a Fenwick tree over the positions; the loads inserted before
// an entry count at that entry's position).
class InstructionCounter {
public:
    explicit InstructionCounter(std::size_t size) : tree_(size + 1, 0) {}

    void add(std::size_t position, int64_t delta)
    {
        for (std::size_t i = position + 1; i < tree_.size(); i += i & (~i + 1)) {
            tree_[i] += delta;
        }
    }

    // Instructions after `after` up to and including `upTo`.
    int64_t between(std::size_t after, std::size_t upTo) const { return prefix(upTo) - prefix(after); }

private:
    int64_t prefix(std::size_t position) const
    {
        int64_t sum = 0;
        for (std::size_t i = position + 1; i > 0; i -= i & (~i + 1)) {
            sum += tree_[i];
        }
        return sum;
    }

    std::vector<int64_t> tree_;
};

using PositionsByRegister = std::unordered_map<int32_t, std::vector<std::size_t>>;

// One pass of constant reloading over a program: index the program, reload
// each constant whose uses lie far from its load, then splice the new loads in.
class ConstantReloader {
public:
    explicit ConstantReloader(std::vector<Asm>& program)
        : program_(program), size_(program.size()), instructions_(size_), nextInstruction_(size_ + 1, size_),
          loadsBefore_(size_)
    {
        indexRegisters();
        linkInstructions();
    }

    // Reloads the constant defined at `r` before each distant use; returns
    // the constant definitions this adds (the kept one counts too), 0 when
    // `r` defines no reloadable constant.
    int64_t reloadConstantAt(std::size_t r);

    // The program with the new loads in front of their uses; returns the
    // highest register number a real instruction names.
    int64_t spliceLoads();

    std::size_t size() const { return size_; }

private:
    void indexRegisters();
    void linkInstructions();
    std::size_t instructionAfter(std::size_t position) const;
    bool writtenLater(AsmRegister reg, std::size_t definition, std::optional<std::size_t> upper);
    std::optional<std::size_t> upperHalfOf(std::size_t r, AsmRegister constant, bool isAddi) const;

    std::vector<Asm>& program_;
    std::size_t size_;
    InstructionCounter instructions_;
    PositionsByRegister writers_;
    PositionsByRegister readers_;
    // The next entry that is neither empty nor a comment; entries only ever
    // become empty here, so a stale link is followed on.
    std::vector<std::size_t> nextInstruction_;
    // Each reload gets its own entries, so an entry that reads two reloaded
    // constants gets both loads.
    std::vector<std::vector<Asm>> loadsBefore_;
    CancelCountdown ticks_{kCancelStride};
};

bool isSkipped(const Asm& entry)
{
    return entry.command.command == Assembler::eEMPTY || entry.command.command == Assembler::eCOMMENT;
}

void ConstantReloader::indexRegisters()
{
    CancelCountdown ticks(kCancelStride);
    for (std::size_t i = 0; i < size_; ++i) {
        ticks.tick();
        const Assembler& command = program_[i].command;
        if (registerRoles::isReal(program_[i])) {
            instructions_.add(i, 1);
        }
        for (AsmRegister reg : {command.reg1, command.reg2, command.reg3}) {
            if (!reg.isValid()) {
                continue;
            }
            std::vector<std::size_t>& written = writers_[reg.number()];
            if (registerRoles::writes(command, reg) && (written.empty() || written.back() != i)) {
                written.push_back(i);
            }
            std::vector<std::size_t>& read = readers_[reg.number()];
            if (registerRoles::reads(command, reg) && (read.empty() || read.back() != i)) {
                read.push_back(i);
            }
        }
    }
}

void ConstantReloader::linkInstructions()
{
    CancelCountdown ticks(kCancelStride);
    for (std::size_t i = size_; i-- > 0;) {
        ticks.tick();
        nextInstruction_[i] = isSkipped(program_[i]) ? nextInstruction_[i + 1] : i;
    }
}

std::size_t ConstantReloader::instructionAfter(std::size_t position) const
{
    std::size_t next = nextInstruction_[position + 1];
    while (next < size_ && isSkipped(program_[next])) {
        next = nextInstruction_[next + 1];
    }
    return next;
}

// Whether anything after the definition, other than its own upper-half load,
// writes the register. Writes that were deleted meanwhile (always the latest
// ones) are dropped from the list for good.
bool ConstantReloader::writtenLater(AsmRegister reg, std::size_t definition, std::optional<std::size_t> upper)
{
    std::vector<std::size_t>& written = writers_[reg.number()];
    while (!written.empty() && !registerRoles::writes(program_[written.back()].command, reg)) {
        written.pop_back();
    }
    for (auto it = written.rbegin(); it != written.rend() && *it > definition; ++it) {
        if (*it != upper && registerRoles::writes(program_[*it].command, reg)) {
            return true;
        }
    }
    return false;
}

// The addiu that loads the upper half of the constant defined at `r`, when
// the next instruction is one.
std::optional<std::size_t> ConstantReloader::upperHalfOf(std::size_t r, AsmRegister constant, bool isAddi) const
{
    const std::size_t next = instructionAfter(r);
    if (next < size_) {
        const Assembler& candidate = program_[next].command;
        if (candidate.command == words::kAddiu && candidate.reg2 == constant &&
            candidate.reg1 == (isAddi ? constant : kR0)) {
            return next;
        }
    }
    return std::nullopt;
}

int64_t ConstantReloader::reloadConstantAt(std::size_t r)
{
    const Assembler& definition = program_[r].command;
    const bool isAddi = definition.command == words::kAddi;
    if (!(isAddi || isSkipped(program_[r])) || !(definition.reg1 == kR0)) {
        return 0;
    }
    const AsmRegister constant = definition.reg2;
    if (!constant.isValid() || constant == kR0) {
        return 0;  // the zero register is never a reloadable constant
    }
    const std::optional<std::size_t> upper = upperHalfOf(r, constant, isAddi);
    if ((!isAddi && !upper) || writtenLater(constant, r, upper)) {
        return 0;
    }

    bool nearUse = false;
    int64_t reloads = 0;
    const std::vector<std::size_t>& uses = readers_[constant.number()];
    for (auto it = std::upper_bound(uses.begin(), uses.end(), r); it != uses.end(); ++it) {
        // One constant may be read all over a long program.
        ticks_.tick();
        Asm& use = program_[*it];
        if (!registerRoles::isReal(use) || !registerRoles::reads(use.command, constant) ||
            registerRoles::writes(use.command, constant)) {
            continue;
        }
        if (instructions_.between(r, *it) <= kNearUse) {
            nearUse = true;
            continue;
        }
        const AsmRegister fresh(compileCounters::newRegister());
        Asm low(definition, use.line);
        low.command.reg2 = fresh;
        if (registerRoles::isReal(low)) {
            instructions_.add(*it, 1);
        }
        loadsBefore_[*it].push_back(std::move(low));
        if (upper) {
            Asm high(program_[*upper].command, use.line);
            high.command.reg2 = fresh;
            high.command.reg1 = isAddi ? fresh : kR0;
            instructions_.add(*it, 1);
            loadsBefore_[*it].push_back(std::move(high));
        }
        for (AsmRegister* reg : {&use.command.reg1, &use.command.reg3}) {
            if (*reg == constant) {
                *reg = fresh;
            }
        }
        ++reloads;
    }
    if (reloads > 0 && !nearUse) {
        if (registerRoles::isReal(program_[r])) {
            instructions_.add(r, -1);
        }
        program_[r].command.command = Assembler::eEMPTY;
        if (upper) {
            instructions_.add(*upper, -1);
            program_[*upper].command.command = Assembler::eEMPTY;
        }
    }
    // Every inserted load also counts, as a constant definition of its own.
    return 1 + reloads;
}

int64_t ConstantReloader::spliceLoads()
{
    std::vector<Asm> rewritten;
    rewritten.reserve(size_);
    CancelCountdown ticks(kCancelStride);
    for (std::size_t i = 0; i < size_; ++i) {
        ticks.tick();
        for (Asm& load : loadsBefore_[i]) {
            rewritten.push_back(std::move(load));
        }
        rewritten.push_back(std::move(program_[i]));
    }
    int64_t highest = 0;
    for (const Asm& entry : rewritten) {
        ticks.tick();
        if (!registerRoles::isReal(entry)) {
            continue;
        }
        for (AsmRegister reg : {entry.command.reg1, entry.command.reg2, entry.command.reg3}) {
            if (reg.isValid()) {
                highest = std::max<int64_t>(highest, reg.number());
            }
        }
    }
    program_ = std::move(rewritten);
    return highest;
}

}  // namespace

int64_t AsmOptimizer::rematerializeConstants(int64_t registerRange)
{
    ConstantReloader reloader(program_);
    int64_t reloadedConstants = 0;
    CancelCountdown ticks(kCancelStride);
    for (std::size_t r = 0; r < reloader.size(); ++r) {
        ticks.tick();
        reloadedConstants += reloader.reloadConstantAt(r);
    }
    const int64_t highest = reloader.spliceLoads();
    return std::max(registerRange + reloadedConstants, highest);
}

}  // namespace velora

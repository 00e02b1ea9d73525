// The register stage of AsmOptimizer: dead writes and copy folding, then the
// packing of virtual registers onto the device's registers.
#include "asm/AsmCommandWords.hpp"
#include "asm/AsmOptimizer.hpp"
#include "asm/OptimizeException.hpp"
#include "asm/RegisterRoles.hpp"
#include "support/CancelCallback.hpp"
#include "support/CancelScope.hpp"
#include "support/ErrorMessages.hpp"

#include <algorithm>
#include <iterator>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace velora {

namespace {
constexpr int32_t kAbsent = -1;  // tally key of an absent register

// Registers compare like AsmRegister: all absent registers are one key.
int32_t keyOf(AsmRegister reg)
{
    return reg.isValid() ? reg.number() : kAbsent;
}

int64_t highestRegisterOf(const Assembler& command)
{
    int64_t highest = 0;
    for (AsmRegister reg : {command.reg1, command.reg2, command.reg3}) {
        if (reg.isValid()) {
            highest = std::max<int64_t>(highest, reg.number());
        }
    }
    return highest;
}

// The registers of one entry as they were before the dead-write scan changed
// anything; the scan only ever changes the entry it is at and the one after it,
// so what lies beyond keeps these values while it is looked at.
struct EntryKeys {
    int32_t reg1;
    int32_t reg2;
    int32_t reg3;
    bool nonEmpty;
    bool branch;
};

// How many entries after the scan position touch each register, so that each
// "does anything later read / overwrite this register" question is answered
// without walking the rest of the program.
class LaterUses {
public:
    // Keys below `denseKeys` (and the absent key) are counted in a table,
    // any others in a map.
    explicit LaterUses(std::size_t denseKeys) : dense_(denseKeys + 1) {}

    void add(const EntryKeys& keys, int delta)
    {
        if (keys.nonEmpty) {
            at(keys.reg1).reads += delta;
            at(keys.reg3).reads += delta;
            at(keys.reg2).overwrites += delta;
            at(keys.reg3).overwrites += delta;
            if (keys.branch) {
                at(keys.reg1).overwrites += delta;
            }
        }
        at(keys.reg1).anyReads += delta;
        at(keys.reg3).anyReads += delta;
    }

    // True the first time the scan asks about a key: only the first write of
    // each register is examined, and the tallies' table serves for that too.
    bool firstLook(int32_t key)
    {
        if (isDense(key)) {
            Tally& tally = dense_[static_cast<std::size_t>(key + 1)];
            return !std::exchange(tally.looked, true);
        }
        return lookedSparse_.insert(key).second;
    }

    bool read(int32_t key) const { return of(key).reads > 0; }
    bool overwritten(int32_t key) const { return of(key).overwrites > 0; }
    int64_t readsIncludingEmpty(int32_t key) const { return of(key).anyReads; }

private:
    struct Tally {
        int64_t reads = 0;       // reg1 or reg3, non-empty entries
        int64_t overwrites = 0;  // reg2, reg3, or reg1 of a branch, non-empty entries
        int64_t anyReads = 0;    // reg1 or reg3, any entry
        bool looked = false;
    };

    // kAbsent is -1, so a key's slot is key + 1.
    bool isDense(int32_t key) const { return static_cast<uint64_t>(int64_t{key} + 1) < dense_.size(); }

    Tally& at(int32_t key)
    {
        return isDense(key) ? dense_[static_cast<std::size_t>(key + 1)] : sparse_[key];
    }

    const Tally& of(int32_t key) const
    {
        if (isDense(key)) {
            return dense_[static_cast<std::size_t>(key + 1)];
        }
        static const Tally none;
        auto found = sparse_.find(key);
        return found == sparse_.end() ? none : found->second;
    }

    std::vector<Tally> dense_;
    std::unordered_map<int32_t, Tally> sparse_;
    std::unordered_set<int32_t> lookedSparse_;
};

}  // namespace

int64_t AsmOptimizer::removeDeadWrites()
{
    const std::shared_ptr<CancelCallback> cancel = cancel_.lock();
    const bool removeDead = (passes_ & ePEEPHOLE) != 0;

    std::vector<EntryKeys> original;
    int32_t highestKey = kAbsent;
    if (removeDead) {
        original.reserve(program_.size());
        CancelCountdown ticks(kCancelStride);
        for (const Asm& entry : program_) {
            ticks.tick();
            const Assembler& command = entry.command;
            original.push_back({keyOf(command.reg1), keyOf(command.reg2), keyOf(command.reg3),
                                command.command != Assembler::eEMPTY,
                                words::isBranchWord(command.command)});
            highestKey = std::max({highestKey, original.back().reg1, original.back().reg2, original.back().reg3});
        }
    }
    // Registers are numbered by a counter of the compile, so their numbers
    // stay near the size of the program: a table covers them unless one
    // lies far beyond.
    const auto tableKeys = static_cast<std::size_t>(highestKey) + 1;
    LaterUses later(highestKey >= 0 && tableKeys <= 4 * program_.size() + 1024 ? tableKeys : 0);
    CancelCountdown ticks(kCancelStride);
    for (const EntryKeys& keys : original) {
        ticks.tick();
        later.add(keys, +1);
    }

    int64_t highest = 0;
    for (std::size_t i = 0; i < program_.size(); ++i) {
        if (removeDead) {
            later.add(original[i], -1);
        }
        Asm& entry = program_[i];
        if (!registerRoles::isReal(entry)) {
            continue;
        }
        if (cancelRequested(cancel)) {
            break;
        }
        Assembler& command = entry.command;
        highest = std::max(highest, highestRegisterOf(command));
        if (!removeDead || (registerUse(command.command) & 2) == 0) {
            continue;
        }
        const AsmRegister written =
            command.reg2.isValid() && !(command.reg2 == kR0) ? command.reg2 : command.reg3;
        const int32_t key = keyOf(written);
        if (!later.firstLook(key)) {
            continue;  // only the first write of each register is looked at
        }
        if (!later.read(key)) {
            command.reg2 = AsmRegister();
            command.command = Assembler::eEMPTY;
            continue;
        }
        if (later.overwritten(key) || i + 1 >= program_.size()) {
            continue;
        }
        // A copy right after the only write: write the copy's destination
        // directly, when nothing after the copy reads the original register.
        Assembler& copy = program_[i + 1].command;
        const int32_t copied = keyOf(command.reg2);
        if (copy.command == words::kAddi && !copy.values.empty() &&
            copy.values[0] == AsmValue(int32_t{0}) && copy.reg1 == command.reg2) {
            const EntryKeys& copyKeys = original[i + 1];
            const int64_t readsAfterCopy = later.readsIncludingEmpty(copied) -
                                           (copyKeys.reg1 == copied) - (copyKeys.reg3 == copied);
            if (readsAfterCopy == 0) {
                command.reg2 = copy.reg2;
                copy.command = Assembler::eEMPTY;
            }
        }
    }
    return highest;
}

void AsmOptimizer::renameRegister(const std::vector<int32_t>& indices, AsmRegister from,
                                  AsmRegister to)
{
    for (int32_t index : indices) {
        if (index < 0) {
            continue;
        }
        Assembler& command = program_[static_cast<std::size_t>(index)].command;
        for (AsmRegister* reg : {&command.reg1, &command.reg2, &command.reg3}) {
            if (*reg == from) {
                *reg = to;
            }
        }
    }
}

namespace {
// Where one virtual register lives: the entries that name it, and the span
// from its first to its last use, widened over loops it is live across.
struct LiveRange {
    std::vector<int32_t> occurrences;
    int32_t first = 0;
    int32_t last = 0;
};

// The labels of the program and the branches that name them, for widening
// live ranges over loops.
class LabelIndex {
public:
    explicit LabelIndex(const std::vector<Asm>& program)
    {
        CancelCountdown ticks(kCancelStride);
        for (std::size_t i = 0; i < program.size(); ++i) {
            ticks.tick();
            const Assembler& command = program[i].command;
            const auto index = static_cast<int32_t>(i);
            if (command.command == Assembler::eLABEL) {
                labels_.push_back({index, &command.label.str()});
            }
            if (words::isBranchWord(command.command)) {
                branches_[command.label].push_back(index);
            }
            if (registerRoles::isReal(program[i]) && !command.label.empty()) {
                firstReference_.emplace(command.label, index);
            }
        }
    }

    // A label inside [first, last) that no branch inside that span names is
    // entered from outside; the first entry naming it, when outside the span,
    // widens the range to reach it.
    void widen(LiveRange& range) const
    {
        const int32_t first = range.first;
        const int32_t last = range.last;
        auto label = std::lower_bound(labels_.begin(), labels_.end(), first,
                                      [](const Label& l, int32_t index) { return l.index < index; });
        for (; label != labels_.end() && label->index < last; ++label) {
            if (hasBranchWithin(*label->name, first, last)) {
                continue;
            }
            auto reference = firstReference_.find(*label->name);
            if (reference == firstReference_.end()) {
                continue;
            }
            range.first = std::min(range.first, reference->second);
            range.last = std::max(range.last, reference->second);
        }
    }

private:
    struct Label {
        int32_t index;
        const std::string* name;
    };

    bool hasBranchWithin(const std::string& name, int32_t first, int32_t last) const
    {
        auto found = branches_.find(name);
        if (found == branches_.end()) {
            return false;
        }
        const std::vector<int32_t>& at = found->second;
        auto it = std::lower_bound(at.begin(), at.end(), first);
        return it != at.end() && *it < last;
    }

    std::vector<Label> labels_;
    std::unordered_map<std::string, std::vector<int32_t>> branches_;
    std::unordered_map<std::string, int32_t> firstReference_;
};

// The spans already packed into one device register, kept sorted and
// disjoint; a new span goes into the gap that strictly contains it.
class PackedSpans {
public:
    bool tryAdd(int32_t first, int32_t last)
    {
        if (spans_.empty() || std::prev(spans_.end())->second < first ||
            last < spans_.begin()->first) {
            spans_.emplace(first, last);
            return true;
        }
        auto after = spans_.upper_bound(first);
        if (after == spans_.begin() || after == spans_.end()) {
            return false;
        }
        auto before = std::prev(after);
        if (before->second < first && last < after->first) {
            spans_.emplace_hint(after, first, last);
            return true;
        }
        return false;
    }

private:
    std::map<int32_t, int32_t> spans_;  // first index -> last index
};

}  // namespace

void AsmOptimizer::allocateRegisters(int64_t registerRange)
{
    const std::shared_ptr<CancelCallback> cancel = cancel_.lock();

    std::unordered_map<int32_t, LiveRange> ranges;
    CancelCountdown ticks(kCancelStride);
    for (std::size_t i = 0; i < program_.size(); ++i) {
        ticks.tick();
        if (!registerRoles::isReal(program_[i])) {
            continue;
        }
        const Assembler& command = program_[i].command;
        const auto index = static_cast<int32_t>(i);
        auto note = [&](AsmRegister reg) {
            if (reg.isValid() && !(reg == kR0)) {
                ranges[reg.number()].occurrences.push_back(index);
            }
        };
        note(command.reg2);
        if (!(command.reg1 == command.reg2)) {
            note(command.reg1);
        }
        if (!(command.reg3 == command.reg2) && !(command.reg3 == command.reg1)) {
            note(command.reg3);
        }
    }

    const LabelIndex labels(program_);
    struct Candidate {
        int32_t reg;
        LiveRange* range;
    };
    std::vector<Candidate> waiting;  // registers still to be placed, ascending
    waiting.reserve(ranges.size());
    for (auto& [reg, range] : ranges) {
        ticks.tick();
        range.first = range.occurrences.front();
        range.last = range.occurrences.back();
        labels.widen(range);
        waiting.push_back({reg, &range});
    }
    std::sort(waiting.begin(), waiting.end(),
              [](const Candidate& a, const Candidate& b) { return a.reg < b.reg; });

    // Registers above the given range still have to be placed; counting only
    // up to the range would leave them unallocated.
    const int64_t top = std::max<int64_t>(registerRange, waiting.empty() ? 0 : waiting.back().reg);
    const auto deviceRegisters = static_cast<int64_t>(std::min<uint64_t>(registerCount_, INT32_MAX));
    for (int64_t c = 1; c <= top && !waiting.empty(); ++c) {
        if (cancelRequested(cancel)) {
            return;
        }
        if (c >= deviceRegisters) {
            // Nothing can be placed any more: the lowest register still
            // waiting does not fit.
            const LiveRange& unplaced = *waiting.front().range;
            throw OptimizeException(ErrorMessages::text(msg::kOutOfRegisters),
                                    program_[static_cast<std::size_t>(unplaced.first)].line);
        }
        const auto target = static_cast<int32_t>(c);
        PackedSpans spans;
        std::vector<Candidate> stillWaiting;
        stillWaiting.reserve(waiting.size());
        for (const Candidate& candidate : waiting) {
            ticks.tick();
            const LiveRange& range = *candidate.range;
            if (candidate.reg == target) {
                spans.tryAdd(range.first, range.last);
                continue;
            }
            if (spans.tryAdd(range.first, range.last)) {
                renameRegister(range.occurrences, AsmRegister(candidate.reg), AsmRegister(target));
            } else {
                stillWaiting.push_back(candidate);
            }
        }
        waiting = std::move(stillWaiting);
    }
}

}  // namespace velora

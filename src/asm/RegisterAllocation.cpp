// The register stage of AsmOptimizer: the packing of virtual registers onto
// the device's registers (dead writes go first, see DeadWriteRemoval.cpp).
#include "asm/AsmOptimizer.hpp"
#include "asm/DisjointSpans.hpp"
#include "asm/LiveRangeLabels.hpp"
#include "asm/OptimizeException.hpp"
#include "asm/RegisterRoles.hpp"
#include "asm/RegisterTable.hpp"
#include "support/CancelCallback.hpp"
#include "support/CancelScope.hpp"
#include "support/ErrorMessages.hpp"

#include <algorithm>
#include <vector>

namespace velora {

namespace {
// Where one virtual register lives: the span from its first to its last
// use, widened over loops it is live across, and the device register it
// goes to once placed.
struct LiveRange {
    int32_t first = -1;  // -1: the register is not used
    int32_t last = -1;
    int32_t target = 0;  // 0: not renamed
};

struct Candidate {
    int32_t reg;
    int32_t first;
    int32_t last;
};

// The registers of real entries that get a device register: every valid
// one except R0.
template <class F>
void forEachPlacedRegister(Assembler& command, F&& f)
{
    for (AsmRegister* reg : {&command.reg1, &command.reg2, &command.reg3}) {
        if (reg->isValid() && !(*reg == kR0)) {
            f(*reg);
        }
    }
}
}  // namespace

void AsmOptimizer::allocateRegisters(int64_t registerRange)
{
    const std::shared_ptr<CancelCallback> cancel = cancel_.lock();

    // The range is about the highest register number in the program.
    RegisterTable<LiveRange> ranges(RegisterTable<LiveRange>::denseLimitFor(program_.size()), registerRange);
    CancelCountdown ticks(kCancelStride);
    const std::size_t size = program_.size();
    for (std::size_t i = 0; i < size; ++i) {
        ticks.tick();
        if (!registerRoles::isReal(program_[i])) {
            continue;
        }
        const auto index = static_cast<int32_t>(i);
        forEachPlacedRegister(program_[i].command, [&](AsmRegister reg) {
            LiveRange& range = ranges[reg];
            if (range.first < 0) {
                range.first = index;
            }
            range.last = index;
        });
    }

    const LiveRangeLabels labels(program_);
    // Registers still to be placed, ascending: one per virtual register, a
    // million in a long program, grown asking to stop.
    std::vector<Candidate> waiting;
    ranges.forEachRegister([&](int32_t reg, LiveRange& range) {
        ticks.tick();
        if (range.first >= 0) {
            labels.widen(range.first, range.last);
            pushBackCancellable(waiting, Candidate{reg, range.first, range.last});
        }
    });

    // Renames wait until the end, so that a failure leaves the program as it
    // was and the caller can start over after reloading constants.
    const auto renameAll = [&] {
        for (Asm& entry : program_) {
            ticks.tick();
            if (registerRoles::isReal(entry)) {
                forEachPlacedRegister(entry.command, [&](AsmRegister& reg) {
                    if (const int32_t target = ranges[reg].target; target != 0) {
                        reg = AsmRegister(target);
                    }
                });
            }
        }
    };

    // Registers above the given range still have to be placed; counting only
    // up to the range would leave them unallocated.
    const int64_t top = std::max<int64_t>(registerRange, waiting.empty() ? 0 : waiting.back().reg);
    const auto deviceRegisters = static_cast<int64_t>(std::min<uint64_t>(registerCount_, INT32_MAX));
    DisjointSpans spans(program_.size());
    for (int64_t c = 1; c <= top && !waiting.empty(); ++c) {
        if (cancelRequested(cancel)) {
            renameAll();
            return;
        }
        if (c >= deviceRegisters) {
            // Nothing can be placed any more: the lowest register still
            // waiting does not fit.
            throw OptimizeException(ErrorMessages::text(msg::kOutOfRegisters),
                                    program_[static_cast<std::size_t>(waiting.front().first)].line);
        }
        const auto target = static_cast<int32_t>(c);
        spans.clear();
        std::size_t stillWaiting = 0;
        for (const Candidate& candidate : waiting) {
            ticks.tick();
            if (candidate.reg == target) {
                spans.tryAdd(candidate.first, candidate.last);
                continue;
            }
            if (spans.tryAdd(candidate.first, candidate.last)) {
                ranges.at(candidate.reg).target = target;
            } else {
                waiting[stillWaiting++] = candidate;
            }
        }
        waiting.resize(stillWaiting);
    }
    renameAll();
}

}  // namespace velora

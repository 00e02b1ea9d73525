// The first step of the register stage of AsmOptimizer: writes that nothing
// reads go, and a copy right after a register's only write is folded into it.
#include "asm/AsmCommandWords.hpp"
#include "asm/AsmOptimizer.hpp"
#include "asm/RegisterRoles.hpp"
#include "asm/RegisterTable.hpp"
#include "support/CancelCallback.hpp"
#include "support/CancelScope.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace velora {

namespace {

// An absent register's number is negative, any valid one's is not.
int64_t highestRegisterOf(const Assembler& command)
{
    return std::max({0, command.reg1.number(), command.reg2.number(), command.reg3.number()});
}

// Where a register is used for the last time, as the program was before the
// scan changed anything. The scan only ever changes the entry it is at and
// the one after it, and it only asks whether something after its position
// uses a register, so the last position answers each question: no counts to
// keep up to date, one walk to fill the table.
struct LastUses {
    int32_t read = -1;       // reg1 or reg3 of a non-empty entry
    int32_t overwrite = -1;  // reg2, reg3, or reg1 of a branch, of a non-empty entry
    int32_t anyRead = -1;    // reg1 or reg3 of any entry, empty ones too
    bool looked = false;     // the scan has judged the register's first write
};

RegisterTable<LastUses> lastUsesOf(const std::vector<Asm>& program)
{
    RegisterTable<LastUses> last(RegisterTable<LastUses>::denseLimitFor(program.size()));
    CancelCountdown ticks(kCancelStride);
    const std::size_t size = program.size();
    for (std::size_t i = 0; i < size; ++i) {
        ticks.tick();
        const Assembler& command = program[i].command;
        const auto at = static_cast<int32_t>(i);
        LastUses& reg1 = last[command.reg1];
        reg1.anyRead = at;
        if (command.command != Assembler::eEMPTY) {
            reg1.read = at;
            if (words::isBranchWord(command.command)) {
                reg1.overwrite = at;
            }
            last[command.reg2].overwrite = at;
            LastUses& reg3 = last[command.reg3];
            reg3.read = at;
            reg3.overwrite = at;
        }
        last[command.reg3].anyRead = at;
    }
    return last;
}

}  // namespace

int64_t AsmOptimizer::removeDeadWrites()
{
    const std::shared_ptr<CancelCallback> cancel = cancel_.lock();
    const bool removeDead = (passes_ & ePEEPHOLE) != 0;
    RegisterTable<LastUses> last =
        removeDead ? lastUsesOf(program_) : RegisterTable<LastUses>(RegisterTable<LastUses>::denseLimitFor(0));

    registerRoles::RegisterUseMemo registerUses;
    int64_t highest = 0;
    uint32_t untilAsked = 0;  // the first real entry asks
    const std::size_t size = program_.size();
    for (std::size_t i = 0; i < size; ++i) {
        Asm& entry = program_[i];
        if (!registerRoles::isReal(entry)) {
            continue;
        }
        if (untilAsked-- == 0) {
            untilAsked = kCancelStride - 1;
            if (cancelRequested(cancel)) {
                break;
            }
        }
        Assembler& command = entry.command;
        highest = std::max(highest, highestRegisterOf(command));
        if (!removeDead || (registerUses.of(command.command) & 2) == 0) {
            continue;
        }
        const AsmRegister written =
            command.reg2.isValid() && !(command.reg2 == kR0) ? command.reg2 : command.reg3;
        LastUses& writtenUses = last[written];
        if (std::exchange(writtenUses.looked, true)) {
            continue;  // only the first write of each register is looked at
        }
        const auto at = static_cast<int64_t>(i);
        if (writtenUses.read <= at) {
            command.reg2 = AsmRegister();
            command.command = Assembler::eEMPTY;
            continue;
        }
        if (writtenUses.overwrite > at || i + 1 >= size) {
            continue;
        }
        // A copy right after the only write: write the copy's destination
        // directly, when nothing after the copy reads the original register.
        Assembler& copy = program_[i + 1].command;
        if (copy.command == words::kAddi && !copy.values.empty() &&
            registerRoles::isSignedZero(copy.values[0]) && copy.reg1 == command.reg2 &&
            last[command.reg2].anyRead <= at + 1) {
            command.reg2 = copy.reg2;
            copy.command = Assembler::eEMPTY;
        }
    }
    return highest;
}

}  // namespace velora

#pragma once

#include "asm/Asm.hpp"
#include "asm/MnemonicTable.hpp"

#include <array>

namespace velora::registerRoles {

// How the register stage of the optimiser sees an entry's registers, from the
// register-use class of its command word: 1 reads reg1 and reg3, 2 writes
// reg2, 3 reads reg1 and writes reg2, 7 reads reg1 and reads and writes reg3.

// Entries that produce an instruction: not empty, not a label, not a comment.
inline bool isReal(const Asm& entry)
{
    const uint32_t command = entry.command.command;
    return command != Assembler::eEMPTY && command != Assembler::eLABEL &&
           command != Assembler::eCOMMENT;
}

// The value of a copy (addi R, S, 0) and of a zero low half: equal to
// AsmValue(int32_t{0}), which a number that is no text is exactly when it
// is a signed 0; this asks without building a text.
inline bool isSignedZero(const AsmValue& value)
{
    return value.kind() == AsmValue::eSIGNED && value.asInt() == 0;
}

inline bool writes(const Assembler& command, AsmRegister reg)
{
    const int use = registerUse(command.command);
    return (command.reg2 == reg && (use & 2) != 0) || (command.reg3 == reg && use == 7);
}

inline bool reads(const Assembler& command, AsmRegister reg)
{
    const int use = registerUse(command.command);
    return (command.reg1 == reg && (use & 1) != 0) ||
           (command.reg3 == reg && (use == 1 || use == 7));
}

// registerUse for a walk over many entries, which meets a handful of
// command words over and over: each word is looked up in the mnemonic table
// once, then found in a small table of its own.
class RegisterUseMemo {
public:
    int of(uint32_t command)
    {
        Slot& slot = slots_[((command >> 24) + command) % slots_.size()];
        if (!slot.known || slot.command != command) {
            slot = {command, registerUse(command), true};
        }
        return slot.use;
    }

private:
    struct Slot {
        uint32_t command = 0;
        int use = 0;
        bool known = false;
    };
    // The instruction words differ in their top byte or, when they share an
    // opcode, in their lowest bits: no two of them meet in one slot.
    std::array<Slot, 256> slots_{};
};

}  // namespace velora::registerRoles

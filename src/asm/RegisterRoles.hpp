#pragma once

#include "asm/Asm.hpp"
#include "asm/MnemonicTable.hpp"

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

}  // namespace velora::registerRoles

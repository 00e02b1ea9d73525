#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace velora {

// Lower-case mnemonic to command word, ordered by byte-wise comparison. Two
// mnemonics share 0xF0000000 ("wprf" and "wwvfq"); reading a word back gives
// the first in key order. Built before any compile and only read afterwards.
const std::map<std::string, uint32_t>& mnemonicTable();

// The command word of a mnemonic in any case; -1 when unknown.
int32_t lookupOpcode(const std::string& mnemonic);

// The first mnemonic in key order with this word; empty when none.
const std::string& lookupMnemonic(uint32_t command);

// Instruction format: how the encoder lays out the operands.
enum OpcodeFormat : int {
    // end, msg, err and every word outside the table: no operands.
    eFORMAT_NONE = 0,
    // ld: a register and a 20-bit value.
    eFORMAT_LOAD = 1,
    // The register form: registers and a value below bit 24.
    eFORMAT_REGISTER = 3,
    // The extended group, every word 0xFn000000.
    eFORMAT_EXTENDED = 4,
};
OpcodeFormat opcodeFormat(uint32_t command);

// Which registers an instruction reads and writes:
// 0 none; 1 reads reg1 and reg3; 2 writes reg2; 3 reads reg1, writes reg2;
// 7 reads reg1, reads and writes reg3.
enum RegisterUse : int {
    eREGUSE_NONE = 0,
    eREGUSE_READ_1_3 = 1,
    eREGUSE_WRITE_2 = 2,
    eREGUSE_READ_1_WRITE_2 = 3,
    eREGUSE_READ_1_READWRITE_3 = 7,
};
RegisterUse registerUse(uint32_t command);

// Cost in sequencer cycles used by code generation: 3 for conditional
// branches, 0 for end, msg, err and words outside the table, else 1.
int instructionWeight(uint32_t command);

// How registers read back from text are placed into a command.
enum RegisterLayout : int {
    eLAYOUT_NONE = 0,
    // The first register to reg1.
    eLAYOUT_1 = 1,
    // The first register to reg2.
    eLAYOUT_2 = 2,
    // The first register to reg3, the second to reg1.
    eLAYOUT_3_1 = 3,
    // The first register to reg2, the second to reg1.
    eLAYOUT_2_1 = 4,
};
RegisterLayout registerLayout(uint32_t command);

}  // namespace velora

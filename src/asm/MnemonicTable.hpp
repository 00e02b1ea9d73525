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

// Instruction format: 1 ld, 3 register form, 4 extended group (every
// 0xFn000000), 0 for end, msg, err and every word outside the table.
int opcodeFormat(uint32_t command);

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
int registerUse(uint32_t command);

// Cost in sequencer cycles used by code generation: 3 for conditional
// branches, 0 for end, msg, err and words outside the table, else 1.
int instructionWeight(uint32_t command);

// How registers read back from text are placed into a command:
// 0 none; 1 first to reg1; 2 first to reg2; 3 first to reg3, second to reg1;
// 4 first to reg2, second to reg1.
int registerLayout(uint32_t command);

}  // namespace velora

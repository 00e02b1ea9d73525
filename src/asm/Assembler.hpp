#pragma once

#include "asm/AsmValue.hpp"
#include "asm/AsmValues.hpp"
#include "asm/SparseText.hpp"
#include "asm/SparseValues.hpp"
#include "frontend/AsmRegister.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velora {

class TextCursor;

// One assembler command: a machine instruction's template word from the
// mnemonic table, or one of the pseudo commands below.
//
// Operands are written (and listed) in this order: leadingValues, reg2, reg3,
// reg1 (each only when present), values, label.
//
// Kept small, as a program has tens of thousands of records, each moved
// several times: a single operand lives inside the record (AsmValues; an
// AsmValue is one word, a number and its kind or a text's pointer with the
// kind in its low bits); label, comment and leading operands sit behind one
// pointer each that is empty when unset (SparseText, SparseValues); the
// immediate ALU builders hand their one to three records back in an inline
// AsmBatch.
class Assembler {
public:
    // Pseudo command words of entries that are not machine instructions.
    static constexpr uint32_t eEMPTY = 0xFFFFFFFFu;  // produces nothing
    static constexpr uint32_t eEND = 0;
    static constexpr uint32_t eNOP = 1;
    static constexpr uint32_t eLABEL = 2;
    static constexpr uint32_t eMSG = 3;
    static constexpr uint32_t eCOMMENT = 4;
    static constexpr uint32_t eERR = 5;

    Assembler() : Assembler(-1) {}
    explicit Assembler(int command) : command(static_cast<uint32_t>(command)) {}

    // The assembler text: "name:" for a label, else a tab, the mnemonic and
    // the operands. With withComment, a comment follows in a column of its own.
    std::string toString(bool withComment) const;
    // The same text, appended to out.
    void appendText(std::string& out, bool withComment) const;
    // The same text written at the cursor, with the mnemonic of `command`
    // as the caller found it: a listing writes all its lines into one
    // string and remembers the few mnemonics a program uses.
    void writeText(TextCursor& line, bool withComment, std::string_view mnemonic) const;

    // The largest valid register number among reg1, reg2 and reg3.
    std::optional<int> highestRegister() const;
    // A jump taken whatever the registers hold: jmp, or brz on R0.
    bool isUnconditionalJump() const;

    // The word and the registers come first, where they pack without padding.
    uint32_t command;
    AsmRegister reg1;  // the read (source) register
    AsmRegister reg2;  // destination of immediate ALU instructions and ld
    AsmRegister reg3;  // read-and-write register of two-register ALU instructions
    SparseValues leadingValues;
    AsmValues values;
    SparseText label;
    SparseText comment;
};

}  // namespace velora

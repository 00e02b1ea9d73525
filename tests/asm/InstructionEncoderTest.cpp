/*
 * Checks that InstructionEncoder turns assembler statements into 32-bit words and reports each
 * problem through the callback it is given. Helpers build register, number and label-reference
 * operands, and statements whose command comes from lookupOpcode by mnemonic. A table of cases
 * pairs each statement with its expected word and its exact messages. One encoder, over a label
 * table that holds L at 5, runs every case, with the message list cleared before each one.
 * Separate tests check that bare operands encode to zero silently, and that LabelTable keeps the
 * first address per name and the first name per address.
 */
#include "asm/InstructionEncoder.hpp"
#include "asm/LabelTable.hpp"
#include "asm/MnemonicTable.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

using namespace velora;

namespace {

// Builds a register operand with no range check, so cases can pass 16 or -1 and see the encoder
// reject them.
AsmExpression::Ptr reg(int n)
{
    auto e = std::make_shared<AsmExpression>();
    e->kind = AsmExpression::eREGISTER;
    e->value = n;
    return e;
}

// Builds a numeric operand. Values wider than their field are left for the encoder to report.
AsmExpression::Ptr num(int v)
{
    auto e = std::make_shared<AsmExpression>();
    e->kind = AsmExpression::eNUMBER;
    e->value = v;
    return e;
}

// Builds a label reference by name only. The encoder resolves it through its LabelTable, so in the
// first test only L resolves.
AsmExpression::Ptr label(const char* name)
{
    auto e = std::make_shared<AsmExpression>();
    e->kind = AsmExpression::eLABEL_REFERENCE;
    e->text = name;
    return e;
}

// Builds a statement from a raw command word, letting cases use words no mnemonic gives, such as
// 0x61000000 or -1.
AsmExpression statement(int32_t command, std::initializer_list<AsmExpression::Ptr> args)
{
    AsmExpression s;
    s.command = command;
    s.args = args;
    return s;
}

// Statement whose command is the word lookupOpcode gives for the mnemonic.
AsmExpression op(const char* mnemonic, std::initializer_list<AsmExpression::Ptr> args)
{
    return statement(lookupOpcode(mnemonic), args);
}

// One row of the table: the statement, the word it must encode to, and the messages expected in
// order. An empty list means no message at all.
struct Case {
    const char* name;
    AsmExpression statement;
    uint32_t word;
    std::vector<std::string> messages;
};

}  // namespace

TEST(InstructionEncoder, EncodesStatementsAndReportsTheirProblems)
{
    // 1048576 is 2^20, the first value outside a 20-bit immediate. The addi cases show the encoder
    // still emits the word, with that field left zero.
    const std::string outOf20 = "value 1048576 is out of range for 20 bits";
    // The expected words put the opcode in the top bits and the first and second registers in the
    // next two nibbles: addi R15, R14, 0xFFFFF gives 0x4FEFFFFF, and addi R1, R0, -1 gives
    // 0x410FFFFF because -1 is cut to the 20-bit field. A failed operand check leaves its field
    // zero but still yields a word. Too few operands yield 0. With addr, surplus operands are
    // reported and then ignored.
    const Case cases[] = {
        {"nop with operands", op("nop", {reg(1), reg(2), num(3)}), 0x40000000, {}},
        {"end", op("end", {}), 0, {}},
        {"addi negative", op("addi", {reg(1), reg(0), num(-1)}), 0x410FFFFF, {}},
        {"addi too large", op("addi", {reg(1), reg(0), num(1048576)}), 0x41000000, {outOf20}},
        {"addi largest", op("addi", {reg(15), reg(14), num(0xFFFFF)}), 0x4FEFFFFF, {}},
        {"addr", op("addr", {reg(2), reg(3)}), 0x62300000, {}},
        {"addr three operands", op("addr", {reg(2), reg(3), num(8)}), 0x62300008,
         {"addr, subr, andr, orr and xnorr expect exactly 2 arguments"}},
        {"xorr three operands", op("xorr", {reg(2), reg(3), num(0)}), 0x62300007,
         {"addr, subr, andr, orr and xnorr expect exactly 2 arguments"}},
        {"ssl three operands", op("ssl", {reg(2), reg(3), num(8)}), 0x6230000D, {}},
        {"addr four operands ignores the rest", op("addr", {reg(2), reg(3), reg(4), reg(5)}),
         0x62300000, {"addr, subr, andr, orr and xnorr expect exactly 2 arguments"}},
        {"wvfs", op("wvfs", {num(1), reg(2), num(5)}), 0x31200005, {}},
        {"wvfs select too wide", op("wvfs", {num(2), reg(2), num(5)}), 0x30200005,
         {"value 2 is out of range for 1 bits"}},
        {"register form too short", op("addi", {reg(1)}), 0,
         {"instruction addi (opcode 3) expects at least 2 argument(s), 1 argument(s) given"}},
        {"ld", op("ld", {reg(4), num(32)}), 0xD4000020, {}},
        {"ld register 16", op("ld", {reg(16), num(0)}), 0xD0000000, {"register does not exist"}},
        {"ld negative register", op("ld", {reg(-1), num(0)}), 0xD0000000,
         {"register does not exist"}},
        {"ld one operand", op("ld", {reg(1)}), 0, {"instruction ld (opcode 1) expects 2 arguments"}},
        {"ld value given a register", op("ld", {reg(1), reg(2)}), 0xD1000000,
         {"wrong argument type, expected value"}},
        {"register given a number", op("addi", {num(1), reg(0), num(0)}), 0x40000000,
         {"wrong argument type, expected register"}},
        {"st", op("st", {reg(1), num(1023)}), 0xF61003FF, {}},
        {"st beyond user registers", op("st", {reg(1), num(1024)}), 0xF6100000,
         {"user register does not exist, just 1024 registers available"}},
        {"st one register", op("st", {reg(3)}), 0xF6300000, {}},
        {"brz to label", op("brz", {reg(1), label("L")}), 0xF3100005, {}},
        {"brz unknown label", op("brz", {reg(1), label("M")}), 0xF3100000,
         {"label 'M' not found"}},
        {"brz alone", op("brz", {reg(1)}), 0, {"instruction brz (opcode 4) expects 2 arguments"}},
        {"brz without operands", op("brz", {}), 0,
         {"instruction brz (opcode 4) expects at least 1 argument(s), 0 argument(s) given"}},
        {"cwvf 24 bits", op("cwvf", {num(0xABCDEF)}), 0xF2ABCDEF, {}},
        {"wtrigi 31", op("wtrigi", {num(31)}), 0xFD00001F, {}},
        {"wtrigi 32", op("wtrigi", {num(32)}), 0xFD000000, {"value 32 is out of range for 5 bits"}},
        {"jmp to label", op("jmp", {label("L")}), 0xFE000005, {}},
        {"trap", op("trap", {}), 0xF7000000, {}},
        {"wwvfq reads as wprf", op("wwvfq", {}), 0xF0000000, {}},
        {"sync", op("sync", {}), 0xFF000000, {}},
        {"extended with three operands", op("cwvfr", {reg(1), num(2), num(3)}), 0xF9000000,
         {"instruction cwvfr (opcode 4) expects 2 arguments"}},
        {"extended two operands", op("wvfe", {reg(2), num(7)}), 0xFA200007, {}},
        {"format 0 with operands", op("end", {num(1)}), 0,
         {"instruction end (opcode 0) expects 0 arguments"}},
        {"word outside the table", statement(0x61000000, {}), 0x61000000, {}},
        {"no command", statement(-1, {reg(1)}), 0, {}},
        {"two problems in one statement", op("addi", {reg(16), num(0), label("M")}), 0x40000000,
         {"register does not exist", "wrong argument type, expected register",
          "label 'M' not found"}},
    };

    // L sits at 5, so brz R1, L encodes 5 in its low field (0xF3100005). M is never inserted, so
    // it produces the not-found message.
    LabelTable labels;
    labels.insert("L", 5);
    std::vector<std::string> messages;
    // The limits {16, 1024} match the cases: R16 and user register 1024 are the first values
    // rejected. The callback appends each message to the shared vector.
    const InstructionEncoder encoder({16, 1024}, labels,
                                     [&](const std::string& text) { messages.push_back(text); });
    for (const Case& c : cases) {
        // Cleared per case so that each statement's messages are compared on their own.
        messages.clear();
        EXPECT_EQ(encoder.encodeInstruction(c.statement), c.word)
            << c.name << ": 0x" << std::hex << encoder.encodeInstruction(c.statement);
        EXPECT_EQ(messages, c.messages) << c.name;
    }
}

// Only statements are encoded. A bare register or number expression gives 0 and reports nothing.
TEST(InstructionEncoder, OnlyStatementsAreEncoded)
{
    LabelTable labels;
    int messages = 0;
    const InstructionEncoder encoder({16, 1024}, labels, [&](const std::string&) { ++messages; });
    EXPECT_EQ(encoder.encodeInstruction(*reg(1)), 0u);
    EXPECT_EQ(encoder.encodeInstruction(*num(7)), 0u);
    EXPECT_EQ(messages, 0);
}

// LabelTable keeps the first address inserted for a name and the first name inserted at an
// address. Re-inserting a at 9 neither moves a nor gives 9 a name.
TEST(LabelTable, FirstDefinitionWinsAndAddressesGiveTheFirstName)
{
    LabelTable labels;
    labels.insert("a", 3);
    labels.insert("b", 3);
    labels.insert("a", 9);
    EXPECT_EQ(labels.addressOf("a"), 3u);
    EXPECT_EQ(labels.addressOf("b"), 3u);
    // An unknown name gives an empty optional, not a sentinel address.
    EXPECT_FALSE(labels.addressOf("c").has_value());
    ASSERT_NE(labels.nameAt(3), nullptr);
    EXPECT_EQ(*labels.nameAt(3), "a");
    EXPECT_EQ(labels.nameAt(9), nullptr);
}

/*
 * Checks how an Assembler record is written back as assembly text, and which register
 * highestRegister reports. toString and appendText write a tab, the mnemonic, the operands in a
 * fixed order, any label, and, when asked, the comment padded to a column. Each record is built
 * from a raw command word with the record helper, and its registers, values, label and comment are
 * set directly as fields.
 */
#include "asm/Assembler.hpp"

#include <gtest/gtest.h>

using namespace velora;

namespace {
Assembler record(uint32_t command)
{
    // The cast to int lets command words with the top bit set, such as 0xF3000000, be written as
    // unsigned literals.
    return Assembler(static_cast<int>(command));
}
}  // namespace

TEST(AssemblerToString, WritesMnemonicOperandsLabelAndComment)
{
    Assembler addi = record(0x40000000);
    addi.reg2 = AsmRegister(1);
    addi.reg1 = AsmRegister(0);
    addi.values = {AsmValue(int32_t{5})};
    // reg2 is written before reg1, so reg2 = R1 and reg1 = R0 give "R1, R0".
    EXPECT_EQ(addi.toString(true), "\taddi R1, R0, 5");

    Assembler label = record(2);
    label.label = "loop_3";
    EXPECT_EQ(label.toString(true), "loop_3:");

    Assembler ld = record(0xD0000000);
    ld.reg2 = AsmRegister(4);
    ld.values = {AsmValue(uint32_t{32})};
    ld.comment = "x";
    // "\tld R4, 32" is 10 characters, so 15 spaces bring the comment to column 25. With false the
    // comment and its padding are left out.
    EXPECT_EQ(ld.toString(true), "\tld R4, 32" + std::string(15, ' ') + "// x");
    EXPECT_EQ(ld.toString(false), "\tld R4, 32");

    Assembler comment = record(4);
    comment.comment = "hello";
    // A comment-only record pads from the tab to the same column of 25; without comments it writes
    // only the tab.
    EXPECT_EQ(comment.toString(true), "\t" + std::string(24, ' ') + "// hello");
    EXPECT_EQ(comment.toString(false), "\t");

    Assembler emptyComment = record(4);
    // An empty comment still writes its "// " marker.
    EXPECT_EQ(emptyComment.toString(true), "\t" + std::string(24, ' ') + "// ");
}

TEST(AssemblerToString, OperandOrderAndValueForms)
{
    Assembler wvfs = record(0x30000001);
    wvfs.leadingValues = {AsmValue(uint32_t{1})};
    wvfs.reg1 = AsmRegister(2);
    wvfs.reg3 = AsmRegister(3);
    wvfs.reg2 = AsmRegister(4);
    wvfs.values = {AsmValue(int32_t{-7}), AsmValue(uint32_t{4294967295u}), AsmValue("text")};
    // Operands appear as leading values, then reg2, reg3, reg1, then values. Unsigned values print
    // in full, signed values with their sign, and texts as they are.
    EXPECT_EQ(wvfs.toString(false), "\twvfs 1, R4, R3, R2, -7, 4294967295, text");

    Assembler brz = record(0xF3000000);
    brz.reg1 = AsmRegister(1);
    brz.label = "L";
    // A label on a record with operands is written after the register operands.
    EXPECT_EQ(brz.toString(false), "\tbrz R1, L");

    Assembler jmp = record(0xFE000000);
    jmp.label = "start";
    EXPECT_EQ(jmp.toString(false), "\tjmp start");

    EXPECT_EQ(record(0xF0000000).toString(false), "\twprf");
    EXPECT_EQ(record(0x61000000).toString(false), "\t");

    // A long text is not cut; the comment follows directly.
    Assembler longOne = record(0x40000000);
    longOne.reg2 = AsmRegister(10);
    longOne.reg1 = AsmRegister(11);
    longOne.values = {AsmValue(uint32_t{4294967295u})};
    longOne.comment = "c";
    // The text is already 31 characters, past the column, so no padding is added and the comment
    // follows at once.
    EXPECT_EQ(longOne.toString(true), "\taddi R10, R11, 4294967295// c");
}

TEST(AssemblerToString, LinesLongerThanAnyShortBufferComeOutWhole)
{
    // Lines of every length around and far past a few hundred characters:
    // many operands, a long label, a long text value and a long comment.
    for (std::size_t count : {1u, 20u, 40u, 80u}) {
        Assembler wvfs = record(0x30000001);
        std::string expected = "\twvfs";
        for (std::size_t i = 0; i < count; ++i) {
            wvfs.values.push_back(AsmValue(uint32_t{4000000000u} + static_cast<uint32_t>(i)));
            expected += (i == 0 ? " " : ", ") + std::to_string(4000000000u + i);
        }
        EXPECT_EQ(wvfs.toString(false), expected) << count;

        const std::string longText(count * 7, 't');
        Assembler msg = record(3);
        msg.values = {AsmValue(longText)};
        msg.comment = std::string(count * 5, 'c');
        const std::string line = "\tmsg " + longText;
        // Padding fills up to column 25 and is zero once the line reaches it. For count 1, "\tmsg
        // " plus 7 t's is 12 characters, so 13 spaces are added.
        const std::string padding(line.size() < 25 ? 25 - line.size() : 0, ' ');
        EXPECT_EQ(msg.toString(true), line + padding + "// " + std::string(count * 5, 'c')) << count;

        Assembler label = record(2);
        label.label = std::string(count * 9, 'L');
        // A label record is written as the label and a colon, with no tab, at any length.
        EXPECT_EQ(label.toString(true), std::string(count * 9, 'L') + ":") << count;
    }
}

TEST(AssemblerToString, AppendedTextCountsTheCommentColumnFromItsOwnStart)
{
    Assembler ld = record(0xD0000000);
    ld.reg2 = AsmRegister(4);
    ld.values = {AsmValue(uint32_t{32})};
    ld.comment = "x";
    std::string out = std::string(300, '>');
    ld.appendText(out, true);
    // The 300 characters already in out do not affect the padding: the column is counted from
    // where this record's text starts, so 15 spaces are added as in the toString case.
    EXPECT_EQ(out, std::string(300, '>') + "\tld R4, 32" + std::string(15, ' ') + "// x");
}

TEST(AssemblerHighestRegister, LargestValidRegister)
{
    Assembler a(0x40000000);
    // No register fields are set yet, so there is no highest register.
    EXPECT_FALSE(a.highestRegister().has_value());
    a.reg3 = AsmRegister(0);
    // R0 counts as a valid register, so it is reported rather than treated as unset.
    EXPECT_EQ(a.highestRegister(), 0);
    a.reg1 = AsmRegister(7);
    a.reg2 = AsmRegister(3);
    EXPECT_EQ(a.highestRegister(), 7);
}

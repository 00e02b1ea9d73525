/*
 * Checks the driver's text outputs. makeListingText lays out assembler commands one per line, with
 * labels in an eight-column field before a tab. formatCompileReport renders compiler messages one
 * line each, followed by the assembler error text unchanged.
 */
#include "driver/CompileReport.hpp"
#include "driver/ListingText.hpp"

#include "asm/MnemonicTable.hpp"

#include <gtest/gtest.h>

namespace velora {
namespace {

Assembler label(const std::string& name)
{
    Assembler command(Assembler::eLABEL);
    command.label = name;
    return command;
}

Assembler instruction(const std::string& mnemonic)
{
    return Assembler(lookupOpcode(mnemonic));
}

TEST(ListingText, LabelsShareTheLineOfTheNextCommand)
{
    // Consecutive labels share one line, and the default Assembler produces no line at all. A
    // trailing label ends the text with no tab or newline.
    const std::vector<Assembler> commands{
        label("start"),      instruction("nop"), Assembler(), instruction("nop"),
        label("a"),          label("longlabel"), instruction("end"),
        label("finish"),
    };
    // "longlabel:" is longer than eight characters, so it gets no padding and the tab follows it
    // directly.
    EXPECT_EQ(makeListingText(commands),
              "start:  \tnop\n"
              "        \tnop\n"
              "a:      longlabel:\tend\n"
              "finish: ");
}

TEST(ListingText, CommentsAreListed)
{
    Assembler nop = instruction("nop");
    nop.comment = "4: wait";
    EXPECT_EQ(makeListingText({nop}), "        " + nop.toString(true) + "\n");
    EXPECT_NE(nop.toString(true).find("// 4: wait"), std::string::npos);
    EXPECT_EQ(makeListingText({}), "");
}

TEST(CompileReport, OneLinePerMessageThenTheAssemblerErrors)
{
    const std::vector<CompilerMessage> messages{
        {CompilerMessage::eERROR, 3, "bad"},
        {CompilerMessage::eWARNING, 0, "careful"},
        {CompilerMessage::eWARNING, 12, "careful"},
        {CompilerMessage::eINFO, -1, "note"},
        {7, 2, "odd kind"},
    };
    // Line numbers 0 and -1 leave out the "(line: n)" part. The unknown kind 7 gets an empty
    // prefix but keeps its line number.
    EXPECT_EQ(formatCompileReport(messages, "Assembler Error (line: 1): x\n"),
              "Compiler Error (line: 3): bad\n"
              "Warning: careful\n"
              "Warning (line: 12): careful\n"
              "Info: note\n"
              " (line: 2): odd kind\n"
              "Assembler Error (line: 1): x\n");
    EXPECT_EQ(formatCompileReport({}, ""), "");
}

}  // namespace
}  // namespace velora

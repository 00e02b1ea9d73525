/*
 * Compiles small programs end to end through the CompilerTest fixture and checks the emitted
 * instruction text, the reported messages and, through compileFailure, the text a failing compile
 * throws. Several tests then use probe() to read the program entries and graph nodes the compile
 * left behind. Tests change config or constants before their first compile. Where two compiles are
 * compared, a second Compiler is built from the same config, constants and front.
 */
#include "CompilerFixture.hpp"

#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "support/Exception.hpp"

#include <gmock/gmock.h>

#include <algorithm>

#include <cstdio>
#include <fstream>

using namespace velora;
using namespace velora::compilertest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using CompilePipeline = CompilerTest;

TEST_F(CompilePipeline, AProgramOfCommentsOnlyGivesNoRecordsAndNoMessages)
{
    // A comment-only source still returns a wave table object, but no commands and no messages.
    auto [commands, table] = compiler().compile("// nothing here\n\n/* still\nnothing */\n");
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(table);
    EXPECT_TRUE(report().empty());
}

TEST_F(CompilePipeline, ADeviceIndexOutsideTheGroupFailsBeforeParsing)
{
    config.deviceIndex = 1;
    // The device check rejects index 1 when one device is active before the text is parsed, so the
    // non-Ordo source adds no syntax message.
    EXPECT_EQ(compileFailure("this is not even Ordo"), "invalid device nr 1, just 1 devices activated");
    EXPECT_TRUE(report().empty());
}

TEST_F(CompilePipeline, ASyntaxErrorKeepsTheParsersMessage)
{
    EXPECT_EQ(compileFailure("var x = ;\n"), "Syntax error while parsing sequence");
    ASSERT_EQ(compiler().getMessages().size(), 1u);
    EXPECT_EQ(compiler().getMessages()[0].type, CompilerMessage::eERROR);
    EXPECT_EQ(compiler().getMessages()[0].line, 1);
}

TEST_F(CompilePipeline, TopLevelCodeStandsBetweenStartLabelAndClosingEntries)
{
    // The wave stage puts the start word in front of the start label and the start sync right
    // after it; "wwvf", "nop" and "end" close every program here.
    EXPECT_THAT(compile("var x = 5;\n"), ElementsAre("cwvf 5242816", "start0:", "st R0, 146", "addi R1, R0, 5", "wwvf", "nop", "end"));
    EXPECT_TRUE(report().empty());

    // The load placeholder leads the play graph into the top-level code.
    // The waveform stage puts its instructions in front of the placeholders.
    const auto& program = probe().program();
    // Returns the first program entry whose node has the type; the result is checked for a node
    // before it is used.
    auto placeholderOf = [&](int type) {
        const auto found = std::find_if(program.begin(), program.end(),
                                        [type](const Asm& entry) { return entry.node && entry.node->type == type; });
        return found == program.end() ? Asm(0) : *found;
    };
    const Asm load = placeholderOf(eLOAD);
    ASSERT_TRUE(load.node);
    const Asm setVar = placeholderOf(eSETVAR);
    ASSERT_TRUE(setVar.node);
    // Planning put the kind's start synchronisation in between.
    const auto sync = load.node->next;
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->type, eAWG_READY);
    EXPECT_EQ(sync->next, setVar.node);
    EXPECT_EQ(setVar.node->parent.lock(), sync);
}

TEST_F(CompilePipeline, ManyErrorsAreReportedBeforeTheCompileFails)
{
    const std::string source =
        "string s = 5;\n"
        "wave w = \"nowhere\";\n"
        "const c = 1;\n"
        "c = 2;\n"
        "var ok = 1;\n";
    EXPECT_EQ(compileFailure(source), "Compiler error while evaluating sequence");
    EXPECT_THAT(report(), ElementsAre("E 1: can't assign a const to a string variable",
                                      "E 2: no waveform with the name 'nowhere' found",
                                      "E 4: tried to modify const value"));
}

TEST_F(CompilePipeline, EvaluationDepthIsLimitedTo499NestedEvaluations)
{
    // A single statement is the root; each "=" nests its value one deeper.
    auto chain = [](int assignments) {
        // chain(2) gives "cvar c = c = c = 1;\n", so each step of the argument adds one nesting
        // level.
        std::string source = "cvar c";
        for (int i = 0; i < assignments; ++i) {
            source += " = c";
        }
        return source + " = 1;\n";
    };
    EXPECT_NO_THROW(compile(chain(497)));
    // A successful compile unwinds its depth counter back to 0.
    EXPECT_EQ(probe().evalDepth(), 0u);

    // One more level gives a different exception text from other evaluation errors, and the report
    // carries the limit.
    EXPECT_EQ(compileFailure(chain(498)), "Error in sequence");
    EXPECT_THAT(report(), ElementsAre("E 1: Internal compiler error: Recursion depth limit (500) exceeded "
                                      "during program evaluation"));
}

TEST_F(CompilePipeline, MelkKindsClearTheHandshakeRegistersFirst)
{
    config.deviceType = AwgDeviceType::MELKD;
    // The constants are passed to the compiler apart from config, so they must match the new
    // device type.
    constants = getDeviceConstants(AwgDeviceType::MELKD);
    EXPECT_THAT(compile("var x = 1;\n"),
                ElementsAre("st R0, 68", "st R0, 69", "cwvf 5242816", "start0:", "addi R1, R0, 1", "wwvf", "nop", "end"));
}

TEST_F(CompilePipeline, SourceCommentsGoOnTheFirstInstructionOfEachLine)
{
    config.sourceLineComments = true;
    const auto lines = compile("var a = 1; var b = 2;\nvar c = 3;\n");
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[1], "start0:");
    EXPECT_EQ(lines[2], "st R0, 146");  // the start sync belongs to no source line
    EXPECT_THAT(lines[3], HasSubstr("// 1: var a = 1; var b = 2;"));
    EXPECT_EQ(lines[4], "addi R2, R0, 2");
    EXPECT_THAT(lines[5], HasSubstr("// 2: var c = 3;"));
    EXPECT_EQ(lines[6], "wwvf");
}

TEST_F(CompilePipeline, AListingFileThatCannotBeOpenedEndsTheCompile)
{
    // The folder does not exist, so writing the listing throws instead of adding a message.
    config.asmListFile = "/nonexistent-folder/for/sure/list.txt";
    try {
        compiler().compile("var x = 1;\n");
        FAIL() << "no exception";
    } catch (const VLAWGCompilerException& e) {
        EXPECT_STREQ(e.what(),
                     "Could not write to file '/nonexistent-folder/for/sure/list.txt': invalid path or filename");
    }
}

TEST_F(CompilePipeline, SyntaxTreeDumpOnRequest)
{
    config.debugFlags = AWGCompilerConfig::kDumpSyntaxTree;
    ::testing::internal::CaptureStdout();
    compile("var x = 1;\n");
    const std::string out = ::testing::internal::GetCapturedStdout();
    // rfind at position 0 checks for a prefix: the header, 47 dashes, then the root assignment
    // node.
    EXPECT_EQ(out.rfind("Generated Abstract Syntax Tree:\n" + std::string(47, '-') + "\neOPERATOR (=)", 0), 0u)
        << out;
}

// Blocks' scopes go when their block ends, except for the dump, which shows
// every scope the compile made.
TEST_F(CompilePipeline, ScopeTreeDumpOnRequestShowsEveryBlock)
{
    config.debugFlags = AWGCompilerConfig::kDumpScopeTree;
    ::testing::internal::CaptureStdout();
    compile("cvar k = 1;\nif (k > 0) {\n  cvar inner = 2;\n}\nfor (cvar i = 0; i < 2; i++) {\n  k += i;\n}\n");
    const std::string out = ::testing::internal::GetCapturedStdout();
    for (const char* scope : {"scope global ", "scope global:if-args ", "scope global:if ", "scope global:for "}) {
        EXPECT_NE(out.find(scope), std::string::npos) << scope << "\n" << out;
    }
    // The name declared inside the if block still appears in the dump after its block ended.
    EXPECT_NE(out.find("inner"), std::string::npos) << out;
}

TEST_F(CompilePipeline, RecordIdsStartAfreshWithEveryCompile)
{
    compile("var x = 1;\n");
    const int32_t firstId = probe().program().front().asmId;
    Compiler second(config, constants, front);
    second.compile("var x = 1;\n");
    // A new Compiler gives its first entry the same id as the first compile did.
    EXPECT_EQ(CompilerProbe(second).program().front().asmId, firstId);
}

TEST_F(CompilePipeline, TheRecordListCanBeWrittenAndReadBack)
{
    const auto plain = compile("var x = 5;\nvar y = x;\n");

    const std::string path = ::testing::TempDir() + "compiler_pipeline_list.txt";
    config.asmListFile = path;
    // With reparsing on, the compile writes the listing to path and builds its commands from that
    // file.
    config.reparseAsmList = true;
    Compiler reread(config, constants, front);
    auto [commands, table] = reread.compile("var x = 5;\nvar y = x;\n");
    std::vector<std::string> lines;
    for (const auto& command : commands) {
        // toString(false) puts a leading tab before instructions but not before labels, so only
        // instructions drop their first character.
        lines.push_back(command.toString(false).substr(command.command == Assembler::eLABEL ? 0 : 1));
    }
    EXPECT_EQ(lines, plain);
    std::ifstream written(path);
    std::string first;
    EXPECT_TRUE(std::getline(written, first));
    std::remove(path.c_str());
}

TEST_F(CompilePipeline, TheWaveTablesWarningsKeepTheirOwnLine)
{
    probe().currentLine() = 3;
    front->getWarningCallback()("from the wave table", 9);
    front->getWarningCallback()("from the wave table", 9);
    front->getWarningCallback()("at the current line", -1);
    EXPECT_THAT(report(), ElementsAre("W 9: from the wave table", "W 3: at the current line"));
}

/*
 * Tests the parser that turns one line of assembly text into a statement, and the assembler that
 * runs it over whole texts. LineParser keeps one AsmParserContext across the lines it is given.
 * Each report is stored with its line number and also sets the context's error flag. Table-driven
 * cases flatten each statement's operands into Operand triples and compare them, and for bad input
 * they compare the exact report texts. Later tests follow state that lasts beyond one line (open
 * block comments, the disable-opt flag, the line and statement counters), then feed multi-line
 * texts to AWGAssembler to check statement indices, comments and how errors are printed and
 * thrown.
 */
#include "asm/AWGAssembler.hpp"
#include "asm/AsmParserContext.hpp"
#include "asm/AsmTextParser.hpp"
#include "asm/MnemonicTable.hpp"
#include "support/DeviceConstants.hpp"
#include "support/Exception.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace velora;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// One context across lines, as the assembler keeps it, with every report
// collected with its line.
class LineParser {
public:
    // Each test makes a fresh LineParser, so reports, the error flag and the line counter never
    // carry over from one case to the next.
    LineParser()
    {
        context.reset();
        // The callback captures this, so a LineParser must stay where it was built; copying or
        // moving it would leave the callback writing to the old object.
        context.setErrorCallback([this](const std::string& text, int line) {
            reports.emplace_back(line, text);
            // Setting the error flag here is why hasError is true even for input that still yields
            // a statement, such as an unknown mnemonic.
            context.setError();
        });
    }

    // Ends the line as the assembler does, unless asked to keep its
    // comment state for inspection.
    std::shared_ptr<AsmExpression> parse(const std::string& line, bool endLine = true)
    {
        auto statement = parseAsmTextLine(context, line);
        // With endLine false, the line's comment state and the line counter stay as the line left
        // them, and the caller must call context.endOfLine itself before parsing the next line.
        if (endLine) {
            context.endOfLine();
        }
        return statement;
    }

    // Drops the line numbers so that a case compares only the wording and order of its reports.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& report : reports) {
            out.push_back(report.second);
        }
        return out;
    }

    // Public so tests can query line(), statementCount(), commentSeen(), isInComment() and
    // optimisationAllowed() directly.
    AsmParserContext context;
    std::vector<std::pair<int, std::string>> reports;
};

// A flat copy of one argument expression, so whole operand lists can be compared with == and
// printed readably by gtest when they differ.
struct Operand {
    int kind;
    int value;
    std::string text;
    friend bool operator==(const Operand&, const Operand&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Operand& o)
    {
        return out << "{" << o.kind << ", " << o.value << ", '" << o.text << "'}";
    }
};

// Assumes every entry in args is non-null; the order of args is kept.
std::vector<Operand> operands(const AsmExpression& statement)
{
    std::vector<Operand> out;
    for (const auto& arg : statement.args) {
        out.push_back({arg->kind, arg->value, arg->text});
    }
    return out;
}

// A register or number operand must carry empty text, and a label reference must carry value 0;
// these helpers encode exactly that expectation.
Operand reg(int n) { return {AsmExpression::eREGISTER, n, ""}; }
Operand num(int v) { return {AsmExpression::eNUMBER, v, ""}; }
Operand ref(const char* text) { return {AsmExpression::eLABEL_REFERENCE, 0, text}; }

}  // namespace

TEST(AsmTextParser, StatementsOperandsAndLabels)
{
    struct Case {
        const char* line;
        int32_t command;
        std::optional<std::string> label;
        std::vector<Operand> operands;
    };
    // Mnemonics and the register prefix are read without regard to case, and a leading + or - is
    // accepted. 0xFFFFFFFF comes back as the 32-bit signed value -1. "R7x" and "Rx" are not
    // registers, so they become label references. A bare label gives a statement of its own with
    // command 2. A quoted string keeps its quotes and escapes as written, and tabs and block
    // comments are skipped.
    const Case cases[] = {
        {"addi R1, r2, 5", 0x40000000, std::nullopt, {reg(1), reg(2), num(5)}},
        {"ADDI R1, R0, -5", 0x40000000, std::nullopt, {reg(1), reg(0), num(-5)}},
        {"addi R1, R0, +5", 0x40000000, std::nullopt, {reg(1), reg(0), num(5)}},
        {"cwvf 0x1f", static_cast<int32_t>(0xF2000000), std::nullopt, {num(31)}},
        {"cwvf 0xFFFFFFFF", static_cast<int32_t>(0xF2000000), std::nullopt, {num(-1)}},
        {"brz R7x, Rx", static_cast<int32_t>(0xF3000000), std::nullopt, {ref("R7x"), ref("Rx")}},
        {"loop: jmp target", static_cast<int32_t>(0xFE000000), "loop", {ref("target")}},
        {"here:", 2, "here", {}},
        {"jmp \"a \\\" b\"", static_cast<int32_t>(0xFE000000), std::nullopt, {ref("\"a \\\" b\"")}},
        {"\twprf /* c */ ", static_cast<int32_t>(0xF0000000), std::nullopt, {}},
        {"end", 0, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        LineParser parser;
        const auto statement = parser.parse(c.line);
        ASSERT_NE(statement, nullptr) << c.line;
        // gtest evaluates the streamed message only when the check fails, that is when reports is
        // non-empty, so front() is never called on an empty vector.
        EXPECT_TRUE(parser.reports.empty()) << c.line << ": " << parser.texts().front();
        EXPECT_EQ(statement->kind, AsmExpression::eSTATEMENT);
        EXPECT_EQ(statement->command, c.command) << c.line;
        // value is the statement's running index, which is 0 for the first statement a fresh
        // context sees.
        EXPECT_EQ(statement->value, 0) << c.line;
        if (c.label) {
            ASSERT_TRUE(statement->label.has_value()) << c.line;
            EXPECT_EQ(statement->label->first, 0);
            EXPECT_EQ(statement->label->second, *c.label);
        } else {
            EXPECT_FALSE(statement->label.has_value()) << c.line;
        }
        EXPECT_EQ(operands(*statement), c.operands) << c.line;
    }
}

TEST(AsmTextParser, ReportsAndSyntaxErrors)
{
    struct Case {
        const char* line;
        bool yieldsStatement;
        std::vector<std::string> reports;
    };
    // An unknown mnemonic still yields a statement plus a report, while a grammar error yields
    // nothing. "0X1F" with a capital X is read as a STRING, not a number. Each stray character is
    // reported on its own, so a two-byte non-ASCII sequence gives two reports. A placeholder line
    // with two '#' is reported but still yields a statement.
    const Case cases[] = {
        {"add R1, R2, 5", true, {"unknown command: add"}},
        {"addi R1 R2", false, {"syntax error, unexpected REGISTER, expecting end of file"}},
        {"addi R1,", false,
         {"syntax error, unexpected end of file, expecting REGISTER or STRING or NUMBER"}},
        {"5 R1", false, {"syntax error, unexpected NUMBER, expecting end of file"}},
        {"R1", false, {"syntax error, unexpected REGISTER, expecting end of file"}},
        {"#disableOpt", false, {"syntax error, unexpected DISABLE_OPT, expecting end of file"}},
        {"x: placeholder # {}", false,
         {"syntax error, unexpected PLACEHOLDER_LINE, expecting end of file"}},
        {"cwvf 0X1F", false, {"syntax error, unexpected STRING, expecting end of file"}},
        {"nop ; $", true, {"Unexpected character", "Unexpected character"}},
        {"nop */", true, {"unexpected token '*/'"}},
        {"placeholder # a # b", true, {"line needs to contain exactly one '#' character"}},
        {"nop \xC3\xA9", true, {"Unexpected character", "Unexpected character"}},
    };
    for (const Case& c : cases) {
        LineParser parser;
        const auto statement = parser.parse(c.line);
        EXPECT_EQ(statement != nullptr, c.yieldsStatement) << c.line;
        EXPECT_EQ(parser.texts(), c.reports) << c.line;
        // Every case, including those that still yield a statement, must leave the context marked
        // as failed.
        EXPECT_TRUE(parser.context.hasError()) << c.line;
    }
}

TEST(AsmTextParser, EmptyAndCommentLinesGiveNothingButCountALine)
{
    LineParser parser;
    EXPECT_EQ(parser.parse(""), nullptr);
    // The counter is at 2 after the first line, so lines that yield nothing are still counted and
    // later reports keep their true source line numbers.
    EXPECT_EQ(parser.context.line(), 2);
    EXPECT_EQ(parser.parse("// only a comment"), nullptr);
    EXPECT_EQ(parser.context.line(), 3);
    EXPECT_TRUE(parser.reports.empty());
    // Lines that yield no statement do not add to statementCount.
    EXPECT_EQ(parser.context.statementCount(), 0);
}

TEST(AsmTextParser, DisableOptFlagFollowsTheLastStatement)
{
    LineParser parser;
    ASSERT_NE(parser.parse("addi R1, R0, 1 #disableOpt"), nullptr);
    // The flag belongs to the statement on the line that carries "#disableOpt".
    EXPECT_FALSE(parser.context.optimisationAllowed());
    ASSERT_NE(parser.parse("addi R1, R0, 1"), nullptr);
    // A later statement without the marker turns optimisation back on, so the flag follows only
    // the most recent statement.
    EXPECT_TRUE(parser.context.optimisationAllowed());
    EXPECT_EQ(parser.context.statementCount(), 2);
}

TEST(AsmTextParser, PlaceholderLinesCarryTheirNodeText)
{
    LineParser parser;
    const auto placeholder = parser.parse("placeholder #  {\"nodeId\": 3}  ");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->command, -1);
    // The text after '#' is trimmed of surrounding spaces: "  {\"nodeId\": 3}  " becomes
    // "{\"nodeId\": 3}".
    EXPECT_EQ(placeholder->nodeText, "{\"nodeId\": 3}");
    EXPECT_TRUE(placeholder->args.empty());
    // Placeholder statements do not add to statementCount, which is why the assembler test sees
    // "end" take index 3 after a placeholder.
    EXPECT_EQ(parser.context.statementCount(), 0);
    // "placeholder" alone is an ordinary name.
    const auto named = parser.parse("placeholder");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(parser.texts(), std::vector<std::string>{"unknown command: placeholder"});
}

TEST(AsmTextParser, PlaceholderTextInsideACommentIsCommentText)
{
    LineParser parser;
    // The line is kept open so that commentSeen can be checked before endOfLine clears it.
    EXPECT_EQ(parser.parse("// placeholder # {}", false), nullptr);
    EXPECT_TRUE(parser.context.commentSeen());
    parser.context.endOfLine();
    // Text after "//" is ignored, so the placeholder form inside it neither creates a placeholder
    // nor adds a report.
    const auto statement = parser.parse("addi R1, R0, 1 // placeholder # {}");
    ASSERT_NE(statement, nullptr);
    EXPECT_EQ(operands(*statement), (std::vector<Operand>{reg(1), reg(0), num(1)}));
    // The end of a block comment behind the text still closes it.
    const auto after = parser.parse("/* placeholder # {} */ addi R2, R0, 2");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(operands(*after), (std::vector<Operand>{reg(2), reg(0), num(2)}));
    EXPECT_FALSE(parser.context.isInComment());
    EXPECT_TRUE(parser.reports.empty());
}

TEST(AsmTextParser, BlockCommentsSpanLinesAndLineCommentsEndWithTheirLine)
{
    LineParser parser;
    auto first = parser.parse("addi R1, R0, 1 /* opened");
    ASSERT_NE(first, nullptr);
    // While the block is open the whole line is comment text, so even a complete statement yields
    // nothing.
    EXPECT_EQ(parser.parse("addi R9, R9, 9 // still in the block"), nullptr);
    EXPECT_FALSE(parser.context.commentSeen());
    auto third = parser.parse("*/ addi R2, R0, 2 // trailing */ R5", false);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(operands(*third), (std::vector<Operand>{reg(2), reg(0), num(2)}));
    // The trailing line comment sets commentSeen, which lasts until endOfLine.
    EXPECT_TRUE(parser.context.commentSeen());
    parser.context.endOfLine();
    EXPECT_FALSE(parser.context.isInComment());
    EXPECT_TRUE(parser.reports.empty());
}

TEST(AsmText, AssemblesLinesIntoStatementsWithCommentsAndOptimisationFlags)
{
    AWGAssembler assembler(getDeviceConstants(AwgDeviceType::VESKA));
    // Six lines give five statements: the blank third line yields nothing, while the comment-only
    // line becomes a statement of its own.
    const auto statements = assembler.assembleStringToExpressionsVec(
        "start: addi R1, R0, 5 // init\n"
        "// just a note\n"
        "\n"
        "brz R1, start #disableOpt\n"
        "placeholder # {}\n"
        "end");
    ASSERT_EQ(statements.size(), 5u);

    const AsmExpression& first = *statements[0];
    EXPECT_EQ(first.command, 0x40000000);
    // A label in front of an instruction is stored on that instruction's statement, not as a
    // separate label statement.
    EXPECT_EQ(first.label, std::make_pair(0, std::string("start")));
    EXPECT_EQ(first.args.size(), 3u);
    // The comment keeps the space that followed "//".
    EXPECT_EQ(first.comment, " init");
    EXPECT_FALSE(first.disableOpt);

    EXPECT_EQ(statements[1]->command, 4);
    EXPECT_EQ(statements[1]->comment, " just a note");

    EXPECT_EQ(statements[2]->command, static_cast<int32_t>(0xF3000000));
    EXPECT_EQ(statements[2]->value, 2);  // the comment line took index 1
    EXPECT_TRUE(statements[2]->disableOpt);

    EXPECT_EQ(statements[3]->command, -1);
    EXPECT_EQ(statements[3]->nodeText, "{}");
    EXPECT_EQ(statements[4]->command, 0);
    // Indices run 0, 1, 2 for the first three statements. The placeholder takes no index, so "end"
    // gets 3.
    EXPECT_EQ(statements[4]->value, 3);
    // A successful run leaves the error text empty.
    EXPECT_EQ(assembler.getErrorText(), "");
}

TEST(AsmText, ErrorsCarryTheLineAndFailTheCall)
{
    struct Case {
        const char* text;
        std::string errors;
    };
    // A duplicate label is reported at the line of its second definition. Reports from several
    // lines build up in order, each ending in a newline, before the call fails.
    const Case cases[] = {
        {"start: nop\nnop\nstart: end",
         "Assembler Error (line: 3): label start defined multiple times\n"},
        {"foo R1", "Assembler Error (line: 1): unknown command: foo\n"},
        {"nop\naddi R1,\nnop\nfoo",
         "Assembler Error (line: 2): syntax error, unexpected end of file, expecting REGISTER or "
         "STRING or NUMBER\n"
         "Assembler Error (line: 3): unknown command: foo\n"},
    };
    for (const Case& c : cases) {
        AWGAssembler assembler(getDeviceConstants(AwgDeviceType::VESKA));
        // Reports also go to standard output, so output is captured and compared with the expected
        // text.
        CaptureStdout();
        try {
            assembler.assembleStringToExpressionsVec(c.text);
            // Reached only if the call returned normally, which counts as a failure for every case
            // here.
            ADD_FAILURE() << c.text << ": no exception";
        } catch (const VLAWGCompilerException& e) {
            // The exception carries only this general message; the detailed reports come from
            // stdout and getErrorText.
            EXPECT_STREQ(e.what(), "Syntax error while assembling machine code");
        }
        // The printed text has one more trailing newline than the text getErrorText returns.
        EXPECT_EQ(GetCapturedStdout(), c.errors + "\n") << c.text;
        EXPECT_EQ(assembler.getErrorText(), c.errors) << c.text;
    }
}

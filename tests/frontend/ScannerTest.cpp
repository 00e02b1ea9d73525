/*
 * Tests the flex-style reentrant scanner on its own, below the parser. scanAll feeds a byte buffer
 * through ordolex and writes each token and each reported message into one string, in the order
 * they occur. Parameterised cases compare that string whole for numbers, names and literals,
 * operators, and comments and line counting. Separate tests cover NUL bytes, binary constants too
 * long to convert, and the ParserContext's reporting and comment flags.
 */
#include "frontend/OrdoParser.hpp"
#include "frontend/ParserContext.hpp"

#include "OrdoGrammar.hpp"
#include "OrdoScanner.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace velora {
namespace {

// The tokens without a value of their own, by the names the grammar gives
// them, so that the expectations do not depend on bison's numbering.
#define TOKEN(name) {name, #name}
// Maps each named token code to its spelling; the macro turns the name into a string.
const std::map<int, std::string> kTokenNames = {
    TOKEN(INC_OP), TOKEN(DEC_OP), TOKEN(LSH_OP), TOKEN(RSH_OP), TOKEN(LE_OP), TOKEN(GE_OP),
    TOKEN(EQ_OP), TOKEN(NE_OP), TOKEN(AND_OP), TOKEN(OR_OP), TOKEN(MUL_ASSIGN), TOKEN(DIV_ASSIGN),
    TOKEN(MOD_ASSIGN), TOKEN(ADD_ASSIGN), TOKEN(SUB_ASSIGN), TOKEN(LSH_ASSIGN), TOKEN(RSH_ASSIGN),
    TOKEN(AND_ASSIGN), TOKEN(XOR_ASSIGN), TOKEN(OR_ASSIGN), TOKEN(KW_CONST), TOKEN(KW_CVAR),
    TOKEN(KW_STRING), TOKEN(KW_VAR), TOKEN(KW_VOID), TOKEN(KW_WAVE), TOKEN(KW_CASE),
    TOKEN(KW_DEFAULT), TOKEN(KW_IF), TOKEN(KW_ELSE), TOKEN(KW_SWITCH), TOKEN(KW_WHILE),
    TOKEN(KW_DO), TOKEN(KW_FOR), TOKEN(KW_CONTINUE), TOKEN(KW_BREAK), TOKEN(KW_RETURN),
    TOKEN(KW_REPEAT),
};
#undef TOKEN

// Scans the whole text and renders each token as "NAME@line" (named tokens),
// "NAME=value@line" (CONSTANT, IDENTIFIER, STRING_LITERAL) or "'c'@line";
// reported messages appear in the stream as "!message@line".
std::string scanAll(const std::string& text)
{
    // This callback records and does nothing else; it sets no error flag, so scanning simply goes
    // on after a report.
    ParserContext context;
    std::ostringstream out;
    // Seventeen significant digits print a double precisely enough to tell it apart from its
    // neighbours, as in 9.2233720368547758e+18 below.
    out.precision(17);
    context.setErrorCallback([&](const std::string& message, int line) {
        out << " !" << message << '@' << line;
    });
    yyscan_t scanner = nullptr;
    // The context becomes the scanner's extra data, which is where reports and the line count go.
    EXPECT_EQ(ordolex_init_extra(&context, &scanner), 0);
    // The buffer is given together with its length, so NUL bytes in the text reach the scanner.
    YY_BUFFER_STATE buffer = ordo_scan_bytes(text.data(), static_cast<int>(text.size()), scanner);
    ORDOSTYPE value{};
    for (int token = ordolex(&value, scanner); token != 0; token = ordolex(&value, scanner)) {
        out << ' ';
        switch (token) {
        case CONSTANT:
            out << "CONSTANT=" << value.number;
            break;
        case IDENTIFIER:
            out << "IDENTIFIER=" << value.text;
            break;
        case STRING_LITERAL:
            out << "STRING_LITERAL=" << value.text;
            break;
        default:
            // Codes below 256 are single characters that stand for themselves; a code missing from
            // the map prints as '#' and its number.
            if (token < 256) {
                out << '\'' << static_cast<char>(token) << '\'';
            } else if (const auto name = kTokenNames.find(token); name != kTokenNames.end()) {
                out << name->second;
            } else {
                out << '#' << token;
            }
        }
        // The line is read after the token is matched, from the context's counter.
        out << '@' << context.line();
    }
    // The buffer is freed before the scanner that owns it is destroyed.
    ordo_delete_buffer(buffer, scanner);
    ordolex_destroy(scanner);
    std::string result = out.str();
    // Every entry starts with a space; dropping the first one leaves an empty string for input
    // with no tokens and no reports.
    return result.empty() ? result : result.substr(1);
}

struct ScanCase {
    const char* text;
    const char* tokens;
};

class Scanner : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Scanner, CutsTheTextIntoTokens)
{
    EXPECT_EQ(scanAll(GetParam().text), GetParam().tokens) << GetParam().text;
}

// Worked values: 0x1F is 31 and 0b101 is 5; 007 is read as decimal 7; 4294967296 is 2^32, whose
// low 32 bits are 0; 99999999999999999999 is above 2^64 - 1, so it saturates there and keeps
// 4294967295.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Scanner,
    ::testing::Values(ScanCase{"0x1F 0XfF", "CONSTANT=31@1 CONSTANT=255@1"},
                      ScanCase{"0b101 0B0", "CONSTANT=5@1 CONSTANT=0@1"},
                      ScanCase{"007 7 0", "CONSTANT=7@1 CONSTANT=7@1 CONSTANT=0@1"},
                      ScanCase{"2147483647 0xFFFFFFFF", "CONSTANT=2147483647@1 CONSTANT=4294967295@1"},
                      ScanCase{"3000000000 4294967296", "CONSTANT=3000000000@1 CONSTANT=0@1"},
                      // Long decimals keep the low 32 bits of the value saturated at 64 bits.
                      ScanCase{"1234567890123456789 0000000000000000000012 99999999999999999999",
                               "CONSTANT=2112454933@1 CONSTANT=12@1 CONSTANT=4294967295@1"},
                      ScanCase{"5. .5 1e5 1E-2 2.5e+1", "CONSTANT=5@1 CONSTANT=0.5@1 CONSTANT=100000@1 "
                                                         "CONSTANT=0.01@1 CONSTANT=25@1"},
                      // A number runs into the letters that follow it only as far as it can.
                      ScanCase{"0X", "CONSTANT=0@1 IDENTIFIER=X@1"},
                      ScanCase{"3x 1.5f 123L 1e", "CONSTANT=3@1 IDENTIFIER=x@1 CONSTANT=1.5@1 IDENTIFIER=f@1 "
                                                  "CONSTANT=123@1 IDENTIFIER=L@1 CONSTANT=1@1 IDENTIFIER=e@1"},
                      ScanCase{"0b2", "CONSTANT=0@1 IDENTIFIER=b2@1"},
                      ScanCase{"0xg 2e- 7E+x 1.5e+ .5Ex 3.e", "CONSTANT=0@1 IDENTIFIER=xg@1 CONSTANT=2@1 "
                                                              "IDENTIFIER=e@1 '-'@1 CONSTANT=7@1 IDENTIFIER=E@1 "
                                                              "'+'@1 IDENTIFIER=x@1 CONSTANT=1.5@1 IDENTIFIER=e@1 "
                                                              "'+'@1 CONSTANT=0.5@1 IDENTIFIER=Ex@1 CONSTANT=3@1 "
                                                              "IDENTIFIER=e@1"}));

// Keywords match case-sensitively and only as whole names; well-formed multibyte sequences count
// as letters, while each byte of a broken one is reported on its own. Empty double quotes form a
// literal, but empty single quotes give two reports.
INSTANTIATE_TEST_SUITE_P(
    NamesAndLiterals, Scanner,
    ::testing::Values(ScanCase{"_a1 b_2", "IDENTIFIER=_a1@1 IDENTIFIER=b_2@1"},
                      ScanCase{"const cvar string var void wave case default if else switch while do for "
                               "continue break return repeat",
                               "KW_CONST@1 KW_CVAR@1 KW_STRING@1 KW_VAR@1 KW_VOID@1 KW_WAVE@1 KW_CASE@1 "
                               "KW_DEFAULT@1 KW_IF@1 KW_ELSE@1 KW_SWITCH@1 KW_WHILE@1 KW_DO@1 KW_FOR@1 "
                               "KW_CONTINUE@1 KW_BREAK@1 KW_RETURN@1 KW_REPEAT@1"},
                      ScanCase{"Var IF", "IDENTIFIER=Var@1 IDENTIFIER=IF@1"},
                      ScanCase{"var variable cvar", "KW_VAR@1 IDENTIFIER=variable@1 KW_CVAR@1"},
                      ScanCase{"caf\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80x",
                               "IDENTIFIER=caf\xC3\xA9@1 IDENTIFIER=\xE2\x82\xAC\xF0\x9F\x98\x80x@1"},
                      // A lead byte without its continuation is no letter.
                      ScanCase{"\xC3(", "!Unexpected character@1 '('@1"},
                      ScanCase{"\x80", "!Unexpected character@1"},
                      ScanCase{"\xE0\x80" "a \xF5\x80", "!Unexpected character@1 !Unexpected character@1 IDENTIFIER=a@1 "
                                                   "!Unexpected character@1 !Unexpected character@1"},
                      ScanCase{"L\"x\" 'ab' \"\"", "STRING_LITERAL=L\"x\"@1 STRING_LITERAL='ab'@1 STRING_LITERAL=\"\"@1"},
                      ScanCase{"\"a\\\"b\\n\"", "STRING_LITERAL=\"a\\\"b\\n\"@1"},
                      // An unterminated literal is a stray quote followed by ordinary tokens.
                      ScanCase{"\"abc\nd", "!Unexpected character@1 IDENTIFIER=abc@1 IDENTIFIER=d@2"},
                      ScanCase{"''", "!Unexpected character@1 !Unexpected character@1"},
                      ScanCase{"L'ab\\\nL\"", "IDENTIFIER=L@1 !Unexpected character@1 IDENTIFIER=ab@1 "
                                             "!Unexpected character@1 IDENTIFIER=L@2 !Unexpected character@2"},
                      // A name ends where a broken sequence starts, a keyword as well.
                      ScanCase{"const\xE0\x80 ab\xC3\xA9\xF0\x9F\x98 if\xC3",
                               "KW_CONST@1 !Unexpected character@1 !Unexpected character@1 "
                               "IDENTIFIER=ab\xC3\xA9@1 !Unexpected character@1 !Unexpected character@1 "
                               "!Unexpected character@1 KW_IF@1 !Unexpected character@1"},
                      ScanCase{"# $ @ ` \\", "!Unexpected character@1 !Unexpected character@1 "
                                             "!Unexpected character@1 !Unexpected character@1 "
                                             "!Unexpected character@1"}));

// Operators are matched longest first, so '+++' is INC_OP then '+', and '<<=' wins over '<<'.
INSTANTIATE_TEST_SUITE_P(
    Operators, Scanner,
    ::testing::Values(ScanCase{"<<= >>= << >> <= >= == != && ||",
                               "LSH_ASSIGN@1 RSH_ASSIGN@1 LSH_OP@1 RSH_OP@1 LE_OP@1 GE_OP@1 EQ_OP@1 NE_OP@1 "
                               "AND_OP@1 OR_OP@1"},
                      ScanCase{"++ -- *= /= %= += -= &= ^= |=",
                               "INC_OP@1 DEC_OP@1 MUL_ASSIGN@1 DIV_ASSIGN@1 MOD_ASSIGN@1 ADD_ASSIGN@1 "
                               "SUB_ASSIGN@1 AND_ASSIGN@1 XOR_ASSIGN@1 OR_ASSIGN@1"},
                      ScanCase{"a.b", "IDENTIFIER=a@1 '.'@1 IDENTIFIER=b@1"},
                      ScanCase{"+++", "INC_OP@1 '+'@1"},
                      ScanCase{"?:;{}[](),~!^|&%< > = - * /",
                               "'?'@1 ':'@1 ';'@1 '{'@1 '}'@1 '['@1 ']'@1 '('@1 ')'@1 ','@1 '~'@1 '!'@1 "
                               "'^'@1 '|'@1 '&'@1 '%'@1 '<'@1 '>'@1 '='@1 '-'@1 '*'@1 '/'@1"}));

INSTANTIATE_TEST_SUITE_P(
    CommentsAndLines, Scanner,
    ::testing::Values(ScanCase{"a /* b // c */ d", "IDENTIFIER=a@1 IDENTIFIER=d@1"},
                      ScanCase{"// a /* b\nc", "IDENTIFIER=c@2"},
                      ScanCase{"/* a /* b */ c */", "IDENTIFIER=c@1 !unexpected token '*/'@1"},
                      ScanCase{"// a */ b\nc", "IDENTIFIER=c@2"},
                      ScanCase{"/* a\n\n b */ c\nd", "IDENTIFIER=c@3 IDENTIFIER=d@4"},
                      // A literal inside a comment is matched whole, so its "*/" ends nothing.
                      ScanCase{"/* \"*/\" */ c", "IDENTIFIER=c@1"},
                      ScanCase{"/* # ' 0b2 */", ""},
                      ScanCase{"/* open", ""},
                      // A carriage return ends a line comment without counting a line.
                      ScanCase{"// c\rx\ry", "IDENTIFIER=x@1 IDENTIFIER=y@1"},
                      ScanCase{"/* \r */ z", "IDENTIFIER=z@1"},
                      ScanCase{"a\t\v\fb", "IDENTIFIER=a@1 IDENTIFIER=b@1"},
                      // Blanks between tokens, before line ends, comments and the end of input.
                      ScanCase{"  a \t\v\f b\t \n \t c \t// d\n\t e /* f */ \t",
                               "IDENTIFIER=a@1 IDENTIFIER=b@1 IDENTIFIER=c@2 IDENTIFIER=e@3"},
                      ScanCase{"x =\f\v1; \t", "IDENTIFIER=x@1 '='@1 CONSTANT=1@1 ';'@1"},
                      ScanCase{"a\0b", "IDENTIFIER=a@1"}));

// A NUL byte neither ends the program nor hides inside a literal.
TEST(ScannerNul, ANulByteIsAnUnexpectedCharacterWhereItStands)
{
    using namespace std::string_literals;
    // The s suffix keeps everything after the NUL, unlike the plain literal in the last
    // CommentsAndLines case.
    EXPECT_EQ(scanAll("a\0b\nc"s), "IDENTIFIER=a@1 !Unexpected character@1 IDENTIFIER=b@1 IDENTIFIER=c@2");
    EXPECT_EQ(scanAll("\n\"x\0\""s), "!Unexpected character@2 IDENTIFIER=x@2 !Unexpected character@2 "
                                         "!Unexpected character@2");
    // Here each of the four bytes gives a report: quote, backslash, NUL and quote.
    EXPECT_EQ(scanAll("'\\\0'"s), "!Unexpected character@1 !Unexpected character@1 !Unexpected character@1 "
                                   "!Unexpected character@1");
    // Inside a comment it is skipped like any other byte.
    EXPECT_EQ(scanAll("// \0\nq"s), "IDENTIFIER=q@2");
}

TEST(ScannerNumbers, BinaryConstantBeyondSixtyFourBitsIsAnErrorAtItsLine)
{
    // 65 ones are one more than the 64 significant digits allowed.
    const std::string digits(65, '1');
    EXPECT_EQ(scanAll("\n0b" + digits + " x"),
              "!binary literal 0b" + digits.substr(0, 62) + "... is too long: it has more than 64 significant digits@2 "
              "CONSTANT=0@2 IDENTIFIER=x@2");
    // A 1 followed by 63 zeros is 2^63 = 9223372036854775808, exactly 64 significant digits, so it
    // converts.
    EXPECT_EQ(scanAll("0b1" + std::string(63, '0')), "CONSTANT=9.2233720368547758e+18@1");

    // Leading zeros are not significant, and a comment converts nothing.
    EXPECT_EQ(scanAll("0b" + std::string(100, '0') + "11"), "CONSTANT=3@1");
    EXPECT_EQ(scanAll("// 0b" + digits), "");

    // In the middle of an expression the parse goes on past it.
    ParserContext context;
    int reports = 0;
    context.setErrorCallback([&](const std::string&, int) { ++reports; });
    std::vector<std::string> lines;
    // The parse returns an operator tree and reports once; this callback sets no error flag.
    EXPECT_EQ(OrdoParser::parse(context, "x = 1 + (2 * 0b" + digits + ");", lines)->kind, ExpressionKind::eOPERATOR);
    EXPECT_EQ(reports, 1);
}

TEST(ScannerContext, ReportWithoutCallbackNeitherThrowsNorSetsTheErrorFlag)
{
    ParserContext context;
    // The context has no callback here.
    context.report("Unexpected character");
    EXPECT_FALSE(context.hasError());
}

TEST(ScannerContext, CommentFlagsFollowTheCommentThatOpenedFirst)
{
    ParserContext context;
    // A line comment opened first owns the state: opening and closing a block comment inside it
    // leaves the context in a comment, and only ending the line comment clears it.
    context.beginLineComment();
    context.beginBlockComment();
    context.endBlockComment();
    EXPECT_TRUE(context.isInComment());
    context.endLineComment();
    EXPECT_FALSE(context.isInComment());

    // The same holds the other way: ending a line comment does not close an open block comment.
    context.beginBlockComment();
    context.endLineComment();
    EXPECT_TRUE(context.isInComment());
    context.nextLine();
    context.setError();
    // reset clears the comment state and the error flag and sets the line back to 1.
    context.reset();
    EXPECT_FALSE(context.isInComment());
    EXPECT_FALSE(context.hasError());
    EXPECT_EQ(context.line(), 1);
}

}  // namespace
}  // namespace velora

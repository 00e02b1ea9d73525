#include "frontend/OrdoParser.hpp"
#include "frontend/ParserContext.hpp"

#include "OrdoGrammar.hpp"
#include "OrdoScanner.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace velora {
namespace {

// Scans the whole text and renders each token as "NAME@line" (named tokens),
// "NAME=value@line" (CONSTANT, IDENTIFIER, STRING_LITERAL) or "'c'@line";
// reported messages appear in the stream as "!message@line".
std::string scanAll(const std::string& text)
{
    ParserContext context;
    std::ostringstream out;
    out.precision(17);
    context.setErrorCallback([&](int line, const std::string& message) {
        out << " !" << message << '@' << line;
    });
    yyscan_t scanner = nullptr;
    EXPECT_EQ(ordolex_init_extra(&context, &scanner), 0);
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
            if (token < 256) {
                out << '\'' << static_cast<char>(token) << '\'';
            } else {
                out << '#' << token;
            }
        }
        out << '@' << context.line();
    }
    ordo_delete_buffer(buffer, scanner);
    ordolex_destroy(scanner);
    std::string result = out.str();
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

INSTANTIATE_TEST_SUITE_P(
    Numbers, Scanner,
    ::testing::Values(ScanCase{"0x1F 0XfF", "CONSTANT=31@1 CONSTANT=255@1"},
                      ScanCase{"0b101 0B0", "CONSTANT=5@1 CONSTANT=0@1"},
                      ScanCase{"007 7 0", "CONSTANT=7@1 CONSTANT=7@1 CONSTANT=0@1"},
                      ScanCase{"2147483647 0xFFFFFFFF", "CONSTANT=2147483647@1 CONSTANT=4294967295@1"},
                      ScanCase{"3000000000 4294967296", "CONSTANT=3000000000@1 CONSTANT=0@1"},
                      ScanCase{"5. .5 1e5 1E-2 2.5e+1", "CONSTANT=5@1 CONSTANT=0.5@1 CONSTANT=100000@1 "
                                                         "CONSTANT=0.01@1 CONSTANT=25@1"},
                      // A number runs into the letters that follow it only as far as it can.
                      ScanCase{"0X", "CONSTANT=0@1 IDENTIFIER=X@1"},
                      ScanCase{"3x 1.5f 123L 1e", "CONSTANT=3@1 IDENTIFIER=x@1 CONSTANT=1.5@1 IDENTIFIER=f@1 "
                                                  "CONSTANT=123@1 IDENTIFIER=L@1 CONSTANT=1@1 IDENTIFIER=e@1"},
                      ScanCase{"0b2", "CONSTANT=0@1 IDENTIFIER=b2@1"}));

INSTANTIATE_TEST_SUITE_P(
    NamesAndLiterals, Scanner,
    ::testing::Values(ScanCase{"_a1 b_2", "IDENTIFIER=_a1@1 IDENTIFIER=b_2@1"},
                      ScanCase{"const cvar string var void wave case default if else switch while do for "
                               "continue break return repeat",
                               "#281@1 #282@1 #283@1 #284@1 #285@1 #286@1 #287@1 #288@1 #289@1 #290@1 #291@1 "
                               "#292@1 #293@1 #294@1 #295@1 #296@1 #297@1 #298@1"},
                      ScanCase{"Var IF", "IDENTIFIER=Var@1 IDENTIFIER=IF@1"},
                      ScanCase{"var variable cvar", "#284@1 IDENTIFIER=variable@1 #282@1"},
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
                      ScanCase{"# $ @ ` \\", "!Unexpected character@1 !Unexpected character@1 "
                                             "!Unexpected character@1 !Unexpected character@1 "
                                             "!Unexpected character@1"}));

INSTANTIATE_TEST_SUITE_P(
    Operators, Scanner,
    ::testing::Values(ScanCase{"<<= >>= << >> <= >= == != && ||",
                               "#276@1 #277@1 #263@1 #264@1 #265@1 #266@1 #267@1 #268@1 #269@1 #270@1"},
                      ScanCase{"++ -- *= /= %= += -= &= ^= |=",
                               "#261@1 #262@1 #271@1 #272@1 #273@1 #274@1 #275@1 #278@1 #279@1 #280@1"},
                      ScanCase{"a.b", "IDENTIFIER=a@1 '.'@1 IDENTIFIER=b@1"},
                      ScanCase{"+++", "#261@1 '+'@1"},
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
                      ScanCase{"a\0b", "IDENTIFIER=a@1"}));

// A NUL byte neither ends the program nor hides inside a literal.
TEST(ScannerNul, ANulByteIsAnUnexpectedCharacterWhereItStands)
{
    using namespace std::string_literals;
    EXPECT_EQ(scanAll("a\0b\nc"s), "IDENTIFIER=a@1 !Unexpected character@1 IDENTIFIER=b@1 IDENTIFIER=c@2");
    EXPECT_EQ(scanAll("\n\"x\0\""s), "!Unexpected character@2 IDENTIFIER=x@2 !Unexpected character@2 "
                                         "!Unexpected character@2");
    EXPECT_EQ(scanAll("'\\\0'"s), "!Unexpected character@1 !Unexpected character@1 !Unexpected character@1 "
                                   "!Unexpected character@1");
    // Inside a comment it is skipped like any other byte.
    EXPECT_EQ(scanAll("// \0\nq"s), "IDENTIFIER=q@2");
}

TEST(ScannerNumbers, BinaryConstantBeyondSixtyFourBitsIsAnErrorAtItsLine)
{
    const std::string digits(65, '1');
    EXPECT_EQ(scanAll("\n0b" + digits + " x"),
              "!binary literal 0b" + digits.substr(0, 62) + "... is too long: it has more than 64 significant digits@2 "
              "CONSTANT=0@2 IDENTIFIER=x@2");
    EXPECT_EQ(scanAll("0b1" + std::string(63, '0')), "CONSTANT=9.2233720368547758e+18@1");

    // Leading zeros are not significant, and a comment converts nothing.
    EXPECT_EQ(scanAll("0b" + std::string(100, '0') + "11"), "CONSTANT=3@1");
    EXPECT_EQ(scanAll("// 0b" + digits), "");

    // In the middle of an expression the parse goes on past it.
    ParserContext context;
    int reports = 0;
    context.setErrorCallback([&](int, const std::string&) { ++reports; });
    std::vector<std::string> lines;
    EXPECT_EQ(OrdoParser::parse(context, "x = 1 + (2 * 0b" + digits + ");", lines)->kind, ExpressionKind::eOPERATOR);
    EXPECT_EQ(reports, 1);
}

TEST(ScannerContext, ReportWithoutCallbackNeitherThrowsNorSetsTheErrorFlag)
{
    ParserContext context;
    context.report("Unexpected character");
    EXPECT_FALSE(context.hasError());
}

TEST(ScannerContext, CommentFlagsFollowTheCommentThatOpenedFirst)
{
    ParserContext context;
    context.beginLineComment();
    context.beginBlockComment();
    context.endBlockComment();
    EXPECT_TRUE(context.isInComment());
    context.endLineComment();
    EXPECT_FALSE(context.isInComment());

    context.beginBlockComment();
    context.endLineComment();
    EXPECT_TRUE(context.isInComment());
    context.nextLine();
    context.setError();
    context.reset();
    EXPECT_FALSE(context.isInComment());
    EXPECT_FALSE(context.hasError());
    EXPECT_EQ(context.line(), 1);
}

}  // namespace
}  // namespace velora

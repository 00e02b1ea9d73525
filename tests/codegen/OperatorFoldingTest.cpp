// Compile-time folding of every operator: the exact Value (tag and number),
// VarType and ValueKind of the result, and the messages reported.

#include "CompilerFixture.hpp"

#include "frontend/Expression.hpp"
#include "frontend/GlobalResources.hpp"
#include "frontend/StaticResources.hpp"

#include <gmock/gmock.h>

#include <sstream>

using namespace velora;
using namespace velora::compilertest;
using ::testing::ElementsAre;

namespace {

// "<type> <tag> <value>", with " bool" or " arg" appended for those kinds;
// "nothing" for a result without values.
std::string describe(const EvalResults& result)
{
    // A result without any values, as a refused fold leaves, prints as "nothing".
    if (result.values.empty()) {
        return "nothing";
    }
    // Only the last value is described, so a result holding several values is judged by its final
    // one.
    const EvalResultValue& v = result.values.back();
    std::ostringstream out;
    // Example: 2 == 2 folds to a cvar value tagged int 1 with kind bool, printed "cvar int 1
    // bool"; doubles print with the stream's defaults, so 6.0 shows as "6".
    out << varTypeName(v.varType);
    switch (v.value.type()) {
    case ValueType::eINT: out << " int " << v.value.toInt(); break;
    case ValueType::eDOUBLE: out << " double " << v.value.toDouble(); break;
    case ValueType::eSTRING: out << " string '" << v.value.toString() << "'"; break;
    case ValueType::eBOOL: out << " bool " << v.value.toBool(); break;
    case ValueType::eEMPTY: out << " empty"; break;
    }
    if (v.valueKind != ValueKind::eNONE) {
        out << " " << valueKindName(v.valueKind);
    }
    return out.str();
}

class Folding : public CompilerTest {
protected:
    // Evaluates the statements one by one in a global scope with the
    // predefined constants; the last statement's result.
    Compiler::Result fold(const std::string& source)
    {
        // The static scope is built with a callback that ignores its argument, then given the
        // predefined constants.
        auto staticScope = std::make_shared<StaticResources>([](const std::string&) {});
        staticScope->addPredefinedConstants(config, constants);
        // A new global scope for every fold, so a cvar declared in one case is not seen by
        // another; the member keeps the scope after fold returns.
        global = std::make_shared<GlobalResources>(staticScope);
        // An empty source evaluates nothing and returns this default result.
        Compiler::Result last;
        // All statements share one scope, so a declaration such as cvar c = 2 is visible to the
        // statements after it.
        for (const auto& statement : statements(compiler().parse(source))) {
            last = compiler().evaluate(statement, global);
        }
        return last;
    }

    // The statements of nested statement lists, in order.
    static std::vector<Expression*> statements(ExpressionRef node)
    {
        // Anything other than a statement list counts as one statement; lists are flattened
        // depth-first in source order.
        if (node->kind != ExpressionKind::eSTMTLIST) {
            return {node};
        }
        std::vector<Expression*> flat;
        for (const auto& child : node->children) {
            const auto inner = statements(child);
            flat.insert(flat.end(), inner.begin(), inner.end());
        }
        return flat;
    }

    std::shared_ptr<GlobalResources> global;
};

struct FoldCase {
    const char* source;
    const char* value;
    std::vector<std::string> report;
};

void PrintTo(const FoldCase& c, std::ostream* out)
{
    *out << c.source;
}

class FoldTable : public Folding, public ::testing::WithParamInterface<FoldCase> {};

TEST_P(FoldTable, FoldsToTheExactValueWithItsMessages)
{
    const FoldCase& c = GetParam();
    const auto result = fold(c.source);
    // ASSERT stops the row on a null result before it is dereferenced below.
    ASSERT_TRUE(result);
    EXPECT_EQ(describe(*result), c.value);
    EXPECT_EQ(report(), c.report);
    // Folding must leave no instructions, even for refused rows.
    EXPECT_TRUE(result->code.empty());
}

// The modulo rows expect the sign of the dividend, -7 % 2 giving -1, and a fractional remainder,
// 7.5 % 2 giving 1.5. Negating a cvar gives a const, and negating a string keeps the string while
// reporting the error.
const FoldCase kArithmetic[] = {
    // Every arithmetic fold is a double, also of two integer values.
    {"7 / 2;", "const double 3.5", {}},
    {"2 * 3;", "const double 6", {}},
    {"(6 & 3) * 2;", "const double 4", {}},
    {"1.5 + 2;", "const double 3.5", {}},
    {"1 - 2.5;", "const double -1.5", {}},
    {"7 % 2;", "const double 1", {}},
    {"-7 % 2;", "const double -1", {}},
    {"7.5 % 2;", "const double 1.5", {}},
    {"cvar c = 2;\n5 - c;", "cvar double 3", {}},
    {"cvar c = 2;\nc * 4;", "cvar double 8", {}},
    {"cvar c = 2;\n-c;", "const double -2", {}},
    {"-(6 & 3);", "const double -2", {}},
    {"'ab' + 'cd';", "string string 'abcd'", {}},
    {"1 / 0;", "nothing", {"E 1: division by zero"}},
    {"1 / (2 - 2);", "nothing", {"E 1: division by zero"}},
    {"5 % 0;", "nothing", {"E 1: division by zero"}},
    {"5.5 % (1 - 1);", "nothing", {"E 1: division by zero"}},
    {"'a' - 'a';", "nothing", {"E 1: can't subtract variables of type string and string"}},
    {"'a' + 1;", "nothing", {"E 1: can't add variables of type string and const"}},
    {"'a' * 2;", "nothing", {"E 1: can't multiply a string and a const variable"}},
    {"'a' / 2;", "nothing", {"E 1: can't divide a string and a const variable"}},
    {"'a' % 2;", "nothing", {"E 1: can't apply modulo on a string with a const variable"}},
    {"-'a';", "string string 'a'", {"E 1: only const or var types can be negated, string given"}},
};
INSTANTIATE_TEST_SUITE_P(Arithmetic, FoldTable, ::testing::ValuesIn(kArithmetic));

const FoldCase kComparisons[] = {
    // == is a cvar truth whatever the operands, the others keep the pair's type.
    {"2 == 2;", "cvar int 1 bool", {}},
    {"2 == 3;", "cvar int 0 bool", {}},
    // Numbers compare by value across the integer and double tags.
    {"(6 & 3) == 2;", "cvar int 1 bool", {}},
    {"2 == (6 & 3);", "cvar int 1 bool", {}},
    {"(6 & 3) == 2.5;", "cvar int 0 bool", {}},
    {"0.1 + 0.2 == 0.3;", "cvar int 1 bool", {}},
    {"1 == 1.000001;", "cvar int 0 bool", {}},
    {"2 != 2;", "cvar int 0", {}},
    {"(6 & 3) != 2;", "cvar int 0", {}},
    {"3 > 2;", "const int 1 bool", {}},
    {"2 < 3;", "const int 1 bool", {}},
    {"cvar c = 2;\n3 > c;", "cvar int 1 bool", {}},
    {"2 <= 3;", "const int 1", {}},
    {"3 <= 3;", "const int 1", {}},
    {"2 >= 3;", "const int 0", {}},
    {"'a' == 'a';", "nothing", {"E 1: can't compare data type string with string"}},
    {"'a' > 1;", "nothing", {"E 1: can't compare data type string with const"}},
};
INSTANTIATE_TEST_SUITE_P(Comparisons, FoldTable, ::testing::ValuesIn(kComparisons));

// Bitwise operators truncate doubles, so 6.9 & 3 is 6 & 3 = 2; a negative operand is reported but
// still folds. The truth rows expect 0.5 to count as false, since !0.5 is 1 and 0 || 0.5 is 0.
const FoldCase kBitwiseAndLogic[] = {
    {"6 & 3;", "const int 2", {}},
    {"6.9 & 3;", "const int 2", {}},
    {"-1 & 3;",
     "const int 3",
     {"E 1: attempting to perform a bitwise operation on a negative operand. Operands supplied: -1 and 3."}},
    {"6 | 3;", "const int 7", {}},
    {"-1 | 2;",
     "const int -1",
     {"E 1: attempting to perform a bitwise operation on a negative operand. Operands supplied: -1 and 2."}},
    {"cvar c = 4;\nc | 1;", "cvar int 5", {}},
    {"~5;", "const int -6", {}},
    {"cvar c = 5;\n~c;", "const int -6", {}},
    {"~-1;",
     "const int 0",
     {"E 1: attempting to perform a bitwise operation on a negative operand. Operand supplied: -1."}},
    {"~'a';", "string string 'a'", {"E 1: only const or var types can be inverted, string given"}},
    {"!0;", "const int 1", {}},
    {"!2.5;", "const int 0", {}},
    {"!0.5;", "const int 1", {}},
    {"!\"\";", "const int 1", {}},
    {"!'a';", "const int 0", {}},
    {"2 && 3;", "const int 1", {}},
    {"2 && 0;", "const int 0", {}},
    {"0 || 0.5;", "const int 0", {}},
    {"true && false;", "const int 0 bool", {}},
    {"false || true;", "const int 1 bool", {}},
    {"(1 == 1) && (2 > 1);", "cvar int 1 bool", {}},
    // A left operand that decides && or || cuts the right one off: a dry
    // run that only reports its errors.
    {"cvar c = 3;\nconst s = 0 && c++;\nc;", "cvar double 3", {}},
    {"cvar c = 3;\n(1 == 1) || c++;\nc;", "cvar double 3", {}},
    {"cvar c = 3;\n\"\" && c++;\nc;", "cvar double 3", {}},
    {"cvar c = 3;\n1 && c++;\nc;", "cvar double 4", {}},
    {"cvar c = 3;\n0 || c++;\nc;", "cvar double 4", {}},
    {"cvar c = 3;\n0 && c++;", "const int 0 bool", {}},
    {"cvar c = 0;\nc || 1;", "cvar int 1", {}},
    {"cvar c = 1;\nc || 0;", "cvar int 1 bool", {}},
    // The right operand is still made a truth and combined, without code:
    // its errors are those of an undecided operator.
    {"0 && 'a' - 1;", "const int 0 bool",
     {"E 1: can't subtract variables of type string and const", "E 1: can't interpret notype as boolean expression",
      "E 1: can't apply bitwise AND on a const and a notype variable"}},
    {"1 ^ 2;", "const empty", {"E 1: XOR operations are not supported"}},
    {"'a' & 1;", "nothing", {"E 1: can't apply bitwise AND on a string and a const variable"}},
    {"'a' | 1;", "nothing", {"E 1: can't apply bitwise OR on a string and a const variable"}},
};
// In the && and || rows the cut-off right operand's c++ must not change c, which stays 3, while
// rows whose left operand does not decide run it and leave 4.
INSTANTIATE_TEST_SUITE_P(BitwiseAndLogic, FoldTable, ::testing::ValuesIn(kBitwiseAndLogic));

// Results are 32-bit integers with counts taken mod 32, and a negative count reverses the
// direction: 5 << 33 is 10, 16 >> -2 is 64, 1073741824 << 2 overflows to 0 and 1 << 31 is
// -2147483648.
const FoldCase kShifts[] = {
    {"1 << 3;", "const int 8", {}},
    {"-16 >> 2;", "const int -4", {}},
    {"1 << -3;", "const int 0", {}},
    {"16 >> -2;", "const int 64", {}},
    {"5 << 33;", "const int 10", {}},
    {"5 << 32;", "const int 5", {}},
    {"5 >> -32;", "const int 5", {}},
    {"1073741824 << 2;", "const int 0", {}},
    {"1 << 31;", "const int -2147483648", {}},
    {"-1 >> 31;", "const int -1", {}},
    {"cvar c = 2;\n3 << c;", "cvar int 12", {}},
    {"'a' << 'b';", "nothing", {"E 1: can't shift a string variable depending on a string"}},
};
INSTANTIATE_TEST_SUITE_P(Shifts, FoldTable, ::testing::ValuesIn(kShifts));

// i++ folds to the old value 4 while i becomes 5, as the following rows that read i show; a
// refused increment of a const reports the statement's line, E 2.
const FoldCase kIncrementsAndConditionals[] = {
    {"cvar i = 4;\ni++;", "cvar double 4", {}},
    {"cvar i = 4;\n++i;", "cvar double 5", {}},
    {"cvar i = 4;\ni--;", "cvar double 4", {}},
    {"cvar i = 4;\n--i;", "cvar double 3", {}},
    {"cvar i = 4;\ni++;\ni;", "cvar double 5", {}},
    {"cvar i = 4;\n--i;\ni;", "cvar double 3", {}},
    {"const k = 1;\nk++;", "nothing", {"E 2: can't increment const value k"}},
    {"const k = 1;\n--k;", "nothing", {"E 2: can't decrement const value k"}},
    {"'s'++;", "nothing", {"E 1: can't increment string value s"}},
    {"1 ? 2 : 3;", "const double 2", {}},
    {"0 ? 2 : 3;", "const double 3", {}},
    {"cvar c = 1;\nc ? 'yes' : 'no';", "string string 'yes'", {}},
    {"'s' ? 1 : 2;", "nothing", {"E 1: conditional expression expects a var, cvar or const argument"}},
    // The value not chosen is evaluated for its messages only: its
    // compile-time effects are dropped.
    {"cvar c = 1;\n1 ? 2 : c++;\nc;", "cvar double 1", {}},
    {"cvar c = 1;\n0 ? c++ : 2;\nc;", "cvar double 1", {}},
    {"cvar c = 1;\n1 ? c++ : 2;\nc;", "cvar double 2", {}},
    {"0 ? 'a' - 1 : 2;", "const double 2", {"E 1: can't subtract variables of type string and const"}},
    // Either value of a run-time choice may run: neither may change a cvar.
    {"cvar c = 1;\nvar v = 1;\nv ? c++ : 2;\nc;", "cvar double 1", {"E 3: can't increment cvar value c"}},
    // The refused assignment yields no value, which no register can take.
    {"cvar c = 1;\nvar v = 1;\nv ? 2 : (c = 5);\nc;",
     "cvar double 1",
     {"E 3: can't modify a cvar variable depending on a var or inside of a repeat loop",
      "E 3: can't modify a notype variable depending on a var or inside of a repeat loop"}},
};
// In the run-time choice rows c keeps its value 1 even though the increment or the assignment was
// refused.
INSTANTIATE_TEST_SUITE_P(IncrementsAndConditionals, FoldTable, ::testing::ValuesIn(kIncrementsAndConditionals));

TEST_F(Folding, TheConditionalExpressionWritesItsOwnText)
{
    // The condition is written in parentheses and both values are kept in the text, whichever one
    // the cvar selects.
    EXPECT_EQ(fold("cvar c = 1;\nc ? 2 : 3 + 1;")->text, "(c) ? 2 : 3 + 1");
    EXPECT_EQ(fold("cvar c = 0;\nc ? 2 : 3 + 1;")->text, "(c) ? 2 : 3 + 1");
}

}  // namespace

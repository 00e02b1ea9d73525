// The register code of the operators on var operands, and the messages of
// operand pairs that no operator accepts, through whole compiles.

#include "CompilerFixture.hpp"

#include "frontend/GlobalResources.hpp"
#include "frontend/StaticResources.hpp"

#include <gmock/gmock.h>

#include <algorithm>

using namespace velora;
using namespace velora::compilertest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Fixture whose helpers reduce a compile to what a case checks: code() keeps only the instructions
// that the tested source adds, and failure() returns the messages of a compile that must be
// refused.
class OperatorCode : public CompilerTest {
protected:
    // The instructions of a successful compile without what the compile
    // puts around every program (as found around a program without code).
    std::vector<std::string> code(const std::string& source)
    {
        // The frame is measured with a Compiler of its own, built from the fixture's config,
        // constants and front, by compiling a program that declares a variable and does nothing
        // else.
        Compiler empty(config, constants, front);
        const auto frame = empty.compile("var unused;\n").first;
        // The first instruction whose text is "\twwvf" marks where the frame's trailing part
        // starts; if none matches, body is the end, head is the whole frame and tail is zero.
        const auto body = std::find_if(frame.begin(), frame.end(),
                                       [](const Assembler& command) { return command.toString(false) == "\twwvf"; });
        const auto head = static_cast<std::size_t>(body - frame.begin());
        const std::size_t tail = frame.size() - head;

        std::vector<std::string> lines = compile(source);
        // EXPECT_GE records a shorter compile as a failure but lets the test go on; the guard
        // below then returns the uncut lines, because begin + head would pass end - tail and the
        // range would be invalid.
        EXPECT_GE(lines.size(), head + tail);
        if (lines.size() < head + tail) {
            return lines;
        }
        // Iterator offsets are signed, hence the casts from the unsigned counts.
        return {lines.begin() + static_cast<std::ptrdiff_t>(head), lines.end() - static_cast<std::ptrdiff_t>(tail)};
    }

    // The report of a compile that must fail.
    std::vector<std::string> failure(const std::string& source)
    {
        // compileFailure checks that the compile fails; report() then gives every message it
        // collected, in order.
        compileFailure(source);
        return report();
    }
};

// One table row: a source and the exact instructions expected between the frame's head and tail.
struct CodeCase {
    const char* source;
    std::vector<std::string> code;
};

// Lets googletest name a failing row by its source text instead of dumping the struct's bytes.
void PrintTo(const CodeCase& c, std::ostream* out)
{
    *out << c.source;
}

// Mixes the fixture with a CodeCase parameter so each table below runs as its own instantiation.
class CodeTable : public OperatorCode, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(CodeTable, EmitsTheRegisterCode)
{
    const CodeCase& c = GetParam();
    EXPECT_THAT(code(c.source), ElementsAreArray(c.code));
    // An empty report is required too, so a warning on a case that should compile silently fails
    // the row.
    EXPECT_TRUE(report().empty());
}

// x is R1, z is R2 where declared, y (the target) the next register; the
// operator's own registers follow.
const CodeCase kArithmetic[] = {
    {"var x = 1;\nvar y = x - 5;", {"addi R1, R0, 1", "addi R3, R1, -5", "addi R2, R3, 0"}},
    {"var x = 1;\nvar y = 5 - x;", {"addi R1, R0, 1", "addi R3, R0, 5", "subr R3, R1", "addi R2, R3, 0"}},
    {"var x = 1;\nvar z = 2;\nvar y = x - z;",
     {"addi R1, R0, 1", "addi R2, R0, 2", "addi R4, R1, 0", "subr R4, R2", "addi R3, R4, 0"}},
    {"var x = 1;\nvar y = x + 5;", {"addi R1, R0, 1", "addi R3, R1, 5", "addi R2, R3, 0"}},
    {"var x = 1;\nvar y = 5 + x;", {"addi R1, R0, 1", "addi R3, R1, 5", "addi R2, R3, 0"}},
    {"var x = 1;\nvar z = 2;\nvar y = x + z;",
     {"addi R1, R0, 1", "addi R2, R0, 2", "addi R4, R1, 0", "addr R4, R2", "addi R3, R4, 0"}},
    {"var x = 1;\nvar y = -x;", {"addi R1, R0, 1", "addi R3, R0, 0", "subr R3, R1", "addi R2, R3, 0"}},
    // Products are shifts and additions over the factor's bits.
    {"var x = 1;\nvar y = x * 0;", {"addi R1, R0, 1", "addi R3, R0, 0", "addi R2, R3, 0"}},
    {"var x = 1;\nvar y = x * 1;", {"addi R1, R0, 1", "addi R3, R1, 0", "addi R2, R3, 0"}},
    {"var x = 1;\nvar y = x * 4;", {"addi R1, R0, 1", "addi R3, R1, 0", "ssl R3, R0", "ssl R3, R0", "addi R2, R3, 0"}},
    {"var x = 1;\nvar y = x * 5;",
     {"addi R1, R0, 1", "addi R3, R1, 0", "ssl R3, R0", "ssl R3, R0", "addr R3, R1", "addi R2, R3, 0"}},
    {"var x = 1;\nvar y = 3 * x;", {"addi R1, R0, 1", "addi R3, R1, 0", "ssl R3, R0", "addr R3, R1", "addi R2, R3, 0"}},
    // Mixed with a fold: (2 + 1) folds first.
    {"var x = 1;\nvar y = (2 + 1) * x - 1;",
     {"addi R1, R0, 1", "addi R3, R1, 0", "ssl R3, R0", "addr R3, R1", "addi R4, R3, -1", "addi R2, R4, 0"}},
};
// Example from the table: 5 - x loads 5 into R3, subtracts R1 with subr, and copies R3 into y's
// R2; x * 5 follows 5's bits 101, a copy, two ssl for the high bit and one addr of x for bit 0.
INSTANTIATE_TEST_SUITE_P(Arithmetic, CodeTable, ::testing::ValuesIn(kArithmetic));

// Equality subtracts c in one addi and presets 1, and brz skips the reset to 0 when the difference
// is zero; for x == 5, R3 = x - 5, R4 = 1, and R4 becomes 0 only when R3 is nonzero.
const CodeCase kComparisons[] = {
    {"var x = 1;\nvar y = x == 5;",
     {"addi R1, R0, 1", "addi R3, R1, -5", "addi R4, R0, 1", "brz R3, true0", "addi R4, R0, 0", "true0:",
      "addi R2, R4, 0"}},
    {"var x = 1;\nvar y = 5 == x;",
     {"addi R1, R0, 1", "addi R3, R1, -5", "addi R4, R0, 1", "brz R3, true0", "addi R4, R0, 0", "true0:",
      "addi R2, R4, 0"}},
    {"var x = 1;\nvar z = 2;\nvar y = x == z;",
     {"addi R1, R0, 1", "addi R2, R0, 2", "addi R4, R1, 0", "subr R4, R2", "addi R5, R0, 1", "brz R4, true0",
      "addi R5, R0, 0", "true0:", "addi R3, R5, 0"}},
    {"var x = 1;\nvar y = x > 5;",
     {"addi R1, R0, 1", "addi R3, R1, -5", "addi R4, R0, 1", "brgz R3, true0", "addi R4, R0, 0", "true0:",
      "addi R2, R4, 0"}},
    // 5 > x is x - 5 + 1 <= 0.
    {"var x = 1;\nvar y = 5 > x;",
     {"addi R1, R0, 1", "addi R3, R1, -4", "addi R4, R0, 0", "brgz R3, false0", "addi R4, R0, 1", "false0:",
      "addi R2, R4, 0"}},
    {"var x = 1;\nvar y = x < 5;",
     {"addi R1, R0, 1", "addi R3, R1, -4", "addi R4, R0, 0", "brgz R3, false0", "addi R4, R0, 1", "false0:",
      "addi R2, R4, 0"}},
    {"var x = 1;\nvar y = 5 < x;",
     {"addi R1, R0, 1", "addi R3, R1, -5", "addi R4, R0, 1", "brgz R3, true0", "addi R4, R0, 0", "true0:",
      "addi R2, R4, 0"}},
    {"var x = 1;\nvar z = 2;\nvar y = x > z;",
     {"addi R1, R0, 1", "addi R2, R0, 2", "addi R4, R1, 0", "subr R4, R2", "addi R5, R0, 1", "brgz R4, true0",
      "addi R5, R0, 0", "true0:", "addi R3, R5, 0"}},
    {"var x = 1;\nvar z = 2;\nvar y = x < z;",
     {"addi R1, R0, 1", "addi R2, R0, 2", "addi R4, R2, 0", "subr R4, R1", "addi R5, R0, 1", "brgz R4, true0",
      "addi R5, R0, 0", "true0:", "addi R3, R5, 0"}},
    // The negations invert the 0/1 register.
    {"var x = 1;\nvar y = x != 5;",
     {"addi R1, R0, 1", "addi R3, R1, -5", "addi R4, R0, 1", "brz R3, true0", "addi R4, R0, 0", "true0:",
      "xnori R5, R4, -2", "addi R2, R5, 0"}},
    {"var x = 1;\nvar y = x <= 5;",
     {"addi R1, R0, 1", "addi R3, R1, -5", "addi R4, R0, 1", "brgz R3, true0", "addi R4, R0, 0", "true0:",
      "xnori R5, R4, -2", "addi R2, R5, 0"}},
    // A constant from 2^31 to 2^32 - 1 is loaded into a register of its own.
    {"var x = 1;\nvar y = x == 0xB2D05E00;",
     {"addi R1, R0, 1", "addi R3, R1, 0", "addi R4, R0, 3584", "addiu R4, R4, 732421", "subr R3, R4",
      "addi R5, R0, 1", "brz R3, true0", "addi R5, R0, 0", "true0:", "addi R2, R5, 0"}},
};
// Strict orderings branch with brgz: x > 5 keeps the preset 1 when x - 5 > 0, while x < 5 tests x
// - 4 and, with 0 preset, jumps to false0 when it is positive.
INSTANTIATE_TEST_SUITE_P(Comparisons, CodeTable, ::testing::ValuesIn(kComparisons));

// The rows expect x & 5 and 5 & x to give the same andi with the var as source, so the order of a
// var and a constant does not change the code; two vars copy the left one and combine with andr or
// orr.
const CodeCase kLogic[] = {
    {"var x = 1;\nvar y = x & 5;", {"addi R1, R0, 1", "andi R3, R1, 5", "addi R2, R3, 0"}},
    {"var x = 1;\nvar y = 5 & x;", {"addi R1, R0, 1", "andi R3, R1, 5", "addi R2, R3, 0"}},
    {"var x = 1;\nvar z = 2;\nvar y = x & z;",
     {"addi R1, R0, 1", "addi R2, R0, 2", "addi R4, R1, 0", "andr R4, R2", "addi R3, R4, 0"}},
    {"var x = 1;\nvar y = x | 5;", {"addi R1, R0, 1", "ori R3, R1, 5", "addi R2, R3, 0"}},
    {"var x = 1;\nvar y = 5 | x;", {"addi R1, R0, 1", "ori R3, R1, 5", "addi R2, R3, 0"}},
    {"var x = 1;\nvar z = 2;\nvar y = x | z;",
     {"addi R1, R0, 1", "addi R2, R0, 2", "addi R4, R1, 0", "orr R4, R2", "addi R3, R4, 0"}},
    // A truth constant decides alone, or leaves the other operand's truth.
    {"var x = 1;\nvar y = x | true;", {"addi R1, R0, 1", "addi R2, R0, 1"}},
    {"var x = 1;\nvar y = false & x;", {"addi R1, R0, 1", "addi R2, R0, 0"}},
    {"var x = 1;\nvar y = x | false;",
     {"addi R1, R0, 1", "addi R3, R0, 0", "brz R1, bool0", "addi R3, R0, 1", "bool0:", "addi R2, R3, 0"}},
    {"var x = 1;\nvar y = true & x;",
     {"addi R1, R0, 1", "addi R3, R0, 0", "brz R1, bool0", "addi R3, R0, 1", "bool0:", "addi R2, R3, 0"}},
    // ... but the other operand's effects stay.
    {"var x = 1;\nvar y = x++ | true;", {"addi R1, R0, 1", "addi R3, R1, 0", "addi R1, R1, 1", "addi R2, R0, 1"}},
    {"var x = 1;\nvar y = false & ++x;", {"addi R1, R0, 1", "addi R1, R1, 1", "addi R2, R0, 0"}},
    // && and || are & and | of the two truths, the left one made first.
    {"var x = 1;\nvar z = 2;\nvar y = x && z;",
     {"addi R1, R0, 1", "addi R2, R0, 2", "addi R4, R0, 0", "brz R1, bool0", "addi R4, R0, 1", "bool0:",
      "addi R5, R0, 0", "brz R2, bool1", "addi R5, R0, 1", "bool1:", "addi R6, R4, 0", "andr R6, R5",
      "addi R3, R6, 0"}},
    {"var x = 1;\nvar y = (1 == 1) && x;",
     {"addi R1, R0, 1", "addi R3, R0, 0", "brz R1, bool0", "addi R3, R0, 1", "bool0:", "addi R2, R3, 0"}},
    {"var x = 1;\nvar y = x || (1 == 1);",
     {"addi R1, R0, 1", "addi R3, R0, 0", "brz R1, bool0", "addi R3, R0, 1", "bool0:", "addi R2, R0, 1"}},
    // A left operand that decides at compile time leaves the right one no code.
    {"var x = 1;\nvar y = (1 == 0) && (x++ > 0);", {"addi R1, R0, 1", "addi R2, R0, 0"}},
    {"var x = 1;\nvar y = 1 || x++;", {"addi R1, R0, 1", "addi R2, R0, 1"}},
    {"var x = 1;\nvar y = !x;",
     {"addi R1, R0, 1", "addi R3, R0, 0", "brz R1, nzero0", "jmp end1", "nzero0:", "addi R3, R0, 1", "end1:",
      "addi R2, R3, 0"}},
    {"var x = 1;\nvar y = ~x;", {"addi R1, R0, 1", "addi R3, R0, -1", "subr R3, R1", "addi R2, R3, 0"}},
};
// In the !x row the result is preset to 0 and only a nonzero x reaches nzero0 through the jmp-free
// path, so the 0/1 truth of x is inverted by branching rather than by xnori.
INSTANTIATE_TEST_SUITE_P(Logic, CodeTable, ::testing::ValuesIn(kLogic));

// The run-time count sequence of x << z (x in R1, z in R2, the count C in
// `count`, the result in `result`, the step counter in `steps`); `forward`
// is the instruction of a positive count.
std::vector<std::string> runTimeShift(const std::string& count, const std::string& result, const std::string& steps,
                                      const std::string& forward, const std::string& backward)
{
    // Trace: a positive count jumps to shift0, takes count & 31 steps and shifts forward; zero
    // ends at once; a negative count takes (0 - count) & 31 steps backward. A count of -3 gives
    // three backward shifts, 33 gives one forward shift, and 32 gives none. The label numbers 0 to
    // 3 assume the rows have no earlier labels.
    return {"brgz " + count + ", shift0",
            "brz " + count + ", end1",
            "addi " + steps + ", R0, 0",
            "subr " + steps + ", " + count,
            "andi " + steps + ", " + steps + ", 31",
            "brz " + steps + ", end1",
            "iloop2:",
            backward + " " + result + ", R0",
            "addi " + steps + ", " + steps + ", -1",
            "brgz " + steps + ", iloop2",
            "jmp end1",
            "shift0:",
            "andi " + steps + ", " + count + ", 31",
            "brz " + steps + ", end1",
            "loop3:",
            forward + " " + result + ", R0",
            "addi " + steps + ", " + steps + ", -1",
            "brgz " + steps + ", loop3",
            "end1:"};
}

// Takes the first list by value and appends to that copy, so a table row can be assembled from
// pieces without changing either argument.
std::vector<std::string> concat(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Constant counts are unrolled with the same mod-32 rule as runTimeShift: x >> -2 becomes two ssl,
// x << 32 none and x << 33 one. In 3 << z the constant is first loaded into R4 and copied into R3,
// where the sequence shifts it.
const CodeCase kShifts[] = {
    {"var x = 1;\nvar y = x << 3;",
     {"addi R1, R0, 1", "addi R3, R1, 0", "ssl R3, R0", "ssl R3, R0", "ssl R3, R0", "addi R2, R3, 0"}},
    {"var x = 1;\nvar y = x >> 2;", {"addi R1, R0, 1", "addi R3, R1, 0", "ssr R3, R0", "ssr R3, R0", "addi R2, R3, 0"}},
    {"var x = 1;\nvar y = x >> -2;",
     {"addi R1, R0, 1", "addi R3, R1, 0", "ssl R3, R0", "ssl R3, R0", "addi R2, R3, 0"}},
    {"var x = 1;\nvar y = x << 0;", {"addi R1, R0, 1", "addi R3, R1, 0", "addi R2, R3, 0"}},
    {"var x = 1;\nvar y = x << 32;", {"addi R1, R0, 1", "addi R3, R1, 0", "addi R2, R3, 0"}},
    {"var x = 1;\nvar y = x << 33;", {"addi R1, R0, 1", "addi R3, R1, 0", "ssl R3, R0", "addi R2, R3, 0"}},
    {"var z = 2;\nvar y = 3 << z;",
     concat(concat({"addi R1, R0, 2", "addi R4, R0, 3", "addi R3, R4, 0"},
                   runTimeShift("R1", "R3", "R5", "ssl", "ssr")),
            {"addi R2, R3, 0"})},
    {"var x = 1;\nvar z = 2;\nvar y = x >> z;",
     concat(concat({"addi R1, R0, 1", "addi R2, R0, 2", "addi R4, R1, 0"},
                   runTimeShift("R2", "R4", "R5", "ssr", "ssl")),
            {"addi R3, R4, 0"})},
    // The count's own code comes before the sequence, which reads its register.
    {"var x = 1;\nvar z = 2;\nvar y = x << (z + 1);",
     concat(concat({"addi R1, R0, 1", "addi R2, R0, 2", "addi R4, R2, 1", "addi R5, R1, 0"},
                   runTimeShift("R4", "R5", "R6", "ssl", "ssr")),
            {"addi R3, R5, 0"})},
};
// In the x << (z + 1) row the count lands in R4 before x is copied to R5, so the sequence reads a
// register already computed and counts steps in the next free one, R6.
INSTANTIATE_TEST_SUITE_P(Shifts, CodeTable, ::testing::ValuesIn(kShifts));

// In the run-time conditional rows, both values are written into the same register, R3 or R5,
// before end1, so the code after the join reads one register whichever branch ran.
const CodeCase kIncrementsAndConditionals[] = {
    // The postfix form yields the old value, the prefix form the variable.
    {"var x = 1;\nvar y = x++;", {"addi R1, R0, 1", "addi R3, R1, 0", "addi R1, R1, 1", "addi R2, R3, 0"}},
    {"var x = 1;\nvar y = ++x;", {"addi R1, R0, 1", "addi R1, R1, 1", "addi R2, R1, 0"}},
    {"var x = 1;\nvar y = x--;", {"addi R1, R0, 1", "addi R3, R1, 0", "addi R1, R1, -1", "addi R2, R3, 0"}},
    {"var x = 1;\nvar y = --x;", {"addi R1, R0, 1", "addi R1, R1, -1", "addi R2, R1, 0"}},
    {"var x = 1;\nvar y = x ? 1 : 2;",
     {"addi R1, R0, 1", "brz R1, else0", "addi R3, R0, 1", "jmp end1", "else0:", "addi R3, R0, 2", "end1:",
      "addi R2, R3, 0"}},
    {"var v = 1;\nvar x = 2;\nvar y = v ? x + 1 : x;",
     {"addi R1, R0, 1", "addi R2, R0, 2", "brz R1, else0", "addi R4, R2, 1", "addi R5, R4, 0", "jmp end1",
      "else0:", "addi R5, R2, 0", "end1:", "addi R3, R5, 0"}},
    // A compile-time choice evaluates the value not taken first (its
    // registers stay used) and keeps only the chosen value's code.
    {"var x = 1;\nvar z = 2;\nvar y = 1 ? x++ : z++;",
     {"addi R1, R0, 1", "addi R2, R0, 2", "addi R5, R1, 0", "addi R1, R1, 1", "addi R6, R5, 0", "addi R3, R6, 0"}},
    {"var x = 1;\nvar z = 2;\nvar y = 0 ? x++ : z++;",
     {"addi R1, R0, 1", "addi R2, R0, 2", "addi R5, R2, 0", "addi R2, R2, 1", "addi R6, R5, 0", "addi R3, R6, 0"}},
};
// In the compile-time choice rows the skipped value still takes R4, so the chosen value's copy
// lands in R5 and then R6, two registers above the target.
INSTANTIATE_TEST_SUITE_P(IncrementsAndConditionals, CodeTable, ::testing::ValuesIn(kIncrementsAndConditionals));

TEST_F(OperatorCode, AFactorFrom2To31Wraps)
{
    // 0x80000000 is bit 31 alone: the first addi, then one ssl per lower bit.
    const auto lines = code("var x = 1;\nvar y = 0x80000000 * x;");
    // 34 = one addi for x, one copy of x into R3, 31 ssl for bits 30 down to 0, and the final copy
    // into y's R2.
    ASSERT_EQ(lines.size(), 34u);
    // Index 1 is the copy of x that the shifts act on, right after x's own addi at index 0.
    EXPECT_EQ(lines[1], "addi R3, R1, 0");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ssl R3, R0"), 31);
    EXPECT_EQ(lines.back(), "addi R2, R3, 0");
}

// One refused source and the exact list of messages its compile must report.
struct FailureCase {
    const char* source;
    std::vector<std::string> report;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.source;
}

// Mixes the fixture with a FailureCase parameter; every row must fail to compile.
class FailureTable : public OperatorCode, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTable, ReportsTheMessage)
{
    const FailureCase& c = GetParam();
    // Exact equality of the lists, so an extra or reordered message fails the row as surely as a
    // wrong one.
    EXPECT_EQ(failure(c.source), c.report);
}

// The number after E follows the source line of the refused statement, as the rows with a second
// declaration show with E 3 instead of E 2.
const FailureCase kRefusedOperands[] = {
    {"var x = 1;\nvar y = x * 2.5;", {"E 2: a var variable can just be multiplied with a natural number"}},
    {"var x = 1;\nvar y = x * -2;", {"E 2: a var variable can just be multiplied with a natural number"}},
    {"var x = 1;\nvar z = 2;\nvar y = x * z;", {"E 3: can't multiply a var and a var variable"}},
    {"var x = 1;\nvar y = x / 2;", {"E 2: division is not supported for var, only for const"}},
    {"var x = 1;\nvar y = 2 / x;", {"E 2: division is not supported for var, only for const"}},
    {"var x = 1;\nvar y = x % 2;", {"E 2: can't apply modulo on a var with a const variable"}},
    {"var x = 1;\nvar y = x + 'a';", {"E 2: can't add variables of type var and string"}},
    {"var x = 1;\nvar y = 'a' - x;", {"E 2: can't subtract variables of type string and var"}},
    {"var x = 1;\nvar y = x == 'a';", {"E 2: can't compare data type var with string"}},
    {"var x = 1;\nvar y = 'a' < x;", {"E 2: can't compare data type string with var"}},
    {"var x = 1;\nvar y = x & 'a';", {"E 2: can't apply bitwise AND on a var and a string variable"}},
    {"var x = 1;\nvar y = 'a' | x;", {"E 2: can't apply bitwise OR on a string and a var variable"}},
    {"var x = 1;\nvar y = 'a' << x;", {"E 2: can't shift a string variable depending on a var"}},
    {"var x = 1;\nvar y = x >> 'a';", {"E 2: can't shift a var variable depending on a string"}},
};
INSTANTIATE_TEST_SUITE_P(RefusedOperands, FailureTable, ::testing::ValuesIn(kRefusedOperands));

// Dividing a wave by the constant 0 gets the same division-by-zero message as constants do; a wave
// on either side of a var-controlled conditional is refused with the same message.
const FailureCase kWaveOperands[] = {
    {"wave w;\nvar y = 2 / w;", {"E 2: can't divide a const by a wave"}},
    {"wave w;\nwave u = w / 0;", {"E 2: division by zero"}},
    {"wave w;\nwave u = w / w;", {"E 2: can't divide a wave and a wave variable"}},
    {"wave w;\nwave u = w % 2;", {"E 2: can't apply modulo on a wave with a const variable"}},
    {"var x = 1;\nwave w;\nvar y = x - w;", {"E 3: can't subtract variables of type var and wave"}},
    {"var v = 1;\nwave w;\nvar y = v ? w : 1;",
     {"E 3: can't modify a wave variable depending on a var or inside of a repeat loop"}},
    {"var v = 1;\nwave w;\nvar y = v ? 1 : w;",
     {"E 3: can't modify a wave variable depending on a var or inside of a repeat loop"}},
};
INSTANTIATE_TEST_SUITE_P(WaveOperands, FailureTable, ::testing::ValuesIn(kWaveOperands));

// -c and 1 - c are computed in 64 bits. Where the 32-bit immediate wraps,
// a difference or a test for zero is still exact; an ordering is not.
TEST_F(OperatorCode, ImmediatesBeyond32BitsWrapWithAWarningWhereTheResultStaysExact)
{
    // -c is 2147483648 here, one past the largest 32-bit integer; the emitted addiu adds 524288 <<
    // 12, which is 2^31, and that equals subtracting -2^31 modulo 2^32, so the difference stays
    // exact.
    EXPECT_THAT(code("var x = 1;\nvar y = x - -2147483648;"),
                ElementsAre("addi R1, R0, 1", "addi R3, R1, 0", "addiu R3, R3, 524288", "addi R2, R3, 0"));
    // Only a warning, not an error, because the wrapped immediate still gives the right value.
    EXPECT_THAT(report(), ElementsAre("W 2: value 2147483648 is out of range for 32 bits"));
}

// x == c with c above the 32-bit integers but within 32 bits: -c has no
// 32-bit form, so c is loaded into a register of its own.
TEST_F(OperatorCode, AnEqualityWithAConstantBetween2To31And2To32LoadsTheConstant)
{
    // The constant is too wide for one addi: 3000000000 = (732421 << 12) + 3584.
    const std::vector<std::string> special = {"addi R1, R0, 1",       "addi R3, R1, 0", "addi R4, R0, 3584",
                                              "addiu R4, R4, 732421", "subr R3, R4",    "addi R5, R0, 1",
                                              "brz R3, true0",        "addi R5, R0, 0", "true0:",
                                              "addi R2, R5, 0"};
    // The decimal, hexadecimal and exponent spellings of the same number must give identical code
    // and no message.
    for (const char* constant : {"3000000000", "0xB2D05E00", "3e9"}) {
        SCOPED_TRACE(constant);
        EXPECT_EQ(code(std::string("var x = 1;\nvar y = x == ") + constant + ";"), special);
        EXPECT_THAT(report(), IsEmpty());
    }
    // 2^32 - 1 is -1 in 32 bits: its negation fits.
    EXPECT_THAT(code("var x = 1;\nvar y = x == 4294967295;"),
                ElementsAre("addi R1, R0, 1", "addi R3, R1, 1", "addi R4, R0, 1", "brz R3, true0", "addi R4, R0, 0",
                            "true0:", "addi R2, R4, 0"));
}

// The constant is on the left here, yet the code matches the subtraction case: x plus 2^31 through
// addiu, then the usual brz test.
TEST_F(OperatorCode, AnEqualityWithTheLowest32BitIntegerWrapsWithAWarning)
{
    // The decimal literal 2147483648 is the lowest 32-bit integer.
    EXPECT_THAT(code("var x = 1;\nvar y = 2147483648 == x;"),
                ElementsAre("addi R1, R0, 1", "addi R3, R1, 0", "addiu R3, R3, 524288", "addi R4, R0, 1",
                            "brz R3, true0", "addi R4, R0, 0", "true0:", "addi R2, R4, 0"));
    // Equality only tests for zero, which the wrapped sum still answers correctly, so this too is
    // only a warning.
    EXPECT_THAT(report(), ElementsAre("W 2: value 2147483648 is out of range for 32 bits"));
}

// An ordering needs the sign of the difference, which a wrapped immediate would change, so these
// rows must be errors; for example, x < -2147483647 needs the immediate 1 - c = 2147483648.
const FailureCase kOrderingBeyond32Bits[] = {
    {"var x = 1;\nvar y = x > 0x80000000;", {"E 2: value 2147483648 is out of range for 32 bits"}},
    {"var x = 1;\nvar y = x < -2147483647;", {"E 2: value 2147483648 is out of range for 32 bits"}},
    {"var x = 1;\nvar y = -2147483647 > x;", {"E 2: value 2147483648 is out of range for 32 bits"}},
    {"var x = 1;\nvar y = 0x80000000 < x;", {"E 2: value 2147483648 is out of range for 32 bits"}},
};
INSTANTIATE_TEST_SUITE_P(OrderingBeyond32Bits, FailureTable, ::testing::ValuesIn(kOrderingBeyond32Bits));

}  // namespace

namespace {

// A user-function parameter has no value while the body is evaluated at the
// definition: operations on it give the parameter back untouched.
TEST_F(OperatorCode, UnboundParametersPassThrough)
{
    // A global scope over static resources built with a null argument, enough for the eval calls
    // below that take a scope.
    auto scope = std::make_shared<GlobalResources>(std::make_shared<StaticResources>(nullptr));
    // Builds an unbound parameter of the given type: a wave one carries the value "w", a var one
    // register 7, and the others register -1, all with kind eARG.
    auto parameter = [](VarType type) {
        auto result = makeEvalResults();
        result->setKindValueRegister(type, ValueKind::eARG, type == VarType::eWAVE ? Value("w") : Value(),
                                     AsmRegister(type == VarType::eVAR ? 7 : -1));
        return result;
    };
    auto three = makeEvalResults();
    three->setConstDouble(3);

    const auto wave = parameter(VarType::eWAVE);
    // EXPECT_EQ on shared pointers compares the pointers, so each call must return the very same
    // parameter object, not an equal copy.
    EXPECT_EQ(compiler().evalPlus(wave, three, scope), wave);
    EXPECT_EQ(compiler().evalPlus(three, wave, scope), wave);
    EXPECT_EQ(compiler().evalMultiply(three, wave, scope), wave);
    EXPECT_EQ(compiler().evalMultiply(wave, three, scope), wave);
    const auto var = parameter(VarType::eVAR);
    EXPECT_EQ(compiler().evalMultiply(var, three, scope), var);
    EXPECT_EQ(compiler().evalMultiply(three, var, scope), var);
    // Multiplying a var parameter must not have appended any instructions to it.
    EXPECT_TRUE(var->code.empty());

    // An unbound divisor is no zero, and what it makes is unbound.
    const auto divisor = parameter(VarType::eCONST);
    // These two calls take no scope; dividing a constant by an unbound const must neither report
    // division by zero nor give a value, only another const eARG result.
    for (const auto& quotient : {compiler().evalDivide(three, divisor), compiler().evalModulo(three, divisor)}) {
        EXPECT_TRUE(quotient->isVarType(VarType::eCONST));
        EXPECT_EQ(quotient->getValueKind(), ValueKind::eARG);
    }
    // A wave with kind eNONE and the value "w", combined with the unbound const divisor by three
    // different operators.
    auto samples = makeEvalResults();
    samples->setKindValue(VarType::eWAVE, ValueKind::eNONE, Value("w"));
    for (const auto& made : {compiler().evalDivide(samples, divisor), compiler().evalMultiply(divisor, samples, scope),
                             compiler().evalPlus(samples, divisor, scope)}) {
        EXPECT_TRUE(made->isVarType(VarType::eWAVE));
        EXPECT_EQ(made->getValueKind(), ValueKind::eARG);
    }
    // None of the calls above may report anything, not even the division-by-zero message.
    EXPECT_TRUE(report().empty());
}

}  // namespace

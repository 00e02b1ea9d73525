/*
 * Checks the assembler that turns a list of Assembler records into machine words, a printed
 * listing and collected error text, using the constants of a VESKA device. Small helpers build
 * label, addi, branch and print records. The fixture wraps assembly and listing in stdout capture,
 * because warnings, errors and the listing are printed, not returned.
 */
#include "asm/AWGAssembler.hpp"
#include "support/DeviceConstants.hpp"
#include "support/Exception.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace velora;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

Assembler labelRecord(const std::string& name)
{
    Assembler a(2);
    a.label = name;
    return a;
}

Assembler addi(int dst, int src, int32_t value)
{
    // Command 0x40000000: addi(1, 0, 1) assembles to 0x41000001, with the destination register in
    // bits 24 up and the value in the low bits.
    Assembler a(0x40000000);
    a.reg2 = AsmRegister(dst);
    a.reg1 = AsmRegister(src);
    a.values = {AsmValue(value)};
    return a;
}

Assembler branch(uint32_t command, int reg, const std::string& target)
{
    // The cast keeps the bit pattern of codes such as 0xF3000000, which exceed INT_MAX. The
    // register goes to bits 20 up and the label becomes a word address, so brz R1 to address 0 is
    // 0xF3100000.
    Assembler a(static_cast<int>(command));
    a.reg1 = AsmRegister(reg);
    a.label = target;
    return a;
}

Assembler print(uint32_t command, const std::string& text)
{
    Assembler a(static_cast<int>(command));
    a.values = {AsmValue(text)};
    return a;
}

class AWGAssemblerTest : public testing::Test {
protected:
    AWGAssemblerTest() : constants_(getDeviceConstants(AwgDeviceType::VESKA)), assembler_(constants_)
    {
    }

    // Assembles and returns what went to standard output.
    std::string assemble(const std::vector<Assembler>& records)
    {
        CaptureStdout();
        try {
            assembler_.assembleAsmList(records);
        } catch (...) {
            // Ends the capture before rethrowing, because gtest allows only one stdout capture at
            // a time and the next CaptureStdout would find this one still open.
            GetCapturedStdout();
            throw;
        }
        return GetCapturedStdout();
    }

    std::string listing(int offset)
    {
        CaptureStdout();
        assembler_.printListing(offset);
        return GetCapturedStdout();
    }

    const std::vector<uint32_t>& words() const { return assembler_.getMachineCode(); }

    DeviceConstants constants_;
    AWGAssembler assembler_;
};

using Words = std::vector<uint32_t>;

}  // namespace

TEST_F(AWGAssemblerTest, BranchTargetsAreWordAddressesAndEndIsAppended)
{
    assemble({labelRecord("L"), addi(1, 0, 1), branch(0xF3000000, 1, "L")});
    // The label takes no word and the branch points at word 0. An end word 0 is appended because
    // the records do not end with one.
    EXPECT_EQ(words(), (Words{0x41000001, 0xF3100000, 0}));
    EXPECT_EQ(assembler_.getErrorText(), "");

    EXPECT_EQ(listing(0),
              "L\n"
              "00000000: 41000001 \taddi R1, R0, 1\n"
              "00000001: f3100000 \tbrz R1, L\n"
              "00000002: 00000000 \tend\n");
}

TEST_F(AWGAssemblerTest, ForwardReferencesResolve)
{
    assemble({branch(0xFE000000, -1, "later"), addi(1, 0, 1), labelRecord("later"),
              Assembler(0)});
    EXPECT_EQ(words(), (Words{0xFE000002, 0x41000001, 0}));
}

TEST_F(AWGAssemblerTest, EndIsNotDoubledAndAnEmptyProgramStaysEmpty)
{
    assemble({addi(1, 0, 1), Assembler(0)});
    EXPECT_EQ(words(), (Words{0x41000001, 0}));

    AWGAssembler empty(constants_);
    CaptureStdout();
    empty.assembleAsmList({});
    empty.printListing(0);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_TRUE(empty.getMachineCode().empty());
}

TEST_F(AWGAssemblerTest, RepeatedAndSharedLabels)
{
    // The first definition of a name wins, silently; of two names at one
    // address the listing shows the first.
    assemble({labelRecord("A"), labelRecord("B"), addi(1, 0, 1), labelRecord("A"),
              branch(0xF4000000, 1, "A"), branch(0xF4000000, 1, "B")});
    // Both branches encode address 0: the second A, at address 1, is ignored, and B shares address
    // 0 with the first A.
    EXPECT_EQ(words(), (Words{0x41000001, 0xF4100000, 0xF4100000, 0}));
    EXPECT_EQ(listing(16),
              "A\n"
              "00000010: 41000001 \taddi R1, R0, 1\n"
              "00000011: f4100000 \tbrnz R1, A\n"
              "00000012: f4100000 \tbrnz R1, B\n"
              "00000013: 00000000 \tend\n");
}

TEST_F(AWGAssemblerTest, PrintRecordsWarnAndTakeNoAddress)
{
    const std::string out = assemble(
        {labelRecord("top"), addi(1, 0, 1), print(3, "hello"), print(5, "bad"),
         branch(0xF3000000, 1, "top")});
    // Positions count every record from 1, so the prints at positions 3 and 4 are named even
    // though they take no word. The branch still lands on word 1.
    EXPECT_EQ(out,
              "Warning (line: 3): contains asm print statement (msg or err)! \n"
              "Warning (line: 4): contains asm print statement (msg or err)! \n");
    EXPECT_EQ(words(), (Words{0x41000001, 0xF3100000, 0}));
}

TEST_F(AWGAssemblerTest, ErrorsAreCollectedByRecordPositionThenThrown)
{
    // Positions count labels and print records.
    const std::vector<Assembler> records{
        labelRecord("x"), print(3, "m"), addi(1, 0, 1), addi(2, 0, 1),
        addi(3, 0, 1),    addi(4, 0, 1), addi(16, 0, 1), branch(0xF3000000, 1, "nowhere")};
    CaptureStdout();
    try {
        assembler_.assembleAsmList(records);
        FAIL() << "no exception";
    } catch (const VLAWGCompilerException& e) {
        EXPECT_STREQ(e.what(), "Syntax error while assembling machine code");
    }
    const std::string out = GetCapturedStdout();
    // Both bad records are reported, so assembly goes on past the first error and throws once at
    // the end.
    const std::string errors =
        "Assembler Error (line: 7): register does not exist\n"
        "Assembler Error (line: 8): label 'nowhere' not found\n";
    EXPECT_EQ(assembler_.getErrorText(), errors);
    EXPECT_THAT(out, testing::EndsWith(errors + "\n"));
}

TEST_F(AWGAssemblerTest, EmptyAndCommentRecordsTakeAWord)
{
    // An empty record (-1) assembles to 0 and a comment record to its command value 4; each takes
    // an address.
    Assembler comment(4);
    comment.comment = "note";
    assemble({addi(1, 0, 1), Assembler(-1), comment, addi(2, 0, 2)});
    EXPECT_EQ(words(), (Words{0x41000001, 0, 4, 0x42000002, 0}));
}

TEST_F(AWGAssemblerTest, RecordValuesBecomeNumbersAsInts)
{
    Assembler cwvf(static_cast<int>(0xF2000000u));
    cwvf.values = {AsmValue(uint32_t{0xABCDEF})};
    Assembler wvfs(0x30000001);
    wvfs.leadingValues = {AsmValue(uint32_t{1})};
    wvfs.reg1 = AsmRegister(2);
    wvfs.values = {AsmValue(int32_t{-1})};
    // wvfs: 0x30000001, plus leading value 1 at bit 24, plus R2 at bit 20, plus -1 cut to its low
    // 20 bits 0xFFFFF, gives 0x312FFFFF.
    assemble({cwvf, wvfs});
    EXPECT_EQ(words(), (Words{0xF2ABCDEF, 0x312FFFFF, 0}));
}

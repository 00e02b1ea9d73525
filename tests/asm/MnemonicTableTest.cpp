#include "asm/MnemonicMemo.hpp"
#include "asm/MnemonicTable.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace velora;

TEST(MnemonicTable, HoldsEveryMnemonicOnceAndEachReadsBack)
{
    const auto& table = mnemonicTable();
    EXPECT_EQ(table.size(), 43u);
    for (const auto& [mnemonic, word] : table) {
        EXPECT_EQ(lookupOpcode(mnemonic), static_cast<int32_t>(word)) << mnemonic;
        if (mnemonic != "wwvfq") {
            EXPECT_EQ(lookupMnemonic(word), mnemonic);
        }
    }
}

TEST(MnemonicTable, LookupsIgnoreCaseAndShareWordsByKeyOrder)
{
    EXPECT_EQ(lookupOpcode("XNORIU"), static_cast<int32_t>(0xC0000000));
    EXPECT_EQ(lookupOpcode("AdDi"), 0x40000000);
    EXPECT_EQ(lookupOpcode("foo"), -1);
    EXPECT_EQ(lookupOpcode(""), -1);
    EXPECT_EQ(lookupOpcode("wwvfq"), static_cast<int32_t>(0xF0000000));
    EXPECT_EQ(lookupMnemonic(0xF0000000), "wprf");
    EXPECT_EQ(lookupMnemonic(2), "");  // label
    EXPECT_EQ(lookupMnemonic(4), "");  // comment
    EXPECT_EQ(lookupMnemonic(0xFFFFFFFF), "");
    EXPECT_EQ(lookupMnemonic(0), "end");
    EXPECT_EQ(lookupMnemonic(1), "nop");
}

TEST(MnemonicTable, WordsOutsideTheTableFindNothingWhereverTheyHash)
{
    // Neighbours of every word and a spread of others: a look-up either
    // finds the word's own mnemonic or nothing, and always ends.
    std::size_t found = 0;
    for (const auto& [mnemonic, word] : mnemonicTable()) {
        for (uint32_t delta : {1u, 2u, 0x100u, 0x01000000u, 0x80000000u}) {
            for (uint32_t probe : {word + delta, word - delta}) {
                const std::string& name = lookupMnemonic(probe);
                if (!name.empty()) {
                    EXPECT_EQ(static_cast<uint32_t>(lookupOpcode(name)), probe) << probe;
                    ++found;
                }
            }
        }
    }
    for (uint64_t probe = 7; probe <= 0xFFFFFFFFu; probe += 0x00FEDCBAu) {
        const std::string& name = lookupMnemonic(static_cast<uint32_t>(probe));
        EXPECT_TRUE(name.empty() || static_cast<uint32_t>(lookupOpcode(name)) == probe) << probe;
    }
    EXPECT_GT(found, 0u);  // some words lie next to others
}

TEST(MnemonicTable, Classifiers)
{
    struct Case {
        uint32_t word;
        int format, use, weight, layout;
    };
    const Case cases[] = {
        {0x10000000, 3, 1, 1, 3},  // prf
        {0x30000001, 3, 1, 1, 1},  // wvfs
        {0x40000000, 3, 3, 1, 4},  // addi
        {0x60000005, 3, 7, 1, 3},  // ssl
        {0xD0000000, 1, 2, 1, 2},  // ld
        {0xE0000000, 3, 1, 1, 3},  // wtrig
        {0xF0000000, 4, 0, 1, 0},  // wprf / wwvfq
        {0xF3000000, 4, 1, 3, 1},  // brz
        {0xF5000000, 4, 1, 3, 1},  // brgz
        {0xF6000000, 4, 1, 1, 1},  // st
        {0xFB000000, 4, 1, 1, 0},  // wvfei
        {0xFE000000, 4, 0, 1, 0},  // jmp
        {0x00000000, 0, 0, 0, 0},  // end
        {0x00000001, 3, 0, 1, 0},  // nop
        {0x00000003, 0, 0, 0, 0},  // msg
        {0x00000005, 0, 0, 0, 0},  // err
        {0x00000002, 0, 0, 0, 0},  // label
        {0x00000004, 0, 0, 0, 0},  // comment
        {0xFFFFFFFF, 0, 0, 0, 0},  // empty
        {0x61000000, 0, 0, 0, 0},  // outside the table
        {0xF2000001, 0, 0, 0, 0},  // extended group with operand bits set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word);
        EXPECT_EQ(opcodeFormat(c.word), c.format);
        EXPECT_EQ(registerUse(c.word), c.use);
        EXPECT_EQ(instructionWeight(c.word), c.weight);
        EXPECT_EQ(registerLayout(c.word), c.layout);
    }
}

// More words than the memo has slots, met again and again: a slot taken
// over by another word must never answer for the one it held before.
TEST(MnemonicMemo, AnswersAsTheTableForEveryWordWhateverSharesItsSlot)
{
    std::vector<uint32_t> words{0xFFFFFFFFu, 0x12345678u};
    for (const auto& entry : mnemonicTable()) {
        words.push_back(entry.second);
    }
    MnemonicMemo memo;
    for (int round = 0; round < 3; ++round) {
        for (const uint32_t word : words) {
            EXPECT_EQ(memo.mnemonic(word), lookupMnemonic(word)) << word;
            EXPECT_EQ(memo.format(word), opcodeFormat(word)) << word;
        }
    }
}

/*
 * Holds the assembler's one table of mnemonics, giving each command word its format, register use,
 * cycle weight and register layout, and answers look-ups both ways. Mnemonic to word goes through
 * an ordered map built once. Word to row goes through RowsByWord, a fixed open-addressing table
 * built once from the same rows. Both are function-local statics, and a load-time initialiser
 * builds them early and swallows any exception. A word with no row reads back as eFORMAT_NONE,
 * eREGUSE_NONE, weight 0 and eLAYOUT_NONE.
 */
#include "asm/MnemonicTable.hpp"

#include "asm/AsmCommandWords.hpp"
#include "support/NeverDestroyed.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace velora {

namespace {

struct MnemonicRow {
    const char* mnemonic;
    uint32_t command;
    OpcodeFormat format;
    // Which operand fields the command reads or writes.
    RegisterUse registerUse;
    // Cost in sequencer cycles.
    int weight;
    // Which register fields the command's word carries.
    RegisterLayout registerLayout;
};

// clang-format off
constexpr std::array<MnemonicRow, 43> kRows{{
    {"prf",    words::kPrf,          eFORMAT_REGISTER, eREGUSE_READ_1_3,           1, eLAYOUT_3_1},
    {"wvf",    words::kWvf,          eFORMAT_REGISTER, eREGUSE_READ_1_3,           1, eLAYOUT_3_1},
    {"wvfi",   words::kWvfi,         eFORMAT_REGISTER, eREGUSE_READ_1_3,           1, eLAYOUT_3_1},
    {"wvfs",   words::kWvfs,         eFORMAT_REGISTER, eREGUSE_READ_1_3,           1, eLAYOUT_1},
    {"addi",   words::kAddi,         eFORMAT_REGISTER, eREGUSE_READ_1_WRITE_2,     1, eLAYOUT_2_1},
    {"addiu",  words::kAddiu,        eFORMAT_REGISTER, eREGUSE_READ_1_WRITE_2,     1, eLAYOUT_2_1},
    {"addr",   words::kAddr,         eFORMAT_REGISTER, eREGUSE_READ_1_READWRITE_3, 1, eLAYOUT_3_1},
    {"subr",   words::kSubr,         eFORMAT_REGISTER, eREGUSE_READ_1_READWRITE_3, 1, eLAYOUT_3_1},
    {"andr",   words::kAndr,         eFORMAT_REGISTER, eREGUSE_READ_1_READWRITE_3, 1, eLAYOUT_3_1},
    {"orr",    words::kOrr,          eFORMAT_REGISTER, eREGUSE_READ_1_READWRITE_3, 1, eLAYOUT_3_1},
    {"xnorr",  words::kXnorr,        eFORMAT_REGISTER, eREGUSE_READ_1_READWRITE_3, 1, eLAYOUT_3_1},
    {"ssl",    words::kSsl,          eFORMAT_REGISTER, eREGUSE_READ_1_READWRITE_3, 1, eLAYOUT_3_1},
    {"ssr",    words::kSsr,          eFORMAT_REGISTER, eREGUSE_READ_1_READWRITE_3, 1, eLAYOUT_3_1},
    {"xorr",   words::kXorr,         eFORMAT_REGISTER, eREGUSE_READ_1_READWRITE_3, 1, eLAYOUT_3_1},
    {"andi",   words::kAndi,         eFORMAT_REGISTER, eREGUSE_READ_1_WRITE_2,     1, eLAYOUT_2_1},
    {"andiu",  words::kAndiu,        eFORMAT_REGISTER, eREGUSE_READ_1_WRITE_2,     1, eLAYOUT_2_1},
    {"ori",    words::kOri,          eFORMAT_REGISTER, eREGUSE_READ_1_WRITE_2,     1, eLAYOUT_2_1},
    {"oriu",   words::kOriu,         eFORMAT_REGISTER, eREGUSE_READ_1_WRITE_2,     1, eLAYOUT_2_1},
    {"xnori",  words::kXnori,        eFORMAT_REGISTER, eREGUSE_READ_1_WRITE_2,     1, eLAYOUT_2_1},
    {"xnoriu", words::kXnoriu,       eFORMAT_REGISTER, eREGUSE_READ_1_WRITE_2,     1, eLAYOUT_2_1},
    {"ld",     words::kLd,           eFORMAT_LOAD,     eREGUSE_WRITE_2,            1, eLAYOUT_2},
    {"wtrig",  words::kWtrig,        eFORMAT_REGISTER, eREGUSE_READ_1_3,           1, eLAYOUT_3_1},
    {"wprf",   words::kWaitPrefetch, eFORMAT_EXTENDED, eREGUSE_NONE,               1, eLAYOUT_NONE},
    {"wwvfq",  words::kWaitPrefetch, eFORMAT_EXTENDED, eREGUSE_NONE,               1, eLAYOUT_NONE},
    {"wwvf",   words::kWwvf,         eFORMAT_EXTENDED, eREGUSE_NONE,               1, eLAYOUT_NONE},
    {"cwvf",   words::kCwvf,         eFORMAT_EXTENDED, eREGUSE_NONE,               1, eLAYOUT_NONE},
    {"brz",    words::kBrz,          eFORMAT_EXTENDED, eREGUSE_READ_1_3,           3, eLAYOUT_1},
    {"brnz",   words::kBrnz,         eFORMAT_EXTENDED, eREGUSE_READ_1_3,           3, eLAYOUT_1},
    {"brgz",   words::kBrgz,         eFORMAT_EXTENDED, eREGUSE_READ_1_3,           3, eLAYOUT_1},
    {"st",     words::kSt,           eFORMAT_EXTENDED, eREGUSE_READ_1_3,           1, eLAYOUT_1},
    {"trap",   words::kTrap,         eFORMAT_EXTENDED, eREGUSE_NONE,               1, eLAYOUT_NONE},
    {"irpt",   words::kIrpt,         eFORMAT_EXTENDED, eREGUSE_NONE,               1, eLAYOUT_NONE},
    {"cwvfr",  words::kCwvfr,        eFORMAT_EXTENDED, eREGUSE_READ_1_3,           1, eLAYOUT_1},
    {"wvfe",   words::kWvfe,         eFORMAT_EXTENDED, eREGUSE_READ_1_3,           1, eLAYOUT_1},
    {"wvfei",  words::kWvfei,        eFORMAT_EXTENDED, eREGUSE_READ_1_3,           1, eLAYOUT_NONE},
    {"wvfet",  words::kWvfet,        eFORMAT_EXTENDED, eREGUSE_READ_1_3,           1, eLAYOUT_1},
    {"wtrigi", words::kWtrigi,       eFORMAT_EXTENDED, eREGUSE_NONE,               1, eLAYOUT_NONE},
    {"jmp",    words::kJmp,          eFORMAT_EXTENDED, eREGUSE_NONE,               1, eLAYOUT_NONE},
    {"sync",   words::kSync,         eFORMAT_EXTENDED, eREGUSE_NONE,               1, eLAYOUT_NONE},
    {"end",    words::kEnd,          eFORMAT_NONE,     eREGUSE_NONE,               0, eLAYOUT_NONE},
    {"nop",    words::kNop,          eFORMAT_REGISTER, eREGUSE_NONE,               1, eLAYOUT_NONE},
    {"msg",    words::kMsg,          eFORMAT_NONE,     eREGUSE_NONE,               0, eLAYOUT_NONE},
    {"err",    words::kErr,          eFORMAT_NONE,     eREGUSE_NONE,               0, eLAYOUT_NONE},
}};
// clang-format on

// The rows by command word. Every record that is listed, assembled or
// optimised looks its word up, so the look-up is a multiplicative hash into a
// small open table rather than a hash map's division and node walk. Per
// word the row whose mnemonic comes first in key order is kept, so that a
// shared word reads back as the first of its mnemonics.
class RowsByWord {
public:
    // Each row probes from its word's slot to an empty slot or to the slot already holding that
    // word, so rows that share a word meet in one slot.
    RowsByWord()
    {
        for (const MnemonicRow& row : kRows) {
            std::size_t i = slotOf(row.command);
            while (slots_[i].row != nullptr && slots_[i].word != row.command) {
                i = (i + 1) % kSlots;
            }
            Slot& slot = slots_[i];
            // The smaller mnemonic wins whatever the row order. wprf and wwvfq share
            // kWaitPrefetch, and "wprf" < "wwvfq", so that word reads back as wprf.
            if (slot.row == nullptr || std::string_view(row.mnemonic) < std::string_view(slot.row->mnemonic)) {
                slot = {row.command, &row};
            }
        }
    }

    const MnemonicRow* find(uint32_t word) const
    {
        // The search ends at the word's slot or the first empty one; with at most 43 of 128 slots
        // used, an empty one is always reached.
        for (std::size_t i = slotOf(word);; i = (i + 1) % kSlots) {
            const Slot& slot = slots_[i];
            if (slot.row == nullptr || slot.word == word) {
                return slot.row;
            }
        }
    }

    // The mnemonic of a row as a string, for callers that keep a reference.
    const std::string& name(const MnemonicRow& row) const { return names_[static_cast<std::size_t>(&row - kRows.data())]; }

private:
    // More than twice the rows, so that probes stay short and one slot is
    // always empty to end a search for an unknown word.
    static constexpr std::size_t kSlots = 128;
    static_assert(kSlots >= 2 * kRows.size());
    // The shift by 25 keeps the top 7 bits of the 32-bit product, a value from 0 to 127, which
    // matches kSlots.
    static std::size_t slotOf(uint32_t word) { return static_cast<std::size_t>((word * 0x9E3779B1u) >> 25); }

    struct Slot {
        uint32_t word = 0;
        const MnemonicRow* row = nullptr;
    };
    std::array<Slot, kSlots> slots_{};
    // The strings are built once with the table, so name can hand out references. The row's index
    // comes from its pointer's distance into kRows.
    std::array<std::string, kRows.size()> names_ = [] {
        std::array<std::string, kRows.size()> names;
        for (std::size_t i = 0; i < kRows.size(); ++i) {
            names[i] = kRows[i].mnemonic;
        }
        return names;
    }();
};

const RowsByWord& rowsByWord()
{
    // The function-local static is built on first call, and C++ makes that initialisation
    // thread-safe.
    static const NeverDestroyed<RowsByWord> byWord;
    return *byWord;
}

const MnemonicRow* findRow(uint32_t command)
{
    return rowsByWord().find(command);
}

// Built at load time, like the other tables, so that the first compile
// finds them ready. Without memory then, the first use builds them (a local
// static whose construction failed is tried again): a throw here would end
// the process that loads the library.
[[maybe_unused]] const bool kTablesBuilt = [] {
    // Calling both functions forces both statics to be built; lookupMnemonic(0) builds RowsByWord
    // and the default string.
    try {
        mnemonicTable();
        lookupMnemonic(0);
        return true;
    } catch (...) {
        // false only marks that building was put off to first use; nothing else changes.
        return false;
    }
}();

}  // namespace

const std::map<std::string, uint32_t>& mnemonicTable()
{
    // Each mnemonic appears once in kRows, so every row becomes a key. Two keys may map to the
    // same word.
    static const NeverDestroyed<std::map<std::string, uint32_t>> table{[] {
        std::map<std::string, uint32_t> map;
        for (const MnemonicRow& row : kRows) {
            map.emplace(row.mnemonic, row.command);
        }
        return map;
    }()};
    return *table;
}

int32_t lookupOpcode(const std::string& mnemonic)
{
    // The name is lowercased so "LD" matches "ld"; tolower gets an unsigned char, because a
    // negative char is undefined for it.
    std::string lower(mnemonic);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto& table = mnemonicTable();
    const auto it = table.find(lower);
    // -1 means not found; found words come back as their bit pattern in an int32_t.
    return it == table.end() ? -1 : static_cast<int32_t>(it->second);
}

const std::string& lookupMnemonic(uint32_t command)
{
    static const NeverDestroyed<std::string> none;
    const RowsByWord& byWord = rowsByWord();
    const MnemonicRow* row = byWord.find(command);
    // Unknown words get the shared default string rather than null, so callers can always keep the
    // reference.
    return row == nullptr ? *none : byWord.name(*row);
}

OpcodeFormat opcodeFormat(uint32_t command)
{
    // The mask compares the top nibble and the low 24 bits. Any word with top nibble F and zero
    // low 24 bits is extended even without a row; 0xF3000000 is one example.
    if ((command & 0xF0FFFFFFu) == 0xF0000000u) {
        return eFORMAT_EXTENDED;
    }
    const MnemonicRow* row = findRow(command);
    return row ? row->format : eFORMAT_NONE;
}

// Register use, weight and layout default the same way for words with no row.
RegisterUse registerUse(uint32_t command)
{
    const MnemonicRow* row = findRow(command);
    return row ? row->registerUse : eREGUSE_NONE;
}

int instructionWeight(uint32_t command)
{
    const MnemonicRow* row = findRow(command);
    return row ? row->weight : 0;
}

RegisterLayout registerLayout(uint32_t command)
{
    const MnemonicRow* row = findRow(command);
    return row ? row->registerLayout : eLAYOUT_NONE;
}

}  // namespace velora

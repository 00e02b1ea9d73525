#include "asm/MnemonicTable.hpp"

#include "asm/AsmCommandWords.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_map>

namespace velora {

namespace {

struct MnemonicRow {
    const char* mnemonic;
    uint32_t command;
    OpcodeFormat format;
    RegisterUse registerUse;
    // Cost in sequencer cycles.
    int weight;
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

// Per word: the row whose mnemonic comes first in key order, so that a
// shared word reads back as the first of its mnemonics.
const std::unordered_map<uint32_t, const MnemonicRow*>& rowsByWord()
{
    static const auto byWord = [] {
        std::unordered_map<uint32_t, const MnemonicRow*> map;
        for (const MnemonicRow& row : kRows) {
            auto [it, inserted] = map.emplace(row.command, &row);
            if (!inserted && std::string(row.mnemonic) < it->second->mnemonic) {
                it->second = &row;
            }
        }
        return map;
    }();
    return byWord;
}

const MnemonicRow* findRow(uint32_t command)
{
    const auto& byWord = rowsByWord();
    const auto it = byWord.find(command);
    return it == byWord.end() ? nullptr : it->second;
}

// Built at load time, like the other tables, so that lookups never race.
const bool kTablesBuilt = (mnemonicTable(), lookupMnemonic(0), true);

}  // namespace

const std::map<std::string, uint32_t>& mnemonicTable()
{
    static const auto table = [] {
        std::map<std::string, uint32_t> map;
        for (const MnemonicRow& row : kRows) {
            map.emplace(row.mnemonic, row.command);
        }
        return map;
    }();
    return table;
}

int32_t lookupOpcode(const std::string& mnemonic)
{
    std::string lower(mnemonic);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto& table = mnemonicTable();
    const auto it = table.find(lower);
    return it == table.end() ? -1 : static_cast<int32_t>(it->second);
}

const std::string& lookupMnemonic(uint32_t command)
{
    static const auto names = [] {
        std::unordered_map<uint32_t, std::string> map;
        for (const auto& [word, row] : rowsByWord()) {
            map.emplace(word, row->mnemonic);
        }
        return map;
    }();
    static const std::string none;
    const auto it = names.find(command);
    return it == names.end() ? none : it->second;
}

OpcodeFormat opcodeFormat(uint32_t command)
{
    if ((command & 0xF0FFFFFFu) == 0xF0000000u) {
        return eFORMAT_EXTENDED;
    }
    const MnemonicRow* row = findRow(command);
    return row ? row->format : eFORMAT_NONE;
}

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

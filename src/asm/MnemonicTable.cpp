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
    int format;
    int registerUse;
    int weight;
    int registerLayout;
};

// clang-format off
constexpr std::array<MnemonicRow, 43> kRows{{
    {"prf",    words::kPrf,          3, 1, 1, 3},
    {"wvf",    words::kWvf,          3, 1, 1, 3},
    {"wvfi",   words::kWvfi,         3, 1, 1, 3},
    {"wvfs",   words::kWvfs,         3, 1, 1, 1},
    {"addi",   words::kAddi,         3, 3, 1, 4},
    {"addiu",  words::kAddiu,        3, 3, 1, 4},
    {"addr",   words::kAddr,         3, 7, 1, 3},
    {"subr",   words::kSubr,         3, 7, 1, 3},
    {"andr",   words::kAndr,         3, 7, 1, 3},
    {"orr",    words::kOrr,          3, 7, 1, 3},
    {"xnorr",  words::kXnorr,        3, 7, 1, 3},
    {"ssl",    words::kSsl,          3, 7, 1, 3},
    {"ssr",    words::kSsr,          3, 7, 1, 3},
    {"xorr",   words::kXorr,         3, 7, 1, 3},
    {"andi",   words::kAndi,         3, 3, 1, 4},
    {"andiu",  words::kAndiu,        3, 3, 1, 4},
    {"ori",    words::kOri,          3, 3, 1, 4},
    {"oriu",   words::kOriu,         3, 3, 1, 4},
    {"xnori",  words::kXnori,        3, 3, 1, 4},
    {"xnoriu", words::kXnoriu,       3, 3, 1, 4},
    {"ld",     words::kLd,           1, 2, 1, 2},
    {"wtrig",  words::kWtrig,        3, 1, 1, 3},
    {"wprf",   words::kWaitPrefetch, 4, 0, 1, 0},
    {"wwvfq",  words::kWaitPrefetch, 4, 0, 1, 0},
    {"wwvf",   words::kWwvf,         4, 0, 1, 0},
    {"cwvf",   words::kCwvf,         4, 0, 1, 0},
    {"brz",    words::kBrz,          4, 1, 3, 1},
    {"brnz",   words::kBrnz,         4, 1, 3, 1},
    {"brgz",   words::kBrgz,         4, 1, 3, 1},
    {"st",     words::kSt,           4, 1, 1, 1},
    {"trap",   words::kTrap,         4, 0, 1, 0},
    {"irpt",   words::kIrpt,         4, 0, 1, 0},
    {"cwvfr",  words::kCwvfr,        4, 1, 1, 1},
    {"wvfe",   words::kWvfe,         4, 1, 1, 1},
    {"wvfei",  words::kWvfei,        4, 1, 1, 0},
    {"wvfet",  words::kWvfet,        4, 1, 1, 1},
    {"wtrigi", words::kWtrigi,       4, 0, 1, 0},
    {"jmp",    words::kJmp,          4, 0, 1, 0},
    {"sync",   words::kSync,         4, 0, 1, 0},
    {"end",    words::kEnd,          0, 0, 0, 0},
    {"nop",    words::kNop,          3, 0, 1, 0},
    {"msg",    words::kMsg,          0, 0, 0, 0},
    {"err",    words::kErr,          0, 0, 0, 0},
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

int opcodeFormat(uint32_t command)
{
    if ((command & 0xF0FFFFFFu) == 0xF0000000u) {
        return 4;
    }
    const MnemonicRow* row = findRow(command);
    return row ? row->format : 0;
}

int registerUse(uint32_t command)
{
    const MnemonicRow* row = findRow(command);
    return row ? row->registerUse : 0;
}

int instructionWeight(uint32_t command)
{
    const MnemonicRow* row = findRow(command);
    return row ? row->weight : 0;
}

int registerLayout(uint32_t command)
{
    const MnemonicRow* row = findRow(command);
    return row ? row->registerLayout : 0;
}

}  // namespace velora

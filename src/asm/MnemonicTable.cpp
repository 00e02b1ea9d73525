#include "asm/MnemonicTable.hpp"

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
    {"prf",    0x10000000, 3, 1, 1, 3},
    {"wvf",    0x20000000, 3, 1, 1, 3},
    {"wvfi",   0x30000000, 3, 1, 1, 3},
    {"wvfs",   0x30000001, 3, 1, 1, 1},
    {"addi",   0x40000000, 3, 3, 1, 4},
    {"addiu",  0x50000000, 3, 3, 1, 4},
    {"addr",   0x60000000, 3, 7, 1, 3},
    {"subr",   0x60000001, 3, 7, 1, 3},
    {"andr",   0x60000002, 3, 7, 1, 3},
    {"orr",    0x60000003, 3, 7, 1, 3},
    {"xnorr",  0x60000004, 3, 7, 1, 3},
    {"ssl",    0x60000005, 3, 7, 1, 3},
    {"ssr",    0x60000006, 3, 7, 1, 3},
    {"xorr",   0x60000007, 3, 7, 1, 3},
    {"andi",   0x70000000, 3, 3, 1, 4},
    {"andiu",  0x80000000, 3, 3, 1, 4},
    {"ori",    0x90000000, 3, 3, 1, 4},
    {"oriu",   0xA0000000, 3, 3, 1, 4},
    {"xnori",  0xB0000000, 3, 3, 1, 4},
    {"xnoriu", 0xC0000000, 3, 3, 1, 4},
    {"ld",     0xD0000000, 1, 2, 1, 2},
    {"wtrig",  0xE0000000, 3, 1, 1, 3},
    {"wprf",   0xF0000000, 4, 0, 1, 0},
    {"wwvfq",  0xF0000000, 4, 0, 1, 0},
    {"wwvf",   0xF1000000, 4, 0, 1, 0},
    {"cwvf",   0xF2000000, 4, 0, 1, 0},
    {"brz",    0xF3000000, 4, 1, 3, 1},
    {"brnz",   0xF4000000, 4, 1, 3, 1},
    {"brgz",   0xF5000000, 4, 1, 3, 1},
    {"st",     0xF6000000, 4, 1, 1, 1},
    {"trap",   0xF7000000, 4, 0, 1, 0},
    {"irpt",   0xF8000000, 4, 0, 1, 0},
    {"cwvfr",  0xF9000000, 4, 1, 1, 1},
    {"wvfe",   0xFA000000, 4, 1, 1, 1},
    {"wvfei",  0xFB000000, 4, 1, 1, 0},
    {"wvfet",  0xFC000000, 4, 1, 1, 1},
    {"wtrigi", 0xFD000000, 4, 0, 1, 0},
    {"jmp",    0xFE000000, 4, 0, 1, 0},
    {"sync",   0xFF000000, 4, 0, 1, 0},
    {"end",    0x00000000, 0, 0, 0, 0},
    {"nop",    0x00000001, 3, 0, 1, 0},
    {"msg",    0x00000003, 0, 0, 0, 0},
    {"err",    0x00000005, 0, 0, 0, 0},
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

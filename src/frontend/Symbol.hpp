#pragma once

#include "support/LargePageBlock.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velora {

// A name as the syntax tree holds it: an identifier, or a string literal as
// written. Each distinct name is stored once per tree; nodes point at it.
struct Symbol {
    std::string name;
    // std::hash of the name (the hash std::unordered_map<std::string, ...>
    // computes), so that look-ups by name need not hash it again.
    std::size_t hash = 0;
    // Dense from 0 in the order the names were first seen in the tree.
    uint32_t id = 0;
    // The low half of the hash that places the name in its table, so that a
    // probe that meets another name rarely compares the texts.
    uint32_t probe = 0;
};

// The names of one syntax tree, each stored once. Symbols keep their
// addresses until the table goes.
class SymbolTable {
public:
    SymbolTable() = default;
    ~SymbolTable();
    SymbolTable(const SymbolTable&) = delete;
    SymbolTable& operator=(const SymbolTable&) = delete;

    // The symbol of the name, made on first sight.
    const Symbol* intern(std::string_view name);
    std::size_t size() const { return count_; }
    // Frees the index by name, which only the parser needs: a long
    // program's index takes half a megabyte while the program is evaluated.
    // The symbols stay; a later intern builds the index again.
    void dropIndex();

private:
    // The hash that places a name in the table: every occurrence of a name
    // pays for it, so it is cheaper than the symbol's own hash.
    static std::size_t probeHash(std::string_view name);

    // A table with room for more symbols, filled from the chunks.
    void grow();
    // Room for one more symbol.
    Symbol* symbolSlot();

    // The symbols, in chunks that grow as the syntax tree's do; the last
    // one has used of its capacity.
    struct SymbolChunk {
        LargePageBlock storage;
        std::size_t capacity = 0;
        Symbol* first() const { return static_cast<Symbol*>(storage.get()); }
    };
    std::vector<SymbolChunk> chunks_;
    std::size_t usedInLast_ = 0;
    uint32_t count_ = 0;
    // Open addressing over a power-of-two table, kept at most three quarters
    // full: it grows when count_ reaches growAt_.
    std::size_t growAt_ = 0;
    // A slot is a bare pointer: a large program has tens of thousands of
    // names, and the table is alive as long as the tree.
    LargePageBlock slots_;
    std::size_t slotCount_ = 0;
};

}  // namespace velora

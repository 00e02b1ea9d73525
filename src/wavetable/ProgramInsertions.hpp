#pragma once

#include "asm/Asm.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace velora {

// Collects entries to insert in front of entries of a program and builds the
// result in one pass, so that placing the instructions of many graph nodes
// costs time linear in the program rather than an insert per node.
//
// Entries inserted in front of the same entry keep the order of the calls,
// as if each call had inserted right before that entry. Inserted entries are
// never found by find(): they carry fresh identities, not those of the
// program's placeholders.
class ProgramInsertions {
public:
    // Takes the program over; build() hands it back with the insertions.
    explicit ProgramInsertions(std::vector<Asm> program);

    // Position of the first program entry with this asm id.
    std::optional<std::size_t> find(int32_t asmId) const;
    const Asm& at(std::size_t position) const { return program[position]; }

    void insertBefore(std::size_t position, std::vector<Asm> entries);
    // Before the first entry that is not a comment; at the end when every
    // entry is one.
    void insertBeforeFirstNonComment(Asm entry);

    // The program with every insertion in place, built in the program's own
    // storage (which grows only when it lacks room for the insertions).
    std::vector<Asm> build() &&;

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    std::vector<Asm> program;
    // Where each asm id first occurs: a table indexed by id when the ids of
    // the program lie close together, as the ids of one compile do, else
    // (id, position) pairs in order. Either takes a few bytes an entry.
    int64_t lowestId = 0;
    std::vector<uint32_t> positionById;
    std::vector<std::pair<int32_t, uint32_t>> positions;
    // (position, entries) in the order of the calls; only positions that
    // receive entries take room.
    std::vector<std::pair<std::size_t, std::vector<Asm>>> pending;
};

}  // namespace velora

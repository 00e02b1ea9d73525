#pragma once

#include "asm/Asm.hpp"
#include "asm/AsmList.hpp"
#include "support/LargePages.hpp"

#include <cstddef>
#include <vector>

namespace velora {

// Records gathered in fixed pieces that never move once filled, then joined
// into one list. A list that grows by doubling holds its old and its new
// buffer at once on every regrowth; for the program's own statement list
// the last one would come while the syntax tree is still alive, so the
// pieces wait instead, and the join runs once the tree is gone.
class AsmPieces {
public:
    // Records in the first piece: small enough that a short program's
    // half-filled piece costs little.
    static constexpr std::size_t kPieceRecords = 2048;
    // Records in every later piece: one slice of a shared large page (see
    // LargePages.hpp), so that a long program's records cost a few page
    // faults, not thousands, and its last piece holds no more than a slice.
    static constexpr std::size_t kLargePieceRecords = large_pages::kSliceBytes / sizeof(Asm);

    // Appends the records in order; moved ones leave `records` empty. A long
    // list fills as many pieces as it needs, asking to stop before each one
    // it begins (stopIfCancelled); a stop leaves the pieces fit only to be
    // dropped.
    void take(AsmList&& records);
    void take(std::vector<Asm>&& records);
    void append(const AsmList& records);
    void append(const std::vector<Asm>& records);

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    // Moves every record onto the end of `out` in order, releasing each
    // piece as soon as it is moved, and leaves no pieces.
    void moveInto(std::vector<Asm>& out);
    void clear();

private:
    // The piece the next records go into, with room for at least one.
    std::vector<Asm>& pieceWithRoom();
    // Copies or moves `records` records from `first` on into the pieces.
    template <typename Iterator>
    void fill(Iterator first, std::size_t records);

    std::vector<std::vector<Asm>> pieces;
    std::size_t count = 0;
};

}  // namespace velora

#include "asm/AsmPieces.hpp"

#include "asm/SpareRecordBuffers.hpp"
#include "support/CancelScope.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace velora {

namespace {

// Emptied pieces of the two standard sizes, kept for the thread's next
// compile: its records then go into pages touched before instead of fresh
// ones, which cost far more than the records themselves. At most 16 MiB of
// them are kept per thread, so that one huge compile does not hold on to its
// memory.
constexpr std::size_t kMostSpareBytes = std::size_t{16} << 20;

std::vector<std::vector<Asm>>* sparesOfSize(SpareRecordBuffers& spares, std::size_t capacity)
{
    if (capacity == AsmPieces::kPieceRecords) {
        return &spares.pieces;
    }
    if (capacity == AsmPieces::kLargePieceRecords) {
        return &spares.largePieces;
    }
    return nullptr;
}

// Frees the piece's records and keeps or frees its memory.
void release(std::vector<Asm>& piece)
{
    SpareRecordBuffers* spares = SpareRecordBuffers::forThread();
    std::vector<std::vector<Asm>>* kept = spares != nullptr ? sparesOfSize(*spares, piece.capacity()) : nullptr;
    const std::size_t keptBytes = spares != nullptr ? (spares->pieces.size() * AsmPieces::kPieceRecords +
                                                       spares->largePieces.size() * AsmPieces::kLargePieceRecords) *
                                                          sizeof(Asm)
                                                    : 0;
    if (kept != nullptr && keptBytes + piece.capacity() * sizeof(Asm) <= kMostSpareBytes) {
        piece.clear();
        kept->push_back(std::move(piece));
        return;
    }
    std::vector<Asm>().swap(piece);
}

}  // namespace

std::vector<Asm>& AsmPieces::pieceWithRoom(std::size_t needed)
{
    if (pieces.empty() || pieces.back().capacity() - pieces.back().size() < needed) {
        const std::size_t size = pieces.empty() ? kPieceRecords : kLargePieceRecords;
        SpareRecordBuffers* spares = SpareRecordBuffers::existing();
        std::vector<std::vector<Asm>>* kept = spares != nullptr ? sparesOfSize(*spares, size) : nullptr;
        if (needed <= size && kept != nullptr && !kept->empty()) {
            pieces.push_back(std::move(kept->back()));
            kept->pop_back();
        } else {
            pieces.emplace_back();
            pieces.back().reserve(std::max(needed, size));
        }
    }
    return pieces.back();
}

void AsmPieces::take(AsmList&& records)
{
    if (records.empty()) {
        return;
    }
    count += records.size();
    records.moveInto(pieceWithRoom(records.size()));
}

void AsmPieces::take(std::vector<Asm>&& records)
{
    AsmList list;
    list.append(std::move(records));
    take(std::move(list));
}

template <typename Records>
void AsmPieces::appendCopies(const Records& records)
{
    if (records.empty()) {
        return;
    }
    count += records.size();
    auto& piece = pieceWithRoom(records.size());
    piece.insert(piece.end(), records.begin(), records.end());
}

void AsmPieces::append(const AsmList& records)
{
    appendCopies(records);
}

void AsmPieces::append(const std::vector<Asm>& records)
{
    appendCopies(records);
}

void AsmPieces::moveInto(std::vector<Asm>& out)
{
    out.reserve(out.size() + count);
    for (auto& piece : pieces) {
        // Moving a piece into fresh pages takes about a millisecond; the
        // whole program can take most of a second.
        stopIfCancelled();
        out.insert(out.end(), std::make_move_iterator(piece.begin()), std::make_move_iterator(piece.end()));
        release(piece);
    }
    clear();
}

void AsmPieces::clear()
{
    for (auto& piece : pieces) {
        release(piece);
    }
    std::vector<std::vector<Asm>>().swap(pieces);
    count = 0;
}

}  // namespace velora

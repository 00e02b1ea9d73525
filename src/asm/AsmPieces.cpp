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

std::vector<Asm>& AsmPieces::pieceWithRoom()
{
    if (pieces.empty() || pieces.back().size() == pieces.back().capacity()) {
        const std::size_t size = pieces.empty() ? kPieceRecords : kLargePieceRecords;
        SpareRecordBuffers* spares = SpareRecordBuffers::existing();
        std::vector<std::vector<Asm>>* kept = spares != nullptr ? sparesOfSize(*spares, size) : nullptr;
        pieces.reserve(pieces.size() + 1);
        if (kept != nullptr && !kept->empty()) {
            pieces.push_back(std::move(kept->back()));
            kept->pop_back();
        } else {
            std::vector<Asm> piece;
            piece.reserve(size);
            pieces.push_back(std::move(piece));
        }
    }
    return pieces.back();
}

template <typename Iterator>
void AsmPieces::fill(Iterator first, std::size_t records)
{
    while (records != 0) {
        // A long list fills fresh pages for a good part of a second: it asks
        // before each piece it begins, whether its records come in one run
        // or in many that end where a piece ends.
        if (!pieces.empty() && pieces.back().size() == pieces.back().capacity()) {
            stopIfCancelled();
        }
        std::vector<Asm>& piece = pieceWithRoom();
        const std::size_t moved = std::min(records, piece.capacity() - piece.size());
        const Iterator last = std::next(first, static_cast<std::ptrdiff_t>(moved));
        piece.insert(piece.end(), first, last);
        count += moved;
        records -= moved;
        first = last;
    }
}

void AsmPieces::take(AsmList&& records)
{
    if (records.empty()) {
        return;
    }
    if (!pieces.empty() && records.size() <= pieces.back().capacity() - pieces.back().size()) {
        count += records.size();
        records.moveInto(pieces.back());
        return;
    }
    records.moveRuns([this](std::vector<Asm>& run) { fill(std::make_move_iterator(run.begin()), run.size()); });
}

void AsmPieces::take(std::vector<Asm>&& records)
{
    AsmList list;
    list.append(std::move(records));
    take(std::move(list));
}

void AsmPieces::append(const AsmList& records)
{
    fill(records.begin(), records.size());
}

void AsmPieces::append(const std::vector<Asm>& records)
{
    fill(records.begin(), records.size());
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

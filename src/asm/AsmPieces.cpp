#include "asm/AsmPieces.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace velora {

std::vector<Asm>& AsmPieces::pieceWithRoom(std::size_t needed)
{
    if (pieces.empty() || pieces.back().capacity() - pieces.back().size() < needed) {
        pieces.emplace_back();
        pieces.back().reserve(std::max(needed, kPieceRecords));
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
        out.insert(out.end(), std::make_move_iterator(piece.begin()), std::make_move_iterator(piece.end()));
        std::vector<Asm>().swap(piece);
    }
    clear();
}

void AsmPieces::clear()
{
    std::vector<std::vector<Asm>>().swap(pieces);
    count = 0;
}

}  // namespace velora

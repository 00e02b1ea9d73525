#include "wavetable/ProgramInsertions.hpp"

#include "support/CancelScope.hpp"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace velora {

ProgramInsertions::ProgramInsertions(std::vector<Asm> program) : program(std::move(program))
{
    // A program refused as too long has millions of entries, and the table
    // megabytes of fresh pages: every pass over them asks to stop.
    const std::vector<Asm>& entries = this->program;
    if (entries.size() >= kNone) {
        throw std::length_error("program longer than 2^32 - 1 entries");
    }
    if (entries.empty()) {
        return;
    }
    int64_t highestId = entries.front().asmId;
    lowestId = highestId;
    forEachCancellablePiece(
        entries.size(),
        [&](std::size_t begin, std::size_t end) {
            const auto [lowest, highest] = std::minmax_element(
                entries.begin() + static_cast<std::ptrdiff_t>(begin), entries.begin() + static_cast<std::ptrdiff_t>(end),
                [](const Asm& a, const Asm& b) { return a.asmId < b.asmId; });
            lowestId = std::min<int64_t>(lowestId, lowest->asmId);
            highestId = std::max<int64_t>(highestId, highest->asmId);
        },
        cancelPieceOf<Asm>());
    const auto span = static_cast<uint64_t>(highestId - lowestId) + 1;
    CancelCountdown ticks(kCancelStride);
    if (span <= 4 * entries.size() + 1024) {
        positionById = filledCancellable(static_cast<std::size_t>(span), kNone);
        for (std::size_t i = entries.size(); i-- > 0;) {
            ticks.tick();
            positionById[static_cast<std::size_t>(entries[i].asmId - lowestId)] = static_cast<uint32_t>(i);
        }
        return;
    }
    positions.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ticks.tick();
        positions.emplace_back(entries[i].asmId, static_cast<uint32_t>(i));
    }
    std::sort(positions.begin(), positions.end());
}

std::optional<std::size_t> ProgramInsertions::find(int32_t asmId) const
{
    if (!positionById.empty()) {
        const int64_t index = int64_t{asmId} - lowestId;
        if (index < 0 || static_cast<uint64_t>(index) >= positionById.size() ||
            positionById[static_cast<std::size_t>(index)] == kNone) {
            return std::nullopt;
        }
        return positionById[static_cast<std::size_t>(index)];
    }
    const auto found = std::lower_bound(positions.begin(), positions.end(), std::make_pair(asmId, uint32_t{0}));
    if (found == positions.end() || found->first != asmId) {
        return std::nullopt;
    }
    return found->second;
}

void ProgramInsertions::insertBefore(std::size_t position, std::vector<Asm> entries)
{
    if (position > program.size()) {
        throw std::out_of_range("insertion beyond the end of the program");
    }
    if (entries.empty()) {
        // Most graph nodes (setvars, rates, locks) stand for no
        // instructions; they take no room here.
        return;
    }
    if (!pending.empty() && pending.back().first == position) {
        auto& list = pending.back().second;
        list.insert(list.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
        return;
    }
    pending.emplace_back(position, std::move(entries));
}

void ProgramInsertions::insertBeforeFirstNonComment(Asm entry)
{
    std::size_t position = 0;
    while (position < program.size() && program[position].command.command == Assembler::eCOMMENT) {
        ++position;
    }
    std::vector<Asm> single;
    single.push_back(std::move(entry));
    insertBefore(position, std::move(single));
}

namespace {

// The entries of the finished program from its end backwards: at each
// position the program's own entry comes after the entries inserted in front
// of it, and those keep the order of their calls.
class BackwardEntries {
public:
    BackwardEntries(std::vector<Asm>& program, std::vector<std::pair<std::size_t, std::vector<Asm>>>& pending,
                    const std::vector<uint32_t>& order)
        : program_(program), pending_(pending), order_(order), position_(program.size()),
          nextInsertion_(order.size())
    {
        startPosition(false);
    }

    Asm& next()
    {
        while (true) {
            if (takeOwn_) {
                takeOwn_ = false;
                return program_[position_];
            }
            if (entry_ > 0) {
                return pending_[order_[nextInsertion_]].second[--entry_];
            }
            if (nextInsertion_ > 0 && pending_[order_[nextInsertion_ - 1]].first == position_) {
                --nextInsertion_;
                entry_ = pending_[order_[nextInsertion_]].second.size();
                continue;
            }
            --position_;
            startPosition(true);
        }
    }

private:
    void startPosition(bool own)
    {
        takeOwn_ = own;
        entry_ = 0;
    }

    std::vector<Asm>& program_;
    std::vector<std::pair<std::size_t, std::vector<Asm>>>& pending_;
    const std::vector<uint32_t>& order_;
    std::size_t position_;
    std::size_t nextInsertion_;
    std::size_t entry_ = 0;
    bool takeOwn_ = false;
};

}  // namespace

std::vector<Asm> ProgramInsertions::build() &&
{
    // The insertions in order of position, those at one position in the
    // order of the calls: a counting sort, as positions are bounded by the
    // program's length.
    // Every pass asks to stop, as the constructor's do; a stop part-way
    // leaves the program in pieces, and nothing uses it then.
    const std::size_t size = program.size();
    CancelCountdown ticks(kCancelStride);
    std::vector<uint32_t> firstOfPosition = filledCancellable<uint32_t>(size + 2, 0);
    std::size_t inserted = 0;
    for (const auto& insertion : pending) {
        ticks.tick();
        ++firstOfPosition[insertion.first + 1];
        inserted += insertion.second.size();
    }
    forEachCancellablePiece(firstOfPosition.size() - 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin + 1; i <= end; ++i) {
            firstOfPosition[i] += firstOfPosition[i - 1];
        }
    });
    std::vector<uint32_t> order = filledCancellable<uint32_t>(pending.size(), 0);
    for (std::size_t k = 0; k < pending.size(); ++k) {
        ticks.tick();
        order[firstOfPosition[pending[k].first]++] = static_cast<uint32_t>(k);
    }
    std::vector<uint32_t>().swap(firstOfPosition);

    // In place, so that the program is not held twice: the entries that end
    // beyond the old end are appended, then the rest are moved back from the
    // end, each entry read before its place is written.
    reserveCancellable(program, size + inserted);
    BackwardEntries entries(program, pending, order);
    std::vector<Asm*> tail = filledCancellable<Asm*>(inserted, nullptr);
    for (std::size_t i = inserted; i-- > 0;) {
        ticks.tick();
        tail[i] = &entries.next();
    }
    for (Asm* entry : tail) {
        ticks.tick();
        program.push_back(std::move(*entry));
    }
    for (std::size_t w = size; w-- > 0;) {
        ticks.tick();
        Asm& entry = entries.next();
        if (&entry == &program[w]) {
            // Nothing is inserted before this entry: the rest stays as it is.
            break;
        }
        program[w] = std::move(entry);
    }
    pending.clear();
    return std::move(program);
}

}  // namespace velora

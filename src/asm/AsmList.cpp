#include "asm/AsmList.hpp"

#include "asm/SpareRecordBuffers.hpp"
#include "support/CancelScope.hpp"
#include "support/RecyclingAllocator.hpp"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <new>
#include <utility>

namespace velora {

namespace {

// Emptied buffers of the standard first-run size are handed on. A few dozen
// cover the results alive at once; more would only hold memory after a
// burst. Their list gets its full size once, so that handing a buffer back
// never allocates.
constexpr std::size_t kMostSpareBuffers = 64;

// Gives the empty `records` a buffer of the standard size.
void takeBuffer(std::vector<Asm>& records)
{
    SpareRecordBuffers* spares = SpareRecordBuffers::forThread();
    if (spares != nullptr && !spares->runs.empty()) {
        records.swap(spares->runs.back());
        spares->runs.pop_back();
        return;
    }
    if (spares != nullptr) {
        spares->runs.reserve(kMostSpareBuffers);
    }
    records.reserve(AsmList::kRunRecords);
}
}  // namespace

void AsmList::recycle(std::vector<Asm>& records) noexcept
{
    records.clear();
    SpareRecordBuffers* spares = SpareRecordBuffers::existing();
    if (records.capacity() == kRunRecords && spares != nullptr && spares->runs.size() < spares->runs.capacity()) {
        spares->runs.push_back(std::move(records));
    } else {
        std::vector<Asm>().swap(records);
    }
}

void AsmList::makeRoom()
{
    std::vector<Asm>& records = last_->records;
    if (records.capacity() == 0) {
        takeBuffer(records);
        return;
    }
    if (records.capacity() < kFullRunRecords) {
        // The records move into a buffer twice the size, as the vector
        // itself would grow, and a full standard buffer is handed on.
        std::vector<Asm> larger;
        larger.reserve(std::min(2 * records.capacity(), kFullRunRecords));
        larger.insert(larger.end(), std::make_move_iterator(records.begin()),
                      std::make_move_iterator(records.end()));
        recycle(records);
        records = std::move(larger);
        return;
    }
    std::vector<Asm> room;
    room.reserve(kFullRunRecords);
    Run* run = newRun();
    run->records = std::move(room);
    last_->next = run;
    last_ = run;
}

AsmList::Run* AsmList::newRun()
{
    return new (recycling::FreeBlocks<sizeof(Run)>::take()) Run();
}

void AsmList::deleteRun(Run* run) noexcept
{
    recycle(run->records);
    run->~Run();
    recycling::FreeBlocks<sizeof(Run)>::give(run);
}

AsmList::AsmList(const AsmList& other)
{
    append(other);
}

AsmList::AsmList(AsmList&& other) noexcept
{
    steal(other);
}

AsmList& AsmList::operator=(const AsmList& other)
{
    if (this != &other) {
        clear();
        append(other);
    }
    return *this;
}

AsmList& AsmList::operator=(AsmList&& other) noexcept
{
    if (this != &other) {
        clear();
        steal(other);
    }
    return *this;
}

void AsmList::steal(AsmList& other) noexcept
{
    first_.records = std::move(other.first_.records);
    first_.next = other.first_.next;
    last_ = other.last_ == &other.first_ ? &first_ : other.last_;
    size_ = other.size_;
    other.first_.records.clear();
    other.first_.next = nullptr;
    other.last_ = &other.first_;
    other.size_ = 0;
}

void AsmList::releaseRuns() noexcept
{
    Run* run = first_.next;
    while (run != nullptr) {
        Run* next = run->next;
        deleteRun(run);
        run = next;
    }
    first_.next = nullptr;
    last_ = &first_;
}

void AsmList::releaseLong() noexcept
{
    if (size_ >= kLongRecords) {
        releaseInPieces(*this, [this] { return releasePiece(); });
    }
    releaseRuns();
}

bool AsmList::releasePiece() noexcept
{
    std::size_t freed = 0;
    while (first_.next != nullptr && freed < kCancelPiece) {
        Run* run = first_.next;
        first_.next = run->next;
        freed += run->records.size();
        deleteRun(run);
    }
    if (first_.next == nullptr) {
        last_ = &first_;
        const std::size_t fromFirst = std::min(kCancelPiece - std::min(freed, kCancelPiece), first_.records.size());
        first_.records.erase(first_.records.end() - static_cast<std::ptrdiff_t>(fromFirst), first_.records.end());
        freed += fromFirst;
    }
    // The records, not the count, tell what is left: a move out that a stop
    // cut short leaves the count behind.
    const bool left = first_.next != nullptr || !first_.records.empty();
    size_ = left ? size_ - std::min(freed, size_) : 0;
    return left;
}

void AsmList::clear()
{
    if (first_.next != nullptr || size_ >= kLongRecords) {
        releaseLong();
    }
    first_.records.clear();
    size_ = 0;
}

void AsmList::push_back(const Asm& record)
{
    // Only a full long run needs a new one, which moves no record: the
    // record may be one of the list's own. A shorter run grows as a vector.
    if (last_->records.size() == last_->records.capacity() && last_->records.capacity() >= kFullRunRecords) {
        makeRoom();
    }
    last_->records.push_back(record);
    ++size_;
}

void AsmList::append(AsmList&& other)
{
    if (&other == this || other.empty()) {
        return;
    }
    if (empty()) {
        releaseRuns();
        steal(other);
        return;
    }
    if (other.size_ <= kMovedRecords) {
        for (Asm& record : other) {
            push_back(std::move(record));
        }
        other.clear();
        return;
    }
    // The other list's first run lives inside it: its records move into a
    // run of their own (the vector's buffer changes hands, no record moves).
    Run* run = newRun();
    run->records = std::move(other.first_.records);
    run->next = other.first_.next;
    last_->next = run;
    last_ = other.last_ == &other.first_ ? run : other.last_;
    size_ += other.size_;
    other.first_.records.clear();
    other.first_.next = nullptr;
    other.last_ = &other.first_;
    other.size_ = 0;
}

void AsmList::append(std::vector<Asm>&& records)
{
    if (records.empty()) {
        return;
    }
    if (empty() && first_.next == nullptr) {
        first_.records = std::move(records);
        size_ = first_.records.size();
    } else if (records.size() <= kMovedRecords) {
        for (Asm& record : records) {
            push_back(std::move(record));
        }
    } else {
        // A long vector's buffer becomes a run of its own: no record moves.
        Run* run = newRun();
        run->records = std::move(records);
        size_ += run->records.size();
        last_->next = run;
        last_ = run;
    }
    records.clear();
}

void AsmList::append(const AsmList& other)
{
    if (&other == this) {
        const AsmList copy(other);
        append(copy);
        return;
    }
    appendCopies(other.begin(), other.size_);
}

void AsmList::append(const std::vector<Asm>& records)
{
    appendCopies(records.begin(), records.size());
}

template <typename Source>
void AsmList::appendCopies(Source first, std::size_t count)
{
    std::vector<Asm>& records = last_->records;
    if (records.size() + count <= kFullRunRecords) {
        records.reserve(records.size() + count);
    }
    for (; count != 0; --count, ++first) {
        push_back(*first);
    }
}

void AsmList::moveInto(std::vector<Asm>& out)
{
    out.reserve(out.size() + size_);
    // A long list moves into fresh pages for a good part of a second: it
    // asks between pieces of records, which span runs, as a long list is
    // many runs.
    std::size_t movedInPiece = 0;
    moveRuns([&out, &movedInPiece](std::vector<Asm>& records) {
        for (auto from = records.begin(); from != records.end();) {
            if (movedInPiece == kCancelPiece) {
                stopIfCancelled();
                movedInPiece = 0;
            }
            const auto count = std::min(kCancelPiece - movedInPiece, static_cast<std::size_t>(records.end() - from));
            const auto to = from + static_cast<std::ptrdiff_t>(count);
            out.insert(out.end(), std::make_move_iterator(from), std::make_move_iterator(to));
            movedInPiece += count;
            from = to;
        }
    });
}

const Asm& AsmList::operator[](std::size_t index) const
{
    const Run* run = &first_;
    while (index >= run->records.size()) {
        index -= run->records.size();
        run = run->next;
    }
    return run->records[index];
}

}  // namespace velora

#pragma once

#include "asm/Asm.hpp"
#include "support/LargePages.hpp"

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace velora {

// The records an evaluation made, in order. Code generation builds a
// construct's list from its children's lists; joining them must not cost
// the length of the child, or nested and chained constructs grow
// quadratically. So the list is a chain of runs: a long list joins another
// by linking its runs (constant time), a short one by moving its few
// records. The first run lives in the list itself, so that the many results
// with a few records cost no more than one vector.
class AsmList {
    struct Run {
        std::vector<Asm> records;
        Run* next = nullptr;
    };

public:
    // Lists up to this length are moved record by record when joined: a
    // record moves this often at most, and short lists make no runs of
    // their own.
    static constexpr std::size_t kMovedRecords = 16;
    // The room a list's first record brings with it. Such buffers are handed
    // from the lists that are done with them to the next ones (per thread),
    // so that the many short-lived results with a few records neither
    // allocate nor grow their buffer step by step.
    static constexpr std::size_t kRunRecords = kMovedRecords;
    // A run grows by doubling while it holds fewer records than this, one
    // slice of a shared large page (support/LargePages.hpp); a list whose
    // last run is full and this long starts a new run. So no growth moves
    // more than a few thousand records: doubling one run of a million would
    // move all of them into fresh pages, for a good part of a second
    // without asking to stop.
    static constexpr std::size_t kFullRunRecords = large_pages::kSliceBytes / sizeof(Asm);
    // A list this long takes a millisecond or more to free: it is freed a
    // piece at a time, asking to stop between pieces, and what a stop leaves
    // of it is kept to be freed after the stop (see
    // support/ReleaseAfterStop.hpp).
    static constexpr std::size_t kLongRecords = std::size_t{1} << 12;

    AsmList() = default;
    AsmList(const AsmList& other);
    AsmList(AsmList&& other) noexcept;
    AsmList& operator=(const AsmList& other);
    AsmList& operator=(AsmList&& other) noexcept;
    ~AsmList()
    {
        if (first_.next != nullptr || size_ >= kLongRecords) {
            releaseLong();
        }
        if (first_.records.capacity() == kRunRecords) {
            recycle(first_.records);
        }
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    void push_back(const Asm& record);
    void push_back(Asm&& record)
    {
        if (last_->records.size() == last_->records.capacity()) {
            makeRoom();
        }
        last_->records.push_back(std::move(record));
        ++size_;
    }
    // Joins `other` on the end; it is left empty.
    void append(AsmList&& other);
    void append(std::vector<Asm>&& records);
    void append(const AsmList& other);
    void append(const std::vector<Asm>& records);
    // Moves every record onto the end of `out`, releasing the runs as it
    // goes; the list is left empty. Asks to stop between pieces of a long
    // list (stopIfCancelled): a stop leaves both lists fit only to be dropped.
    void moveInto(std::vector<Asm>& out);
    // Hands each run's records in order to `take`, which moves them out,
    // and releases each run after; the list is left empty. When `take`
    // throws, the runs not yet released stay, for the list to be dropped.
    template <typename Take>
    void moveRuns(Take&& take)
    {
        take(first_.records);
        recycle(first_.records);
        while (first_.next != nullptr) {
            Run* run = first_.next;
            take(run->records);
            first_.next = run->next;
            deleteRun(run);
        }
        last_ = &first_;
        size_ = 0;
    }
    void clear();

    template <typename RunPtr, typename Record>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Asm;
        using difference_type = std::ptrdiff_t;
        using pointer = Record*;
        using reference = Record&;

        Iterator() = default;
        Iterator(RunPtr run, std::size_t index) : run_(run), index_(index) { skipEmpty(); }
        reference operator*() const { return run_->records[index_]; }
        pointer operator->() const { return &run_->records[index_]; }
        Iterator& operator++()
        {
            ++index_;
            skipEmpty();
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return run_ == other.run_ && index_ == other.index_; }
        bool operator!=(const Iterator& other) const { return !(*this == other); }

    private:
        void skipEmpty()
        {
            while (run_ != nullptr && index_ == run_->records.size()) {
                run_ = run_->next;
                index_ = 0;
            }
        }
        RunPtr run_ = nullptr;
        std::size_t index_ = 0;
    };
    using iterator = Iterator<Run*, Asm>;
    using const_iterator = Iterator<const Run*, const Asm>;

    iterator begin() { return {&first_, 0}; }
    iterator end() { return {}; }
    const_iterator begin() const { return {&first_, 0}; }
    const_iterator end() const { return {}; }

    Asm& front() { return *begin(); }
    const Asm& front() const { return *begin(); }
    Asm& back() { return last_->records.back(); }
    const Asm& back() const { return last_->records.back(); }
    // Walks the runs: for tests and short lists.
    const Asm& operator[](std::size_t index) const;

private:
    // Takes over `other`'s runs into an empty list.
    void steal(AsmList& other) noexcept;
    // Frees the runs after the first.
    void releaseRuns() noexcept;
    // Frees the runs after the first; a long list's records a piece at a
    // time, and what a stop leaves of it goes to the leftovers.
    void releaseLong() noexcept;
    // Frees about a piece of records, the runs after the first before it;
    // whether any record is left.
    bool releasePiece() noexcept;
    // Copies `count` records from `first` on onto the end.
    template <typename Source>
    void appendCopies(Source first, std::size_t count);
    // Gives the last run room for at least one more record: a full run
    // grows, or a full run of kFullRunRecords gets a new run behind it.
    void makeRoom();
    static Run* newRun();
    static void deleteRun(Run* run) noexcept;
    // Frees the records and hands a buffer of the standard size on to the
    // next list, or frees it; `records` is left without a buffer.
    static void recycle(std::vector<Asm>& records) noexcept;

    Run first_;
    // The run that takes the next record.
    Run* last_ = &first_;
    std::size_t size_ = 0;
};

}  // namespace velora

#pragma once

#include "support/CancelScope.hpp"

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace velora {

// The undos of the effect journal's open passes (EffectJournal.hpp), run
// and taken off newest first. An undo is any callable that cannot fail; it
// lives in blocks of memory that never move and are used again as the
// stack shrinks and grows, so that recording one costs no allocation of its
// own: a program with many passes records a few undos in each.
class UndoStack {
public:
    UndoStack() = default;
    UndoStack(const UndoStack&) = delete;
    UndoStack& operator=(const UndoStack&) = delete;
    UndoStack(UndoStack&&) noexcept = default;
    UndoStack& operator=(UndoStack&&) noexcept = default;
    ~UndoStack() { dropTo(0); }

    // Takes the undo on top. Out of memory, a stop asked while the stack
    // grows, or a copy of the undo that throws, leaves the stack as it was.
    template <typename Undo>
    void push(Undo&& undo)
    {
        using Held = std::decay_t<Undo>;
        static_assert(std::is_nothrow_invocable_v<Held&> && std::is_nothrow_destructible_v<Held>);
        if (entries_.size() == entries_.capacity()) {
            // A pass of hundreds of thousands of waves records millions:
            // grown asking to stop, which leaves the entries as they were.
            reserveCancellable(entries_, entries_.empty() ? 64 : 2 * entries_.size());
        }
        const Place place = allocate(sizeof(Held), alignof(Held));
        try {
            ::new (place.object) Held(std::forward<Undo>(undo));
        } catch (...) {
            release(place);
            throw;
        }
        entries_.push_back({place, &runAndDestroy<Held>});
    }

    std::size_t size() const { return entries_.size(); }

    // Undos run between two questions whether to stop (unwindTo): a few
    // hundred microseconds of the slowest (a wave taken back with its
    // look-ups). Most passes record fewer and ask nothing.
    static constexpr std::size_t kUndosPerAsk = 64;
    // Undos between two merges of the small blocks they freed (unwindTo): a
    // merge costs a large request of the heap, worth it only for the blocks
    // of many undos, and a few hundred microseconds at most.
    static constexpr std::size_t kUndosPerMerge = 8 * kUndosPerAsk;

    // Runs the undos above `mark`, newest first, each destroyed after it
    // ran. Asks every kUndosPerAsk undos whether the compile is to stop
    // (stopAskedWhileFreeing, which throws nothing); once it is, or while a
    // stop unwinds the compile, destroys the undos left without running
    // them, and every later unwind only destroys, until the stack is empty.
    void unwindTo(std::size_t mark) noexcept;
    // Destroys the undos above `mark` without running them.
    void dropTo(std::size_t mark) noexcept;
    // Lets go of the memory of all but the first block; only when empty.
    void trim();

private:
    // Where an undo lives: its object, and the block the object is in.
    struct Place {
        void* object;
        std::size_t block;
    };
    struct Entry {
        Place place;
        // Runs the undo when asked, and destroys it either way.
        void (*finish)(void* object, bool run) noexcept;
    };
    // Moved from, an entry stays as it was: a growth that a stop cuts short
    // leaves the stack whole.
    static_assert(std::is_trivially_copyable_v<Entry>);
    struct Block {
        std::unique_ptr<std::byte[]> bytes;
        std::size_t size;
    };

    template <typename Held>
    static void runAndDestroy(void* object, bool run) noexcept
    {
        Held& undo = *static_cast<Held*>(object);
        if (run) {
            undo();
        }
        undo.~Held();
    }

    Place allocate(std::size_t size, std::size_t align);
    // Gives back the newest object's memory.
    void release(const Place& place) noexcept;

    std::vector<Entry> entries_;
    std::vector<Block> blocks_;
    // A stop left undos unrun: those below them would take back changes
    // over ones never taken back, so they are dropped too.
    bool abandoned_ = false;
    std::size_t current_ = 0;  // the block the next object goes into
    std::size_t used_ = 0;     // bytes used of that block
};

}  // namespace velora

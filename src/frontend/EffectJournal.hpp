#pragma once

#include "frontend/UndoStack.hpp"
#include "support/ThreadState.hpp"

#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

namespace velora::effectJournal {

// Some passes of the code generator must leave nothing behind (the kinds are
// listed at DryRunGuard, codegen/DryRunGuard.hpp). They run the whole way, for
// their messages, and make their changes like any other code, so that what
// they compute later in the pass sees what they stored, at any depth of
// calls; what they change of the compile's state is put back when they end.
//
// The components record how to undo a change as they make it, many only for
// the first change of a thing per pass (Stamp), so that a pass costs what
// it touches, never a copy of the whole state. Whether a pass is running is
// asked here, never of the scopes. Passes nest; the journal is the compile's,
// kept with its state on its thread (support/ThreadState.hpp), as a compile
// runs on one.

// The undos of the passes a compile has open, and how many passes it opened.
struct Journal {
    UndoStack undos;
    uint64_t passesOpened = 0;
    // The innermost open pass, 0 outside any.
    uint64_t currentPass = 0;
    // What an undo threw while an exception unwound through its pass.
    std::exception_ptr broken;
};

// The compile's journal, in its state on the thread; a compile that never
// opened a pass has none, and records nothing. The queries below are asked
// at every change a pass might have to take back, so they read it inline.
using CompileJournal = CompilePart<Journal, &CompileState::effectJournal>;

// The innermost pass whose effects must not be kept: a number no other pass
// of the thread had, 0 outside any.
inline uint64_t currentPass()
{
    const Journal* journal = CompileJournal::existing();
    return journal != nullptr ? journal->currentPass : 0;
}
// Whether such a pass is running.
inline bool recording()
{
    return currentPass() != 0;
}
// The stamp of a thing that a component keeps for the undo once per pass:
// the pass that last kept it, or made it.
class Stamp {
public:
    // True when a pass is running that has not kept the thing yet, which
    // the stamp then records: the component keeps the thing for the undo.
    bool keepOnce()
    {
        const uint64_t pass = currentPass();
        if (pass == 0 || pass_ == pass) {
            return false;
        }
        pass_ = pass;
        return true;
    }
    // Whether the innermost pass has kept the thing already.
    bool keptInPass() const
    {
        const uint64_t pass = currentPass();
        return pass != 0 && pass_ == pass;
    }
    // A thing the innermost pass made needs no keeping: its end takes the
    // thing back whole.
    void madeInPass() { pass_ = currentPass(); }

private:
    uint64_t pass_ = 0;
};
// Throws what a failed undo kept (see Pass); the compile asks when its
// evaluation ends.
void throwIfBroken();

namespace detail {
[[noreturn]] void throwBroken(const Journal& journal);
// The compile's undos, after throwIfBroken.
inline UndoStack& undosToRecordIn()
{
    Journal& journal = CompileJournal::forCompile();
    if (journal.broken) {
        throwBroken(journal);
    }
    return journal.undos;
}
}  // namespace detail

// How to put back a change: any callable, run when the innermost pass ends,
// after the undos recorded later. Only while recording(). A failure to
// record (out of memory) leaves the change unrecorded and ends the compile:
// nothing between here and compile_ordo turns std::bad_alloc into anything
// else.
template <typename Undo>
void record(Undo&& undo)
{
    detail::undosToRecordIn().push(std::forward<Undo>(undo));
}

// One pass, from construction to destruction, which undoes what the pass
// recorded, newest first.
//
// An undo that fails leaves the state half restored, so the compile must
// end: its exception (std::bad_alloc) leaves the destructor; while another
// exception unwinds through the pass it is kept instead and thrown by the
// next pass, record or throwIfBroken. A pass that ends while a pass opened
// inside it is still open is an internal error (CompilerException), thrown
// the same way after the inner pass's undos have run too.
class Pass {
public:
    Pass();
    ~Pass() noexcept(false);
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

private:
    std::size_t mark_;
    uint64_t enclosing_;
    uint64_t number_;
};

// Forgets every undo and a kept failure: a compile starts with none.
void reset();

}  // namespace velora::effectJournal

#pragma once

#include "frontend/UndoStack.hpp"
#include "support/ThreadState.hpp"

#include <cstddef>
#include <cstdint>
#include <type_traits>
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
//
// What is recorded, and by whom: a name's value, kind, wave identity and
// initialisation before a store (Resources; nothing for a scope the pass
// made itself); the DEVICE_SAMPLE_RATE mark (StaticResources); the random
// engine, copied on its first use in the pass (CompileCounters); in the
// front wave table, a wave's fields when it is handed out (KeptFields), a
// sample before a store or the whole samples before another change in
// place, the waves the pass adds with their look-up entries and the name
// counter, renames with the names they moved (and the hidden holders of a
// name, HiddenWaveNames), reuse blocks, identities set apart, explicit
// indices, cache claims and the nodes that follow an identity; the used
// nodes and device options (InstrumentNodes); the external triggering claim
// and the names assignWaveIndex gave (CustomFunctions). A built-in run on
// stand-in values (CustomFunctions::runUnbound) opens a pass of its own
// inside the definition's, so that what the run changed goes at once.
//
// What stays: labels and register numbers a pass takes; the generated names
// it gave (WavetableFront::generatedName), so that, with the counter put
// back, a line that comes to make another call's wave takes the next number
// and no two waves a report names share one; a wave file read on first use,
// as the read fills a cache (so a wave's kept fields never include its
// signal).
//
// New state that lives longer than one statement (a claim, a set of names,
// a table) changes only through record below: take what the undo needs
// before the change, make the change whole, then record a closure that puts
// it back without memory (move the kept value back; to put an entry back
// into a map, hold the node taken out of it or make its room when
// recording), and keep a large thing once per pass with a Stamp. A field of
// a wave that a pass comes to change joins the front wave table's
// KeptFields (wavetable/WavetableFront.cpp).

// The undos of the passes a compile has open, and how many passes it opened.
struct Journal {
    UndoStack undos;
    uint64_t passesOpened = 0;
    // The innermost open pass, 0 outside any.
    uint64_t currentPass = 0;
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
// How to put back a change: any callable that cannot fail, run when the
// innermost pass ends, after the undos recorded later. Only while
// recording(), and only once the change is whole: a change that fails half
// way is left out or taken back by the one that makes it. What the undo
// needs is taken now (the kept value moved in, a container's room made), so
// that running it needs no memory. A failure to record (out of memory)
// leaves the change unrecorded and ends the compile: nothing between here
// and compile_ordo turns std::bad_alloc into anything else.
template <typename Undo>
void record(Undo&& undo)
{
    static_assert(std::is_nothrow_invocable_v<std::decay_t<Undo>&>,
                  "an undo runs at the end of a pass, which cannot fail: make it noexcept");
    CompileJournal::forCompile().undos.push(std::forward<Undo>(undo));
}

// One pass, from construction to destruction, which undoes what the pass
// recorded, newest first. Its end cannot fail, as no undo can: so a pass
// ends the same whether its evaluation went well or an exception leaves
// it, and evaluation never goes on over a half-restored state. Passes end
// innermost first, as a scope holds each: a pass cannot be copied, moved
// or made on the heap. (One that ends while a pass opened inside it is
// still open takes back that pass's changes too.)
class Pass {
public:
    Pass();
    ~Pass();
    Pass(const Pass&) = delete;
    Pass(Pass&&) = delete;
    Pass& operator=(const Pass&) = delete;
    Pass& operator=(Pass&&) = delete;
    static void* operator new(std::size_t) = delete;
    static void* operator new[](std::size_t) = delete;

private:
    // The journal of the compile that opened the pass: a compile inside it
    // (a signal handler's) has its own.
    Journal& journal_;
    std::size_t mark_;
    uint64_t enclosing_;
    uint64_t number_;
};

// Forgets every undo: a compile starts with none.
void reset();

}  // namespace velora::effectJournal

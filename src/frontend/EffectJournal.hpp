#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace velora::effectJournal {

// Some passes of the code generator must leave nothing behind: a function's
// body evaluated at its definition, the branch an if-else does not take, the
// cases a switch does not select, the trial of a repeat body. They still run
// the whole way, for their messages, and what they change of the compile's
// state (variables' initialisation, waves, the wave index table, nodes,
// triggering claims, the random engine) is put back when they end.
//
// The components record how to undo a change as they make it, and only the
// first change of a thing per pass, so that a pass costs what it touches,
// never a copy of the whole state. Passes nest; the journal is the compile's,
// kept with its state on its thread (support/ThreadState.hpp), as a compile
// runs on one.

// Whether a pass whose effects must not be kept is running.
bool recording();
// The innermost such pass: a number no other pass of the thread had, 0
// outside any. A component that keeps a thing once per pass stamps the thing
// with it.
uint64_t currentPass();
// How to put back a change just made; runs when the innermost pass ends,
// after the undos recorded later. Only while recording().
void record(std::function<void()> undo);

// One pass, from construction to destruction, which undoes what the pass
// recorded, newest first.
class Pass {
public:
    Pass();
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

private:
    std::size_t mark_;
    uint64_t enclosing_;
};

// Forgets every undo: a compile starts with none.
void reset();

// The undos of the passes a compile has open, and how many passes it opened.
struct Journal {
    std::vector<std::function<void()>> undos;
    uint64_t passesOpened = 0;
    // The innermost open pass, 0 outside any.
    uint64_t currentPass = 0;
};

}  // namespace velora::effectJournal

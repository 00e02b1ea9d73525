#include "frontend/EffectJournal.hpp"

#include "support/ThreadState.hpp"

#include <vector>

namespace velora::effectJournal {

namespace {

// The compile's, in its state on the thread (support/ThreadState.hpp); a
// compile that never opened a pass has none, and records nothing.
using CompileJournal = CompilePart<Journal, &CompileState::effectJournal>;

Journal& threadJournal()
{
    return CompileJournal::forCompile();
}

}  // namespace

bool recording()
{
    return currentPass() != 0;
}

uint64_t currentPass()
{
    const Journal* journal = CompileJournal::existing();
    return journal != nullptr ? journal->currentPass : 0;
}

void record(std::function<void()> undo)
{
    threadJournal().undos.push_back(std::move(undo));
}

Pass::Pass() : mark_(threadJournal().undos.size()), enclosing_(threadJournal().currentPass)
{
    Journal& journal = threadJournal();
    journal.currentPass = ++journal.passesOpened;
}

Pass::~Pass()
{
    Journal& journal = threadJournal();
    std::vector<std::function<void()>>& undos = journal.undos;
    // An undo that fails (out of memory) must not end the process from a
    // destructor; the undos left are dropped with it, the compile goes on.
    try {
        while (undos.size() > mark_) {
            const std::function<void()> undo = std::move(undos.back());
            undos.pop_back();
            undo();
        }
    } catch (...) {
        undos.resize(mark_);
    }
    journal.currentPass = enclosing_;
}

void reset()
{
    if (Journal* journal = CompileJournal::existing()) {
        journal->undos.clear();
        journal->currentPass = 0;
    }
}

}  // namespace velora::effectJournal

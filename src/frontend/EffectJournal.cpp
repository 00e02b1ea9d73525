#include "frontend/EffectJournal.hpp"

#include <memory>
#include <vector>

namespace velora::effectJournal {

namespace {

// On the heap, as the thread-local block must stay small; a thread that
// never opened a pass has none, and records nothing.
thread_local std::unique_ptr<Journal> tJournal;

Journal& threadJournal()
{
    if (!tJournal) {
        tJournal = std::make_unique<Journal>();
    }
    return *tJournal;
}

}  // namespace

bool recording()
{
    return currentPass() != 0;
}

uint64_t currentPass()
{
    return tJournal ? tJournal->currentPass : 0;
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
    if (tJournal) {
        tJournal->undos.clear();
        tJournal->currentPass = 0;
    }
}

Saved setAside()
{
    return Saved{std::move(tJournal)};
}

void restore(Saved&& saved)
{
    tJournal = std::move(saved.journal);
}

}  // namespace velora::effectJournal

#include "frontend/EffectJournal.hpp"

#include <memory>
#include <vector>

namespace velora::effectJournal {

namespace {

// Read on every change a component might record: a plain thread-local.
thread_local uint64_t tCurrentPass = 0;

// On the heap, as the thread-local block must stay small.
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
    return tCurrentPass != 0;
}

uint64_t currentPass()
{
    return tCurrentPass;
}

void record(std::function<void()> undo)
{
    threadJournal().undos.push_back(std::move(undo));
}

Pass::Pass() : mark_(threadJournal().undos.size()), enclosing_(tCurrentPass)
{
    tCurrentPass = ++threadJournal().passesOpened;
}

Pass::~Pass()
{
    std::vector<std::function<void()>>& undos = threadJournal().undos;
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
    tCurrentPass = enclosing_;
}

void reset()
{
    threadJournal().undos.clear();
    tCurrentPass = 0;
}

Saved setAside()
{
    Saved saved{std::move(tJournal), tCurrentPass};
    tCurrentPass = 0;
    return saved;
}

void restore(Saved&& saved)
{
    tJournal = std::move(saved.journal);
    tCurrentPass = saved.currentPass;
}

}  // namespace velora::effectJournal

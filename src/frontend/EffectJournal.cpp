#include "frontend/EffectJournal.hpp"

#include "support/CompilerException.hpp"

#include <algorithm>
#include <exception>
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

// Runs the undos above `mark`, newest first. An undo that throws leaves the
// state half restored: the compile ends, and the undos left are dropped.
void undoDownTo(Journal& journal, std::size_t mark)
{
    std::vector<std::function<void()>>& undos = journal.undos;
    while (undos.size() > mark) {
        const std::function<void()> undo = std::move(undos.back());
        undos.pop_back();
        undo();
    }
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

bool Stamp::keepOnce()
{
    const uint64_t pass = currentPass();
    if (pass == 0 || pass_ == pass) {
        return false;
    }
    pass_ = pass;
    return true;
}

bool Stamp::keptInPass() const
{
    const uint64_t pass = currentPass();
    return pass != 0 && pass_ == pass;
}

void Stamp::madeInPass()
{
    pass_ = currentPass();
}

void record(std::function<void()> undo)
{
    throwIfBroken();
    threadJournal().undos.push_back(std::move(undo));
}

Pass::Pass()
    : mark_(threadJournal().undos.size()),
      enclosing_(threadJournal().currentPass),
      number_(0),
      unwinding_(std::uncaught_exceptions())
{
    throwIfBroken();
    Journal& journal = threadJournal();
    number_ = ++journal.passesOpened;
    journal.currentPass = number_;
}

Pass::~Pass() noexcept(false)
{
    Journal& journal = threadJournal();
    std::exception_ptr failure;
    try {
        const bool inOrder = journal.currentPass == number_;
        undoDownTo(journal, mark_);
        if (!inOrder) {
            throw CompilerException(
                "Internal compiler error: a pass whose effects are not kept ended while one opened inside it was "
                "open");
        }
    } catch (...) {
        failure = std::current_exception();
        journal.undos.resize(std::min(journal.undos.size(), mark_));
    }
    // A pass that an enclosing one's end closed already leaves the innermost
    // open pass as it is: passes opened later have higher numbers.
    if (journal.currentPass >= number_) {
        journal.currentPass = enclosing_;
    }
    if (!failure) {
        return;
    }
    if (std::uncaught_exceptions() > unwinding_) {
        // A second exception would end the process: the compile learns of
        // it at its next pass, record or check.
        if (!journal.broken) {
            journal.broken = failure;
        }
        return;
    }
    std::rethrow_exception(failure);
}

void throwIfBroken()
{
    if (tJournal && tJournal->broken) {
        std::rethrow_exception(tJournal->broken);
    }
}

void reset()
{
    if (tJournal) {
        tJournal->undos.clear();
        tJournal->currentPass = 0;
        tJournal->broken = nullptr;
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

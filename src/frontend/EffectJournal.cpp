#include "frontend/EffectJournal.hpp"

#include "support/CompilerException.hpp"

#include <exception>
#include <memory>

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

namespace detail {

UndoStack& undosToRecordIn()
{
    Journal& journal = threadJournal();
    if (journal.broken) {
        std::rethrow_exception(journal.broken);
    }
    return journal.undos;
}

}  // namespace detail

Pass::Pass()
{
    Journal& journal = threadJournal();
    if (journal.broken) {
        std::rethrow_exception(journal.broken);
    }
    mark_ = journal.undos.size();
    enclosing_ = journal.currentPass;
    number_ = ++journal.passesOpened;
    journal.currentPass = number_;
}

Pass::~Pass() noexcept(false)
{
    Journal& journal = threadJournal();
    std::exception_ptr failure;
    try {
        const bool inOrder = journal.currentPass == number_;
        // An undo that throws leaves the state half restored: the compile
        // ends, and the undos left are dropped.
        journal.undos.unwindTo(mark_);
        if (!inOrder) {
            throw CompilerException(
                "Internal compiler error: a pass whose effects are not kept ended while one opened inside it was "
                "open");
        }
    } catch (...) {
        failure = std::current_exception();
        journal.undos.dropTo(mark_);
    }
    // A pass that an enclosing one's end closed already leaves the innermost
    // open pass as it is: passes opened later have higher numbers.
    if (journal.currentPass >= number_) {
        journal.currentPass = enclosing_;
    }
    if (!failure) {
        return;
    }
    if (std::uncaught_exceptions() > 0) {
        // A second exception would end the process: the compile learns of
        // it at its next pass, record or check. (A pass that ends inside a
        // destructor that an unwinding runs is taken for unwinding too,
        // which is the safe side.)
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
        tJournal->undos.dropTo(0);
        tJournal->undos.trim();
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

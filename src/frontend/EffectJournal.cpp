#include "frontend/EffectJournal.hpp"

#include "support/CompilerException.hpp"
#include "support/ThreadState.hpp"

#include <exception>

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
    const Journal* journal = CompileJournal::existing();
    if (journal != nullptr && journal->broken) {
        std::rethrow_exception(journal->broken);
    }
}

void reset()
{
    if (Journal* journal = CompileJournal::existing()) {
        journal->undos.dropTo(0);
        journal->undos.trim();
        journal->currentPass = 0;
        journal->broken = nullptr;
    }
}

}  // namespace velora::effectJournal

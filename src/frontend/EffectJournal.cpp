#include "frontend/EffectJournal.hpp"

#include "support/CompilerException.hpp"

#include <exception>

namespace velora::effectJournal {

namespace {

Journal& threadJournal()
{
    return CompileJournal::forCompile();
}

}  // namespace

namespace detail {

void throwBroken(const Journal& journal)
{
    std::rethrow_exception(journal.broken);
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

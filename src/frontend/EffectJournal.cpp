#include "frontend/EffectJournal.hpp"

namespace velora::effectJournal {

Pass::Pass()
    : journal_(CompileJournal::forCompile()),
      mark_(journal_.undos.size()),
      enclosing_(journal_.currentPass),
      number_(++journal_.passesOpened)
{
    journal_.currentPass = number_;
}

Pass::~Pass()
{
    journal_.undos.unwindTo(mark_);
    // A pass that an enclosing one's end closed already leaves the innermost
    // open pass as it is: passes opened later have higher numbers.
    if (journal_.currentPass >= number_) {
        journal_.currentPass = enclosing_;
    }
}

void reset()
{
    if (Journal* journal = CompileJournal::existing()) {
        journal->undos.dropTo(0);
        journal->undos.trim();
        journal->currentPass = 0;
    }
}

}  // namespace velora::effectJournal

#pragma once

#include "frontend/EffectJournal.hpp"
#include "frontend/Resources.hpp"

namespace velora {

// The one way into a pass whose effects must not be kept: a function's body
// evaluated at its definition, the branch a compile-time if-else does not
// take, the cases a compile-time switch does not select, the trial of a
// repeat body, a loop condition evaluated to learn its class, the value a
// compile-time conditional does not take, the right operand that a decided
// && or || does not need. The pass still reports its messages; its code is
// the caller's to drop.
//
// For the guard's lifetime the scope's dryRun flag is set, so that stores
// through names found past it are never made; everything else the pass
// changes (the initialisation of those names, waves, explicit wave indices,
// nodes, triggering claims, the random engine) is recorded as it happens
// and undone when the guard goes, however the evaluation is left. The flag
// is put back as it was found: a pass inside another pass stays dry.
class DryRunGuard {
public:
    explicit DryRunGuard(Resources& scope) : scope_(scope), saved_(scope.dryRun) { scope_.dryRun = true; }
    ~DryRunGuard() { scope_.dryRun = saved_; }

    DryRunGuard(const DryRunGuard&) = delete;
    DryRunGuard& operator=(const DryRunGuard&) = delete;

private:
    Resources& scope_;
    bool saved_;
    effectJournal::Pass pass_;
};

}  // namespace velora

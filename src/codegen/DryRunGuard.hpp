#pragma once

#include "frontend/Resources.hpp"

namespace velora {

// Sets a scope's dryRun flag for the guard's lifetime and puts back the flag
// it found, however the evaluation is left. Restoring rather than clearing
// matters: a generator evaluated inside code that is itself a dry run (an
// untaken branch, an unselected case) must not make its scope live again.
class DryRunGuard {
public:
    DryRunGuard(Resources& scope, bool dryRun) : scope_(scope), saved_(scope.dryRun) { scope_.dryRun = dryRun; }
    ~DryRunGuard() { scope_.dryRun = saved_; }

    DryRunGuard(const DryRunGuard&) = delete;
    DryRunGuard& operator=(const DryRunGuard&) = delete;

private:
    Resources& scope_;
    bool saved_;
};

}  // namespace velora

#pragma once

#include "codegen/FlagGuard.hpp"
#include "frontend/EffectJournal.hpp"
#include "frontend/Resources.hpp"

#include <cstddef>

namespace velora {

// The one way into a pass whose effects must not be kept. The passes:
// - a function's body evaluated at its definition (evalFunction);
// - the branch a compile-time if-else does not take (evalIfElse);
// - a case a compile-time switch does not select, its label and statements,
//   and the look-ahead that finds the chosen case (evalCases, chosenCase);
// - the trial of a repeat body that decides between unrolling and a loop
//   (evalRepeat);
// - a do-while condition evaluated to learn its class (evalDoWhile);
// - the value a compile-time conditional does not take (evalConditional);
// - the right operand that a decided && or || does not need (shortCircuit).
// The pass runs the whole way and reports its messages; its code is the
// caller's to drop.
//
// Everything the pass does is made and, through the effect journal, undone
// when the guard goes, however the evaluation is left: stores to names, and
// with them their initialisation, kind and wave identity, waves, explicit
// wave indices, nodes, triggering claims, the random engine. So a pass
// computes with what it stored, and a function called in it, at any depth,
// is in it too. Passes nest.
//
// The scope's dryRun flag is set for the guard's lifetime and put back as it
// was found; it decides no effect (Resources::dryRun). The pass opens before
// the flag is set and its undos run after the flag is put back (members are
// made in order and destroyed in reverse); no undo reads the flag, so the
// order is kept only so that it stays one fixed order.
class DryRunGuard {
public:
    explicit DryRunGuard(Resources& scope) : dryRun_(scope.dryRun, true) {}

    // Held by a scope only, as its pass (effectJournal::Pass).
    DryRunGuard(const DryRunGuard&) = delete;
    DryRunGuard(DryRunGuard&&) = delete;
    DryRunGuard& operator=(const DryRunGuard&) = delete;
    DryRunGuard& operator=(DryRunGuard&&) = delete;
    static void* operator new(std::size_t) = delete;
    static void* operator new[](std::size_t) = delete;

private:
    effectJournal::Pass pass_;
    FlagGuard dryRun_;
};

}  // namespace velora

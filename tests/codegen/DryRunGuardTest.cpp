#include "codegen/DryRunGuard.hpp"

#include "frontend/GlobalResources.hpp"
#include "frontend/StaticResources.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <type_traits>

using namespace velora;

namespace {

template <typename T>
concept MadeOnTheHeap = requires { new T(std::declval<Resources&>()); };

}  // namespace

// Only a scope holds a guard, so passes end innermost first and a pass's
// end, which cannot fail, never runs where an exception may not pass.
static_assert(!std::is_copy_constructible_v<DryRunGuard> && !std::is_move_constructible_v<DryRunGuard> &&
              !std::is_copy_assignable_v<DryRunGuard> && !std::is_move_assignable_v<DryRunGuard>);
static_assert(!MadeOnTheHeap<DryRunGuard>);
static_assert(std::is_nothrow_destructible_v<DryRunGuard>);

TEST(DryRunGuard, MarksTheScopeAndTakesThePassBackHoweverItIsLeft)
{
    effectJournal::reset();
    auto scope = std::make_shared<GlobalResources>(std::make_shared<StaticResources>(nullptr));
    scope->addCvar("k", ValueKind::eNONE);
    scope->setCvar("k", 1, ValueKind::eNONE);
    try {
        const DryRunGuard guard(*scope);
        EXPECT_TRUE(scope->dryRun);
        EXPECT_TRUE(effectJournal::recording());
        scope->setCvar("k", 2, ValueKind::eNONE);
        throw std::runtime_error("left");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(scope->dryRun);
    EXPECT_FALSE(effectJournal::recording());
    EXPECT_EQ(scope->getCvar("k").value, Value(1.0));
}

/*
 * Checks PassGivenNames::choose, which gives a numbered name to a generator call, keyed by base
 * name, line and counter. A call may only take a number that is free or already its own, and only
 * an entering call (enter true) claims a free one. NameWalk gives the expected answer by trying
 * every number from the counter upward. A fixed scenario traces the cases one at a time. A long
 * random run then checks that the table's answers equal the walk's.
 */
#include "wavetable/GeneratorCallKey.hpp"
#include "wavetable/PassGivenNames.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using namespace velora;

namespace {

// Every call has a first argument of 32 and a second of k, so different k values give different
// call keys under the same base.
std::vector<Value> call(int32_t k)
{
    return {Value(int32_t{32}), Value(k)};
}

// What the table answers, found the slow way: every given name from the
// counter on, one after the other.
class NameWalk {
public:
    // From counter upward: a free number is returned, and recorded only when enter is set; a
    // number held by this call's key is returned as its own; a number held by another call is
    // passed by. Example: with 5 held by k=1, k=2 from 5 passes 5 and gets 6.
    int32_t choose(const std::string& base, const std::vector<Value>& arguments, int32_t line, int32_t counter,
                   bool enter)
    {
        // Calls are told apart only by this hash of base and arguments.
        const std::size_t key = hashGeneratorCall(base, arguments);
        for (;; ++counter) {
            const auto found = given_.find({base, line, counter});
            if (found == given_.end()) {
                if (enter) {
                    given_.emplace(std::make_tuple(base, line, counter), key);
                }
                return counter;
            }
            if (found->second == key) {
                return counter;
            }
        }
    }

private:
    // Maps base, line and counter to the key of the call holding that name.
    std::map<std::tuple<std::string, int32_t, int32_t>, std::size_t> given_;
};

}  // namespace

TEST(PassGivenNames, PassesByOtherCallsNamesAndFindsTheCallsOwn)
{
    struct Step {
        const char* what;
        int32_t k;
        int32_t line;
        int32_t counter;
        bool enter;
        int32_t expected;
    };
    const Step steps[] = {
        {"nothing given yet, outside a pass", 1, 3, 5, false, 5},
        {"a pass gives the counter", 1, 3, 5, true, 5},
        {"the next pass, counter taken back", 2, 3, 5, true, 6},
        {"and the next", 3, 3, 5, true, 7},
        {"a call's own name behind another's", 2, 3, 5, false, 6},
        {"a new call outside a pass enters nothing", 4, 3, 5, false, 8},
        {"so a pass may give that name", 5, 3, 5, true, 8},
        {"the first call again", 1, 3, 5, true, 5},
        {"another line gives nothing of this one's", 2, 4, 5, true, 5},
        {"from beyond the call's own name", 1, 3, 6, true, 9},
        {"the call's second name", 1, 3, 7, false, 9},
        {"its first still found from before it", 1, 3, 4, false, 4},
        {"a counter before every name given", 1, 3, 5, false, 5},
    };
    PassGivenNames names;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // SCOPED_TRACE labels any failure with the step's description.
        EXPECT_EQ(names.choose("sine", call(step.k), step.line, step.counter, step.enter), step.expected);
    }
    // Another base on the same line and counter has names of its own.
    EXPECT_EQ(names.choose("ramp", call(2), 3, 5, false), 5);
}

// Many passes over few lines and counters, with calls coming back, in and
// outside passes: the skips the table takes and shortens give what walking
// every name gives.
TEST(PassGivenNames, AnswersAsWalkingEveryGivenNameWould)
{
    // A fixed seed keeps the random run the same on every execution.
    std::mt19937 random(7);
    const auto pick = [&random](int32_t count) {
        return std::uniform_int_distribution<int32_t>(0, count - 1)(random);
    };
    PassGivenNames names;
    NameWalk walk;
    const std::string bases[] = {"sine", "sine_1"};
    for (int step = 0; step < 20000; ++step) {
        // Two bases, three lines, sixty counters and twelve argument values make collisions
        // frequent; three calls in four enter names.
        const std::string& base = bases[pick(2)];
        const int32_t line = pick(3);
        const int32_t counter = pick(60);
        const std::vector<Value> arguments = call(pick(12));
        const bool enter = pick(4) != 0;
        // The walk runs first on the same inputs, so both tables receive identical entries.
        const int32_t expected = walk.choose(base, arguments, line, counter, enter);
        // ASSERT stops at the first mismatch, since every later answer would depend on that
        // diverged state.
        ASSERT_EQ(names.choose(base, arguments, line, counter, enter), expected)
            << "step " << step << ": " << base << " line " << line << " from " << counter;
    }
}

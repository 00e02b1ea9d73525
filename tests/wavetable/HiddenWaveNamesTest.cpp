#include "wavetable/HiddenWaveNames.hpp"

#include "support/CompilerException.hpp"
#include "support/InternalFault.hpp"
#include "support/ThreadState.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velora {
namespace {

std::vector<int32_t> positions(const HiddenWaveNames& hidden, const std::string& name)
{
    const auto span = hidden.positionsOf(name);
    return {span.begin(), span.end()};
}

// Putting a wave back needs the room an undo relies on; without it the
// compile ends with an internal compiler error instead of the process, and
// the lists stay as they were.
TEST(HiddenWaveNames, PutBackWithoutRoomEndsTheCompileNotTheProcess)
{
    const CompileStateScope compile;
    HiddenWaveNames hidden;
    hidden.hide("w", 4);
    hidden.hide("w", 9);
    ASSERT_TRUE(hidden.reveal("w", 4));
    hidden.putBack("w", 4);
    EXPECT_EQ(positions(hidden, "w"), (std::vector<int32_t>{4, 9}));
    EXPECT_EQ(internalFault(), nullptr);

    hidden.makeRoom("v");
    hidden.putBack("v", 2);
    EXPECT_EQ(positions(hidden, "v"), (std::vector<int32_t>{2}));
    EXPECT_EQ(internalFault(), nullptr);

    // "w" is full again, and "u" never had room made.
    hidden.putBack("w", 6);
    hidden.putBack("u", 1);
    EXPECT_EQ(positions(hidden, "w"), (std::vector<int32_t>{4, 9}));
    EXPECT_TRUE(positions(hidden, "u").empty());
    EXPECT_STREQ(internalFault(), "a hidden wave was put back without the room made for it");
    EXPECT_THROW(
        {
            try {
                throwIfInternalFault();
            } catch (const CompilerException& e) {
                EXPECT_STREQ(e.what(), "Internal compiler error: a hidden wave was put back without the room made for it");
                throw;
            }
        },
        CompilerException);
}

// The next compile on the thread starts without the fault.
TEST(HiddenWaveNames, AFaultEndsOnlyItsOwnCompile)
{
    {
        const CompileStateScope compile;
        noteInternalFault("first");
        noteInternalFault("second");
        EXPECT_STREQ(internalFault(), "first");
    }
    const CompileStateScope next;
    EXPECT_EQ(internalFault(), nullptr);
    EXPECT_NO_THROW(throwIfInternalFault());
}

}  // namespace
}  // namespace velora

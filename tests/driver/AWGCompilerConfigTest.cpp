/*
 * Checks the values a default-constructed AWGCompilerConfig holds: sample rate NaN, fixed channel
 * counts and index, all 255 optimize bits set, debug off, unroll limit, and no listing, wavetable
 * file or wave cache.
 */
#include "support/AWGCompilerConfig.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace velora {
namespace {

// The settings the compile entry never changes are fixed by the defaults.
TEST(AWGCompilerConfig, DefaultsAreTheFixedSettings)
{
    const AWGCompilerConfig config;
    // NaN never compares equal to anything, so isnan is the only way to check it.
    EXPECT_TRUE(std::isnan(config.sampleRate));
    EXPECT_EQ(config.playChannels, 2);
    EXPECT_EQ(config.auxPlayChannels, 4);
    EXPECT_EQ(config.channelGrouping, 1);
    EXPECT_EQ(config.deviceIndex, 0);
    EXPECT_EQ(config.optimizeFlags, 255u);
    EXPECT_EQ(config.debugFlags, 0u);
    EXPECT_EQ(config.maxUnroll, 131072);
    EXPECT_FALSE(config.reparseAsmList || config.sourceLineComments || config.compressSections);
    EXPECT_FALSE(config.asmListFile || config.wavetableFile);
    EXPECT_EQ(config.waveCacheSize, 0);
    EXPECT_TRUE(config.waveCacheDir.empty());
}

}  // namespace
}  // namespace velora

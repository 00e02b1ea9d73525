/*
 * Pins the hand-written node path matchers. matchDevicePrefix splits "/<number>/<rest>",
 * matchNumberedNode returns the number after a given leading name, isSineOscSelect recognises one
 * leaf, and parsePathNumber converts a number that must fit 32 bits. Fixed cases cover the edges,
 * and a seeded random run compares every matcher with the std::regex it stands for.
 * Million-character inputs check that long paths still give the same answers.
 */
#include "builtins/NodePathPatterns.hpp"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <stdexcept>
#include <string>

namespace velora {
namespace {

TEST(NodePathPatterns, DevicePrefix)
{
    // The rest must be word characters or slashes and end in a word character, so it has at least
    // two characters and may start with a slash, as "/0//a" shows.
    const struct {
        const char* path;
        const char* device;  // null: no match
        const char* rest;
    } cases[] = {
        {"/0/sigouts/0/on", "0", "sigouts/0/on"},
        {"/12/ab", "12", "ab"},
        {"/1/a/b_c/9", "1", "a/b_c/9"},
        {"/0/a", nullptr, nullptr},                // rest needs two characters
        {"/0/sigouts/0/on/", nullptr, nullptr},    // rest may not end in a slash
        {"/0/sig-outs", nullptr, nullptr},         // '-' is not a word character
        {"0/sigouts/0/on", nullptr, nullptr},
        {"//sigouts", nullptr, nullptr},
        {"/x/sigouts", nullptr, nullptr},
        {"/0sigouts", nullptr, nullptr},
        {"/0//a", "0", "/a"},
        {"/0/\xC3\xA9t\xC3\xA9", nullptr, nullptr},  // non-ASCII letters are not word characters
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto match = matchDevicePrefix(c.path);
        ASSERT_EQ(match.has_value(), c.device != nullptr);
        if (match) {
            EXPECT_EQ(match->device, c.device);
            EXPECT_EQ(match->rest, c.rest);
        }
    }
}

// Names match in any case and the number is returned as written. The number must be followed by a
// slash, and the remainder may not hold a newline, since the regex's .* stops at one.
TEST(NodePathPatterns, NumberedNodesIgnoreCase)
{
    EXPECT_EQ(matchNumberedNode("awgs/3/outputs/0/gains/1", "awgs"), "3");
    EXPECT_EQ(matchNumberedNode("AWGS/10/", "awgs"), "10");
    EXPECT_EQ(matchNumberedNode("Sines/5/phaseshift", "sines"), "5");
    EXPECT_FALSE(matchNumberedNode("awgs/3", "awgs"));
    EXPECT_FALSE(matchNumberedNode("awgs//x", "awgs"));
    EXPECT_FALSE(matchNumberedNode("xawgs/3/x", "awgs"));
    EXPECT_FALSE(matchNumberedNode("awgs/3/x\ny", "awgs"));
    EXPECT_FALSE(matchNumberedNode("sines/3/x", "awgs"));

    // The whole path must be exactly that leaf, with leading zeros allowed in the number.
    EXPECT_TRUE(isSineOscSelect("sines/3/oscselect"));
    EXPECT_TRUE(isSineOscSelect("SINES/03/OscSelect"));
    EXPECT_FALSE(isSineOscSelect("sines/3/oscselect/"));
    EXPECT_FALSE(isSineOscSelect("sines/x/oscselect"));
    EXPECT_FALSE(isSineOscSelect("sines/3/phaseshift"));
}

TEST(NodePathPatterns, NumbersBeyond32BitsAreOutOfRange)
{
    // Leading zeros are skipped before the range check; anything above 4294967295 throws
    // std::out_of_range, even a thousand-digit number.
    EXPECT_EQ(parsePathNumber("0"), 0u);
    EXPECT_EQ(parsePathNumber("0004294967295"), 4294967295u);
    EXPECT_THROW(parsePathNumber("4294967296"), std::out_of_range);
    EXPECT_THROW(parsePathNumber(std::string(1000, '9')), std::out_of_range);
}

// The matchers agree with the regular expressions they stand for, on many
// short paths built from the pieces that matter.
TEST(NodePathPatterns, AgreeWithRegularExpressions)
{
    const std::regex device("/([0-9]+)/([\\w/]+[\\w])");
    const std::regex awgs("awgs/([0-9]+)/.*", std::regex::icase);
    const std::regex sines("sines/([0-9]+)/.*", std::regex::icase);
    const std::regex oscSelect("sines/[0-9]+/oscselect", std::regex::icase);
    // The slash appears twice to weight it. The hyphen and newline are not word characters, and
    // the mixed-case names exercise the icase matchers.
    const char* pieces[] = {"/", "/", "0", "12", "a", "_", "-", "\n", "awgs", "AwGs", "sines", "SINES", "oscselect", "OSCselect"};
    // A fixed seed makes the 20000 paths the same on every run.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    // Zero pieces gives the empty path.
    std::uniform_int_distribution<int> length(0, 7);
    for (int i = 0; i < 20000; ++i) {
        std::string path;
        for (int n = length(random); n > 0; --n) {
            path += pieces[pick(random)];
        }
        SCOPED_TRACE(path);
        std::smatch match;
        const bool deviceMatch = std::regex_match(path, match, device);
        const auto prefixed = matchDevicePrefix(path);
        // ASSERT stops at the first disagreement, so the trace shows one offending path.
        ASSERT_EQ(prefixed.has_value(), deviceMatch);
        if (deviceMatch) {
            EXPECT_EQ(prefixed->device, match[1].str());
            EXPECT_EQ(prefixed->rest, match[2].str());
        }
        ASSERT_EQ(matchNumberedNode(path, "awgs").has_value(), std::regex_match(path, awgs));
        ASSERT_EQ(matchNumberedNode(path, "sines").has_value(), std::regex_match(path, sines));
        ASSERT_EQ(isSineOscSelect(path), std::regex_match(path, oscSelect));
    }
}

TEST(NodePathPatterns, MillionCharacterPaths)
{
    // A million characters of rest are kept whole, and a trailing slash still fails, as does a
    // million-digit number with no rest. "oscselec" stops one letter short, so the last check must
    // be false.
    const std::string body(1000000, 'a');
    const auto prefixed = matchDevicePrefix("/0/" + body);
    ASSERT_TRUE(prefixed);
    EXPECT_EQ(prefixed->rest.size(), body.size());
    EXPECT_FALSE(matchDevicePrefix("/0/" + body + "/"));
    EXPECT_FALSE(matchDevicePrefix("/" + std::string(1000000, '1') + "/"));
    EXPECT_EQ(matchNumberedNode("awgs/1/" + body, "awgs"), "1");
    EXPECT_FALSE(isSineOscSelect("sines/" + std::string(1000000, '2') + "/oscselec"));
}

}  // namespace
}  // namespace velora

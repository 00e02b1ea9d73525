/*
 * Checks the encodings that the metadata builders produce: little-endian int32 tables, node lists,
 * argument and version records, and zlib-compressed text. directNode and namedNode build node map
 * entries holding either a direct address or a name with an index. nodes() encodes these entries
 * directly. nodesJson also takes a NodeUsage map from each entry to its set of mode numbers.
 */
#include "driver/MetadataSections.hpp"

#include "support/Exception.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <stdexcept>

namespace velora {
namespace {

using namespace std::string_literals;

NodeMapEntry directNode(uint32_t address, int32_t kind)
{
    return NodeMapEntry(std::make_unique<DirectAddrNodeMapData>(address), kind);
}

NodeMapEntry namedNode(const std::string& name, std::vector<int32_t> index)
{
    return NodeMapEntry(std::make_unique<VirtAddrNodeMapData>(name, std::move(index)), 0);
}

TEST(MetadataSections, FileNameIsTheLastPathElement)
{
    EXPECT_EQ(metadata::fileName("output"), "output");
    EXPECT_EQ(metadata::fileName("/tmp/x/prog.elf"), "prog.elf");
    EXPECT_EQ(metadata::fileName(""), "");
}

TEST(MetadataSections, IntegerSectionsAreLittleEndianInt32)
{
    // Each int becomes four little-endian bytes, so -1 becomes ff ff ff ff.
    const std::vector<int> lineNumbers{0, 0, 2, 4, -1};
    EXPECT_EQ(metadata::lineTable(lineNumbers),
              "\0\0\0\0\0\0\0\0\2\0\0\0\4\0\0\0\xff\xff\xff\xff"s);
    // The image lends the table's memory instead of the copy.
    EXPECT_EQ(metadata::lineTableBytes(lineNumbers), metadata::lineTable(lineNumbers));
    EXPECT_EQ(metadata::channels({0x0F, 1}), "\x0f\0\0\0\1\0\0\0"s);
    // 2.4e9 as float32 is 0x4F0F0D18.
    EXPECT_EQ(metadata::sampleRate(2.4e9), "\x18\x0d\x0f\x4f"s);
}

TEST(MetadataSections, NodesOfBrenloTargetsAreAddressAndSize)
{
    EXPECT_EQ(metadata::nodesSectionName(AwgDeviceType::MELKA), std::string(".nodes"));
    EXPECT_EQ(metadata::nodesSectionName(AwgDeviceType::MELKD), std::string(".nodes"));
    EXPECT_EQ(metadata::nodesSectionName(AwgDeviceType::VESKA), std::string(".nodes_json"));
    // Each node becomes two little-endian words, the address then the size. Here kinds 0 and 3
    // give sizes 1 and 2.
    EXPECT_EQ(metadata::nodes({directNode(0x1000, 0), directNode(0x2004, 3)}),
              "\x00\x10\0\0\1\0\0\0\x04\x20\0\0\2\0\0\0"s);
}

TEST(MetadataSections, NodesJsonListsModesInAscendingOrder)
{
    const std::vector<NodeMapEntry> used{directNode(4096, 0), namedNode("osc", {1, 2})};
    metadata::NodeUsage usage;
    usage.emplace(used[0], std::set<int>{0});
    // The modes are inserted out of order. The set sorts them, so the JSON lists 0, 1 and 2 as
    // soft, direct and custom.
    usage.emplace(used[1], std::set<int>{2, 0, 1});
    EXPECT_EQ(metadata::nodesJson(used, usage),
              R"({"nodes":[{"directAddress":4096,"size":1,"modes":["soft"]},)"
              R"({"name":"osc","index":[1,2],"size":1,"modes":["soft","direct","custom"]}]})");
    // With no used nodes, the nodes member is an empty array rather than being omitted.
    EXPECT_EQ(metadata::nodesJson({}, {}), R"({"nodes":[]})");
}

TEST(MetadataSections, NodesJsonRefusesUnknownNodesAndModes)
{
    const std::vector<NodeMapEntry> used{directNode(4096, 0)};
    try {
        // A used node that is missing from the usage map makes the lookup throw std::out_of_range,
        // and the exact message text is checked.
        metadata::nodesJson(used, {});
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid unordered_map<K, T> key");
    }
    metadata::NodeUsage usage;
    usage.emplace(used[0], std::set<int>{3});
    // Mode 3 is not a known mode, so this also throws std::out_of_range.
    EXPECT_THROW(metadata::nodesJson(used, usage), std::out_of_range);
}

TEST(MetadataSections, ArgumentsAreAPropertyTreeJson)
{
    // With no waves, the waves member is an empty string instead of an array. Slashes in paths are
    // escaped as \/.
    EXPECT_EQ(metadata::arguments("output", {}), "{\"destination\":\"output\",\"waves\":\"\"}\n");
    EXPECT_EQ(metadata::arguments("/a/b.elf", {"/w/x.csv", "/w"}),
              "{\"destination\":\"\\/a\\/b.elf\",\"waves\":[\"\\/w\\/x.csv\",\"\\/w\"]}\n");
    EXPECT_EQ(metadata::arguments("", {}), "{\"destination\":\"\",\"waves\":\"\"}\n");
}

TEST(MetadataSections, VersionSectionsNameTheGeneration)
{
    metadata::TargetVersion target;
    target.bitstreamVersion = 0x2A;
    const Version compiler{1, 2, 3};
    const struct {
        AwgDeviceType kind;
        const char* name;
        const char* tag;
    } kinds[] = {
        {AwgDeviceType::MELKA, "brenlo", "bren"},   {AwgDeviceType::MELKD, "brenlo", "bren"},
        {AwgDeviceType::VESKA, "dastro", "dast"},   {AwgDeviceType::LUNDEA, "folvar", "folv"},
        {AwgDeviceType::LUNDEB, "folvar", "folv"},  {AwgDeviceType::LUNDEC_SG, "folvar", "folv"},
        {AwgDeviceType::NONE, "brenlo", "bren"},
    };
    for (const auto& k : kinds) {
        target.kind = k.kind;
        EXPECT_EQ(metadata::versionJson(compiler, target),
                  std::string("{\"compiler\":\"16908291\",\"target\":\"") + k.name + "\",\"bitstream\":\"42\"}\n");
        // The binary form is the packed version as a little-endian int32, then a four-letter tag,
        // then the bitstream version as eight little-endian bytes. NONE falls back to the brenlo
        // name and tag.
        EXPECT_EQ(metadata::versionBin(compiler, target), "\x03\0\x02\x01"s + k.tag + "\x2a\0\0\0\0\0\0\0"s);
    }
}

TEST(MetadataSections, VersionJsonAddsTriggeringAndRequiredOptions)
{
    metadata::TargetVersion target;
    target.kind = AwgDeviceType::VESKA;
    // Trigger source 2 adds "tandem", 1 adds "dio", and 3 adds no member. The required options
    // come out sorted.
    target.externalTriggerSource = 2;
    target.requiredOptions = {"PC", "ME"};
    EXPECT_EQ(metadata::versionJson({0, 0, 1}, target),
              "{\"compiler\":\"1\",\"target\":\"dastro\",\"bitstream\":\"0\","
              "\"external_triggering\":\"tandem\",\"required_options\":[\"ME\",\"PC\"]}\n");
    target.externalTriggerSource = 1;
    target.requiredOptions.clear();
    EXPECT_EQ(metadata::versionJson({0, 0, 1}, target),
              "{\"compiler\":\"1\",\"target\":\"dastro\",\"bitstream\":\"0\",\"external_triggering\":\"dio\"}\n");
    target.externalTriggerSource = 3;
    EXPECT_EQ(metadata::versionJson({0, 0, 1}, target), "{\"compiler\":\"1\",\"target\":\"dastro\",\"bitstream\":\"0\"}\n");
}

TEST(MetadataSections, CompressedSectionsInflateBackToTheText)
{
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        text += "\tnop // line " + std::to_string(i) + "\n";
    }
    // Both a large repetitive text and an empty text must survive the round trip through zlib.
    for (const std::string& original : {text, std::string()}) {
        const std::string compressed = metadata::compressSection(original, "out");
        ASSERT_GE(compressed.size(), 2u);
        EXPECT_EQ(static_cast<unsigned char>(compressed[0]), 0x78);  // zlib header
        // One spare byte keeps the buffer non-empty in the empty case. uncompress then sets length
        // to the number of bytes it actually wrote.
        std::string inflated(original.size() + 1, '\0');
        uLongf length = inflated.size();
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &length,
                             reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()),
                  Z_OK);
        inflated.resize(length);
        EXPECT_EQ(inflated, original);
    }
}

}  // namespace
}  // namespace velora

/*
 * Checks the node maps built for each AWG kind: their sizes, the share each builder block or row
 * contributes, uniqueness of paths, addresses and virtual register names, and a set of looked-up
 * entries. MELKA and MELKD entries carry a DirectAddrNodeMapData with a register address. VESKA,
 * LUNDEA and LUNDEB entries carry a VirtAddrNodeMapData with a register name and an index list,
 * and the two helpers below cast to one or the other. The sums test rebuilds each map piece by
 * piece through addDirectBlock, addDirectFamily and addVirtualRow, because the finished maps hide
 * duplicates.
 */
#include "builtins/NodeMapBuilders.hpp"
#include "builtins/NodeMapTables.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velora {
namespace {

// dynamic_cast to a reference throws std::bad_cast when the entry holds the other data kind, so a
// wrongly typed entry fails the test instead of being misread.
std::uint32_t addressOf(const NodeMapEntry& entry)
{
    return dynamic_cast<const DirectAddrNodeMapData&>(*entry.data).directAddress;
}

// Same cast as addressOf, for entries of the virtual maps.
const VirtAddrNodeMapData& virtualOf(const NodeMapEntry& entry)
{
    return dynamic_cast<const VirtAddrNodeMapData&>(*entry.data);
}

TEST(NodeMaps, EntryCountPerMap)
{
    EXPECT_EQ(createNodeMapMELKA()->size(), 566u);
    EXPECT_EQ(createNodeMapMELKD()->size(), 209u);
    EXPECT_EQ(createNodeMapVESKA()->size(), 186u);
    EXPECT_EQ(createNodeMapLUNDEA()->size(), 4u);
    EXPECT_EQ(createNodeMapLUNDEB()->size(), 72u);
}

TEST(NodeMaps, EachKindGetsItsMap)
{
    EXPECT_EQ(createNodeMap(AwgDeviceType::MELKA)->size(), 566u);
    EXPECT_EQ(createNodeMap(AwgDeviceType::VESKA)->size(), 186u);
    EXPECT_EQ(createNodeMap(AwgDeviceType::MELKD)->size(), 209u);
    EXPECT_EQ(createNodeMap(AwgDeviceType::LUNDEA)->size(), 4u);
    EXPECT_EQ(createNodeMap(AwgDeviceType::LUNDEB)->size(), 72u);
    // LUNDEC_SG gets a map of the same size as LUNDEB.
    EXPECT_EQ(createNodeMap(AwgDeviceType::LUNDEC_SG)->size(), 72u);
}

// Counted by hand from the register documentation: instances x leaves.
TEST(NodeMaps, EntryCountPerDirectBlock)
{
    // One count per block, in the order directNodeBlocks returns them; a reordered or added block
    // fails the size check below before any count is compared.
    const std::size_t expected[] = {
        8 * 10,  // demods
        33,      // scopes/0
        2 * 8,   // sigins
        2 * 5,   // sigouts
        2 * 16,  // sigouts mixer
        2 * 36,  // mods
        2 * 9,   // boxcars
        2 * 12,  // outputpwas
        2 * 10,  // inputpwas
        4 * 22,  // pids
        19,      // awgs/0
        2 * 11,  // awgs/0/triggers
        2 * 4,   // awgs/0/auxtriggers
        2 * 2,   // awgs/0/outputs
        4 * 7,   // auxouts
        4 * 3,   // triggers/in
        4 * 5,   // triggers/out
        2 * 11,  // aucarts
        2 * 13,  // aupolars
        3,       // scopes/0/stream
    };
    const auto blocks = directNodeBlocks();
    // ASSERT keeps expected[i] in bounds for the loop.
    ASSERT_EQ(blocks.size(), std::size(expected));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(blocks[i].prefix);
        NodeMap map;
        addDirectBlock(map, blocks[i]);
        EXPECT_EQ(map.size(), expected[i]);
    }
}

// The builders replace an entry stored twice, so only the sum of the parts
// against the whole shows a path that two rows produce.
TEST(NodeMaps, NoPathIsProducedTwice)
{
    // Running totals of what the separate parts add to each direct map.
    std::size_t melka = 0;
    std::size_t melkd = 0;
    for (const DirectBlock& block : directNodeBlocks()) {
        NodeMap map;
        addDirectBlock(map, block);
        melka += map.size();
        // A block flagged eMELKA_AND_MELKD counts toward both maps; any other block counts only
        // toward MELKA.
        melkd += block.maps == DirectMaps::eMELKA_AND_MELKD ? map.size() : 0;
    }
    for (const DirectFamily& family : directNodeFamilies()) {
        // A family carries an optional range per map. Pairing each range with a pointer to its
        // total lets one body add to whichever map the range belongs to, and an empty range adds
        // nothing.
        for (const auto& [range, total] : {std::pair{family.melka, &melka}, std::pair{family.melkd, &melkd}}) {
            if (range) {
                NodeMap map;
                addDirectFamily(map, family, *range);
                *total += map.size();
            }
        }
    }
    // A path produced twice is stored once, so the finished map would come out smaller than the
    // sum.
    EXPECT_EQ(melka, createNodeMapMELKA()->size());
    EXPECT_EQ(melkd, createNodeMapMELKD()->size());

    // The expected totals are the sizes pinned in EntryCountPerMap.
    const struct {
        std::span<const VirtualRow> rows;
        std::size_t size;
    } virtualMaps[] = {{veskaNodeRows(), 186}, {lundeaNodeRows(), 4}, {lundebNodeRows(), 72}};
    for (const auto& [rows, size] : virtualMaps) {
        std::size_t sum = 0;
        for (const VirtualRow& row : rows) {
            NodeMap map;
            addVirtualRow(map, row);
            sum += map.size();
        }
        EXPECT_EQ(sum, size);
    }
}

// A wrong base or step shows as two nodes on one register, or as a 64-bit
// node whose upper word is another node's register.
TEST(NodeMaps, DirectAddressesDoNotOverlap)
{
    for (const auto& [name, map] : {std::pair{"MELKA", createNodeMapMELKA()}, std::pair{"MELKD", createNodeMapMELKD()}}) {
        SCOPED_TRACE(name);
        // Maps each address to the first path seen on it.
        std::map<std::uint32_t, std::string> owners;
        for (const auto& [path, entry] : *map) {
            // emplace keeps the existing owner and returns inserted false when the address is
            // taken, so the iterator points at the clashing path.
            const auto [it, inserted] = owners.emplace(addressOf(entry), path);
            EXPECT_TRUE(inserted) << path << " shares its address with " << it->second;
        }
        for (const auto& [path, entry] : *map) {
            // A two-word node also takes the register at its address plus 4, which no other entry
            // may own.
            if (entry.sizeInWords() == 2) {
                const auto upper = owners.find(addressOf(entry) + 4);
                EXPECT_TRUE(upper == owners.end()) << path << " overlaps " << upper->second;
            }
        }
    }
}

TEST(NodeMaps, VirtualEntriesAreDistinct)
{
    for (const auto& [name, map] : {std::pair{"VESKA", createNodeMapVESKA()}, std::pair{"LUNDEA", createNodeMapLUNDEA()},
                                    std::pair{"LUNDEB", createNodeMapLUNDEB()}}) {
        SCOPED_TRACE(name);
        // Keyed by register name together with its index list, so two paths naming the same
        // indexed register collide.
        std::map<std::pair<std::string, std::vector<std::int32_t>>, std::string> owners;
        for (const auto& [path, entry] : *map) {
            const auto& data = virtualOf(entry);
            const auto [it, inserted] = owners.emplace(std::pair{data.name, data.index}, path);
            EXPECT_TRUE(inserted) << path << " names the register of " << it->second;
        }
    }
}

TEST(NodeMaps, MelkdSharesMelkaEntries)
{
    const auto melka = createNodeMapMELKA();
    const auto melkd = createNodeMapMELKD();
    std::vector<std::string> own;
    // Any MELKD path also found in MELKA must hold an equal entry; the paths MELKA lacks are
    // collected.
    for (const auto& [path, entry] : *melkd) {
        const auto found = melka->find(path);
        if (found == melka->end()) {
            own.push_back(path);
        } else {
            EXPECT_EQ(found->second, entry) << path;
        }
    }
    // Exactly one MELKD path is its own, and AbsentPaths checks that MELKA lacks it.
    EXPECT_EQ(own, std::vector<std::string>{"qas/0/integration/length"});
}

// One looked-up direct entry; an empty value means the entry has none.
struct DirectExample {
    const char* map;
    const char* path;
    std::uint32_t address;
    std::int32_t kind;
    std::optional<std::int32_t> value;
};

TEST(NodeMaps, DirectExamples)
{
    // The rows trace the builders' strides. demods/0/oscselect sits at 0x1510 and demods/7 at
    // 0x1890, 7 x 0x80 higher, with values stepping by 4 from 0x30000040 to 0x3000005C.
    // oscs/1/freq and oscs/7/freq sit 8 bytes per index above 0x1400 and carry the values 8 and
    // 56.
    const DirectExample examples[] = {
        {"MELKA", "demods/3/timeconstant", 0x16A4, 2, {}},
        {"MELKA", "scopes/0/channels/1/limitupper", 0x1AB0, 2, {}},
        {"MELKA", "demods/7/phaseshift", 0x1898, 0, 0x3000024C},
        {"MELKA", "demods/0/oscselect", 0x1510, 0, 0x30000040},
        {"MELKA", "demods/7/oscselect", 0x1890, 0, 0x3000005C},
        {"MELKA", "oscs/1/freq", 0x1408, 4, 8},
        {"MELKA", "oscs/7/freq", 0x1438, 4, 56},
        {"MELKA", "outputpwas/1/samplecount", 0x43A0, 1, {}},
        {"MELKA", "pids/3/center", 0x4B74, 3, {}},
        {"MELKA", "mods/1/sidebands/1/enable", 0x2380, 0, {}},
        {"MELKA", "_/dios/0/output", 0x1C0C, 0, {}},
        {"MELKA", "sigouts/0/on", 0x1E00, 0, {}},
        {"MELKA", "sigins/1/range", 0x1DA8, 0, {}},
        {"MELKA", "sigouts/1/range", 0x1E44, 2, {}},
        {"MELKA", "triggers/in/2/level", 0xD944, 0, {}},
        {"MELKA", "awgs/0/triggers/1/level", 0x5240, 2, {}},
        {"MELKA", "aupolars/1/ops/1/scale", 0xEA6C, 2, {}},
        {"MELKD", "oscs/0/freq", 0x1400, 4, 0},
        {"MELKD", "qas/0/integration/length", 0x673C, 0, 52},
    };
    const auto melka = createNodeMapMELKA();
    const auto melkd = createNodeMapMELKD();
    for (const auto& e : examples) {
        SCOPED_TRACE(e.path);
        const auto entry = findNodeMapEntry(std::string(e.map) == "MELKA" ? *melka : *melkd, e.path);
        ASSERT_TRUE(entry);
        EXPECT_EQ(addressOf(*entry), e.address);
        EXPECT_EQ(entry->kind, e.kind);
        EXPECT_EQ(entry->value, e.value);
    }
    // Entries shared by both maps, checked against each map for the same address, kind and value.
    const DirectExample both[] = {
        {"", "sigouts/1/amplitudes/7", 0x207C, 2, {}},
        {"", "awgs/0/userregs/15", 0x509C, 0, {}},
        {"", "auxouts/3/preoffset", 0xD7C0, 3, {}},
        {"", "scopes/0/stream/enables/1", 0xEC04, 0, {}},
        {"", "scopes/0/stream/rate", 0xEC08, 0, {}},
        {"", "sigins/1/range", 0x1DA8, 0, {}},
        {"", "triggers/out/3/delay", 0xDA74, 2, {}},
    };
    for (const auto* map : {melka.get(), melkd.get()}) {
        for (const auto& e : both) {
            SCOPED_TRACE(e.path);
            const auto entry = findNodeMapEntry(*map, e.path);
            ASSERT_TRUE(entry);
            EXPECT_EQ(addressOf(*entry), e.address);
            EXPECT_EQ(entry->kind, e.kind);
            EXPECT_EQ(entry->value, e.value);
        }
    }
}

// One looked-up virtual entry; index holds the path's numbers in order, left to right.
struct VirtualExample {
    const char* path;
    const char* name;
    std::vector<std::int32_t> index;
    std::int32_t kind;
    std::optional<std::int32_t> value;
};

TEST(NodeMaps, VirtualExamples)
{
    // Values come from the table rather than from one stride per leaf. OSCFREQ steps by 8 from 0
    // to 120 over oscs 0 to 15, while SINEOSCSEL falls from 168 at sines/3 to 156 at sines/6, and
    // SINEHARM rises from 164 at sines/4 to 176 at sines/7. oscs/phasereset has no numbers, so its
    // index is empty.
    const VirtualExample veska[] = {
        {"awgs/2/outputs/1/modulation/carriers/3/harmonic", "AWGMODHARM", {2, 1, 3}, 0, {}},
        {"awgs/3/outputs/1/gains/1", "AWGOUTGAIN", {3, 1, 1}, 2, {}},
        {"_/dios/0/output", "DIOOUTPUT", {0}, 0, {}},
        {"oscs/phasereset", "OSCPHASERST", {}, 0, 136},
        {"oscs/0/freq", "OSCFREQ", {0}, 4, 0},
        {"oscs/15/freq", "OSCFREQ", {15}, 4, 120},
        {"sines/2/phaseshift", "SINEPHASE", {2}, 5, 160},
        {"sines/3/phaseshift", "SINEPHASE", {3}, 5, 172},
        {"sines/3/oscselect", "SINEOSCSEL", {3}, 0, 168},
        {"sines/6/oscselect", "SINEOSCSEL", {6}, 0, 156},
        {"sines/4/harmonic", "SINEHARM", {4}, 0, 164},
        {"sines/7/harmonic", "SINEHARM", {7}, 0, 176},
        {"sines/7/enables/1", "SINEENABLE", {7, 1}, 0, {}},
        {"sines/5/amplitudes/0", "SINEAMPL", {5, 0}, 2, {}},
    };
    const VirtualExample lundea[] = {{"qachannels/3/oscs/0/freq", "QAOSCFREQ", {3, 0}, 4, {}}};
    const VirtualExample lundeb[] = {
        {"sgchannels/7/oscs/7/freq", "SGOSCFREQ", {7, 7}, 4, {}},
        {"sgchannels/2/sines/0/phaseshift", "SGSINEPHASE", {2, 0}, 5, {}},
    };
    // Each case owns its freshly built map through the unique_ptr, which lives until the loop
    // ends.
    const struct {
        std::unique_ptr<NodeMap> map;
        std::span<const VirtualExample> examples;
    } cases[] = {{createNodeMapVESKA(), veska}, {createNodeMapLUNDEA(), lundea}, {createNodeMapLUNDEB(), lundeb}};
    for (const auto& c : cases) {
        for (const auto& e : c.examples) {
            SCOPED_TRACE(e.path);
            const auto entry = findNodeMapEntry(*c.map, e.path);
            ASSERT_TRUE(entry);
            EXPECT_EQ(virtualOf(*entry).name, e.name);
            EXPECT_EQ(virtualOf(*entry).index, e.index);
            EXPECT_EQ(entry->kind, e.kind);
            EXPECT_EQ(entry->value, e.value);
        }
    }
}

// Lookups are exact: a change of case, a leading or trailing slash, or an index one past the last
// instance all miss. MELKD lacks most of the MELKA families, and LUNDEA misses oscillator 1 as
// well as channel 4.
TEST(NodeMaps, AbsentPaths)
{
    const struct {
        AwgDeviceType kind;
        const char* path;
    } cases[] = {
        {AwgDeviceType::MELKA, "Oscs/0/freq"},
        {AwgDeviceType::MELKA, "/oscs/0/freq"},
        {AwgDeviceType::MELKA, "oscs/0/freq/"},
        {AwgDeviceType::MELKA, "oscs/8/freq"},
        {AwgDeviceType::MELKA, "qas/0/integration/length"},
        {AwgDeviceType::MELKA, "scopes/0/channels/2/limitupper"},
        {AwgDeviceType::MELKD, "oscs/1/freq"},
        {AwgDeviceType::MELKD, "demods/0/enable"},
        {AwgDeviceType::MELKD, "_/dios/0/output"},
        {AwgDeviceType::MELKD, "mods/0/enable"},
        {AwgDeviceType::VESKA, "sines/0/enables/2"},
        {AwgDeviceType::VESKA, "sines/8/oscselect"},
        {AwgDeviceType::VESKA, "oscs/16/freq"},
        {AwgDeviceType::LUNDEA, "qachannels/0/oscs/1/freq"},
        {AwgDeviceType::LUNDEA, "qachannels/4/oscs/0/freq"},
        {AwgDeviceType::LUNDEA, "_/dios/0/output"},
        {AwgDeviceType::LUNDEB, "sgchannels/0/sines/1/phaseshift"},
        {AwgDeviceType::LUNDEB, "sgchannels/8/oscs/0/freq"},
        {AwgDeviceType::LUNDEB, "_/dios/0/output"},
    };
    for (const auto& c : cases) {
        // A fresh map is built for every path through createNodeMap's dispatch.
        EXPECT_FALSE(findNodeMapEntry(*createNodeMap(c.kind), c.path)) << c.path;
    }
}

}  // namespace
}  // namespace velora

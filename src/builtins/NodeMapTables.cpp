/*
 * Expands the declarative node tables into NodeMap entries and chooses the map of a compile's AWG
 * kind. Placeholders "{…}" in path templates are replaced one at a time, left to right, by numbers
 * from inclusive ranges. Direct entries get a base address plus step-multiplied offsets. Virtual
 * entries get an index vector read back from the numbers of the finished path. Every entry goes
 * through store, so a path expanded twice keeps its later entry.
 */
#include "builtins/NodeMapTables.hpp"

#include "builtins/NodeMapBuilders.hpp"
#include "support/AwgDeviceMasks.hpp"

#include <cctype>
#include <stdexcept>
#include <utility>
#include <vector>

namespace velora {

namespace {

// The text with its first "{…}" placeholder replaced by the number.
std::string substituteFirst(const std::string& text, std::uint32_t number)
{
    const auto open = text.find('{');
    const auto close = text.find('}', open);
    // Searching for '}' from npos also yields npos, so a template without '{' lands here too; each
    // range a template repeats over needs its own placeholder.
    if (open == std::string::npos || close == std::string::npos) {
        throw std::logic_error("node path template '" + text + "' has no placeholder left");
    }
    return text.substr(0, open) + std::to_string(number) + text.substr(close + 1);
}

bool hasPlaceholder(const char* text)
{
    return std::string_view(text).find('{') != std::string_view::npos;
}

// The decimal numbers of a path, in order: its index vector.
std::vector<std::int32_t> numbersOf(const std::string& path)
{
    std::vector<std::int32_t> numbers;
    std::size_t i = 0;
    while (i < path.size()) {
        if (std::isdigit(static_cast<unsigned char>(path[i])) == 0) {
            ++i;
            continue;
        }
        std::int32_t number = 0;
        for (; i < path.size() && std::isdigit(static_cast<unsigned char>(path[i])) != 0; ++i) {
            // Each run of digits becomes one number, literal digits of the template included as
            // well as substituted ones: "a/2/b/15/c" gives {2, 15}.
            number = number * 10 + (path[i] - '0');
        }
        numbers.push_back(number);
    }
    return numbers;
}

void store(NodeMap& map, std::string path, NodeMapEntry entry)
{
    map.insert_or_assign(std::move(path), std::move(entry));
}

void expandVirtual(NodeMap& map, const VirtualRow& row, const std::string& path, std::size_t loop)
{
    // All placeholders are filled once loop reaches the number of ranges; ranges {0..1} and {0..3}
    // store eight paths, each value read at the first path number, or 0 when the path has none.
    if (loop == row.loops.size()) {
        std::vector<std::int32_t> index = numbersOf(path);
        const auto first = index.empty() ? 0u : static_cast<std::uint32_t>(index.front());
        store(map, path, makeVirtAddrEntry(row.name, std::move(index), row.kind, row.value.at(first)));
        return;
    }
    const NodeRepeat& range = row.loops[loop];
    for (std::uint32_t x = range.first; x <= range.last; ++x) {
        expandVirtual(map, row, substituteFirst(path, x), loop + 1);
    }
}

}  // namespace

std::optional<std::int32_t> NodeValueRule::at(std::uint32_t n) const
{
    switch (form) {
    case Form::eFIXED: return a;
    // linearValue(10, 4) gives 10, 14, 18 and 22 for n = 0 to 3.
    case Form::eLINEAR: return a + b * static_cast<std::int32_t>(n);
    case Form::ePARITY: return n % 2 == 0 ? a : b;
    case Form::eNONE: break;
    }
    return std::nullopt;
}

void addDirectBlock(NodeMap& map, const DirectBlock& block)
{
    // Ranges are inclusive, so a default NodeRepeat stores instance 0 only. Example: base 0x100, n
    // step 0x40, leaf offset 8 and m step 4 give n = 2, m = 1 the address 0x100 + 0x80 + 8 + 4 =
    // 0x18C.
    for (std::uint32_t n = block.n.first; n <= block.n.last; ++n) {
        const std::string prefix = hasPlaceholder(block.prefix) ? substituteFirst(block.prefix, n) : block.prefix;
        const std::uint32_t blockAddress = block.base + n * block.n.step;
        for (const DirectLeaf& leaf : block.leaves) {
            for (std::uint32_t m = leaf.m.first; m <= leaf.m.last; ++m) {
                const std::string rest = hasPlaceholder(leaf.leaf) ? substituteFirst(leaf.leaf, m) : leaf.leaf;
                const std::uint32_t address = blockAddress + leaf.offset + m * leaf.m.step;
                // The value rule reads the block's instance n, never the leaf's m, so all repeats
                // of one leaf within a block share a value.
                store(map, prefix + "/" + rest, makeDirectAddrEntry(address, leaf.kind, leaf.value.at(n)));
            }
        }
    }
}

void addDirectFamily(NodeMap& map, const DirectFamily& family, const NodeRepeat& range)
{
    for (std::uint32_t n = range.first; n <= range.last; ++n) {
        const std::string path = hasPlaceholder(family.path) ? substituteFirst(family.path, n) : family.path;
        store(map, path, makeDirectAddrEntry(family.base + n * range.step, family.kind, family.value.at(n)));
    }
}

void addVirtualRow(NodeMap& map, const VirtualRow& row)
{
    expandVirtual(map, row, row.path, 0);
}

NodeMapEntry makeDirectAddrEntry(std::uint32_t address, std::int32_t kind, std::optional<std::int32_t> value)
{
    return NodeMapEntry(std::make_unique<DirectAddrNodeMapData>(address), kind, value);
}

NodeMapEntry makeVirtAddrEntry(std::string name, std::vector<std::int32_t> index, std::int32_t kind,
                               std::optional<std::int32_t> value)
{
    return NodeMapEntry(std::make_unique<VirtAddrNodeMapData>(std::move(name), std::move(index)), kind, value);
}

std::unique_ptr<NodeMap> createNodeMap(AwgDeviceType kind)
{
    struct KindMap {
        AwgDeviceMask kinds;
        std::unique_ptr<NodeMap> (*create)();
    };
    static constexpr KindMap kMaps[] = {
        {awgmask::kMelka, createNodeMapMELKA}, {awgmask::kVeska, createNodeMapVESKA},
        {awgmask::kMelkd, createNodeMapMELKD}, {awgmask::kLundea, createNodeMapLUNDEA},
    };
    // The first mask containing the kind wins; any kind outside all four masks gets the LUNDEB
    // map.
    for (const KindMap& map : kMaps) {
        if (isKindInMask(kind, map.kinds)) {
            return map.create();
        }
    }
    // LUNDEB's map also serves LUNDEC (SG).
    return createNodeMapLUNDEB();
}

}  // namespace velora

/*
 * Hashing, copying, JSON output and equality for node map data held either as a direct address or
 * as a name with an index list; hash and equals read the same fields, so equal data hash equal.
 */
#include "support/NodeMapData.hpp"

#include <boost/container_hash/hash.hpp>
#include <boost/json/array.hpp>

namespace velora {

std::size_t DirectAddrNodeMapData::hash() const
{
    std::size_t seed = 0;
    boost::hash_combine(seed, directAddress);
    return seed;
}

std::unique_ptr<NodeMapData> DirectAddrNodeMapData::clone() const
{
    return std::make_unique<DirectAddrNodeMapData>(*this);
}

void DirectAddrNodeMapData::toJson(boost::json::object& json) const
{
    json["directAddress"] = static_cast<std::uint64_t>(directAddress);
}

bool DirectAddrNodeMapData::equals(const NodeMapData& other) const
{
    // other must be a DirectAddrNodeMapData; the static_cast does not check it.
    return directAddress == static_cast<const DirectAddrNodeMapData&>(other).directAddress;
}

std::size_t VirtAddrNodeMapData::hash() const
{
    std::size_t seed = 0;
    // The name, then the index list in its order, feed one seed.
    boost::hash_combine(seed, name);
    boost::hash_combine(seed, index);
    return seed;
}

std::unique_ptr<NodeMapData> VirtAddrNodeMapData::clone() const
{
    return std::make_unique<VirtAddrNodeMapData>(*this);
}

void VirtAddrNodeMapData::toJson(boost::json::object& json) const
{
    json["name"] = name;
    boost::json::array indices;
    indices.reserve(index.size());
    // Each index is written as a signed 64-bit JSON integer.
    for (const std::int32_t i : index) {
        indices.emplace_back(static_cast<std::int64_t>(i));
    }
    json["index"] = std::move(indices);
}

bool VirtAddrNodeMapData::equals(const NodeMapData& other) const
{
    // other must also be a VirtAddrNodeMapData.
    const auto& that = static_cast<const VirtAddrNodeMapData&>(other);
    return name == that.name && index == that.index;
}

}  // namespace velora

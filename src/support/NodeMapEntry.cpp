/*
 * Implements copying, comparison, word size, JSON and hashing for NodeMapEntry, plus an exact map
 * look-up. Copies deep-clone the polymorphic address data through clone(), so no two entries share
 * it. Equality compares kind and value first, then the data's dynamic type, and only then calls
 * equals(), which expects both sides to be of one type.
 */
#include "support/NodeMapEntry.hpp"

#include <boost/container_hash/hash.hpp>

#include <stdexcept>
#include <typeinfo>

namespace velora {

NodeMapEntry::NodeMapEntry(std::unique_ptr<NodeMapData> data, std::int32_t kind, std::optional<std::int32_t> value)
    : data(std::move(data)), kind(kind), value(value)
{
    // Only a moved-from entry may lack data; a constructed one never does.
    if (!this->data) {
        throw std::invalid_argument("a node-map entry needs its address data");
    }
}

NodeMapEntry::NodeMapEntry(const NodeMapEntry& other)
    : data(other.data ? other.data->clone() : nullptr), kind(other.kind), value(other.value)
{
}

NodeMapEntry& NodeMapEntry::operator=(const NodeMapEntry& other)
{
    if (this != &other) {
        data = other.data ? other.data->clone() : nullptr;
        kind = other.kind;
        value = other.value;
    }
    return *this;
}

bool NodeMapEntry::operator==(const NodeMapEntry& other) const
{
    if (kind != other.kind || value != other.value) {
        return false;
    }
    // A moved-from entry has no data; it equals only another such entry.
    if (!data || !other.data) {
        return !data && !other.data;
    }
    // The typeid check must come first, since equals() is only valid for the same dynamic type.
    return typeid(*data) == typeid(*other.data) && data->equals(*other.data);
}

std::uint32_t NodeMapEntry::sizeInWords() const
{
    // For example, eNODE_FREQUENCY (4) gives 2 and eNODE_PHASE (5) gives 1.
    return kind == eNODE_INT64 || kind == eNODE_FLOAT64 || kind == eNODE_FREQUENCY ? 2 : 1;
}

boost::json::object NodeMapEntry::toJson() const
{
    boost::json::object json;
    if (data) {
        data->toJson(json);
    }
    // Written after the data's keys, so it replaces any "size" key the data set.
    json["size"] = static_cast<std::uint64_t>(sizeInWords());
    return json;
}

std::size_t NodeMapEntry::hash() const
{
    std::size_t seed = 0;
    boost::hash_combine(seed, data ? data->hash() : std::size_t{0});
    // Kind enters only through the word size, so INT64 and FLOAT64 entries with equal data and
    // value hash alike; equal entries still hash equal.
    boost::hash_combine(seed, sizeInWords());
    if (value) {
        boost::hash_combine(seed, *value);
    }
    return seed;
}

std::optional<NodeMapEntry> findNodeMapEntry(const NodeMap& map, const std::string& path)
{
    const auto it = map.find(path);
    if (it == map.end()) {
        return std::nullopt;
    }
    // Copying out of the map clones the data, so the result outlives changes to the map.
    return it->second;
}

}  // namespace velora

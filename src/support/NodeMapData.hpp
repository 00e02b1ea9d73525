#pragma once

#include <boost/json/object.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velora {

// Where a node setting lives for the sequencer: a register address or a
// symbolic name with instance indices, depending on the AWG kind.
class NodeMapData {
public:
    virtual ~NodeMapData() = default;
    virtual std::size_t hash() const = 0;
    virtual std::unique_ptr<NodeMapData> clone() const = 0;
    // Adds this form's keys to the object.
    virtual void toJson(boost::json::object& json) const = 0;
    // Only called with an object of the same dynamic type.
    virtual bool equals(const NodeMapData& other) const = 0;
};

class DirectAddrNodeMapData : public NodeMapData {
public:
    explicit DirectAddrNodeMapData(std::uint32_t directAddress) : directAddress(directAddress) {}

    std::size_t hash() const override;
    std::unique_ptr<NodeMapData> clone() const override;
    void toJson(boost::json::object& json) const override;
    bool equals(const NodeMapData& other) const override;

    std::uint32_t directAddress;
};

class VirtAddrNodeMapData : public NodeMapData {
public:
    VirtAddrNodeMapData(std::string name, std::vector<std::int32_t> index)
        : name(std::move(name)), index(std::move(index))
    {
    }

    std::size_t hash() const override;
    std::unique_ptr<NodeMapData> clone() const override;
    void toJson(boost::json::object& json) const override;
    bool equals(const NodeMapData& other) const override;

    std::string name;
    std::vector<std::int32_t> index;
};

}  // namespace velora

/*
 * Converts graph nodes and their play settings to boost::json objects and back. Reading takes two
 * passes: nodeFromJson builds each node with its links empty, the caller keeps it in a NodeTable
 * by id, and linkNodeFromJson then turns the written ids of next, branches, loop, parent and play
 * into pointers through resolveNodeId, so a link may name a node written later. Type names come
 * from one fixed list. Numeric fields are range-checked and fail with boost::system::system_error
 * carrying a json error code.
 */
#include "asm/NodeJson.hpp"

#include "asm/NodeType.hpp"
#include "support/NameIndex.hpp"
#include "support/NeverDestroyed.hpp"

#include <boost/system/system_error.hpp>

#include <cmath>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

namespace velora {

namespace json = boost::json;

namespace {

const std::vector<std::pair<int32_t, std::string>>& nodeTypeNames()
{
    // Built on first use; nodeTypeName and nodeTypeFromName both read this one list, so a type
    // added here is known in both directions.
    static const NeverDestroyed<std::vector<std::pair<int32_t, std::string>>> names{
        {eLOAD, "load"},           {ePLAY, "play"},
        {eBRANCH, "branch"},       {eLOOP, "loop"},
        {eSETVAR, "setvar"},       {eRATE, "rate"},
        {eLOCK, "lock"},           {eUNLOCK, "unlock"},
        {eSYNC_BRENLO, "sync_brenlo"}, {eTABLE, "table"},
        {eDUMMYPLAY, "dummyplay"}, {eSETPRECOMP, "setprecomp"},
        {eSYNC_DASTRO, "sync_dastro"}, {ePLAINLOAD, "plainload"},
        {eAWG_READY, "awg_ready"},
    };
    return *names;
}

// Range failures raise the same exception type that the as_* accessors raise on a wrong kind, so
// callers catch one kind of error.
[[noreturn]] void wrongKind(json::error error)
{
    throw boost::system::system_error(make_error_code(error));
}

// as_int64 rejects a value stored as uint64 or double; an int64 such as 3000000000 passes that
// read but not the int32 range, and gives not_exact.
int32_t readSigned(const json::value& value)
{
    const int64_t number = value.as_int64();
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max()) {
        wrongKind(json::error::not_exact);
    }
    return static_cast<int32_t>(number);
}

// Any non-negative integer, or a double holding one exactly; cut to 32 bits.
uint32_t readUnsigned(const json::value& value)
{
    // Every branch keeps only the low 32 bits, so 4294967301 reads as 5.
    if (value.is_uint64()) {
        return static_cast<uint32_t>(value.get_uint64());
    }
    if (value.is_int64()) {
        if (value.get_int64() < 0) {
            wrongKind(json::error::not_exact);
        }
        return static_cast<uint32_t>(value.get_int64());
    }
    if (value.is_double()) {
        const double number = value.get_double();
        // The negated test also rejects NaN, and the 2^64 bound keeps the conversion to uint64
        // defined: 2.5 fails, while 4294967296.0 passes and is cut to 0.
        if (!(number >= 0.0) || number >= 18446744073709551616.0 || std::floor(number) != number) {
            wrongKind(json::error::not_exact);
        }
        return static_cast<uint32_t>(static_cast<uint64_t>(number));
    }
    // Strings, booleans, null, arrays and objects end here.
    wrongKind(json::error::not_number);
}

int32_t signedAt(const json::object& object, json::string_view key)
{
    return readSigned(object.at(key));
}

uint32_t unsignedAt(const json::object& object, json::string_view key)
{
    return readUnsigned(object.at(key));
}

bool boolAt(const json::object& object, json::string_view key)
{
    return object.at(key).as_bool();
}

int32_t registerNumber(AsmRegister reg)
{
    // An invalid register is written as -1.
    return reg.isValid() ? reg.number() : -1;
}

int32_t idOf(const std::shared_ptr<Node>& node)
{
    return node ? node->nodeId : -1;
}

}  // namespace

std::string nodeTypeName(int32_t type)
{
    // A linear scan of the list; the first match wins.
    for (const auto& [value, name] : nodeTypeNames()) {
        if (value == type) {
            return name;
        }
    }
    return "unknown";
}

int32_t nodeTypeFromName(const std::string& name)
{
    // The name index is built once, on the first call, from the same list.
    static const NeverDestroyed<NameIndex<int32_t>> types{[] {
        NameIndex<int32_t> byName;
        for (const auto& [value, typeName] : nodeTypeNames()) {
            byName.add(typeName, value);
        }
        return byName;
    }()};
    const int32_t* found = types->find(name);
    if (found == nullptr) {
        throw std::out_of_range("invalid map<K, T> key");
    }
    return *found;
}

json::object playConfigToJson(const PlayConfig& config)
{
    json::object object;
    // Keys go out in this fixed order; the reader looks each one up by name, so the order does not
    // matter to it.
    object["channelMask"] = config.channelMask;
    object["rate"] = config.rate;
    object["suppress"] = config.suppress;
    object["is4Channel"] = config.is4Channel;
    object["markerBits"] = config.markerBits;
    object["trigger"] = config.trigger;
    object["precompFlags"] = config.precompFlags;
    object["now"] = config.now;
    object["hold"] = config.hold;
    object["dummy"] = config.dummy;
    return object;
}

PlayConfig playConfigFromJson(const json::object& object)
{
    PlayConfig config;
    // Every key is required: at() throws std::out_of_range when one is missing.
    config.channelMask = unsignedAt(object, "channelMask");
    config.rate = signedAt(object, "rate");
    config.suppress = unsignedAt(object, "suppress");
    config.is4Channel = boolAt(object, "is4Channel");
    config.markerBits = unsignedAt(object, "markerBits");
    config.trigger = unsignedAt(object, "trigger");
    config.precompFlags = unsignedAt(object, "precompFlags");
    config.now = boolAt(object, "now");
    config.hold = boolAt(object, "hold");
    config.dummy = boolAt(object, "dummy");
    return config;
}

json::object nodeToJson(const Node& node, const AsmIndexTable& asmIndex)
{
    // The text carries the entry's number, not its identity; nodeFromJson stores that number as
    // asmId unchanged.
    auto entryNumber = asmIndex.find(node.asmId);
    if (entryNumber == asmIndex.end()) {
        throw std::out_of_range("invalid map<K, T> key");
    }
    json::array waves;
    for (const std::optional<std::string>& wave : node.wavesPerDev) {
        // An empty slot is written as an empty string, and the reader turns an empty string back
        // into an empty slot, so a wave named by an empty string comes back as none.
        waves.emplace_back(wave ? *wave : std::string());
    }
    json::array play;
    for (const std::weak_ptr<Node>& played : node.play) {
        // Weak links to nodes already gone are written as -1.
        play.emplace_back(idOf(played.lock()));
    }
    json::array branches;
    for (const std::shared_ptr<Node>& branch : node.branches) {
        branches.emplace_back(idOf(branch));
    }

    json::object object;
    object["nodeId"] = node.nodeId;
    object["asmId"] = entryNumber->second;
    object["wavesPerDev"] = std::move(waves);
    object["deviceIndex"] = node.deviceIndex;
    object["type"] = nodeTypeName(node.type);
    object["length"] = node.length;
    object["lengthReg"] = registerNumber(node.lengthReg);
    object["indexOffsetReg"] = registerNumber(node.indexOffsetReg);
    object["tableIndex"] = node.tableIndex;
    object["play"] = std::move(play);
    object["next"] = idOf(node.next);
    object["branches"] = std::move(branches);
    object["loop"] = idOf(node.loop);
    object["parent"] = idOf(node.parent.lock());
    object["globalRate"] = node.globalRate;
    object["defaultPrecompFlags"] = node.defaultPrecompFlags;
    object["loopBodyRunsAtLeastOnce"] = node.loopBodyRunsAtLeastOnce;
    object["branchMaySkipAllBodies"] = node.branchMaySkipAllBodies;
    object["trig"] = node.trig;
    object["config"] = playConfigToJson(node.config);
    object["currentCwvf"] = playConfigToJson(node.currentCwvf);
    return object;
}

std::shared_ptr<Node> nodeFromJson(const json::object& object)
{
    Node::Waves waves;
    // The slot count is the array's length, whatever the current device count.
    for (const json::value& wave : object.at("wavesPerDev").as_array()) {
        const json::string& name = wave.as_string();
        waves.push_back(name.empty() ? std::nullopt : std::optional<std::string>(name.c_str()));
    }
    // Made with make_shared, outside any NodeArena, with the written nodeId and without drawing
    // from the identity counter; the links stay empty until linkNodeFromJson runs once every node
    // is in the table.
    return std::make_shared<Node>(
        signedAt(object, "nodeId"), signedAt(object, "asmId"), std::move(waves),
        signedAt(object, "deviceIndex"),
        nodeTypeFromName(std::string(object.at("type").as_string())),
        playConfigFromJson(object.at("config").as_object()),
        playConfigFromJson(object.at("currentCwvf").as_object()),
        AsmRegister(signedAt(object, "indexOffsetReg")), signedAt(object, "length"),
        AsmRegister(signedAt(object, "lengthReg")), signedAt(object, "tableIndex"), nullptr,
        std::vector<std::shared_ptr<Node>>{}, nullptr, std::weak_ptr<Node>{},
        signedAt(object, "globalRate"), unsignedAt(object, "defaultPrecompFlags"),
        boolAt(object, "loopBodyRunsAtLeastOnce"), boolAt(object, "branchMaySkipAllBodies"),
        signedAt(object, "trig"));
}

void linkNodeFromJson(Node& node, const NodeTable& nodes, const json::object& object)
{
    for (const json::value& id : object.at("play").as_array()) {
        // play holds weak pointers, so these stay valid only while the table or another link owns
        // the node.
        node.play.push_back(resolveNodeId(id, nodes));
    }
    node.next = resolveNodeId(object.at("next"), nodes);
    for (const json::value& id : object.at("branches").as_array()) {
        node.branches.push_back(resolveNodeId(id, nodes));
    }
    node.loop = resolveNodeId(object.at("loop"), nodes);
    node.parent = resolveNodeId(object.at("parent"), nodes);
}

std::shared_ptr<Node> resolveNodeId(const json::value& id, const NodeTable& nodes)
{
    // An id that is not an integer throws system_error.
    const int64_t nodeId = id.as_int64();
    if (nodeId == -1) {
        return nullptr;
    }
    // The narrowing cast can wrap, so the found key is compared with the full id: 4294967297 casts
    // to 1, finds node 1, and is rejected because 1 differs.
    auto found = nodes.find(static_cast<int32_t>(nodeId));
    if (found != nodes.end() && found->first == nodeId) {
        return found->second;
    }
    // A missing node leaves the link empty rather than failing the read.
    std::cout << "attempting to install ptr to  node " << nodeId << " which is not present."
              << std::endl;
    return nullptr;
}

}  // namespace velora

#pragma once

#include "asm/Asm.hpp"
#include "asm/EvalResultsHandle.hpp"
#include "frontend/EvalResultValue.hpp"
#include "support/AwgDeviceType.hpp"
#include "support/Reporter.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velora {

class AsmCommands;
class InstrumentNodes;
class NodeMapEntry;
class Resources;
class StaticResources;
struct DeviceConstants;

// Which sequencer and device of a group a compile is for.
struct NodeWriteSettings {
    AwgDeviceType deviceType = AwgDeviceType::NONE;
    std::int32_t channelGrouping = 1;
    std::int32_t awgIndex = 0;
    std::int32_t deviceIndex = 0;
};

// Compiles writes of instrument settings: a node path is resolved through
// the compile's node map and the value is handed to the instrument, either
// through the trap mailbox (soft write) or by storing to the node's register
// (direct write, for entries that carry a value).
class NodeWriter {
public:
    using SampleRate = std::function<double()>;
    // Appends the sync of the device generation; soft writes need it when
    // one sequencer drives several devices.
    using SyncAppender = std::function<void(const EvalResultsHandle&, const std::shared_ptr<Resources>&)>;

    NodeWriter(NodeWriteSettings settings, InstrumentNodes& nodes, AsmCommands& asmCommands,
               Reporter warning, SampleRate sampleRate, SyncAppender appendSync);

    // The built-ins setInt(path, value) and setDouble(path, value [, third]),
    // after their device check.
    EvalResultsHandle setInt(const std::vector<EvalResultValue>& arguments,
                             const std::shared_ptr<Resources>& scope);
    EvalResultsHandle setDouble(const std::vector<EvalResultValue>& arguments,
                                const std::shared_ptr<Resources>& scope);

    // Throws CustomFunctionsException or CustomFunctionsValueException; a
    // failing write leaves no code. A path for another device of the group,
    // or an unbound parameter as path, gives an empty result.
    EvalResultsHandle writeNode(const EvalResultValue& path, const EvalResultValue& value,
                                const EvalResultValue& third, const std::shared_ptr<Resources>& scope);

private:
    struct ValueWords;

    void checkOwnership(const std::string& path) const;
    ValueWords valueWords(const NodeMapEntry& entry, const EvalResultValue& value, bool soft,
                          const std::string& given) const;
    static ValueWords varWords(const NodeMapEntry& entry, const EvalResultValue& value, bool soft,
                               const std::string& given);
    ValueWords constantWords(const NodeMapEntry& entry, const Value& x, bool soft, const std::string& given) const;
    std::vector<Asm> softWrite(const NodeMapEntry& entry, const ValueWords& words, const EvalResultValue& third,
                               AsmRegister r, const std::string& given) const;
    std::vector<Asm> directWrite(const NodeMapEntry& entry, const ValueWords& words, AsmRegister r) const;
    void storeWords(std::vector<Asm>& code, const ValueWords& words, AsmRegister r, std::uint32_t lowAddress,
                    std::uint32_t highAddress) const;
    void warnPrecision(const std::string& given, const char* wanted) const;

    NodeWriteSettings settings_;
    InstrumentNodes& nodes_;
    AsmCommands& asm_;
    Reporter warning_;
    SampleRate sampleRate_;
    SyncAppender appendSync_;
};

// The sample rate that frequency conversions use: DEVICE_SAMPLE_RATE when the
// program's predefined scope has it, else the device's.
double nodeSampleRate(const std::shared_ptr<StaticResources>& staticResources, const DeviceConstants& constants);

// fresh r; addi r, R0, n; st r, 105: a wait of n cycles.
EvalResultsHandle appendWaitCycles(AsmCommands& asmCommands, std::int32_t n,
                                   EvalResultsHandle result);
// fresh r; the low word of value to lowAddress, then the high word to highAddress.
EvalResultsHandle storeRegisterPair(AsmCommands& asmCommands, std::int64_t value,
                                    std::uint32_t lowAddress, std::uint32_t highAddress,
                                    EvalResultsHandle result);

}  // namespace velora

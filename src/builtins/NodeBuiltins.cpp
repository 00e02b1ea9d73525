// The built-ins that write instrument nodes, and the node services that the
// other node-touching built-ins share. The work is done by InstrumentNodes
// (map and bookkeeping) and NodeWriter (the instructions of a write).

#include "builtins/CustomFunctions.hpp"

#include "asm/EvalResults.hpp"
#include "support/DeviceConstants.hpp"

namespace velora {

EvalResultsHandle CustomFunctions::setInt(const std::vector<EvalResultValue>& arguments,
                                          std::shared_ptr<Resources> scope)
{
    return nodeWriter_.setInt(arguments, scope);
}

EvalResultsHandle CustomFunctions::setDouble(const std::vector<EvalResultValue>& arguments,
                                             std::shared_ptr<Resources> scope)
{
    return nodeWriter_.setDouble(arguments, scope);
}

NodeMapEntry CustomFunctions::getNodeMapEntry(const std::string& path)
{
    return nodes_.getNodeMapEntry(path);
}

void CustomFunctions::addUsedNode(const NodeMapEntry& entry, NodeAccessMode mode)
{
    nodes_.addUsedNode(entry, mode);
}

void CustomFunctions::recordCustomNode(const std::string& path)
{
    try {
        addUsedNode(getNodeMapEntry(path), NodeAccessMode::eCUSTOM);
    } catch (const CustomFunctionsValueException&) {
        // Not every AWG kind's map lists every node these built-ins touch;
        // their stores work all the same.
    } catch (const CustomFunctionsException&) {
    }
}

bool CustomFunctions::hasOption(const std::string& name)
{
    return nodes_.hasOption(name);
}

double CustomFunctions::getSampleRate() const
{
    return nodeSampleRate(staticResources_, *deviceConstants_);
}

EvalResultsHandle CustomFunctions::writeNode(const EvalResultValue& path, const EvalResultValue& value,
                                             const EvalResultValue& third,
                                             const std::shared_ptr<Resources>& scope)
{
    return nodeWriter_.writeNode(path, value, third, scope);
}

EvalResultsHandle CustomFunctions::appendWaitCycles(std::int32_t n, EvalResultsHandle result,
                                                    const std::shared_ptr<Resources>& /*scope*/)
{
    return velora::appendWaitCycles(*asmCommands_, n, std::move(result));
}

EvalResultsHandle CustomFunctions::storeRegisterPair(std::int64_t value, std::uint32_t lowAddress,
                                                     std::uint32_t highAddress,
                                                     EvalResultsHandle result,
                                                     const std::shared_ptr<Resources>& /*scope*/)
{
    return velora::storeRegisterPair(*asmCommands_, value, lowAddress, highAddress, std::move(result));
}

}  // namespace velora

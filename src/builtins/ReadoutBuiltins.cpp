#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "asm/SequencerAddresses.hpp"
#include "builtins/BuiltinArguments.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/AwgDeviceMasks.hpp"
#include "support/ErrorMessages.hpp"

namespace velora {

using builtins::freshRegister;
using builtins::predefinedInt;

namespace {

// Readout words of MELKD: trigger-word bits that start the integration and
// the monitor.
constexpr uint32_t kStartIntegration = 16;
constexpr uint32_t kStartMonitor = 32;
// The largest result address a readout start may name.
constexpr int32_t kLastResultAddress = 31;
constexpr int32_t kLastTriggerValue = 255;

// Reads the readout settings of one call in order, numbering them as the
// call does, so that a refused value names its argument's position. The
// shape has made every argument a constant.
class ReadoutArguments {
public:
    ReadoutArguments(const std::vector<EvalResultValue>& arguments, const char* name)
        : arguments_(arguments), name_(name)
    {
    }

    bool more() const { return next_ < arguments_.size(); }

    // The next argument as an integer.
    int32_t next() { return nextConstant().value.toInt(); }

    // The next argument, which may set no bit outside `mask`; a negative
    // value always does.
    uint32_t nextMask(int32_t mask)
    {
        const int32_t value = nextRanged();
        if ((value & ~mask) != 0) {
            refuseLast();
        }
        return static_cast<uint32_t>(value);
    }

    // The next argument, which must lie in 0 to last: below zero it would
    // carry into the neighbouring fields of the packed word.
    uint32_t nextInRange(int32_t last)
    {
        const int32_t value = nextRanged();
        if (value < 0 || value > last) {
            refuseLast();
        }
        return static_cast<uint32_t>(value);
    }

    // The next argument, not below zero for the same reason; it has no range
    // of its own beyond that, so only a value beyond 32 bits below zero is
    // refused as out of its range.
    uint32_t nextNatural()
    {
        const int32_t value = builtins::rangedInt(nextConstant(), static_cast<int64_t>(next_ - 1),
                                                  [this] { return invalidLast(); }, builtins::RangeSides::BelowOnly);
        if (value < 0) {
            refuseLast();
        }
        return static_cast<uint32_t>(value);
    }

private:
    const EvalResultValue& nextConstant() { return arguments_[next_++]; }

    // The next argument of a setting with a range: beyond 32 bits it lies
    // outside that range too.
    int32_t nextRanged()
    {
        const EvalResultValue& argument = nextConstant();
        return builtins::rangedInt(argument, static_cast<int64_t>(next_ - 1), [this] { return invalidLast(); });
    }

    // Message 110 names the argument counted from 1.
    std::string invalidLast() const { return ErrorMessages::format(msg::kInvalidArgumentValue, next_, name_); }

    [[noreturn]] void refuseLast() const
    {
        throw CustomFunctionsException(invalidLast(), ArgumentSet::of(static_cast<int64_t>(next_) - 1));
    }

    const std::vector<EvalResultValue>& arguments_;
    const char* name_;
    std::size_t next_ = 0;
};

}  // namespace

EvalResultsHandle CustomFunctions::startQA(const std::vector<EvalResultValue>& arguments,
                                           std::shared_ptr<Resources> scope)
{
    const bool lundea = isKindInMask(config_->deviceType, awgmask::kLundea);
    auto result = makeEvalResults(VarType::eVOID);
    ReadoutArguments settings(arguments, "startQA");
    const uint32_t generators = lundea ? settings.nextMask(predefinedInt(*scope, "QA_GEN_ALL")) : 0;
    const int32_t allIntegrations = predefinedInt(*scope, "QA_INT_ALL");
    const uint32_t integrations =
        settings.more() ? settings.nextMask(allIntegrations) : static_cast<uint32_t>(allIntegrations);
    const uint32_t monitor = settings.more() && settings.next() != 0 ? 1 : 0;
    const uint32_t resultAddress = settings.more() ? settings.nextInRange(kLastResultAddress) : 0;
    const uint32_t trigger = settings.more() ? settings.nextInRange(kLastTriggerValue) : 0;

    const AsmRegister r1 = freshRegister();
    if (lundea) {
        result->addAsmList(asmCommands_->ADDI(r1, kR0, static_cast<int32_t>((trigger << 24) | generators)));
        result->addAsm(asmCommands_->SUSER(r1, seqaddr::kLundeaGeneratorWord));
        const AsmRegister r2 = freshRegister();
        const uint32_t word = (monitor << 31) | (integrations != 0 ? 1u << 30 : 0u) | (resultAddress << 22) |
                              integrations;
        result->addAsmList(asmCommands_->ADDI(r2, kR0, static_cast<int32_t>(word)));
        result->addAsm(asmCommands_->SUSER(r2, seqaddr::kLundeaIntegrationWord));
        return result;
    }
    result->addAsmList(asmCommands_->ADDI(r1, kR0, static_cast<int32_t>(resultAddress)));
    result->addAsm(asmCommands_->SDI(r1));
    const uint32_t word = (integrations << 16) + (monitor != 0 ? kStartMonitor : 0) +
                          (integrations != 0 ? kStartIntegration : 0) + trigger;
    result->addAsmList(asmCommands_->addi32(r1, kR0, AsmValue(static_cast<int32_t>(word))));
    result->addAsm(asmCommands_->STRIG(r1));
    result->addAsmList(asmCommands_->ADDI(r1, kR0, static_cast<int32_t>(trigger)));
    result->addAsm(asmCommands_->STRIG(r1));
    return result;
}

EvalResultsHandle CustomFunctions::startQAMonitor(const std::vector<EvalResultValue>& arguments,
                                                  std::shared_ptr<Resources> /*scope*/)
{
    ReadoutArguments settings(arguments, "startQAMonitor");
    const uint32_t trigger = settings.more() ? settings.nextNatural() : 0;
    return appendReadoutTrigger(makeEvalResults(), trigger + kStartMonitor, trigger);
}

EvalResultsHandle CustomFunctions::startQAResult(const std::vector<EvalResultValue>& arguments,
                                                 std::shared_ptr<Resources> scope)
{
    ReadoutArguments settings(arguments, "startQAResult");
    const uint32_t integrations =
        settings.more() ? settings.nextNatural() : static_cast<uint32_t>(predefinedInt(*scope, "QA_INT_ALL"));
    const uint32_t trigger = settings.more() ? settings.nextNatural() : 0;
    // Unlike startQA, the integration starts also without integration units.
    return appendReadoutTrigger(makeEvalResults(), (integrations << 16) + trigger + kStartIntegration,
                                trigger);
}

EvalResultsHandle CustomFunctions::appendReadoutTrigger(EvalResultsHandle result,
                                                        uint32_t startWord, uint32_t trigger) const
{
    const AsmRegister r1 = freshRegister();
    result->addAsmList(asmCommands_->ADDI(r1, kR0, static_cast<int32_t>(startWord)));
    result->addAsm(asmCommands_->STRIG(r1));
    result->addAsmList(asmCommands_->ADDI(r1, kR0, static_cast<int32_t>(trigger)));
    result->addAsm(asmCommands_->STRIG(r1));
    return result;
}

EvalResultsHandle CustomFunctions::getQAResult(const std::vector<EvalResultValue>& /*arguments*/,
                                               std::shared_ptr<Resources> /*scope*/)
{
    auto result = makeEvalResults();
    const AsmRegister r1 = freshRegister();
    result->addAsm(asmCommands_->LD(r1, seqaddr::kReadoutResult));
    result->setRegister(VarType::eVAR, r1);
    return result;
}

}  // namespace velora

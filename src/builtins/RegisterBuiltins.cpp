// The user-register built-ins: setUserReg and getUserReg (also under their
// deprecated names setUser and getUser) and getSweeperLength, which reads the
// user register that holds the sweeper length.

#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "asm/SequencerAddresses.hpp"
#include "builtins/BuiltinArguments.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/AwgDeviceMasks.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"

#include <stdexcept>

namespace velora {

namespace {

// The request code of a user-register write, stored with the register number
// in the mailbox of the soft node write before the trap.
constexpr std::int32_t kUserRegisterWrite = 11;

}  // namespace

// Checks a user-register number for setUserReg and getUserReg. rangedInt reads argument 0 as an
// int and refuses a non-integer with the given message. The bound check then refuses anything
// outside 0 to userRegisterCount - 1. With a count of 16, for example, 15 passes, while 16 and -1
// throw that message as a CustomFunctionsValueException on argument 0.
std::int32_t CustomFunctions::userRegisterNumber(const EvalResultValue& argument, int message) const
{
    const auto outOfRange = [message] { return ErrorMessages::text(message); };
    const std::int32_t n = builtins::rangedInt(argument, 0, outOfRange);
    // The n < 0 test short-circuits first, so the cast to unsigned 64 bits only ever sees a
    // non-negative n and cannot wrap a negative number into a large one.
    if (n < 0 || static_cast<std::uint64_t>(n) >= deviceConstants_->userRegisterCount) {
        throw CustomFunctionsValueException(outOfRange(), 0);
    }
    return n;
}

// Emits the value's store into user register n, then the request code and the register number into
// the soft-node mailbox, then the trap. The trap comes last, so both mailbox words are already
// written when it fires.
EvalResultsHandle CustomFunctions::setUserReg(const std::vector<EvalResultValue>& arguments,
                                              std::shared_ptr<Resources> scope)
{
    const std::int32_t n = userRegisterNumber(arguments[0], msg::kSetUserRegOutOfRange);
    const auto address = static_cast<std::uint32_t>(n);
    auto result = makeEvalResults(VarType::eVOID);
    const AsmRegister r1 = builtins::freshRegister();
    const EvalResultValue& value = arguments[1];
    // A variable is stored straight from its own register; any other value is first loaded into r1
    // with ADDI, because SUSER takes a register.
    if (value.varType == VarType::eVAR) {
        result->addAsm(asmCommands_->SUSER(value.reg, address));
    } else {
        result->addAsmList(asmCommands_->ADDI(r1, kR0, value.value.toInt()));
        result->addAsm(asmCommands_->SUSER(r1, address));
    }
    // r1 can be reused here because the value has already been stored, so overwriting it with the
    // request code loses nothing.
    result->addAsmList(asmCommands_->ADDI(r1, kR0, kUserRegisterWrite));
    result->addAsm(asmCommands_->SUSER(r1, seqaddr::kSoftTypeCode));
    // The mailbox gets n itself; here it equals the address used above, which is only n converted
    // to unsigned.
    result->addAsmList(asmCommands_->ADDI(r1, kR0, n));
    result->addAsm(asmCommands_->SUSER(r1, seqaddr::kSoftNode));
    // Only VESKA devices add this load and store-back of the read-back address, and it comes
    // before the trap.
    if (isKindInMask(config_->deviceType, awgmask::kVeska)) {
        const AsmRegister r2 = builtins::freshRegister();
        result->addAsm(asmCommands_->LUSER(r2, seqaddr::kVeskaReadBack));
        result->addAsm(asmCommands_->SUSER(r2, seqaddr::kVeskaReadBack));
    }
    result->addAsm(asmCommands_->TRAP());
    // A sync follows only when more than one channel is grouped; a grouping of 1 or less emits
    // none.
    if (config_->channelGrouping > 1) {
        appendSync(result, scope);
    }
    return result;
}

// The result is a variable held in r1, which LUSER fills from user register n. Callers read the
// value through that register.
EvalResultsHandle CustomFunctions::getUserReg(const std::vector<EvalResultValue>& arguments,
                                              std::shared_ptr<Resources> scope)
{
    auto result = makeEvalResults();
    const std::int32_t n = userRegisterNumber(arguments[0], msg::kGetUserRegOutOfRange);
    const AsmRegister r1 = builtins::freshRegister();
    result->addAsm(asmCommands_->LUSER(r1, static_cast<std::uint32_t>(n)));
    result->setRegister(VarType::eVAR, r1);
    if (isKindInMask(config_->deviceType, awgmask::kVeska)) {
        // The instrument needs these cycles after the read.
        const AsmRegister r2 = builtins::freshRegister();
        result->addAsmList(asmCommands_->ADDI(r2, kR0, static_cast<std::int32_t>(deviceConstants_->userRegReadCode)));
        result->addAsm(asmCommands_->SUSER(r2, seqaddr::kWaitCycles));
    }
    if (config_->channelGrouping > 1) {
        appendSync(result, scope);
    }
    return result;
}

EvalResultsHandle CustomFunctions::getSweeperLength(const std::vector<EvalResultValue>& arguments,
                                                    std::shared_ptr<Resources> scope)
{
    // Only the value 1 is accepted: any other integer, or a non-integer that rangedInt refuses,
    // throws the same message on argument 0.
    const EvalResultValue& sweeper = arguments[0];
    const auto notOne = [] { return ErrorMessages::text(msg::kGetSweeperLengthMustBeOne); };
    const std::int32_t v = builtins::rangedInt(sweeper, 0, notOne);
    if (v != 1) {
        throw CustomFunctionsValueException(notOne(), 0);
    }
    // The scope is needed to look up the predefined constant that gives the register's address. A
    // null scope is reported as a logic_error, not as a user message.
    if (!scope) {
        throw std::logic_error("getSweeperLength needs the scope of its call");
    }
    const std::int32_t address =
        builtins::predefinedInt(*scope, v == 2 ? "AWG_USERREG_SWEEP_COUNT1" : "AWG_USERREG_SWEEP_COUNT0");
    const AsmRegister r1 = builtins::freshRegister();
    auto result = makeEvalResults();
    // Unlike getUserReg, this read is followed by no wait cycles and no sync.
    result->addAsm(asmCommands_->LUSER(r1, static_cast<std::uint32_t>(address)));
    result->setRegister(VarType::eVAR, r1);
    return result;
}

}  // namespace velora

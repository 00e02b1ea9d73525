/*
 * Encodes assembler statements into 32-bit command words. encodeInstruction picks the command's
 * format from a memo of the mnemonic table and passes the statement to the load, register or
 * extended encoder. Each of those ORs register numbers and value fields into the command word.
 * Operands go through registerOperand and valueOperand, which check them against the target limits
 * and the label table and report through the error sink.
 */
#include "asm/InstructionEncoder.hpp"

#include "asm/AsmCommandWords.hpp"
#include "asm/LabelTable.hpp"
#include "asm/MnemonicTable.hpp"
#include "support/ErrorMessages.hpp"

namespace velora {

namespace {

// What an instruction-less nop encodes to: addi R0, R0, 0.
constexpr uint32_t kNopWord = words::kAddi;

// addr, subr, andr, orr, xnorr and xorr take exactly two registers; the
// shifts ssl and ssr are not held to that.
bool isTwoRegisterOperation(uint32_t command)
{
    // The low three bits pick the operation within the group that shares kAddr's upper bits; any
    // word differing above those bits is outside the group, and operations 5 and 6 are left out.
    if ((command & 0xFFFFFFF8u) != words::kAddr) {
        return false;
    }
    const uint32_t operation = command & 0x7u;
    return operation != 5 && operation != 6;
}

}  // namespace

InstructionEncoder::InstructionEncoder(EncoderLimits limits, const LabelTable& labels,
                                       Reporter addError)
    : limits_(limits), labels_(labels), addError_(std::move(addError))
{
}

uint32_t InstructionEncoder::registerOperand(const AsmExpression& operand) const
{
    if (operand.kind != AsmExpression::eREGISTER) {
        addError_(ErrorMessages::format(msg::kExpectedRegister));
        return 0;
    }
    // Example: with registerCount 16, R0 to R15 pass and R16 is reported. The negative check comes
    // first so that the cast to unsigned never sees a negative value.
    if (operand.value < 0 || static_cast<uint64_t>(operand.value) >= limits_.registerCount) {
        addError_(ErrorMessages::format(msg::kRegisterDoesNotExist));
        return 0;
    }
    return static_cast<uint32_t>(operand.value);
}

uint32_t InstructionEncoder::valueOperand(const AsmExpression& operand, unsigned bits) const
{
    // The shift is done in 64 bits, so a 32-bit field still gets a full mask; bits 20 gives
    // 0xFFFFF.
    const uint32_t mask = static_cast<uint32_t>((uint64_t{1} << bits) - 1);
    switch (operand.kind) {
    case AsmExpression::eNUMBER:
        // Signed comparison: negative numbers pass and keep their two's
        // complement bits that fit the field.
        if (int64_t{operand.value} <= int64_t{mask}) {
            // Example: -1 in a 20-bit field yields 0xFFFFF, while 0x100000 exceeds the mask and is
            // reported.
            return static_cast<uint32_t>(operand.value) & mask;
        }
        addError_(ErrorMessages::format(msg::kValueOutOfRange, operand.value, bits));
        return 0;
    case AsmExpression::eLABEL_REFERENCE:
        if (const auto address = labels_.addressOf(operand.text)) {
            // The label's address is masked to the field width like a number.
            return *address & mask;
        }
        addError_(ErrorMessages::format(msg::kLabelNotFound, operand.text));
        return 0;
    default:
        addError_(ErrorMessages::format(msg::kExpectedValue));
        return 0;
    }
}

uint32_t InstructionEncoder::encodeInstruction(const AsmExpression& statement) const
{
    if (statement.kind != AsmExpression::eSTATEMENT || statement.command == -1) {
        return 0;
    }
    const auto command = static_cast<uint32_t>(statement.command);
    // formats_ keeps recent look-ups, so repeated commands skip the table search.
    switch (formats_.format(command)) {
    case eFORMAT_LOAD:
        return encodeLoad(command, statement);
    case eFORMAT_REGISTER:
        return encodeRegisterForm(command, statement);
    case eFORMAT_EXTENDED:
        return encodeExtended(command, statement);
    default:
        // Commands with no operand format (end, msg, err, and words the table lacks) encode as the
        // bare word, but only without arguments.
        if (statement.args.empty()) {
            return command;
        }
        addError_(ErrorMessages::format(msg::kInstructionExpectsArguments, lookupMnemonic(command), 0, 0));
        return 0;
    }
}

uint32_t InstructionEncoder::encodeLoad(uint32_t command, const AsmExpression& statement) const
{
    const auto& args = statement.args;
    if (args.size() < 2) {
        addError_(
            ErrorMessages::format(msg::kInstructionExpectsArguments, lookupMnemonic(command), int{eFORMAT_LOAD}, 2));
        return 0;
    }
    // Layout: register number in bits 24 and up, a 20-bit value in bits 0 to 19; ld R3, 5 gives
    // the ld word | 3 << 24 | 5.
    uint32_t word = command;
    word |= registerOperand(*args[0]) << 24;
    word |= valueOperand(*args[1], 20);
    return word;
}

uint32_t InstructionEncoder::encodeRegisterForm(uint32_t command,
                                                const AsmExpression& statement) const
{
    // nop is handled before the argument count, so any arguments it has are ignored.
    if (command == words::kNop) {
        return kNopWord;
    }
    const auto& args = statement.args;
    const std::size_t n = args.size();
    if (n < 2) {
        addError_(ErrorMessages::format(msg::kInstructionExpectsAtLeastArguments, lookupMnemonic(command),
                                        int{eFORMAT_REGISTER}, 2, n));
        return 0;
    }
    // The count mismatch is reported but encoding continues, so a three-operand addr still gets
    // all three fields.
    if (isTwoRegisterOperation(command) && n != 2) {
        addError_(ErrorMessages::format(msg::kRegisterOpsExpectTwoArguments));
    }
    uint32_t word = command;
    // Three operands fill two register fields (bits 24 and 20) and a 20-bit value.
    if (n == 3) {
        if (command == words::kWvfs) {
            // For wvfs the first operand is a 1-bit value; it is ORed with 0x30 and becomes the
            // whole top byte, replacing the command word, so a value of 1 puts 0x31 in bits 24 to
            // 31.
            word = (valueOperand(*args[0], 1) | 0x30u) << 24;
        } else {
            word |= registerOperand(*args[0]) << 24;
        }
        word |= registerOperand(*args[1]) << 20;
        word |= valueOperand(*args[2], 20);
        return word;
    }
    // With exactly two operands only the register fields are set; the low 20 bits keep whatever
    // the command word has there.
    word |= registerOperand(*args[0]) << 24;
    word |= registerOperand(*args[1]) << 20;
    return word;
}

uint32_t InstructionEncoder::encodeExtended(uint32_t command, const AsmExpression& statement) const
{
    const auto& args = statement.args;
    const std::string& mnemonic = lookupMnemonic(command);
    uint32_t word = command;
    switch (args.size()) {
    // These five words take no operands and encode as the bare command.
    case 0:
        if (command == words::kWaitPrefetch || command == words::kWwvf || command == words::kTrap ||
            command == words::kIrpt || command == words::kSync) {
            return command;
        }
        addError_(
            ErrorMessages::format(msg::kInstructionExpectsAtLeastArguments, mnemonic, int{eFORMAT_EXTENDED}, 1, 0));
        return 0;
    case 1:
        // Field width per command: wtrigi 5 bits, cwvf 24, jmp 20. st and cwvfr take a register at
        // bit 20, shifted before the OR because << binds tighter than |.
        switch (command) {
        case words::kWtrigi:
            return word | valueOperand(*args[0], 5);
        case words::kCwvf:
            return word | valueOperand(*args[0], 24);
        case words::kJmp:
            return word | valueOperand(*args[0], 20);
        case words::kSt:
        case words::kCwvfr:
            return word | registerOperand(*args[0]) << 20;
        default:
            addError_(ErrorMessages::format(msg::kInstructionExpectsArguments, mnemonic, int{eFORMAT_EXTENDED}, 2));
            return 0;
        }
    case 2:
        // Branches, st and the rest: a register, then a 20-bit value; a
        // branch target is a label whose word address fills the value.
        word |= registerOperand(*args[0]) << 20;
        if (command == words::kSt) {
            const uint32_t address = valueOperand(*args[1], 20);
            // Example: with userRegisterCount 8, an st address of 7 is kept and 8 is reported.
            // Either way the word with its register field is returned.
            if (address < limits_.userRegisterCount) {
                word |= address;
            } else {
                addError_(ErrorMessages::format(msg::kUserRegisterDoesNotExist, limits_.userRegisterCount));
            }
            return word;
        }
        return word | valueOperand(*args[1], 20);
    default:
        // Too many arguments is reported, yet the bare command word is returned, not 0.
        addError_(ErrorMessages::format(msg::kInstructionExpectsArguments, mnemonic, int{eFORMAT_EXTENDED}, 2));
        return command;
    }
}

}  // namespace velora

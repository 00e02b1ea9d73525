/*
 * Provides the shared record builders of the generation-specific implementations and the factory
 * that picks one. Each helper fills a single Assembler with a word plus register and value fields
 * and wraps it with the given line, checking nothing. The two throwing helpers format the errors
 * the implementations raise. The factory selects the variant from the device-kind facts table.
 */
#include "asm/AsmCommandsImpl.hpp"

#include "asm/AsmCommandWords.hpp"
#include "asm/AsmCommandsImplBrenlo.hpp"
#include "asm/AsmCommandsImplDastro.hpp"
#include "frontend/ResourcesException.hpp"
#include "support/DeviceKindFacts.hpp"
#include "support/ErrorMessages.hpp"

namespace velora {

Asm AsmCommandsImpl::bareWord(uint32_t word, int line)
{
    return Asm(Assembler(static_cast<int>(word)), line);
}

// The index register goes in reg3 and the offset register in reg1, matching the register-pair
// layout.
Asm AsmCommandsImpl::waveIndexed(uint32_t word, AsmRegister indexReg, AsmRegister offsetReg,
                                 int value, int line)
{
    Assembler command(static_cast<int>(word));
    command.reg3 = indexReg;
    command.reg1 = offsetReg;
    command.values.emplace_back(int32_t{value});
    return Asm(std::move(command), line);
}

Asm AsmCommandsImpl::singleRegisterWithValue(uint32_t word, AsmRegister reg, int value, int line)
{
    Assembler command(static_cast<int>(word));
    command.reg1 = reg;
    command.values.emplace_back(int32_t{value});
    return Asm(std::move(command), line);
}

// disableOpt is assigned after construction and replaces whatever the constructor chose.
Asm AsmCommandsImpl::branch(uint32_t word, AsmRegister reg, const std::string& label,
                            bool disableOpt, int line)
{
    Assembler command(static_cast<int>(word));
    command.reg1 = reg;
    command.label = label;
    Asm entry(std::move(command), line);
    entry.disableOpt = disableOpt;
    return entry;
}

Asm AsmCommandsImpl::shift(uint32_t word, AsmRegister reg, AsmRegister source, int line)
{
    Assembler command(static_cast<int>(word));
    command.reg3 = reg;
    command.reg1 = source;
    return Asm(std::move(command), line);
}

// Same layout as AsmCommands::loadFrom (destination in reg2) but without a register check.
Asm AsmCommandsImpl::load(AsmRegister reg, int address, int line)
{
    Assembler command(static_cast<int>(words::kLd));
    command.reg2 = reg;
    command.values.emplace_back(int32_t{address});
    return Asm(std::move(command), line);
}

void AsmCommandsImpl::notInThisGeneration(const std::string& name)
{
    throw ResourcesException(ErrorMessages::format(msg::kNotAValidOpcode, name));
}

void AsmCommandsImpl::withoutValidRegister(const std::string& name)
{
    throw ResourcesException(ErrorMessages::format(msg::kCommandWithoutValidRegister, name));
}

std::unique_ptr<AsmCommandsImpl> makeAsmCommandsImpl(int awgKind)
{
    // A kind missing from the facts table, or one without the dastroInstructions flag, falls
    // through to the Brenlo implementation.
    const DeviceKindFacts* facts = findDeviceKindFacts(static_cast<AwgDeviceType>(awgKind));
    if (facts != nullptr && facts->dastroInstructions) {
        return std::make_unique<AsmCommandsImplDastro>();
    }
    return std::make_unique<AsmCommandsImplBrenlo>();
}

}  // namespace velora

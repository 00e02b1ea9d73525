#pragma once

#include "asm/Asm.hpp"
#include "frontend/AsmRegister.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace velora {

// The instructions whose form differs between the two sequencer generations.
// AsmCommands owns one implementation, chosen by the AWG kind, and runs its
// own register and flag checks before calling it; an implementation only
// checks what its generation needs. Both implementations are stateless.
//
// An instruction missing in a generation throws ResourcesException with
// msg::kNotAValidOpcode naming it; nothing is emitted then.
class AsmCommandsImpl {
public:
    virtual ~AsmCommandsImpl() = default;

    // Whether play words carry the wave's marker bits.
    virtual bool supportsMarkerBits() const = 0;
    virtual Asm WWVFQ(int line) const = 0;
    virtual Asm WPRF(int line) const = 0;
    virtual Asm WVF(AsmRegister ra, AsmRegister rb, int value, int line) const = 0;
    virtual Asm WVFI(AsmRegister ra, AsmRegister rb, int value, int line) const = 0;
    virtual Asm WVFS(int flag, AsmRegister reg, int value, int line) const = 0;
    virtual Asm WVFT(AsmRegister reg, int value, int line) const = 0;
    // With R0 this is the unconditional branch.
    virtual Asm BRZ(AsmRegister reg, const std::string& label, bool disableOpt, int line) const = 0;
    virtual Asm SSL(AsmRegister reg, int line) const = 0;
    virtual Asm SSR(AsmRegister reg, int line) const = 0;
    // ld of the triggered digital inputs, whose address differs.
    virtual Asm LDIOTRIG(AsmRegister reg, int line) const = 0;

    // The one builder of branch entries (brz, brnz, brgz, jmp) of both
    // generations: the register tested, the target label and whether the
    // optimiser must leave the entry alone.
    static Asm branch(uint32_t word, AsmRegister reg, const std::string& label, bool disableOpt, int line);

protected:
    // Building blocks shared by both generations.
    static Asm bareWord(uint32_t word, int line);
    static Asm waveIndexed(uint32_t word, AsmRegister indexReg, AsmRegister offsetReg, int value,
                           int line);
    static Asm singleRegisterWithValue(uint32_t word, AsmRegister reg, int value, int line);
    static Asm shift(uint32_t word, AsmRegister reg, AsmRegister source, int line);
    static Asm load(AsmRegister reg, int address, int line);

    [[noreturn]] static void notInThisGeneration(const std::string& name);
    [[noreturn]] static void withoutValidRegister(const std::string& name);
};

// The Dastro variant for VESKA, LUNDEA, LUNDEB and LUNDEC_SG, the Brenlo
// variant for every other kind value.
std::unique_ptr<AsmCommandsImpl> makeAsmCommandsImpl(int awgKind);

}  // namespace velora

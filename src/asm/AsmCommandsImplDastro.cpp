/*
 * Maps the generation-neutral command builders onto the newer sequencer's words. The shared
 * AsmCommandsImpl helpers do the encoding, and some methods pick a different word from their
 * operands: WVF with rb R0 and BRZ on R0 each switch to another word. WWVFQ uses the prefetch-wait
 * word, while WPRF yields an empty entry.
 */
#include "asm/AsmCommandsImplDastro.hpp"

#include "asm/AsmCommandWords.hpp"
#include "asm/SequencerAddresses.hpp"

namespace velora {

Asm AsmCommandsImplDastro::WWVFQ(int line) const
{
    return bareWord(words::kWaitPrefetch, line);
}

Asm AsmCommandsImplDastro::WPRF(int line) const
{
    // The generation has no separate wait for prefetches.
    return bareWord(Assembler::eEMPTY, line);
}

Asm AsmCommandsImplDastro::WVF(AsmRegister ra, AsmRegister rb, int value, int line) const
{
    // With rb R0 there is no index register, so the single-register wvfe form is used instead of
    // the indexed wvf.
    if (rb == kR0) {
        return singleRegisterWithValue(words::kWvfe, ra, value, line);
    }
    return waveIndexed(words::kWvf, ra, rb, value, line);
}

Asm AsmCommandsImplDastro::WVFI(AsmRegister, AsmRegister, int, int) const
{
    notInThisGeneration("WVFI");
}

Asm AsmCommandsImplDastro::WVFS(int flag, AsmRegister reg, int value, int line) const
{
    Asm entry = singleRegisterWithValue(words::kWvfs, reg, value, line);
    // The flag is reduced to 0 or 1 and added after the values singleRegisterWithValue placed; for
    // example, flag 5 is encoded as 1.
    entry.command.leadingValues.emplace_back(int32_t{flag != 0 ? 1 : 0});
    return entry;
}

Asm AsmCommandsImplDastro::WVFT(AsmRegister reg, int value, int line) const
{
    return singleRegisterWithValue(words::kWvfet, reg, value, line);
}

Asm AsmCommandsImplDastro::BRZ(AsmRegister reg, const std::string& label, bool disableOpt,
                               int line) const
{
    // A branch on R0 always jumps, so it becomes jmp with an absent register and no register
    // operand.
    if (reg == kR0) {
        return branch(words::kJmp, AsmRegister(), label, disableOpt, line);
    }
    return branch(words::kBrz, reg, label, disableOpt, line);
}

Asm AsmCommandsImplDastro::SSL(AsmRegister reg, int line) const
{
    // The second operand is R0, not the shifted register itself.
    return shift(words::kSsl, reg, kR0, line);
}

Asm AsmCommandsImplDastro::SSR(AsmRegister reg, int line) const
{
    return shift(words::kSsr, reg, kR0, line);
}

Asm AsmCommandsImplDastro::LDIOTRIG(AsmRegister reg, int line) const
{
    return load(reg, seqaddr::kTriggeredInputsDastro, line);
}

}  // namespace velora

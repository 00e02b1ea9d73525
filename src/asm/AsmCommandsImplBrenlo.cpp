/*
 * Maps the generation-neutral command builders onto the older sequencer's words. The shared
 * AsmCommandsImpl helpers (bareWord, waveIndexed, branch, shift, load) do the encoding; each
 * method here only chooses the word and its operands. Commands this generation lacks are handed to
 * notInThisGeneration, and no entry is built for them.
 */
#include "asm/AsmCommandsImplBrenlo.hpp"

#include "asm/AsmCommandWords.hpp"
#include "asm/SequencerAddresses.hpp"

namespace velora {

Asm AsmCommandsImplBrenlo::WWVFQ(int) const
{
    notInThisGeneration("WWVFQ");
}

Asm AsmCommandsImplBrenlo::WPRF(int line) const
{
    return bareWord(words::kWaitPrefetch, line);
}

Asm AsmCommandsImplBrenlo::WVF(AsmRegister ra, AsmRegister rb, int value, int line) const
{
    return waveIndexed(words::kWvf, ra, rb, value, line);
}

Asm AsmCommandsImplBrenlo::WVFI(AsmRegister ra, AsmRegister rb, int value, int line) const
{
    // Only R0 is accepted as rb; any other register goes to withoutValidRegister, and the word is
    // always encoded with kR0.
    if (!(rb == kR0)) {
        withoutValidRegister("WVFI");
    }
    return waveIndexed(words::kWvfi, ra, kR0, value, line);
}

Asm AsmCommandsImplBrenlo::WVFS(int, AsmRegister, int, int) const
{
    notInThisGeneration("WVFS");
}

Asm AsmCommandsImplBrenlo::WVFT(AsmRegister, int, int) const
{
    notInThisGeneration("WVFT");
}

Asm AsmCommandsImplBrenlo::BRZ(AsmRegister reg, const std::string& label, bool disableOpt,
                               int line) const
{
    // No special case for R0 here: brz R0 is itself the unconditional branch on this generation.
    return branch(words::kBrz, reg, label, disableOpt, line);
}

Asm AsmCommandsImplBrenlo::SSL(AsmRegister reg, int line) const
{
    // The register is passed as both operands, so the shift reads and writes the same register.
    return shift(words::kSsl, reg, reg, line);
}

Asm AsmCommandsImplBrenlo::SSR(AsmRegister reg, int line) const
{
    return shift(words::kSsr, reg, reg, line);
}

Asm AsmCommandsImplBrenlo::LDIOTRIG(AsmRegister reg, int line) const
{
    return load(reg, seqaddr::kTriggeredInputsBrenlo, line);
}

}  // namespace velora

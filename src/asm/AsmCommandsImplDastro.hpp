#pragma once

#include "asm/AsmCommandsImpl.hpp"

namespace velora {

// The newer sequencer generation (VESKA, LUNDEA, LUNDEB, LUNDEC_SG): marker
// bits in play words, wvfe/wvfs/wvfet, a real jmp, shifts that read R0, and
// the triggered inputs at address 104. It has no wvfi.
class AsmCommandsImplDastro : public AsmCommandsImpl {
public:
    bool supportsMarkerBits() const override { return true; }
    Asm WWVFQ(int line) const override;
    Asm WPRF(int line) const override;
    Asm WVF(AsmRegister ra, AsmRegister rb, int value, int line) const override;
    Asm WVFI(AsmRegister ra, AsmRegister rb, int value, int line) const override;
    Asm WVFS(int flag, AsmRegister reg, int value, int line) const override;
    Asm WVFT(AsmRegister reg, int value, int line) const override;
    Asm BRZ(AsmRegister reg, const std::string& label, bool disableOpt, int line) const override;
    Asm SSL(AsmRegister reg, int line) const override;
    Asm SSR(AsmRegister reg, int line) const override;
    Asm LDIOTRIG(AsmRegister reg, int line) const override;
};

}  // namespace velora

#pragma once

#include "asm/AsmCommandsImpl.hpp"

namespace velora {

// The older sequencer generation (MELKA, MELKD): no marker bits in play words,
// no wvfs/wvfet, the unconditional branch is brz R0, shifts read their own
// register, and the triggered inputs are read from address 96.
class AsmCommandsImplBrenlo : public AsmCommandsImpl {
public:
    bool supportsMarkerBits() const override { return false; }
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

#pragma once

#include "asm/MnemonicTable.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace velora {

// The mnemonic and format of the command words a listing or an assembly
// meets, for a walk over many records: a program uses a handful of words
// thousands of times each, and a slot here costs a few instructions where
// the mnemonic table's look-up costs dozens.
class MnemonicMemo {
public:
    std::string_view mnemonic(uint32_t command) { return slotOf(command).mnemonic; }
    OpcodeFormat format(uint32_t command) { return slotOf(command).format; }

private:
    struct Slot {
        uint32_t command = 0;
        bool known = false;
        OpcodeFormat format = eFORMAT_NONE;
        std::string_view mnemonic;
    };

    Slot& slotOf(uint32_t command)
    {
        Slot& slot = slots_[((command >> 24) + command) % slots_.size()];
        if (!slot.known || slot.command != command) {
            slot = {command, true, opcodeFormat(command), lookupMnemonic(command)};
        }
        return slot;
    }

    std::array<Slot, 32> slots_{};
};

}  // namespace velora

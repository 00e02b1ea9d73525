#pragma once

#include <cstdint>

namespace velora::words {

// The command word of every sequencer instruction: the one list of opcodes.
// The builders emit them, the optimiser and the encoder recognise them by
// value, and the mnemonic table (MnemonicTable.cpp) names them.
inline constexpr uint32_t kPrf = 0x10000000u;
inline constexpr uint32_t kWvf = 0x20000000u;
inline constexpr uint32_t kWvfi = 0x30000000u;
inline constexpr uint32_t kWvfs = 0x30000001u;
inline constexpr uint32_t kAddi = 0x40000000u;
inline constexpr uint32_t kAddiu = 0x50000000u;
// The two-register operations share one opcode; the low bits choose.
inline constexpr uint32_t kAddr = 0x60000000u;
inline constexpr uint32_t kSubr = 0x60000001u;
inline constexpr uint32_t kAndr = 0x60000002u;
inline constexpr uint32_t kOrr = 0x60000003u;
inline constexpr uint32_t kXnorr = 0x60000004u;
inline constexpr uint32_t kSsl = 0x60000005u;
inline constexpr uint32_t kSsr = 0x60000006u;
inline constexpr uint32_t kXorr = 0x60000007u;
inline constexpr uint32_t kAndi = 0x70000000u;
inline constexpr uint32_t kAndiu = 0x80000000u;
inline constexpr uint32_t kOri = 0x90000000u;
inline constexpr uint32_t kOriu = 0xA0000000u;
inline constexpr uint32_t kXnori = 0xB0000000u;
inline constexpr uint32_t kXnoriu = 0xC0000000u;
inline constexpr uint32_t kLd = 0xD0000000u;
inline constexpr uint32_t kWtrig = 0xE0000000u;
inline constexpr uint32_t kWaitPrefetch = 0xF0000000u;  // wprf, also named wwvfq
inline constexpr uint32_t kWwvf = 0xF1000000u;
inline constexpr uint32_t kCwvf = 0xF2000000u;
inline constexpr uint32_t kBrz = 0xF3000000u;
inline constexpr uint32_t kBrnz = 0xF4000000u;
inline constexpr uint32_t kBrgz = 0xF5000000u;
inline constexpr uint32_t kSt = 0xF6000000u;
inline constexpr uint32_t kTrap = 0xF7000000u;
inline constexpr uint32_t kIrpt = 0xF8000000u;
inline constexpr uint32_t kCwvfr = 0xF9000000u;
inline constexpr uint32_t kWvfe = 0xFA000000u;
inline constexpr uint32_t kWvfei = 0xFB000000u;
inline constexpr uint32_t kWvfet = 0xFC000000u;
inline constexpr uint32_t kWtrigi = 0xFD000000u;
inline constexpr uint32_t kJmp = 0xFE000000u;
inline constexpr uint32_t kSync = 0xFF000000u;
// Words that are no instruction of their own.
inline constexpr uint32_t kEnd = 0x00000000u;
inline constexpr uint32_t kNop = 0x00000001u;
inline constexpr uint32_t kMsg = 0x00000003u;
inline constexpr uint32_t kErr = 0x00000005u;

// The branch entries whose label names a jump target.
inline constexpr bool isBranchWord(uint32_t word)
{
    return word == kBrz || word == kBrnz || word == kBrgz || word == kJmp;
}

}  // namespace velora::words

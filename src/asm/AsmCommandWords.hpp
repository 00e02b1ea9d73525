#pragma once

#include <cstdint>

namespace velora::words {

// Template words of the machine instructions that the builders emit and the
// optimiser recognises by value (the full mnemonic table lives with the
// assembler).
inline constexpr uint32_t kPrf = 0x10000000u;
inline constexpr uint32_t kWvf = 0x20000000u;
inline constexpr uint32_t kWvfi = 0x30000000u;
inline constexpr uint32_t kWvfs = 0x30000001u;
inline constexpr uint32_t kAddi = 0x40000000u;
inline constexpr uint32_t kAddiu = 0x50000000u;
inline constexpr uint32_t kAddr = 0x60000000u;
inline constexpr uint32_t kSubr = 0x60000001u;
inline constexpr uint32_t kAndr = 0x60000002u;
inline constexpr uint32_t kOrr = 0x60000003u;
inline constexpr uint32_t kXnorr = 0x60000004u;
inline constexpr uint32_t kSsl = 0x60000005u;
inline constexpr uint32_t kSsr = 0x60000006u;
inline constexpr uint32_t kAndi = 0x70000000u;
inline constexpr uint32_t kOri = 0x90000000u;
inline constexpr uint32_t kXnori = 0xB0000000u;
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
inline constexpr uint32_t kCwvfr = 0xF9000000u;
inline constexpr uint32_t kWvfe = 0xFA000000u;
inline constexpr uint32_t kWvfet = 0xFC000000u;
inline constexpr uint32_t kJmp = 0xFE000000u;

// The branch entries whose label names a jump target.
inline constexpr bool isBranchWord(uint32_t word)
{
    return word == kBrz || word == kBrnz || word == kBrgz || word == kJmp;
}

}  // namespace velora::words

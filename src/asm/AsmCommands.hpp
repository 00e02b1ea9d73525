#pragma once

#include "asm/Asm.hpp"
#include "asm/AsmBatch.hpp"
#include "asm/AsmCommandsImpl.hpp"
#include "asm/AsmValue.hpp"
#include "asm/NodeArena.hpp"
#include "asm/PlayConfig.hpp"
#include "frontend/AsmRegister.hpp"
#include "support/Reporter.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velora {

struct AWGCompilerConfig;
class Node;
class Value;
class Waveform;
class WaveformFront;
class WavetableFront;

// The only place where program entries for sequencer instructions are made.
// Every builder stamps the current source line into its entries, checks that
// the registers it needs are present (R0 counts as present) and otherwise
// throws ResourcesException with msg::kCommandWithoutValidRegister naming itself, emitting nothing.
// Immediates too wide for one instruction are split. Instructions that differ
// between sequencer generations are delegated to the owned AsmCommandsImpl.
//
// Placeholder builders make empty entries that carry a new play/load graph
// node for the wave planner.
class AsmCommands {
public:
    using WavePtr = std::shared_ptr<WaveformFront>;

    AsmCommands(const AWGCompilerConfig& config, std::shared_ptr<WavetableFront> wavetable,
                Reporter warningCallback);

    void setCurrentLine(int32_t line) { currentLine_ = line; }
    int32_t currentLine() const { return currentLine_; }
    int32_t deviceCount() const { return deviceCount_; }
    const AsmCommandsImpl& impl() const { return *impl_; }
    // Where the graph nodes of this compile are made.
    NodeArena& nodeArena() { return nodeArena_; }

    // Immediate ALU instructions (Ra = Rb op v). The int forms take a signed
    // immediate; Value immediates are converted with valueToInt. A constant
    // too wide for one instruction takes two or three records.
    AsmBatch ADDI(AsmRegister ra, AsmRegister rb, const AsmValue& value);
    AsmBatch ADDI(AsmRegister ra, AsmRegister rb, const Value& value);
    AsmBatch ADDI(AsmRegister ra, AsmRegister rb, int32_t value);
    AsmBatch ANDI(AsmRegister ra, AsmRegister rb, const AsmValue& value);
    AsmBatch ANDI(AsmRegister ra, AsmRegister rb, const Value& value);
    AsmBatch ANDI(AsmRegister ra, AsmRegister rb, int32_t value);
    AsmBatch ORI(AsmRegister ra, AsmRegister rb, const Value& value);
    AsmBatch XNORI(AsmRegister ra, AsmRegister rb, const AsmValue& value);
    Asm ADDIU(AsmRegister ra, AsmRegister rb, const AsmValue& value);
    // Two-register ALU instructions (Ra = Ra op Rb).
    Asm ADDR(AsmRegister ra, AsmRegister rb);
    Asm SUBR(AsmRegister ra, AsmRegister rb);
    Asm ANDR(AsmRegister ra, AsmRegister rb);
    Asm ORR(AsmRegister ra, AsmRegister rb);
    Asm SSL(AsmRegister reg);
    Asm SSR(AsmRegister reg);
    // A full 32-bit constant in two entries, both kept from optimisation.
    AsmBatch addi32(AsmRegister ra, AsmRegister rb, const AsmValue& value);
    Asm setRegisterOne(AsmRegister reg);
    Asm clearRegister(AsmRegister reg);

    // Loads and stores of sequencer addresses.
    Asm LD(AsmRegister reg, uint32_t address);
    Asm LDIO(AsmRegister reg);
    Asm LTRIG(AsmRegister reg);
    Asm LUSER(AsmRegister reg, uint32_t address);
    Asm LCNT(AsmRegister reg, uint32_t counter);
    Asm LDIOTRIG(AsmRegister reg);
    Asm ST(AsmRegister reg, uint32_t address);
    Asm SDIO(AsmRegister reg);
    Asm SDI(AsmRegister reg);
    Asm STRIG(AsmRegister reg);
    Asm SUSER(AsmRegister reg, uint32_t address);
    Asm clearTrigger(int32_t trigger);
    Asm syncViaUserRegister();
    std::vector<Asm> clearHandshakeRegisters();
    std::vector<Asm> SMAP(AsmRegister ra, AsmRegister rb, int32_t value);

    // Branches keep the caller's disableOpt; BRZ without a register is the
    // unconditional branch.
    Asm BRZ(const std::string& label, bool disableOpt);
    Asm BRZ(AsmRegister reg, const std::string& label, bool disableOpt);
    Asm BRNZ(AsmRegister reg, const std::string& label, bool disableOpt);
    Asm BRGZ(AsmRegister reg, const std::string& label, bool disableOpt);

    // Wave and other instructions.
    Asm WVF(AsmRegister ra, AsmRegister rb, int32_t value);
    Asm WVFI(AsmRegister ra, AsmRegister rb, int32_t value);
    // flag must be 0 or 1.
    Asm WVFS(int32_t flag, AsmRegister reg, int32_t value);
    Asm WVFT(AsmRegister reg, int32_t value);
    Asm CWVF(uint32_t playWord);
    Asm CWVFR(AsmRegister reg);
    Asm PRF(AsmRegister ra, AsmRegister rb, int32_t value);
    Asm WTRIG(AsmRegister ra, AsmRegister rb);
    Asm WWVF();
    Asm WPRF();
    Asm TRAP();
    Asm END();
    Asm NOP();
    Asm label(const std::string& name);
    Asm message(const std::string& text, bool isError);
    std::vector<Asm> userRegisterHandshake(AsmRegister ra, AsmRegister rb, bool first);

    // Placeholders carrying a new graph node.
    Asm placeholderLoad();
    Asm placeholderBranch();
    Asm placeholderLoop();
    Asm placeholderSyncBrenlo();
    Asm placeholderDummyPlay();
    Asm placeholderRate(int32_t rate);
    Asm placeholderSetPrecomp(uint32_t flags);
    Asm placeholderSetVar(AsmRegister reg);
    Asm placeholderLock(const Waveform& wave, int32_t deviceIndex);
    Asm placeholderUnlock(const Waveform& wave, int32_t deviceIndex);
    // Marks the wave (when given) to be loaded.
    Asm placeholderPlainLoad(const WavePtr& wave, int32_t deviceIndex, int32_t registerNumber,
                             int32_t length);
    Asm placeholderTable(int32_t tableIndex, const WavePtr& wave, int32_t deviceIndex,
                         bool secondChannel, bool now, int32_t rate, uint32_t suppress,
                         bool is4Channel, AsmRegister indexOffsetReg, int32_t length);
    // `waves` holds one slot per device, empty where a device plays nothing.
    // Marks the played wave to be loaded and, while it has no wave index yet,
    // stores the play word with it. Defined in
    // wavetable/AsmCommandsPlayPlaceholder.cpp: it reads the front wave table.
    Asm placeholderPlay(const std::vector<WavePtr>& waves, int32_t deviceIndex, bool secondChannel,
                        bool now, bool hold, int32_t rate, uint32_t suppress, bool is4Channel,
                        AsmRegister indexOffsetReg, int32_t length, AsmRegister lengthReg,
                        uint32_t trigger);

    // Value::toInt, but a positive or negative overflow gives the nearest
    // 32-bit limit and a warning (msg::kValueOutOfRange) instead of an exception.
    int32_t valueToInt(const Value& value);

    PlayConfig makePlayConfig(const Waveform* wave, bool secondChannel, bool dummyWithoutWave,
                              bool now, bool hold, int32_t rate, uint32_t suppress,
                              bool is4Channel, uint32_t trigger) const;

private:
    Asm entry(const Assembler& command) const;
    Asm entry(Assembler&& command) const;
    Asm registerPair(uint32_t word, AsmRegister ra, AsmRegister rb) const;
    Asm store(const std::string& name, AsmRegister reg, uint32_t address) const;
    Asm loadFrom(const std::string& name, AsmRegister reg, uint32_t address) const;
    AsmBatch aluImmediate(uint32_t word, AsmRegister ra, AsmRegister rb,
                                  const AsmValue& value) const;
    // The entry holds the node; the pointer beside it is for filling it in.
    std::pair<Asm, Node*> placeholder(int32_t type);

    std::shared_ptr<WavetableFront> wavetable_;
    std::unique_ptr<AsmCommandsImpl> impl_;
    Reporter warningCallback_;
    int32_t currentLine_ = 0;
    int32_t deviceCount_;
    NodeArena nodeArena_;
};

}  // namespace velora

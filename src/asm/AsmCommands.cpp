/*
 * Builds program entries for sequencer instructions. Each builder fills an Assembler with a
 * command word, register fields and values, and wraps it through entry(), which stamps
 * currentLine_ and draws a fresh identity. Most builders check their registers first, so a failure
 * throws before any entry exists. Immediate ALU operations go through aluImmediate. It keeps a
 * fitting constant in one record and otherwise splits it into a low 12-bit addi and an addiu of
 * the upper bits, adding a register-register combine for and, or and xnor. Instructions whose form
 * depends on the generation are checked here and then handed to impl_.
 */
#include "asm/AsmCommands.hpp"

#include "asm/AsmCommandWords.hpp"
#include "asm/MnemonicTable.hpp"
#include "asm/SequencerAddresses.hpp"
#include "frontend/ResourcesException.hpp"
#include "frontend/Value.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/ErrorMessages.hpp"

#include <boost/numeric/conversion/converter_policies.hpp>

#include <initializer_list>
#include <limits>

namespace velora {

namespace {

// Immediates one instruction holds. The low end stops one short of the
// 20-bit range on purpose: -524288 is always split.
constexpr int32_t kSmallestImmediate = -0x7FFFF;
constexpr int32_t kLargestImmediate = 0x7FFFE;

// These are loaded into a register as the operand of a WTRIG in userRegisterHandshake: the request
// into Rb, the acknowledge into Ra.
constexpr int32_t kHandshakeRequest = 0x400000;
constexpr int32_t kHandshakeAcknowledge = 0x800000;

// Throws on the first register that is not valid, naming the builder. Callers run it before
// building anything, so a failed check emits no entry.
void requireRegisters(const std::string& name, std::initializer_list<AsmRegister> registers)
{
    for (AsmRegister reg : registers) {
        if (!reg.isValid()) {
            throw ResourcesException(ErrorMessages::format(msg::kCommandWithoutValidRegister, name));
        }
    }
}

// The same check for an instruction word; its mnemonic is looked up only for
// the message.
void requireRegisters(uint32_t word, std::initializer_list<AsmRegister> registers)
{
    // The mnemonic is looked up only on failure. The call with the single bad register always
    // throws, so the loop never goes past it.
    for (AsmRegister reg : registers) {
        if (!reg.isValid()) {
            requireRegisters(lookupMnemonic(word), {reg});
        }
    }
}

// The register-register form of an immediate operation, for constants that
// do not fit one instruction.
uint32_t registerFormOf(uint32_t immediateWord)
{
    // Returns 0 for any word without a register form, which aluImmediate treats as unsupported. No
    // register-form word is 0, so the sentinel cannot collide.
    switch (immediateWord) {
    case words::kAndi: return words::kAndr;
    case words::kOri: return words::kOrr;
    case words::kXnori: return words::kXnorr;
    default: return 0;
    }
}

// Moves each record of the batch into a caller's list, for builders that return a std::vector.
void append(std::vector<Asm>& to, AsmBatch&& entries)
{
    for (Asm& entry : entries) {
        to.push_back(std::move(entry));
    }
}

}  // namespace

// The generation implementation is chosen once, from config.deviceType; deviceCount_ is taken from
// config.channelGrouping.
AsmCommands::AsmCommands(const AWGCompilerConfig& config, std::shared_ptr<WavetableFront> wavetable,
                         Reporter warningCallback)
    : wavetable_(std::move(wavetable)),
      impl_(makeAsmCommandsImpl(static_cast<int>(config.deviceType))),
      warningCallback_(std::move(warningCallback)),
      deviceCount_(config.channelGrouping)
{
}

// Every call draws a new asmId, so two entries built from the same command are still distinct
// records.
Asm AsmCommands::entry(const Assembler& command) const
{
    return Asm(command, currentLine_);
}

Asm AsmCommands::entry(Assembler&& command) const
{
    return Asm(std::move(command), currentLine_);
}

// Register-register layout: Ra goes in reg3 and Rb in reg1, unlike the immediate layout, which
// uses reg2 and reg1.
Asm AsmCommands::registerPair(uint32_t word, AsmRegister ra, AsmRegister rb) const
{
    requireRegisters(word, {ra, rb});
    Assembler command(static_cast<int>(word));
    command.reg3 = ra;
    command.reg1 = rb;
    return entry(std::move(command));
}

AsmBatch AsmCommands::aluImmediate(uint32_t word, AsmRegister ra, AsmRegister rb,
                                   const AsmValue& value) const
{
    requireRegisters(word, {ra, rb});
    const int32_t x = value.asInt();
    const auto bits = static_cast<uint32_t>(x);
    // Capacity is 3, which covers the largest split (addi, addiu, combine).
    AsmBatch entries;
    // Each record is made in its place in the batch.
    auto add = [&](uint32_t w, AsmRegister dest, AsmRegister source, AsmValue v) {
        // Immediate records put the destination in reg2 and the source in reg1.
        Asm& made = entries.emplace_back(Assembler(static_cast<int>(w)), currentLine_);
        made.command.reg2 = dest;
        made.command.reg1 = source;
        made.command.values.push_back(std::move(v));
    };
    // Any word takes this branch when the constant fits, e.g. x = 5 gives one record "word Ra, Rb,
    // 5". The split paths below run only for constants outside the range.
    if (x >= kSmallestImmediate && x <= kLargestImmediate) {
        add(word, ra, rb, AsmValue(x));
    } else if (word == words::kAddi) {
        // Split by bit pattern. For example, x = 0x12345678 gives addi with 0x678, then addiu on
        // Ra with 0x12345. x = -524288 (0xFFF80000) gives addi with 0 and addiu with 0xFFF80.
        add(words::kAddi, ra, rb, AsmValue(static_cast<int32_t>(bits & 0xFFFu)));
        add(words::kAddiu, ra, ra, AsmValue(bits >> 12));
    } else if (const uint32_t registerForm = registerFormOf(word); registerForm != 0) {
        // The constant overwrites Ra before Rb is read: Ra = constant op Rb.
        add(words::kAddi, ra, kR0, AsmValue(bits & 0xFFFu));
        add(words::kAddiu, ra, ra, AsmValue(bits >> 12));
        // Built directly rather than through registerPair: both registers were already checked at
        // the top.
        Assembler combine(static_cast<int>(registerForm));
        combine.reg3 = ra;
        combine.reg1 = rb;
        entries.push_back(entry(std::move(combine)));
    } else {
        // Reached only for a too-wide constant on a word with no register form, such as kAddiu.
        throw ResourcesException(ErrorMessages::format(msg::kUnknownFunction, lookupMnemonic(word)));
    }
    return entries;
}

AsmBatch AsmCommands::ADDI(AsmRegister ra, AsmRegister rb, const AsmValue& value)
{
    return aluImmediate(words::kAddi, ra, rb, value);
}

AsmBatch AsmCommands::ADDI(AsmRegister ra, AsmRegister rb, const Value& value)
{
    // A Value that overflows 32 bits is clamped by valueToInt before any splitting, so it never
    // throws for range.
    return ADDI(ra, rb, valueToInt(value));
}

AsmBatch AsmCommands::ADDI(AsmRegister ra, AsmRegister rb, int32_t value)
{
    return aluImmediate(words::kAddi, ra, rb, AsmValue(value));
}

AsmBatch AsmCommands::ANDI(AsmRegister ra, AsmRegister rb, const AsmValue& value)
{
    return aluImmediate(words::kAndi, ra, rb, value);
}

AsmBatch AsmCommands::ANDI(AsmRegister ra, AsmRegister rb, const Value& value)
{
    return ANDI(ra, rb, valueToInt(value));
}

AsmBatch AsmCommands::ANDI(AsmRegister ra, AsmRegister rb, int32_t value)
{
    return aluImmediate(words::kAndi, ra, rb, AsmValue(value));
}

AsmBatch AsmCommands::ORI(AsmRegister ra, AsmRegister rb, const Value& value)
{
    return aluImmediate(words::kOri, ra, rb, AsmValue(valueToInt(value)));
}

AsmBatch AsmCommands::XNORI(AsmRegister ra, AsmRegister rb, const AsmValue& value)
{
    return aluImmediate(words::kXnori, ra, rb, value);
}

// Never split: the value is stored as given in a single record.
Asm AsmCommands::ADDIU(AsmRegister ra, AsmRegister rb, const AsmValue& value)
{
    requireRegisters(words::kAddiu, {ra, rb});
    Assembler command(static_cast<int>(words::kAddiu));
    command.reg2 = ra;
    command.reg1 = rb;
    command.values.push_back(value);
    return entry(std::move(command));
}

Asm AsmCommands::ADDR(AsmRegister ra, AsmRegister rb)
{
    return registerPair(words::kAddr, ra, rb);
}

Asm AsmCommands::SUBR(AsmRegister ra, AsmRegister rb)
{
    return registerPair(words::kSubr, ra, rb);
}

Asm AsmCommands::ANDR(AsmRegister ra, AsmRegister rb)
{
    return registerPair(words::kAndr, ra, rb);
}

Asm AsmCommands::ORR(AsmRegister ra, AsmRegister rb)
{
    return registerPair(words::kOrr, ra, rb);
}

Asm AsmCommands::SSL(AsmRegister reg)
{
    requireRegisters("SSL", {reg});
    // Only the register is checked here; the form of the shift comes from the generation
    // implementation.
    return impl_->SSL(reg, currentLine_);
}

Asm AsmCommands::SSR(AsmRegister reg)
{
    requireRegisters("SSR", {reg});
    return impl_->SSR(reg, currentLine_);
}

// Unlike ADDI, always emits the pair, even for small constants: 5 gives addi 5 and addiu 0.
AsmBatch AsmCommands::addi32(AsmRegister ra, AsmRegister rb, const AsmValue& value)
{
    requireRegisters("addi32", {ra, rb});
    const auto bits = static_cast<uint32_t>(value.asInt());
    Assembler low(static_cast<int>(words::kAddi));
    low.reg2 = ra;
    low.reg1 = rb;
    low.values.emplace_back(bits & 0xFFFu);
    Assembler high(static_cast<int>(words::kAddiu));
    high.reg2 = ra;
    high.reg1 = ra;
    high.values.emplace_back(bits >> 12);
    AsmBatch entries{entry(std::move(low)), entry(std::move(high))};
    // Set after construction, because the Asm constructor only keeps msg, comment and err entries
    // away from optimisation.
    for (Asm& e : entries) {
        e.disableOpt = true;
    }
    return entries;
}

// Builds addi Reg = R0 + 1 with no register check; clearRegister below does the same with 0.
Asm AsmCommands::setRegisterOne(AsmRegister reg)
{
    Assembler command(static_cast<int>(words::kAddi));
    command.reg2 = reg;
    command.reg1 = kR0;
    command.values.emplace_back(int32_t{1});
    return entry(std::move(command));
}

Asm AsmCommands::clearRegister(AsmRegister reg)
{
    Assembler command(static_cast<int>(words::kAddi));
    command.reg2 = reg;
    command.reg1 = kR0;
    command.values.emplace_back(int32_t{0});
    return entry(std::move(command));
}

// A load writes its destination register into reg2, while store below reads its source from reg1.
Asm AsmCommands::loadFrom(const std::string& name, AsmRegister reg, uint32_t address) const
{
    requireRegisters(name, {reg});
    Assembler command(static_cast<int>(words::kLd));
    command.reg2 = reg;
    command.values.emplace_back(address);
    return entry(std::move(command));
}

Asm AsmCommands::store(const std::string& name, AsmRegister reg, uint32_t address) const
{
    requireRegisters(name, {reg});
    Assembler command(static_cast<int>(words::kSt));
    command.reg1 = reg;
    command.values.emplace_back(address);
    return entry(std::move(command));
}

Asm AsmCommands::LD(AsmRegister reg, uint32_t address)
{
    return loadFrom("LD", reg, address);
}

Asm AsmCommands::LDIO(AsmRegister reg)
{
    return loadFrom("LDIO", reg, seqaddr::kDio);
}

Asm AsmCommands::LTRIG(AsmRegister reg)
{
    return loadFrom("LTRIG", reg, seqaddr::kTrigger);
}

Asm AsmCommands::LUSER(AsmRegister reg, uint32_t address)
{
    return loadFrom("LUSER", reg, address);
}

Asm AsmCommands::LCNT(AsmRegister reg, uint32_t counter)
{
    // The counter number is added to the base address without a range check.
    return loadFrom("LCNT", reg, seqaddr::kCounterBase + counter);
}

Asm AsmCommands::LDIOTRIG(AsmRegister reg)
{
    requireRegisters("LDIOTRIG", {reg});
    return impl_->LDIOTRIG(reg, currentLine_);
}

Asm AsmCommands::ST(AsmRegister reg, uint32_t address)
{
    return store("ST", reg, address);
}

Asm AsmCommands::SDIO(AsmRegister reg)
{
    return store("SDIO", reg, seqaddr::kDio);
}

Asm AsmCommands::SDI(AsmRegister reg)
{
    return store("SDI", reg, seqaddr::kDataId);
}

Asm AsmCommands::STRIG(AsmRegister reg)
{
    return store("STRIG", reg, seqaddr::kTrigger);
}

Asm AsmCommands::SUSER(AsmRegister reg, uint32_t address)
{
    return store("SUSER", reg, address);
}

// Stores R0 at kTriggerClearBase + trigger; the trigger number is not range-checked.
Asm AsmCommands::clearTrigger(int32_t trigger)
{
    Assembler command(static_cast<int>(words::kSt));
    command.reg1 = kR0;
    command.values.emplace_back(static_cast<int32_t>(seqaddr::kTriggerClearBase + trigger));
    return entry(std::move(command));
}

Asm AsmCommands::syncViaUserRegister()
{
    return SUSER(kR0, seqaddr::kSync);
}

std::vector<Asm> AsmCommands::clearHandshakeRegisters()
{
    std::vector<Asm> entries;
    for (int32_t address : {seqaddr::kHandshakeFirst, seqaddr::kHandshakeSecond}) {
        Assembler command(static_cast<int>(words::kSt));
        command.reg1 = kR0;
        command.values.emplace_back(address);
        entries.push_back(entry(command));
    }
    return entries;
}

// Ra is overwritten with the constant, which may take up to three records. Then Ra is stored at
// the low map address and Rb at the high one.
std::vector<Asm> AsmCommands::SMAP(AsmRegister ra, AsmRegister rb, int32_t value)
{
    requireRegisters("SMAP", {ra, rb});
    std::vector<Asm> entries;
    append(entries, ADDI(ra, kR0, value));
    entries.push_back(ST(ra, seqaddr::kWaveMapLow));
    entries.push_back(ST(rb, seqaddr::kWaveMapHigh));
    return entries;
}

Asm AsmCommands::BRZ(const std::string& label, bool disableOpt)
{
    // R0 needs no check; this is the unconditional branch.
    return impl_->BRZ(kR0, label, disableOpt, currentLine_);
}

Asm AsmCommands::BRZ(AsmRegister reg, const std::string& label, bool disableOpt)
{
    requireRegisters("BRZ", {reg});
    return impl_->BRZ(reg, label, disableOpt, currentLine_);
}

Asm AsmCommands::BRNZ(AsmRegister reg, const std::string& label, bool disableOpt)
{
    requireRegisters("BRNZ", {reg});
    // brnz and brgz have the same form in both generations, so they use the shared builder
    // directly.
    return AsmCommandsImpl::branch(words::kBrnz, reg, label, disableOpt, currentLine_);
}

Asm AsmCommands::BRGZ(AsmRegister reg, const std::string& label, bool disableOpt)
{
    requireRegisters("BRGZ", {reg});
    return AsmCommandsImpl::branch(words::kBrgz, reg, label, disableOpt, currentLine_);
}

Asm AsmCommands::WVF(AsmRegister ra, AsmRegister rb, int32_t value)
{
    // Only Ra is checked; Rb passes through unchecked, and likewise in WVFI.
    requireRegisters("WVF", {ra});
    return impl_->WVF(ra, rb, value, currentLine_);
}

Asm AsmCommands::WVFI(AsmRegister ra, AsmRegister rb, int32_t value)
{
    requireRegisters("WVFI", {ra});
    return impl_->WVFI(ra, rb, value, currentLine_);
}

Asm AsmCommands::WVFS(int32_t flag, AsmRegister reg, int32_t value)
{
    if (flag != 0 && flag != 1) {
        // The select field is one bit wide.
        throw ResourcesException(ErrorMessages::format(msg::kValueOutOfRange, flag, 1));
    }
    // WVFS does no register check: any register whose number is not positive is sent as R0 instead
    // of being rejected.
    const AsmRegister source = reg.number() > 0 ? reg : kR0;
    return impl_->WVFS(flag, source, value, currentLine_);
}

Asm AsmCommands::WVFT(AsmRegister reg, int32_t value)
{
    return impl_->WVFT(reg, value, currentLine_);
}

Asm AsmCommands::CWVF(uint32_t playWord)
{
    Assembler command(static_cast<int>(words::kCwvf));
    // The unsigned play word is stored by its bit pattern as an int32.
    command.values.emplace_back(static_cast<int32_t>(playWord));
    return entry(std::move(command));
}

Asm AsmCommands::CWVFR(AsmRegister reg)
{
    Assembler command(static_cast<int>(words::kCwvfr));
    command.reg1 = reg;
    return entry(std::move(command));
}

Asm AsmCommands::PRF(AsmRegister ra, AsmRegister rb, int32_t value)
{
    requireRegisters("PRF", {ra, rb});
    Assembler command(static_cast<int>(words::kPrf));
    command.reg3 = ra;
    command.reg1 = rb;
    command.values.emplace_back(value);
    return entry(std::move(command));
}

Asm AsmCommands::WTRIG(AsmRegister ra, AsmRegister rb)
{
    requireRegisters("WTRIG", {ra, rb});
    Assembler command(static_cast<int>(words::kWtrig));
    command.reg3 = ra;
    command.reg1 = rb;
    return entry(std::move(command));
}

Asm AsmCommands::WWVF()
{
    return entry(Assembler(static_cast<int>(words::kWwvf)));
}

Asm AsmCommands::WPRF()
{
    return entry(Assembler(static_cast<int>(words::kWaitPrefetch)));
}

Asm AsmCommands::TRAP()
{
    return entry(Assembler(static_cast<int>(words::kTrap)));
}

Asm AsmCommands::END()
{
    return entry(Assembler(Assembler::eEND));
}

Asm AsmCommands::NOP()
{
    return entry(Assembler(Assembler::eNOP));
}

Asm AsmCommands::label(const std::string& name)
{
    Assembler command(Assembler::eLABEL);
    command.label = name;
    return Asm(std::move(command), 0);
}

Asm AsmCommands::message(const std::string& text, bool isError)
{
    Assembler command(static_cast<int>(isError ? Assembler::eERR : Assembler::eMSG));
    command.values.emplace_back(text);
    return Asm(std::move(command), 0);
}

// Both Ra and Rb are overwritten, and Rb first holds the request value. The first side sets its
// own register to 1, waits on the acknowledge, clears, waits on the request and clears again. The
// second side waits on the acknowledge first, then sets its register to 1, waits on the request
// and clears.
std::vector<Asm> AsmCommands::userRegisterHandshake(AsmRegister ra, AsmRegister rb, bool first)
{
    std::vector<Asm> entries;
    append(entries, ADDI(rb, kR0, kHandshakeRequest));
    const uint32_t ownRegister = first ? seqaddr::kHandshakeFirst : seqaddr::kHandshakeSecond;
    if (first) {
        append(entries, ADDI(ra, kR0, 1));
        entries.push_back(SUSER(ra, ownRegister));
        append(entries, ADDI(ra, kR0, kHandshakeAcknowledge));
        entries.push_back(WTRIG(ra, ra));
        entries.push_back(SUSER(kR0, ownRegister));
    } else {
        append(entries, ADDI(ra, kR0, kHandshakeAcknowledge));
        entries.push_back(WTRIG(ra, ra));
        append(entries, ADDI(ra, kR0, 1));
        entries.push_back(SUSER(ra, ownRegister));
    }
    entries.push_back(WTRIG(rb, rb));
    entries.push_back(SUSER(kR0, ownRegister));
    return entries;
}

int32_t AsmCommands::valueToInt(const Value& value)
{
    // Only the two boost overflow exceptions are caught; any other exception from toInt
    // propagates. For example, 3e9 gives INT32_MAX and a warning quoting 3e9 and 32, if a callback
    // is set.
    try {
        return value.toInt();
    } catch (const boost::numeric::positive_overflow&) {
        if (warningCallback_) {
            warningCallback_(ErrorMessages::format(msg::kValueOutOfRange, value.toDouble(), 32));
        }
        return std::numeric_limits<int32_t>::max();
    } catch (const boost::numeric::negative_overflow&) {
        if (warningCallback_) {
            warningCallback_(ErrorMessages::format(msg::kValueOutOfRange, value.toDouble(), 32));
        }
        return std::numeric_limits<int32_t>::min();
    }
}

}  // namespace velora

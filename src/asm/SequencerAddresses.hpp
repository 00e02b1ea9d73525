#pragma once

#include <cstdint>

// The sequencer's address map: every address a builder reads with ld or
// writes with st (user registers included), in one place so that two
// builders cannot disagree about what lives where. Some addresses mean
// different things on different kinds; the name says which kind it is for.
namespace velora::seqaddr {

// VESKA reads this register back before a trap so the trap sees settled stores.
inline constexpr uint32_t kVeskaReadBack = 0;

// The mailbox a trap hands over for a soft node write or a user-register write.
inline constexpr uint32_t kSoftTypeCode = 16;      // request code of the write
inline constexpr uint32_t kSoftNode = 17;          // node (or user register) number
inline constexpr uint32_t kSoftLow = 18;           // low word of the value
inline constexpr uint32_t kSoftHigh = 19;          // high word of the value
inline constexpr uint32_t kSoftThirdOperand = 20;  // third operand of the request

// A direct node write: the value, then the node's register.
inline constexpr uint32_t kDirectNarrowTarget = 22;  // register of a one-word node
inline constexpr uint32_t kDirectLow = 23;           // low word of the value
inline constexpr uint32_t kDirectWideTarget = 24;    // register of a two-word node
inline constexpr uint32_t kDirectHigh = 25;          // high word of the value

// MELKA and MELKD timer; raises AWG_WAIT_TRIGGER when the stored count runs out.
inline constexpr uint32_t kWaitTimer = 26;
// waitTimestamp stores here to wait for the timestamp.
inline constexpr uint32_t kTimestampWait = 27;
// A store restarts the sequencer's count of cycles.
inline constexpr uint32_t kTimeReference = 28;
// A store raises AWG_TIME_TRIGGER when the count of cycles reaches the value.
inline constexpr uint32_t kTargetTime = 29;
// A store waits the stored number of cycles in place of a play.
inline constexpr uint32_t kPlayWait = 30;

// Digital I/O, read by ldio and written by sdio.
inline constexpr uint32_t kDio = 32;
// Data id of the next wave, written by sdi.
inline constexpr uint32_t kDataId = 33;
// Trigger outputs and inputs, read by ltrig and written by strig.
inline constexpr uint32_t kTrigger = 34;
// First of the trigger-clear addresses; trigger n clears at kTriggerClearBase + n.
inline constexpr uint32_t kTriggerClearBase = 64;
// The two user-register handshake registers.
inline constexpr uint32_t kHandshakeFirst = 68;
inline constexpr uint32_t kHandshakeSecond = 69;

// BRENLO triggered inputs, read by ldiotrig.
inline constexpr uint32_t kTriggeredInputsBrenlo = 96;
// MELKD readout result.
inline constexpr uint32_t kReadoutResult = 97;
// Wave map words written by smap (low, then high).
inline constexpr uint32_t kWaveMapLow = 98;
inline constexpr uint32_t kWaveMapHigh = 99;
// MELKD real-time logger reset (the same number as kWaveMapLow; MELKD only).
inline constexpr uint32_t kLoggerResetMelkd = 98;
// First counter; counter n is read by lcnt at kCounterBase + n.
inline constexpr uint32_t kCounterBase = 100;
// DASTRO triggered inputs, read by ldiotrig.
inline constexpr uint32_t kTriggeredInputsDastro = 104;
// Wait counter of the kinds without kWaitTimer: the store itself waits.
inline constexpr uint32_t kWaitCycles = 105;
// LUNDEA's one Tandem feedback source.
inline constexpr uint32_t kLundeaTandem = 106;
// Tandem data through the decoder (TANDEM_DATA_OBRAN_DECODER).
inline constexpr uint32_t kTandemDecoder = 107;
// Tandem data through the register (TANDEM_DATA_OBRAN_REGISTER).
inline constexpr uint32_t kTandemRegister = 108;
// Real-time logger reset of every kind but MELKD.
inline constexpr uint32_t kLoggerReset = 109;
// A store synchronises through the user registers.
inline constexpr uint32_t kSync = 110;
// Optional second argument of the feedback and table built-ins.
inline constexpr uint32_t kSecondArgument = 111;

// The pseudo-random generator: seed, range start, range size, next value.
inline constexpr uint32_t kPrngSeed = 116;
inline constexpr uint32_t kPrngRangeLower = 117;
inline constexpr uint32_t kPrngRangeCount = 118;
inline constexpr uint32_t kPrngNextValue = 119;

// LUNDEA readout start: the generator word and the integration word.
inline constexpr uint32_t kLundeaGeneratorWord = 120;
inline constexpr uint32_t kLundeaIntegrationWord = 121;

// LUNDEC (SG) readout feedback: raw (QA_DATA_RAW) and processed (QA_DATA_PROCESSED).
inline constexpr uint32_t kQaRaw = 192;
inline constexpr uint32_t kQaProcessed = 193;

// Tells the instrument the AWG is ready.
inline constexpr uint32_t kAwgReady = 146;

}  // namespace velora::seqaddr

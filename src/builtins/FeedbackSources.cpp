/*
 * Holds the table of feedback sources and finds the one that a program's value names.
 * findFeedbackSource walks kSources in table order. It skips sources whose constant the kind does
 * not define, and skips readout sources unless readout is true. For each remaining source it
 * compares the value with that source's predefined constant.
 */
#include "builtins/FeedbackSources.hpp"

#include "asm/SequencerAddresses.hpp"
#include "builtins/BuiltinArguments.hpp"
#include "support/AwgDeviceMasks.hpp"

namespace velora::builtins {

namespace {

constexpr AwgDeviceMask kTandemKinds = awgmask::kAllButMelka;
constexpr AwgDeviceMask kTableKinds = awgmask::kTandem;
constexpr AwgDeviceMask kReadoutKinds = awgmask::kLundecSg;

constexpr FeedbackSource kSources[] = {
    {"TANDEM_DATA_RAW", kTandemKinds, 0, 1, false},
    {"TANDEM_DATA_OBRAN_REGISTER", kTableKinds, seqaddr::kTandemRegister, 9, false},
    {"TANDEM_DATA_OBRAN_DECODER", kTableKinds, seqaddr::kTandemDecoder, 13, false},
    {"QA_DATA_RAW", kReadoutKinds, seqaddr::kQaRaw, 0, true},
    {"QA_DATA_PROCESSED", kReadoutKinds, seqaddr::kQaProcessed, 16, true},
};

}  // namespace

const FeedbackSource* findFeedbackSource(Resources& scope, AwgDeviceType kind, int32_t value, bool readout)
{
    for (const FeedbackSource& source : kSources) {
        if (!isKindInMask(kind, source.definedOn) || (source.readout && !readout)) {
            continue;
        }
        if (predefinedInt(scope, source.constant) == value) {
            return &source;
        }
    }
    return nullptr;
}

}  // namespace velora::builtins

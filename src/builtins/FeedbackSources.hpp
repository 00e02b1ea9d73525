#pragma once

#include "support/AwgDeviceType.hpp"

#include <cstdint>

namespace velora {

class Resources;

namespace builtins {

// Where run-time data for feedback reads and table plays comes from: the
// Tandem link, or on LUNDEC (SG) the instrument's own readout. A program
// names a source by a predefined constant whose value depends on the AWG
// kind, so sources are recognised by looking those constants up.
struct FeedbackSource {
    // The predefined constant that names the source.
    const char* constant;
    // The kinds that define the constant; it is looked up only there.
    AwgDeviceMask definedOn;
    // Address getFeedback loads from; 0 where the kind's DIO-triggered
    // word (seqaddr::kTriggeredInputsBrenlo or seqaddr::kTriggeredInputsDastro) carries the data.
    uint32_t loadAddress;
    // Shifted left by the kind's Tandem data shift, the table-entry word
    // that plays the entry this source selects; 0 where no table play
    // takes its entry from this source.
    int32_t tableCode;
    // Read from the instrument's readout rather than over the Tandem link.
    bool readout;
};

// The sources in the order a value is compared with them, so that the first
// constant with an equal value wins. With readout false, the readout
// sources are not compared. Null when no source of the kind has the value.
const FeedbackSource* findFeedbackSource(Resources& scope, AwgDeviceType kind, int32_t value, bool readout);

}  // namespace builtins
}  // namespace velora

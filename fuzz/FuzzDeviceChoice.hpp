#pragma once

// The devices the program targets compile for: the first byte of an input
// picks one form (device type, options, core index and keyword settings),
// the rest is the program. Every form carries what its device needs to be
// accepted at all (a sample rate on VESKA, a sequencer on LUNDEC), so that
// no input ends at the settings check. Kept free of the fuzzer's own headers
// so that the ordinary test build can check the table.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace velora::fuzz {

struct DeviceForm {
    std::string_view devtype;
    // Newline-separated, as compile_ordo joins them.
    std::string_view options;
    uint64_t index;
    // JSON members added to the compile's keyword settings; empty for none.
    std::string_view keywords;
};

// Form i belongs to the device of slot i % 5, so that the first byte of a
// seed still names the device it named when that byte picked only the device
// (LUNDEB4, MELKA, VESKA8, LUNDEC, MELKD); byte / 5 picks among the settings.
// LUNDEC's QA sequencer is the only way to the LUNDEA core here.
inline constexpr DeviceForm kDeviceForms[] = {
    {"LUNDEB4", "", 0, ""},
    {"MELKA", "", 0, ""},
    {"VESKA8", "", 0, R"("samplerate":2.4e9)"},
    {"LUNDEC", "", 0, R"("sequencer":"sg")"},
    {"MELKD", "", 0, ""},
    // The PARO option and a second core change the oscillator masks.
    {"LUNDEB8", "PARO", 1, ""},
    {"MELKB", "PARO", 1, ""},
    // ME raises the image limit; a rate below the device's own.
    {"VESKA4", "ME", 1, R"("samplerate":1.8e9)"},
    {"LUNDEC", "", 0, R"("sequencer":"qa")"},
    {"MELKD", "", 1, ""},
};

inline constexpr std::size_t kDeviceSlots = 5;
static_assert(std::size(kDeviceForms) % kDeviceSlots == 0, "every settings variant covers each device slot");

// The form that the first byte of an input picks, as an index of kDeviceForms.
inline constexpr std::size_t deviceFormIndex(uint8_t firstByte)
{
    return firstByte % std::size(kDeviceForms);
}

// The keyword settings (a JSON object text) of a compile on `form`: the
// members `common` (JSON members, possibly none) and the form's own.
inline std::string deviceSettings(const DeviceForm& form, std::string_view common)
{
    std::string out = "{";
    out += common;
    if (!common.empty() && !form.keywords.empty()) {
        out += ",";
    }
    out += form.keywords;
    return out + "}";
}

}  // namespace velora::fuzz

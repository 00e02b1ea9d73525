/*
 * Builds the JSON index of loaded waves that the image carries. waveIndexEntry turns one wave into
 * string fields. waveIndexJson skips waves that are not loaded or have no samples, and writes the
 * rest as objects in the order it is given. WavetableIR::getJsonIndex collects the waves and feeds
 * them to it.
 */
#include "wavetable/WaveIndexJson.hpp"

#include "wavetable/WavetableIR.hpp"

#include "support/StringTreeJson.hpp"

namespace velora {

namespace {

// The instrument knows three marker layouts: none, marker bit 0 only, and
// both bits; every channel of a wave is played with the same one.
std::string markerBitsText(const Signal& signal)
{
    // ORs the low two bits of every marker byte. For example, bytes 1 and 2 give 3, so the layout
    // is "2". Bit 1 alone also maps to "2".
    unsigned used = 0;
    for (const uint8_t bits : signal.markerBits) {
        used |= bits & 3u;
    }
    const char* layout = used == 0 ? "0" : used == 1 ? "1" : "2";
    std::string text;
    // Repeats the one layout per channel with ';' between, so two channels with layout 1 give
    // "1;1". Zero channels give an empty string.
    for (unsigned channel = 0; channel < signal.channels; ++channel) {
        if (channel > 0) {
            text += ';';
        }
        text += layout;
    }
    return text;
}

}  // namespace

WaveIndexEntry waveIndexEntry(const WaveformIR& wave)
{
    // Numbers become decimal strings, with the length cut to 32 bits first. A wave without a file
    // gets an empty filename.
    return {
        wave.name,
        wave.fileName ? wave.fileName->name : std::string(),
        wave.functionArgs,
        std::to_string(wave.signal.channels),
        markerBitsText(wave.signal),
        std::to_string(static_cast<uint32_t>(wave.signal.length)),
        "0000000000000000",
        std::to_string(static_cast<uint32_t>(wave.playConfig)),
    };
}

std::string waveIndexJson(const std::vector<std::shared_ptr<WaveformIR>>& waves)
{
    StringTreeJson json;
    json.key("waveforms");
    bool any = false;
    for (const auto& wave : waves) {
        if (!wave->load || wave->signal.length == 0) {
            continue;
        }
        // The array opens only at the first kept wave, so with none kept the key gets an empty
        // string instead of an empty array.
        if (!any) {
            json.openArray();
            any = true;
        }
        const WaveIndexEntry entry = waveIndexEntry(*wave);
        json.openObject();
        json.field("name", entry.name);
        json.field("filename", entry.filename);
        json.field("function", entry.function);
        json.field("channels", entry.channels);
        json.field("marker_bits", entry.markerBits);
        json.field("length", entry.length);
        json.field("timestamp", entry.timestamp);
        json.field("play_config", entry.playConfig);
        json.closeObject();
    }
    if (any) {
        json.closeArray();
    } else {
        json.value("");
    }
    return std::move(json).finish();
}

std::string WavetableIR::getJsonIndex(SampleFormat /*format*/) const
{
    WaveList byIndex;
    // Waves come in the order kByIndex gives to forEachWaveform; the format argument is not used.
    forEachWaveform([&byIndex](std::shared_ptr<WaveformIR>& wave) { byIndex.push_back(wave); }, kByIndex);
    return waveIndexJson(byIndex);
}

}  // namespace velora

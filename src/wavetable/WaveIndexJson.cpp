#include "wavetable/WaveIndexJson.hpp"

#include "wavetable/WavetableIR.hpp"

#include <boost/property_tree/json_parser.hpp>

#include <sstream>

namespace velora {

namespace pt = boost::property_tree;

namespace {

// The instrument knows three marker layouts: none, marker bit 0 only, and
// both bits; every channel of a wave is played with the same one.
std::string markerBitsText(const Signal& signal)
{
    unsigned used = 0;
    for (const uint8_t bits : signal.markerBits) {
        used |= bits & 3u;
    }
    const char* layout = used == 0 ? "0" : used == 1 ? "1" : "2";
    std::string text;
    for (unsigned channel = 0; channel < signal.channels; ++channel) {
        if (channel > 0) {
            text += ';';
        }
        text += layout;
    }
    return text;
}

}  // namespace

pt::ptree waveIndexEntry(const WaveformIR& wave)
{
    pt::ptree entry;
    entry.put("name", wave.name);
    entry.put("filename", wave.fileName ? wave.fileName->name : std::string());
    entry.put("function", wave.functionArgs);
    entry.put("channels", std::to_string(wave.signal.channels));
    entry.put("marker_bits", markerBitsText(wave.signal));
    entry.put("length", std::to_string(static_cast<uint32_t>(wave.signal.length)));
    entry.put("timestamp", std::string("0000000000000000"));
    entry.put("play_config", std::to_string(static_cast<uint32_t>(wave.playConfig)));
    return entry;
}

std::string waveIndexJson(const std::vector<std::shared_ptr<WaveformIR>>& waves)
{
    pt::ptree list;
    for (const auto& wave : waves) {
        if (wave->load && wave->signal.length != 0) {
            list.push_back({"", waveIndexEntry(*wave)});
        }
    }
    pt::ptree root;
    root.add_child("waveforms", list);
    std::ostringstream out;
    pt::write_json(out, root, false);
    return out.str();
}

std::string WavetableIR::getJsonIndex(SampleFormat /*format*/) const
{
    WaveList byIndex;
    forEachWaveform([&byIndex](std::shared_ptr<WaveformIR>& wave) { byIndex.push_back(wave); }, kByIndex);
    return waveIndexJson(byIndex);
}

}  // namespace velora

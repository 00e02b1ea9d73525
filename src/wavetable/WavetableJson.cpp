/*
 * Converts the planning wave table to and from Boost.JSON values. A signal, a waveform and the
 * whole wave list each have a writer and a reader. The writers nest: the list holds each wave, and
 * each wave holds its signal. The readers mirror the writers key for key, so a value from
 * WavetableIR::toJson can go back through WavetableIR::fromJson. That call rebuilds the list as
 * WaveformIR waves and hands it, with the constants and cache settings, to a new WavetableIR.
 * Counts and sizes are written unsigned and read through an exact integer conversion, and signed
 * fields are written as int64 and read with as_int64.
 */
#include "wavetable/WavetableJson.hpp"

#include "wavetable/WavetableIR.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/string.hpp>

namespace velora {

namespace json = boost::json;

namespace {

// A count or size that may have been written as a signed, unsigned or real
// number; a real must hold an exact integer.
uint64_t nonNegativeInteger(const json::value& value) { return value.to_number<uint64_t>(); }

std::string text(const json::value& value) { return std::string(value.as_string()); }

// Each byte is widened to uint64_t, so the array holds JSON numbers rather than characters; this
// works for any element type of markerBits.
template <typename Byte>
json::array byteArray(const std::vector<Byte>& bytes)
{
    json::array array;
    array.reserve(bytes.size());
    for (const Byte byte : bytes) {
        array.emplace_back(static_cast<uint64_t>(byte));
    }
    return array;
}

// Each element must be a non-negative integer or an integral real, and is then narrowed to
// uint8_t.
std::vector<uint8_t> bytesFromJson(const json::value& value)
{
    const json::array& array = value.as_array();
    std::vector<uint8_t> bytes;
    bytes.reserve(array.size());
    for (const json::value& element : array) {
        bytes.push_back(static_cast<uint8_t>(nonNegativeInteger(element)));
    }
    return bytes;
}

}  // namespace

// Writes length and channels widened to uint64_t, so the reader's exact conversion takes them
// back, and writes samples as JSON doubles.
json::value toJson(const Signal& signal)
{
    json::array data;
    data.reserve(signal.data.size());
    for (const double sample : signal.data) {
        data.emplace_back(sample);
    }
    json::object object;
    object["length"] = static_cast<uint64_t>(signal.length);
    object["channels"] = static_cast<uint64_t>(signal.channels);
    object["reserveOnly"] = signal.reserveOnly;
    object["data"] = std::move(data);
    // The text form lists a marker byte for every sample, zeros too.
    std::vector<uint8_t> marker;
    signal.appendMarkers(marker, 0, signal.data.size());
    object["marker"] = byteArray(marker);
    object["markerBits"] = byteArray(signal.markerBits);
    return object;
}

json::value toJson(const Waveform& wave)
{
    json::object object;
    object["name"] = wave.name;
    object["type"] = waveformTypeToString(wave.type);
    object["functionArgs"] = wave.functionArgs;
    // A wave without a file record writes an empty name; the reader turns an empty name back into
    // no record.
    object["fileName"] = wave.fileName ? wave.fileName->name : std::string();
    object["load"] = wave.load;
    object["globalAddress"] = static_cast<uint64_t>(wave.globalAddress);
    object["genFunc"] = wave.genFunc;
    // These signed fields are written as int64 because the reader uses as_int64, which accepts
    // only that kind.
    object["waveIndex"] = static_cast<int64_t>(wave.waveIndex);
    object["minLengthSamples"] = static_cast<int64_t>(wave.minLengthSamples);
    object["allocationSize"] = static_cast<uint64_t>(wave.allocationSize);
    object["signal"] = toJson(wave.signal);
    object["playConfig"] = static_cast<int64_t>(wave.playConfig);
    return object;
}

// Waves are written in table order, so that reading them back and adding them in turn gives each
// the same position.
json::value toJson(const WavetableManager<WaveformIR>& waves)
{
    json::array list;
    list.reserve(waves.waveforms.size());
    for (const auto& wave : waves.waveforms) {
        list.push_back(toJson(*wave));
    }
    json::object object;
    object["lineNr"] = static_cast<int64_t>(waves.lineNr);
    object["waveIndex"] = static_cast<int64_t>(waves.waveIndex);
    object["waveforms"] = std::move(list);
    return object;
}

// Samples go through to_number<double>, so integers written in hand-made files are accepted too.
Signal signalFromJson(const json::value& value)
{
    const json::object& object = value.as_object();
    const json::array& samples = object.at("data").as_array();
    std::vector<double> data;
    data.reserve(samples.size());
    for (const json::value& sample : samples) {
        data.push_back(sample.to_number<double>());
    }
    std::vector<uint8_t> marker = bytesFromJson(object.at("marker"));
    std::vector<uint8_t> markerBits = bytesFromJson(object.at("markerBits"));
    const auto channels = static_cast<uint16_t>(nonNegativeInteger(object.at("channels")));
    const bool reserveOnly = object.at("reserveOnly").as_bool();
    const auto length = static_cast<std::size_t>(nonNegativeInteger(object.at("length")));
    return Signal(std::move(data), std::move(marker), std::move(markerBits), channels, reserveOnly, length);
}

// Every key is looked up with at(), so a missing field throws instead of taking a default.
Waveform waveformFromJson(const json::value& value, const DeviceConstants& constants)
{
    const json::object& object = value.as_object();
    Signal signal = signalFromJson(object.at("signal"));
    const auto allocationSize = static_cast<uint32_t>(nonNegativeInteger(object.at("allocationSize")));
    const auto minLengthSamples = static_cast<int32_t>(object.at("minLengthSamples").as_int64());
    const auto waveIndex = static_cast<int32_t>(object.at("waveIndex").as_int64());
    const auto playConfig = static_cast<int32_t>(object.at("playConfig").as_int64());
    std::string genFunc = text(object.at("genFunc"));
    const auto globalAddress = static_cast<uint32_t>(nonNegativeInteger(object.at("globalAddress")));
    const bool load = object.at("load").as_bool();
    const std::string fileName = text(object.at("fileName"));
    // This mirrors the writer's empty-string case.
    std::shared_ptr<Waveform::File> file = fileName.empty() ? nullptr : std::make_shared<Waveform::File>(fileName);
    std::string functionArgs = text(object.at("functionArgs"));
    const Waveform::Type type = waveformTypeFromString(text(object.at("type")));
    std::string name = text(object.at("name"));
    return Waveform(std::move(name), type, std::move(functionArgs), std::move(file), load, globalAddress,
                    std::move(genFunc), playConfig, waveIndex, minLengthSamples, allocationSize, &constants,
                    std::move(signal));
}

// Every wave is parsed before any is added, so a malformed wave throws before the list is built.
WavetableManager<WaveformIR> waveListFromJson(const json::value& value, const DeviceConstants& constants)
{
    const json::object& object = value.as_object();
    std::vector<Waveform> read;
    const json::array& waves = object.at("waveforms").as_array();
    read.reserve(waves.size());
    for (const json::value& wave : waves) {
        read.push_back(waveformFromJson(wave, constants));
    }
    WavetableManager<WaveformIR> list;
    // The counters are set directly, since add changes only the waves and their look-ups.
    list.waveIndex = static_cast<int32_t>(object.at("waveIndex").as_int64());
    list.lineNr = static_cast<int32_t>(object.at("lineNr").as_int64());
    for (Waveform& wave : read) {
        // Each WaveformIR is built from name, type and constants, and then its Waveform part is
        // overwritten by the parsed wave. Anything WaveformIR adds beyond Waveform keeps its
        // constructor's values.
        auto ir = std::make_shared<WaveformIR>(wave.name, wave.type, constants);
        static_cast<Waveform&>(*ir) = std::move(wave);
        // With duplicate names, the wave added first keeps the name entry and the later ones are
        // hidden behind it, as in WavetableManager::add.
        list.add(std::move(ir));
    }
    return list;
}

// The list is nested under "wavetableManager", the same key fromJson reads back.
json::value WavetableIR::toJson() const
{
    json::object object;
    object["wavetableManager"] = velora::toJson(manager);
    return object;
}

std::shared_ptr<WavetableIR> WavetableIR::fromJson(const json::value& value, const DeviceConstants& constants,
                                                   int32_t firstWaveAddress, uint64_t cacheSizeLimit,
                                                   const boost::filesystem::path& cacheDir,
                                                   std::weak_ptr<CancelCallback> cancel)
{
    const WavetableManager<WaveformIR> waves = waveListFromJson(value.as_object().at("wavetableManager"), constants);
    return std::make_shared<WavetableIR>(waves, constants, firstWaveAddress, cacheSizeLimit, cacheDir,
                                         std::move(cancel));
}

}  // namespace velora

/*
 * Tests the JSON form of single waves, wave lists and the planning table, and the index text that
 * lists loaded waves. A wave is written with its keys in a fixed order and read back through text
 * with the device constants supplied by the caller. Reading checks the kind of each number, and
 * planner state is dropped on the way. sampleList builds one list with generated, file-based and
 * reserve-only waves and a repeated name, and most tests start from it.
 */
#include "support/DeviceConstants.hpp"
#include "wavetable/WaveIndexJson.hpp"
#include "wavetable/WavetableIR.hpp"
#include "wavetable/WavetableJson.hpp"

#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

namespace velora {
namespace {

namespace json = boost::json;

// A single object for the whole file, so that read-back waves can be checked to point at this very
// address.
const DeviceConstants& veska()
{
    static const DeviceConstants constants = getDeviceConstants(AwgDeviceType::VESKA);
    return constants;
}

// A generated wave with the given signal; every other field keeps its default.
std::shared_ptr<WaveformIR> makeWave(const std::string& name, Signal signal)
{
    auto wave = std::make_shared<WaveformIR>(name, Waveform::eGEN, veska());
    wave->signal = std::move(signal);
    return wave;
}

WavetableManager<WaveformIR> sampleList()
{
    WavetableManager<WaveformIR> list;
    // Non-default counters let the list's own fields be seen in the output.
    list.lineNr = 12;
    list.waveIndex = 3;

    // Four values over two channels with marker bits per channel; the serialized signal shows a
    // length of 2.
    auto generated = makeWave("w1", Signal({0.5, -0.25, 1.0, 0.0}, {1, 0, 2, 3}, {1, 2}));
    generated->genFunc = "sine";
    generated->functionArgs = "sine(2, 1.0, 0, 1)";
    generated->load = true;
    generated->globalAddress = 0x1000;
    generated->waveIndex = 4;
    generated->minLengthSamples = 32;
    generated->allocationSize = 256;
    // A negative play config, which the index text writes as 4294967295.
    generated->playConfig = -1;
    // Planner state is set away from its defaults so that the read-back can show it is not
    // carried.
    generated->needsLoad = true;
    generated->fixedAllocation = true;
    generated->alignment = 4096;
    list.add(generated);

    auto file = std::make_shared<WaveformIR>("from/file", Waveform::eCSV, veska());
    file->fileName = std::make_shared<Waveform::File>("C:\\waves/a.csv");
    // A digest is set so that the read-back can show it is lost.
    file->fileName->sha1 = {1, 2, 3, 4, 5};
    file->signal = Signal({0.125}, 1);
    list.add(file);

    // Reserve-only: a length of 64 with no data.
    list.add(makeWave("reserved", Signal(64, {0, 0}, ReserveOnly{})));
    list.add(makeWave("w1", Signal({0.75}, 1)));  // a repeated name keeps its first position
    return list;
}

TEST(WavetableJson, KeysComeInTheirFixedOrder)
{
    // Only the first wave, the generated one, is written here.
    const json::value document = toJson(*sampleList().waveforms[0]);
    std::vector<std::string> keys;
    for (const auto& member : document.as_object()) {
        keys.emplace_back(member.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "type", "functionArgs", "fileName", "load", "globalAddress",
                                              "genFunc", "waveIndex", "minLengthSamples", "allocationSize",
                                              "signal", "playConfig"}));
    // Reals are written in exponent form, and the signal object lists length, channels,
    // reserveOnly, data, marker and markerBits in that order.
    EXPECT_EQ(json::serialize(document.at("signal")),
              R"({"length":2,"channels":2,"reserveOnly":false,"data":[5E-1,-2.5E-1,1E0,0E0],)"
              R"("marker":[1,0,2,3],"markerBits":[1,2]})");
    // A list is written as lineNr, then waveIndex, then the waveforms array.
    EXPECT_EQ(json::serialize(toJson(sampleList()).as_object()).substr(0, 40),
              R"({"lineNr":12,"waveIndex":3,"waveforms":[)");
    // The address is stored as unsigned and the index as signed; the kind checks on reading depend
    // on this.
    EXPECT_TRUE(document.at("globalAddress").is_uint64());
    EXPECT_TRUE(document.at("waveIndex").is_int64());
}

TEST(WavetableJson, ListReadBackEqualsTheOriginal)
{
    const WavetableManager<WaveformIR> original = sampleList();
    // Through text, as the configuration's dump file would carry it.
    const json::value reread = json::parse(json::serialize(toJson(original)));
    // The device constants are not in the document, so the reader takes them as an argument.
    const WavetableManager<WaveformIR> copy = waveListFromJson(reread, veska());

    EXPECT_EQ(copy.lineNr, 12);
    EXPECT_EQ(copy.waveIndex, 3);
    ASSERT_EQ(copy.waveforms.size(), original.waveforms.size());
    for (std::size_t i = 0; i < original.waveforms.size(); ++i) {
        const WaveformIR& a = *original.waveforms[i];
        const WaveformIR& b = *copy.waveforms[i];
        SCOPED_TRACE(a.name);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.type, a.type);
        EXPECT_EQ(b.functionArgs, a.functionArgs);
        EXPECT_EQ(b.load, a.load);
        EXPECT_EQ(b.globalAddress, a.globalAddress);
        EXPECT_EQ(b.genFunc, a.genFunc);
        EXPECT_EQ(b.waveIndex, a.waveIndex);
        EXPECT_EQ(b.minLengthSamples, a.minLengthSamples);
        EXPECT_EQ(b.allocationSize, a.allocationSize);
        EXPECT_EQ(b.playConfig, a.playConfig);
        EXPECT_EQ(b.signal.data, a.signal.data);
        EXPECT_EQ(b.signal.marker, a.signal.marker);
        EXPECT_EQ(b.signal.markerBits, a.signal.markerBits);
        EXPECT_EQ(b.signal.channels, a.signal.channels);
        EXPECT_EQ(b.signal.reserveOnly, a.signal.reserveOnly);
        EXPECT_EQ(b.signal.length, a.signal.length);
        // The reader points each wave at the constants it was given, here the file's shared
        // object.
        EXPECT_EQ(b.deviceConstants, &veska());
        // Planner state is not part of the document.
        EXPECT_FALSE(b.needsLoad);
        EXPECT_FALSE(b.fixedAllocation);
        EXPECT_FALSE(b.resident);
        // Alignment is not read back: it returns to the device's waveAlignment and not the 4096
        // that was set.
        EXPECT_EQ(b.alignment, static_cast<int32_t>(veska().waveAlignment));
    }
    // Only the file's name travels: its digest is gone, so it is hashed again.
    EXPECT_EQ(copy.waveforms[0]->fileName, nullptr);
    ASSERT_NE(copy.waveforms[1]->fileName, nullptr);
    EXPECT_EQ(copy.waveforms[1]->fileName->name, "C:\\waves/a.csv");
    EXPECT_TRUE(copy.waveforms[1]->fileName->sha1.empty());
    // The repeated name "w1" still finds the first wave after the read-back.
    EXPECT_EQ(copy.getWaveform("w1"), copy.waveforms[0]);
}

// Builds a planning table over a list, with an empty path and an empty cancel callback.
std::shared_ptr<WavetableIR> tableOver(const WavetableManager<WaveformIR>& waves)
{
    return std::make_shared<WavetableIR>(waves, veska(), 0, 0, boost::filesystem::path(),
                                         std::weak_ptr<CancelCallback>());
}

TEST(WavetableJson, TableReadBackHasTheSameWavesAndNoUsedOnes)
{
    const std::shared_ptr<WavetableIR> table = tableOver(sampleList());
    // A used list is set only to show that the document leaves it out.
    table->setUsedWaveforms({table->getManager().waveforms[0]});
    const json::value document = table->toJson();
    ASSERT_TRUE(document.is_object());
    // The table document has a single member, the manager's list, written exactly as toJson writes
    // that list.
    EXPECT_EQ(document.as_object().size(), 1u);
    EXPECT_EQ(json::serialize(document.at("wavetableManager")), json::serialize(toJson(table->getManager())));

    const std::shared_ptr<WavetableIR> copy =
        WavetableIR::fromJson(json::parse(json::serialize(document)), veska(), 0, 0, boost::filesystem::path(),
                              std::weak_ptr<CancelCallback>());
    EXPECT_TRUE(copy->getUsedWaveforms().empty());
    // The read-back table writes the same text again.
    EXPECT_EQ(json::serialize(copy->toJson()), json::serialize(document));
    // A document without the manager key fails with out_of_range.
    EXPECT_THROW(WavetableIR::fromJson(json::object(), veska(), 0, 0, boost::filesystem::path(),
                                       std::weak_ptr<CancelCallback>()),
                 std::out_of_range);
}

TEST(WavetableJson, NumbersMustHaveTheirKind)
{
    const json::value good = toJson(*sampleList().waveforms[0]);
    // Returns a copy of the good wave with one key replaced.
    auto with = [&](const char* key, json::value v) {
        json::value changed = good;
        changed.as_object()[key] = std::move(v);
        return changed;
    };
    // Sizes and addresses accept any exact integer; the signed fields only
    // signed integers.
    EXPECT_EQ(waveformFromJson(with("allocationSize", 256.0), veska()).allocationSize, 256u);
    EXPECT_EQ(waveformFromJson(with("globalAddress", json::value(int64_t{64})), veska()).globalAddress, 64u);
    EXPECT_THROW(waveformFromJson(with("allocationSize", 256.5), veska()), std::exception);
    EXPECT_THROW(waveformFromJson(with("allocationSize", -1), veska()), std::exception);
    // Signed fields reject reals, and even an unsigned JSON integer. Booleans reject numbers and
    // strings reject numbers, all with invalid_argument.
    EXPECT_THROW(waveformFromJson(with("minLengthSamples", 32.0), veska()), std::invalid_argument);
    EXPECT_THROW(waveformFromJson(with("waveIndex", json::value(uint64_t{4})), veska()), std::invalid_argument);
    EXPECT_THROW(waveformFromJson(with("load", 1), veska()), std::invalid_argument);
    EXPECT_THROW(waveformFromJson(with("name", 7), veska()), std::invalid_argument);

    json::value missing = good;
    missing.as_object().erase("genFunc");
    // A missing key throws out_of_range, just as the missing table key does.
    EXPECT_THROW(waveformFromJson(missing, veska()), std::out_of_range);

    try {
        waveformFromJson(with("type", "wav"), veska());
        FAIL() << "an unknown type must throw";
    } catch (const std::out_of_range& e) {
        // An unknown type name reaches the caller as the type map's own out_of_range, with the
        // standard library's message.
        EXPECT_STREQ(e.what(), "invalid unordered_map<K, T> key");
    }

    json::value list = toJson(sampleList());
    // The list's counters are strict too, and a document that is not an object is rejected.
    list.as_object()["lineNr"] = 12.0;
    EXPECT_THROW(waveListFromJson(list, veska()), std::invalid_argument);
    EXPECT_THROW(waveListFromJson(json::array(), veska()), std::invalid_argument);
}

TEST(WavetableJson, SignalTakesItsFieldsUnchanged)
{
    // Nothing is recomputed: a length that does not match the data stays.
    const json::value document =
        json::parse(R"({"data":[1,2.5,-3],"marker":[0,1,2],"markerBits":[3],"channels":1,"reserveOnly":false,)"
                    R"("length":7})");
    const Signal signal = signalFromJson(document);
    EXPECT_EQ(signal.data, (std::vector<double>{1.0, 2.5, -3.0}));
    EXPECT_EQ(signal.marker, (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(signal.markerBits, (std::vector<uint8_t>{3}));
    EXPECT_EQ(signal.channels, 1);
    EXPECT_EQ(signal.length, 7u);
}

// A loaded wave with the given play config, the state the index text needs before it lists a wave.
std::shared_ptr<WaveformIR> loaded(const std::string& name, Signal signal, int32_t playConfig = 0)
{
    auto wave = makeWave(name, std::move(signal));
    wave->load = true;
    wave->playConfig = playConfig;
    return wave;
}

TEST(WaveIndexJson, OneLoadedWave)
{
    // Every field value is a string, the timestamp is sixteen zeros, and the text ends with a
    // newline.
    EXPECT_EQ(waveIndexJson({loaded("w1", Signal(std::vector<double>(32, 0.0), 1))}),
              R"({"waveforms":[{"name":"w1","filename":"","function":"","channels":"1","marker_bits":"0",)"
              R"("length":"32","timestamp":"0000000000000000","play_config":"0"}]})"
              "\n");
}

TEST(WaveIndexJson, OnlyLoadedWavesWithSamplesAppear)
{
    auto notLoaded = loaded("quiet", Signal({0.5}, 1));
    notLoaded->load = false;
    auto empty = loaded("empty", Signal());
    // With nothing to list, waveforms is an empty string, not an empty array.
    EXPECT_EQ(waveIndexJson({}), "{\"waveforms\":\"\"}\n");
    EXPECT_EQ(waveIndexJson({notLoaded, empty}), "{\"waveforms\":\"\"}\n");

    // Reserve-only with a length of 32 but no data, and it is still listed, so the check goes by
    // length rather than by samples held.
    auto filler = loaded("filler", Signal(32, {0}, ReserveOnly{}));
    const std::string text = waveIndexJson({notLoaded, filler, empty});
    EXPECT_NE(text.find("\"name\":\"filler\""), std::string::npos);
    EXPECT_EQ(text.find("quiet"), std::string::npos);
    EXPECT_EQ(text.find("empty"), std::string::npos);
}

// The table lists its used waves by wave index, equal indices in the order
// of use; waves it holds but the program does not use are left out.
TEST(WaveIndexJson, TableListsUsedWavesByWaveIndex)
{
    WavetableManager<WaveformIR> list;
    const char* names[] = {"two", "zero", "one", "oneToo", "unused"};
    const int32_t indices[] = {2, 0, 1, 1, 3};
    for (int i = 0; i < 5; ++i) {
        auto wave = loaded(names[i], Signal({0.5}, 1));
        wave->waveIndex = indices[i];
        list.add(wave);
    }
    const std::shared_ptr<WavetableIR> table = tableOver(list);
    const auto& waves = table->getManager().waveforms;
    // The wave named "unused" is held by the table but left out of the used list.
    table->setUsedWaveforms({waves[0], waves[1], waves[2], waves[3]});

    const std::string text = table->getJsonIndex(SampleFormat::eDASTRO16);
    // The sample format passed in does not change the text.
    EXPECT_EQ(text, table->getJsonIndex(SampleFormat::eBRENLO));
    std::vector<std::size_t> positions;
    for (const char* name : {"\"zero\"", "\"one\"", "\"oneToo\"", "\"two\""}) {
        positions.push_back(text.find(name));
        ASSERT_NE(positions.back(), std::string::npos) << name;
    }
    // Zero, one, oneToo and two: ordered by index, and the tied 1s in their order of use.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << text;
    EXPECT_EQ(text.find("unused"), std::string::npos);
}

TEST(WaveIndexJson, EntryFields)
{
    struct Case {
        std::vector<uint8_t> markerBits;
        std::string expected;
    };
    // The cases agree with this rule: OR the channels' marker bits and keep the low two bits.
    // Write 2 if bit 1 is set, 1 if only bit 0 is set, else 0, and repeat that value once per
    // channel, joined by ';'. For example, {1, 2} gives 3, which is written as 2;2.
    const Case cases[] = {
        {{0, 0, 0}, "0;0;0"},
        {{1, 0}, "1;1"},
        {{1, 2}, "2;2"},
        {{2}, "2"},
        {{3}, "2"},
        {{4, 0}, "0;0"},  // bits above the two marker bits do not count
    };
    for (const Case& c : cases) {
        const std::size_t channels = c.markerBits.size();
        // Four samples per channel with zero markers; only the marker bits vary between cases.
        auto wave = loaded("w", Signal(std::vector<double>(channels * 4, 0.0),
                                       std::vector<uint8_t>(channels * 4, 0), c.markerBits));
        EXPECT_EQ(waveIndexEntry(*wave).markerBits, c.expected);
        EXPECT_EQ(waveIndexEntry(*wave).channels, std::to_string(channels));
    }

    auto wave = loaded("w/2", Signal({0.5, 0.5}, 1), -1);
    wave->fileName = std::make_shared<Waveform::File>("C:\\waves/a.csv");
    wave->functionArgs = "ones(2)";
    const std::string text = waveIndexJson({wave});
    // The JSON text escapes '/' as '\/' and doubles the backslash.
    EXPECT_NE(text.find(R"("name":"w\/2")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("filename":"C:\\waves\/a.csv")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"x("function":"ones(2)")x"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("length":"2")"), std::string::npos) << text;
    // The play config -1 is written as its unsigned 32-bit value.
    EXPECT_NE(text.find(R"("play_config":"4294967295")"), std::string::npos) << text;
}

}  // namespace
}  // namespace velora

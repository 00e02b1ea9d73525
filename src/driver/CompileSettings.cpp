/*
 * Turns the raw arguments of one compile request (device type text, option text, AWG index and a
 * JSON keyword object) into a CompileSettings. makeCompileSettings parses the keywords first, then
 * picks the sequencer, builds the DeviceType from the upper-cased type and options, and derives
 * the AWG properties from both. Each helper in the anonymous namespace reads one keyword and
 * throws an invalid-argument Exception on a bad value. The wave folder must be settled before the
 * wave list, because every listed name is joined onto it. The device-derived properties are copied
 * into the config last, after every check has passed.
 */
#include "driver/CompileSettings.hpp"

#include "support/AwgDeviceProps.hpp"
#include "support/DeviceConstants.hpp"
#include "support/DeviceOption.hpp"
#include "support/DeviceType.hpp"
#include "support/Exception.hpp"
#include "support/VlFolder.hpp"

#include <boost/algorithm/string/split.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include <cmath>
#include <limits>
#include <locale>

namespace velora {

namespace {

// Every keyword and argument error raised in this file goes through here, so they all carry the
// same invalid-argument API code.
[[noreturn]] void throwInvalidArgument(const std::string& text)
{
    VELORA_THROW(Exception(apiErrorInvalidArgument, text));
}

// A NUL would end the text wherever it reaches a C string (a file name, an
// error message), so that the text meant would not be the text used.
const std::string& withoutNul(const std::string& text, const char* what)
{
    if (text.find('\0') != std::string::npos) {
        throwInvalidArgument(std::string("'") + what + "' must not contain a null character.");
    }
    // Returns the argument itself, so the check can sit inside a larger expression.
    return text;
}

std::string toUpper(std::string text)
{
    // A default-constructed locale is a copy of the global one, so letters are upper-cased by
    // whatever locale the process has installed, one char at a time.
    const std::locale locale;
    for (char& c : text) {
        c = std::toupper(c, locale);
    }
    return text;
}

boost::json::object parseKeywords(const std::string& kwargsJson)
{
    boost::system::error_code error;
    boost::json::value value = boost::json::parse(kwargsJson, error);
    // Text that fails to parse and valid JSON that is not an object (an array, a number, null) are
    // refused alike. An empty object is accepted and leaves every keyword at its default.
    if (error || !value.is_object()) {
        throwInvalidArgument("Sequencer keyword arguments must be a valid JSON object.");
    }
    // Moves the object out of the parsed value rather than copying its members.
    return std::move(value.as_object());
}

SequencerChoice parseSequencer(const boost::json::object& keywords)
{
    const boost::json::value* value = keywords.if_contains("sequencer");
    if (value == nullptr) {
        return SequencerChoice::AUTO;
    }
    // Matching ignores case, so 'qa', 'Qa' and 'QA' all give QA. A non-string value, JSON null
    // included, falls through to the error below.
    if (value->is_string()) {
        const std::string name = toUpper(std::string(value->get_string()));
        if (name == "QA") {
            return SequencerChoice::QA;
        }
        if (name == "SG") {
            return SequencerChoice::SG;
        }
        if (name == "AUTO") {
            return SequencerChoice::AUTO;
        }
    }
    throwInvalidArgument("'sequencer' must be one of 'qa', 'sg', or 'auto'.");
}

double parseSampleRate(const boost::json::object& keywords, const DeviceType& device)
{
    const boost::json::value* value = keywords.if_contains("samplerate");
    // Only for this family is the rate required. Every other device accepts the key only when it
    // is absent or JSON null.
    if (device.isFamily(static_cast<int>(DeviceFamily::VESKA))) {
        if (value == nullptr) {
            throwInvalidArgument("'samplerate' is mandatory for VESKA.");
        }
        // An integer such as 2400000000 is refused: the rate must be written
        // as a floating-point number. So is a rate that no clock can have:
        // zero, negative or too small to be a normal number.
        if (!value->is_double() || !std::isnormal(value->get_double()) || value->get_double() < 0.0) {
            throwInvalidArgument("'samplerate' must be a floating point value.");
        }
        return value->get_double();
    }
    if (value != nullptr && !value->is_null()) {
        throwInvalidArgument("'samplerate' is relevant for VESKA only.");
    }
    // NaN marks that no rate was given; it compares unequal to every value, itself included.
    return std::numeric_limits<double>::quiet_NaN();
}

void parseWaveList(const boost::json::object& keywords, bool wavePathGiven, CompileSettings& settings)
{
    const boost::json::value* value = keywords.if_contains("waveforms");
    // An absent key leaves the list empty, unlike null below.
    if (value == nullptr) {
        return;
    }
    if (value->is_null()) {
        // None asks for every file of the wave folder.
        boost::system::error_code error;
        // With an explicit wavepath the folder is listed even if it does not exist. With the
        // default folder it is listed only if it exists, and an error from the existence test
        // counts as absent.
        if (wavePathGiven || boost::filesystem::exists(settings.waveFolder, error)) {
            settings.waveList.push_back(settings.waveFolder.string());
        }
        return;
    }
    if (!value->is_string()) {
        throwInvalidArgument("'waveforms' must be a string.");
    }
    const std::string names = withoutNul(std::string(value->get_string()), "waveforms");
    // An empty string loads nothing, not even the folder itself.
    if (names.empty()) {
        return;
    }
    std::vector<std::string> parts;
    // Splitting keeps empty pieces. 'a.wav;b.wav' gives folder/a.wav then folder/b.wav, and
    // 'a.wav;;b.wav' puts a third, empty piece between them.
    boost::algorithm::split(parts, names, [](char c) { return c == ';'; });
    for (const std::string& part : parts) {
        // An empty part names the wave folder itself.
        settings.waveList.push_back((settings.waveFolder / part).string());
    }
}

}  // namespace

boost::filesystem::path defaultWaveFolder()
{
    return VlFolder("Atrium").componentFolder(VlFolder::vlFolder(VlFolder::eUSERDATA), "") / "awg" / "waves";
}

CompileSettings makeCompileSettings(const std::string& devtype, const std::string& optionsText, uint64_t index,
                                    const std::string& kwargsJson)
{
    // The keyword text is checked before anything else, so malformed JSON is reported even when
    // the device type is also wrong.
    const boost::json::object keywords = parseKeywords(kwargsJson);
    const SequencerChoice sequencer = parseSequencer(keywords);
    const std::string upperOptions = toUpper(withoutNul(optionsText, "options"));
    // Both the type and the options are upper-cased, so 'dev' and 'DEV' name the same device. The
    // upper-cased options are kept for the option split below.
    const DeviceType device(toUpper(withoutNul(devtype, "devtype")), upperOptions);
    const AwgDeviceProps props = makeAwgDeviceProps(device, sequencer);

    CompileSettings settings;
    // The rate check needs the constructed device, so it runs after the device-type checks, and a
    // device error wins over a rate error.
    settings.config.sampleRate = parseSampleRate(keywords, device);

    if (const boost::json::value* value = keywords.if_contains("filename")) {
        if (!value->is_string()) {
            throwInvalidArgument("'filename' must be a valid string.");
        }
        settings.elfFileName = withoutNul(std::string(value->get_string()), "filename");
    }
    // Kept as a pointer because parseWaveList needs to know whether the path was given, not only
    // its value.
    const boost::json::value* wavePath = keywords.if_contains("wavepath");
    if (wavePath != nullptr) {
        if (!wavePath->is_string()) {
            throwInvalidArgument("'wavepath' must be a string.");
        }
        settings.waveFolder = boost::filesystem::path(withoutNul(std::string(wavePath->get_string()), "wavepath"));
    } else {
        // Worked out only when needed: it reads the user's folder settings.
        settings.waveFolder = defaultWaveFolder();
    }
    // Must follow the wave-folder assignment, since every wave name is joined onto
    // settings.waveFolder.
    parseWaveList(keywords, wavePath != nullptr, settings);
    // Checked after all keywords, so a keyword error wins over an out-of-range index. 2147483647
    // passes and 2147483648 throws.
    if (index > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        throwInvalidArgument("'index' must be between 0 and 2147483647.");
    }
    const auto awgIndex = static_cast<int32_t>(index);

    AWGCompilerConfig& config = settings.config;
    config.deviceType = props.kind;
    config.sampleFormat = props.sampleFormat;
    config.waveBase = props.waveBase;
    config.devicePropsFlag = props.pagedWaveMemory;
    // The FIFO play mode comes from the constants of the resolved AWG kind, not from any keyword.
    config.fifoPlayMode = getDeviceConstants(props.kind).fifoPlayMode;
    config.awgIndex = awgIndex;
    // Split from the same upper-cased text the device was built with.
    config.deviceOptions = splitDeviceOptions(upperOptions);
    config.maxElfSize = props.maxElfSize;
    // The size limit is stored both in the config and in the settings.
    settings.maxElfSize = props.maxElfSize;
    return settings;
}

}  // namespace velora

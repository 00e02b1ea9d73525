#pragma once

#include "support/DeviceFamily.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace velora {

// An option installed on an instrument. Names that cannot be identifiers
// ("10G", "16W") carry a leading underscore.
enum class DeviceOption : int32_t {
    PARO = 0,  // also accepted as "PAROK"
    MD = 1,
    FF = 2,
    PLL = 3,
    PID = 4,
    MOD = 5,
    RT = 6,  // also accepted as "RTK"
    UHS = 7,
    AWG = 8,
    DIG = 9,
    _10G = 10,
    QE = 11,
    F5M = 12,
    RUB = 13,
    BOX = 14,
    IA = 15,
    WEB = 16,
    CNT = 17,
    NOUI = 18,
    ME = 19,
    PC = 20,
    QA = 21,
    SKW = 22,
    _16W = 23,
    QC2CH = 24,
    QC4CH = 25,
    QC6CH = 26,
    RTR = 27,
    PLUS = 28,
    LRT = 29,
};

// {canonical name, option}
using NamedDeviceOption = std::pair<std::string, DeviceOption>;

// The options part of a device type.
struct DeviceOptions {
    std::unordered_set<DeviceOption> set;
    // One entry per distinct canonical name.
    std::map<std::string, DeviceOption> names;
    // Chooses the canonical names.
    DeviceFamily family = DeviceFamily::NONE;
};

// The option of an accepted name (exact, case-sensitive). Throws
// velora::Exception "Empty device option string." or
// "Unknown device option '<name>'.".
DeviceOption toDeviceOption(const std::string& name);

// The canonical name: PARO and RT read "PAROK" and "RTK" in the TORVA family;
// an unknown option reads "".
std::string deviceOptionName(DeviceOption option, DeviceFamily family);
NamedDeviceOption makeNamedOption(DeviceOption option, DeviceFamily family);

// The caller's newline-separated options text as a list of names: the text is
// trimmed as a whole, empty lines vanish, entries keep their own blanks.
std::vector<std::string> splitDeviceOptions(const std::string& text);

}  // namespace velora

/*
 * Maps device option names to DeviceOption values and back, and splits the caller's options text
 * into names. Parsing goes through a name index built once from kNames plus the aliases PAROK and
 * RTK, so both spellings give the same option. Printing indexes kNames by the option's value and
 * swaps in the alias for PARO and RT when the family has the TORVA bit.
 */
#include "support/DeviceOption.hpp"

#include "support/Exception.hpp"
#include "support/NameIndex.hpp"
#include "support/NeverDestroyed.hpp"
#include "support/ShortenedText.hpp"

#include <array>
#include <string_view>

namespace velora {

namespace {

// Must equal both the number of DeviceOption values and the number of kNames entries; the index
// loop and the range check in deviceOptionName stop at it.
constexpr int kOptionCount = 30;

// Canonical names outside the TORVA family, indexed by option.
constexpr std::array<std::string_view, kOptionCount> kNames{
    "PARO", "MD",  "FF",  "PLL", "PID",  "MOD", "RT", "UHS", "AWG",   "DIG",
    "10G",  "QE",  "F5M", "RUB", "BOX",  "IA",  "WEB", "CNT", "NOUI", "ME",
    "PC",   "QA",  "SKW", "16W", "QC2CH", "QC4CH", "QC6CH", "RTR", "PLUS", "LRT",
};

const NameIndex<DeviceOption>& optionsByName()
{
    static const NeverDestroyed<NameIndex<DeviceOption>> index{[] {
        NameIndex<DeviceOption> result;
        for (int option = 0; option < kOptionCount; ++option) {
            result.add(kNames[static_cast<size_t>(option)], static_cast<DeviceOption>(option));
        }
        // The aliases map to the same values as their canonical names, so "PAROK" and "PARO" both
        // parse as PARO.
        result.add("PAROK", DeviceOption::PARO);
        result.add("RTK", DeviceOption::RT);
        return result;
    }()};
    return *index;
}

bool isTorva(DeviceFamily family)
{
    // A bit test, so any family value that includes the TORVA bit counts.
    return (static_cast<int32_t>(family) & static_cast<int32_t>(DeviceFamily::TORVA)) != 0;
}

}  // namespace

DeviceOption toDeviceOption(const std::string& name)
{
    if (name.empty()) {
        VELORA_THROW(Exception("Empty device option string."));
    }
    const DeviceOption* found = optionsByName().find(name);
    if (found == nullptr) {
        VELORA_THROW(Exception("Unknown device option '" + shortenedText(name) + "'."));
    }
    return *found;
}

std::string deviceOptionName(DeviceOption option, DeviceFamily family)
{
    const auto index = static_cast<int32_t>(option);
    // An option cast from an out-of-range integer reads as an empty name instead of indexing past
    // kNames.
    if (index < 0 || index >= kOptionCount) {
        return "";
    }
    if (isTorva(family)) {
        if (option == DeviceOption::PARO) {
            return "PAROK";
        }
        if (option == DeviceOption::RT) {
            return "RTK";
        }
    }
    return std::string(kNames[static_cast<size_t>(index)]);
}

NamedDeviceOption makeNamedOption(DeviceOption option, DeviceFamily family)
{
    return {deviceOptionName(option, family), option};
}

std::vector<std::string> splitDeviceOptions(const std::string& text)
{
    static constexpr const char* kWhiteSpace = " \t\n\v\f\r";
    std::vector<std::string> entries;
    const size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string::npos) {
        return entries;
    }
    const size_t last = text.find_last_not_of(kWhiteSpace);
    size_t start = first;
    // Only the text as a whole is trimmed. For " A\n\nB \n", first is 1 and last is 4. The first
    // pass cuts "A" at the newline at 2. The second finds end equal to start at 3 and adds
    // nothing. The third finds the newline at 6, past last, so it cuts at 5, giving "B". Blanks
    // inside a line, as in "A \nB", stay.
    while (start <= last) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos || end > last) {
            end = last + 1;
        }
        if (end > start) {
            entries.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return entries;
}

}  // namespace velora

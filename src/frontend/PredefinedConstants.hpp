#pragma once

#include "support/AwgDeviceType.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velora {

// Names that other components look up or test by text, defined once so that
// every user compares against the same spelling.
inline constexpr std::string_view kAwgIntegrationArm = "AWG_INTEGRATION_ARM";
inline constexpr std::string_view kAwgIntegrationTrigger = "AWG_INTEGRATION_TRIGGER";
inline constexpr std::string_view kAwgMonitorTrigger = "AWG_MONITOR_TRIGGER";
inline constexpr std::string_view kDeviceSampleRate = "DEVICE_SAMPLE_RATE";

// Where a predefined constant takes its number from.
enum class ConstantSource : std::uint8_t {
    Fixed,       // the entry's own value
    TandemBase,  // 1 << tandemDataShift, plus the entry's value as offset
    SampleRate,  // the configured sample rate, else the device's default
};

// One row of the table of predefined names: which AWG kinds have the name and
// how its value is found. `kinds` is a mask of AwgDeviceType bits.
struct PredefinedConstant {
    std::string name;
    double value = 0.0;
    std::uint32_t kinds = 0;
    ConstantSource source = ConstantSource::Fixed;
    bool isBool = false;       // true and false carry ValueKind bool
    std::string replacement;   // non-empty: the name is deprecated in favour of this
};

// The `kinds` of a name that every AWG kind has, including kinds the table
// does not know.
inline constexpr std::uint32_t kEveryKind = 0xFFFFFFFFu;

// The whole table, in the order the names are declared.
const std::vector<PredefinedConstant>& predefinedConstantTable();

// A predefined name as it is declared for one compile.
struct ResolvedConstant {
    const PredefinedConstant* entry;
    double value;
};

// The names that exist for one AWG kind, in declaration order, with their
// values. `configuredSampleRate` is NaN when the caller gave no rate.
std::vector<ResolvedConstant> resolvePredefinedConstants(AwgDeviceType deviceType,
                                                         double configuredSampleRate,
                                                         double deviceSampleRate,
                                                         std::int32_t tandemDataShift);

// The names of one AWG kind whose values are the table's own, which are the
// same for every compile of that kind: built once per process, on first use,
// and shared read-only by every compile and thread.
class FixedPredefinedConstants {
public:
    explicit FixedPredefinedConstants(std::vector<ResolvedConstant> names);

    // The name's entry, or null when the kind has no such fixed name.
    const ResolvedConstant* find(std::string_view name) const;
    std::size_t size() const { return names_.size(); }

private:
    std::vector<ResolvedConstant> names_;
    // The first entry of each name, as declaring them in order would keep.
    std::unordered_map<std::string_view, std::size_t> index_;
};

const FixedPredefinedConstants& fixedPredefinedConstants(AwgDeviceType deviceType);

// The names of one AWG kind whose values depend on the compile's settings
// (the sample rate, the tandem data base), in declaration order.
std::vector<ResolvedConstant> resolveCompileDependentConstants(AwgDeviceType deviceType,
                                                               double configuredSampleRate,
                                                               double deviceSampleRate,
                                                               std::int32_t tandemDataShift);

// The replacement text of a deprecated predefined name, or null when the name
// is not deprecated.
const std::string* deprecatedConstantReplacement(const std::string& name);

}  // namespace velora

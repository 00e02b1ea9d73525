/*
 * Builds one static table of predefined names. Each row holds a value, a mask of the device kinds
 * it belongs to, and a source saying whether the value is fixed or comes from the compile's
 * settings. resolve() turns the table into ResolvedConstant values for one device type, sample
 * rate and tandem shift. fixedPredefinedConstants() caches the fixed part per device kind with a
 * name index, and compileDependentRows() caches the few rows resolved anew per compile.
 * Resources::addPredefinedConstants registers a full resolution as constant values, and
 * deprecatedConstantReplacement() finds the hint for the names marked deprecated.
 */
#include "frontend/PredefinedConstants.hpp"

#include "frontend/Resources.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/AwgDeviceMasks.hpp"
#include "support/DeviceConstants.hpp"
#include "support/DeviceKindFacts.hpp"
#include "support/NeverDestroyed.hpp"

#include <array>
#include <cmath>
#include <initializer_list>

namespace velora {

namespace {

// Short aliases for the kind masks used in the table. ALL marks rows that apply to every device
// type, including types that are not a single kind.
constexpr std::uint32_t ALL = kEveryKind;
constexpr std::uint32_t MELK = awgmask::kMelk;
constexpr std::uint32_t MELKD = awgmask::kMelkd;
constexpr std::uint32_t VESKA = awgmask::kVeska;
constexpr std::uint32_t LUNDEA = awgmask::kLundea;
constexpr std::uint32_t LUNDEC_SG = awgmask::kLundecSg;
constexpr std::uint32_t LUNDE = awgmask::kLunde;
constexpr std::uint32_t TANDEM = awgmask::kTandem;
// Kinds whose device constants give DEVICE_SAMPLE_RATE a default.
constexpr std::uint32_t DEFAULT_RATE = MELK | LUNDE;
// LUNDEA has no channel, marker, phase or sweep-register names.
constexpr std::uint32_t NOT_LUNDEA = ALL & ~LUNDEA;

// Replacement text attached to the three deprecated rows below.
constexpr std::string_view kStartQaFunction = "'startQA' function";

// Trigger bit names in bit order; the masks are derived from these.
constexpr std::array<std::string_view, 32> kTriggerIndexNames = {
    "AWG_ANA_TRIGGER1_INDEX",        "AWG_ANA_TRIGGER2_INDEX",
    "AWG_DIG_TRIGGER1_INDEX",        "AWG_DIG_TRIGGER2_INDEX",
    "AWG_DEMOD_TRIGGER1_INDEX",      "AWG_DEMOD_TRIGGER2_INDEX",
    "AWG_DEMOD_TRIGGER3_INDEX",      "AWG_DEMOD_TRIGGER4_INDEX",
    "AWG_DEMOD_TRIGGER5_INDEX",      "AWG_DEMOD_TRIGGER6_INDEX",
    "AWG_DEMOD_TRIGGER7_INDEX",      "AWG_DEMOD_TRIGGER8_INDEX",
    "AWG_DEMODRATEMAX_TRIGGER1_INDEX",
    "AWG_DEMODRATE_TRIGGER1_INDEX",  "AWG_DEMODRATE_TRIGGER2_INDEX",
    "AWG_DEMODRATE_TRIGGER3_INDEX",  "AWG_DEMODRATE_TRIGGER4_INDEX",
    "AWG_DEMODRATE_TRIGGER5_INDEX",  "AWG_DEMODRATE_TRIGGER6_INDEX",
    "AWG_DEMODRATE_TRIGGER7_INDEX",  "AWG_DEMODRATE_TRIGGER8_INDEX",
    "AWG_MDS_RE_TRIGGER_INDEX",      "AWG_MDS_FE_TRIGGER_INDEX",
    "AWG_MDS_LVL1_TRIGGER_INDEX",    "AWG_MDS_LVL0_TRIGGER_INDEX",
    "AWG_TANDEM_TRIGGER_INDEX",      "AWG_CNT_TRIGGER0_INDEX",
    "AWG_CNT_TRIGGER1_INDEX",        "AWG_MAP_TRIGGER_INDEX",
    "AWG_WAIT_TRIGGER_INDEX",        "AWG_TS_TRIGGER_INDEX",
    "AWG_TIME_TRIGGER_INDEX",
};

// Bits 25 to 27 are trigger inputs without a mask name of their own.
bool hasTriggerMaskName(std::size_t bit)
{
    // Example: bit 25 is AWG_TANDEM_TRIGGER_INDEX, so no AWG_TANDEM_TRIGGER mask is added, while
    // bit 28 still yields AWG_MAP_TRIGGER.
    return bit < 25 || bit > 27;
}

// Bit n of a 32-bit signed word: bit 31 is the one negative mask.
double bitMask(unsigned bit)
{
    // The bit must be below 32, as every caller here keeps it. The shift is done unsigned and then
    // read as int32_t, so bit 3 gives 8 and bit 31 gives -2147483648 rather than 2147483648.
    return static_cast<double>(static_cast<std::int32_t>(std::uint32_t{1} << bit));
}

class TableBuilder {
public:
    // Rows are appended in call order, which is the order that resolve() yields them in. The same
    // name may be added more than once for different kinds.
    void add(std::string_view name, double value, std::uint32_t kinds)
    {
        PredefinedConstant entry;
        entry.name = std::string(name);
        entry.value = value;
        entry.kinds = kinds;
        table.push_back(std::move(entry));
    }

    // Names that stand for their position in the list: 0, 1, 2, ...
    void addNumbered(std::initializer_list<std::string_view> names, std::uint32_t kinds)
    {
        // Counts in double because the value field is a double. Example: the first list makes
        // AWG_RATE_1800MHZ 0 and AWG_RATE_220KHZ 13.
        double index = 0;
        for (std::string_view name : names) {
            add(name, index++, kinds);
        }
    }

    // prefix0 .. prefix(count-1) with the value 2 to the power of the number.
    void addPowersOfTwo(const std::string& prefix, unsigned count, std::uint32_t kinds)
    {
        for (unsigned bit = 0; bit < count; ++bit) {
            // Example: prefix QA_INT_ with count 10 gives QA_INT_0 = 1 through QA_INT_9 = 512.
            add(prefix + std::to_string(bit), bitMask(bit), kinds);
        }
    }

    void addTandem(std::string_view name, double offset, std::uint32_t kinds)
    {
        // The stored value is an offset that resolveRow adds to the tandem base; offset 2 with
        // base 16 gives 18.
        add(name, offset, kinds);
        table.back().source = ConstantSource::TandemBase;
    }

    // Applies to the row added last, so it must directly follow that row's add() call.
    void deprecate(std::string_view replacement) { table.back().replacement = std::string(replacement); }

    std::vector<PredefinedConstant> table;
};

std::vector<PredefinedConstant> buildTable()
{
    TableBuilder t;

    t.addNumbered({"AWG_RATE_1800MHZ", "AWG_RATE_900MHZ", "AWG_RATE_450MHZ", "AWG_RATE_225MHZ",
                   "AWG_RATE_112MHZ", "AWG_RATE_56MHZ", "AWG_RATE_28MHZ", "AWG_RATE_14MHZ",
                   "AWG_RATE_7MHZ", "AWG_RATE_3P5MHZ", "AWG_RATE_1P8MHZ", "AWG_RATE_880KHZ",
                   "AWG_RATE_440KHZ", "AWG_RATE_220KHZ"},
                  MELK);
    // These three rows keep their values as given; the deprecate() call after each one marks it.
    t.add(kAwgMonitorTrigger, 32, MELK);
    t.deprecate(kStartQaFunction);
    t.add(kAwgIntegrationTrigger, 16, MELK);
    t.deprecate(kStartQaFunction);
    t.add(kAwgIntegrationArm, 0x03FF0000, MELK);
    t.deprecate(kStartQaFunction);

    t.addNumbered({"AWG_RATE_2400MHZ", "AWG_RATE_1200MHZ", "AWG_RATE_600MHZ", "AWG_RATE_300MHZ",
                   "AWG_RATE_150MHZ", "AWG_RATE_75MHZ", "AWG_RATE_37P5MHZ", "AWG_RATE_18P75MHZ",
                   "AWG_RATE_9P4MHZ", "AWG_RATE_4P5MHZ", "AWG_RATE_2P34MHZ", "AWG_RATE_1P2MHZ",
                   "AWG_RATE_586KHZ", "AWG_RATE_293KHZ"},
                  VESKA);

    t.addNumbered({"AWG_RATE_2000MHZ", "AWG_RATE_1000MHZ", "AWG_RATE_500MHZ", "AWG_RATE_250MHZ",
                   "AWG_RATE_125MHZ", "AWG_RATE_62P5MHZ", "AWG_RATE_31P25MHZ",
                   "AWG_RATE_15P63MHZ", "AWG_RATE_7P81MHZ", "AWG_RATE_3P9MHZ",
                   "AWG_RATE_1P95MHZ", "AWG_RATE_976KHZ", "AWG_RATE_488KHZ", "AWG_RATE_244KHZ"},
                  LUNDE);

    t.addPowersOfTwo("QA_INT_", 10, MELKD);
    // 1023 is QA_INT_0 through QA_INT_9 summed, all ten bits; the 65535 below is the same for
    // sixteen bits.
    t.add("QA_INT_ALL", 1023, MELKD);
    t.add("QA_INT_NONE", 0, MELKD);
    // TANDEM_DATA_RAW appears three times: fixed 0 for MELKD here and for LUNDEA below, and as a
    // tandem offset for TANDEM. Which rows a device sees depends on appliesTo and these masks.
    t.add("TANDEM_DATA_RAW", 0, MELKD);

    t.addPowersOfTwo("QA_INT_", 16, LUNDEA);
    t.add("QA_INT_ALL", 65535, LUNDEA);
    t.add("QA_INT_NONE", 0, LUNDEA);
    t.addPowersOfTwo("QA_GEN_", 16, LUNDEA);
    t.add("QA_GEN_ALL", 65535, LUNDEA);
    t.add("QA_GEN_NONE", 0, LUNDEA);
    t.add("TANDEM_DATA_RAW", 0, LUNDEA);

    t.addTandem("TANDEM_DATA_RAW", 0, TANDEM);
    t.addTandem("TANDEM_DATA_OBRAN_REGISTER", 1, TANDEM);
    t.addTandem("TANDEM_DATA_OBRAN_DECODER", 2, TANDEM);
    t.addTandem("QA_DATA_RAW", 3, LUNDEC_SG);
    t.addTandem("QA_DATA_PROCESSED", 4, LUNDEC_SG);

    // This value is not used: resolveRow gives the row the configured rate, or the device's rate
    // for DEFAULT_RATE kinds.
    t.add(kDeviceSampleRate, 0, DEFAULT_RATE);
    t.table.back().source = ConstantSource::SampleRate;

    // Index names take the bit number itself: AWG_ANA_TRIGGER1_INDEX is 0 and
    // AWG_TIME_TRIGGER_INDEX is 31.
    for (unsigned bit = 0; bit < kTriggerIndexNames.size(); ++bit) {
        t.add(kTriggerIndexNames[bit], bit, ALL);
    }
    for (unsigned input = 1; input <= 8; ++input) {
        // AWG_TRIGGER1 is bit 0, which is 1, and AWG_TRIGGER8 is bit 7, which is 128.
        t.add("AWG_TRIGGER" + std::to_string(input), bitMask(input - 1), ALL);
    }
    for (unsigned bit = 0; bit < kTriggerIndexNames.size(); ++bit) {
        if (hasTriggerMaskName(bit)) {
            std::string_view indexName = kTriggerIndexNames[bit];
            // Dropping _INDEX gives the mask name: AWG_DIG_TRIGGER1_INDEX (bit 2) becomes
            // AWG_DIG_TRIGGER1 = 4.
            indexName.remove_suffix(std::string_view("_INDEX").size());
            t.add(indexName, bitMask(bit), ALL);
        }
    }

    t.add("AWG_CHAN1", 1, NOT_LUNDEA);
    t.add("AWG_CHAN2", 2, NOT_LUNDEA);
    t.add("AWG_MARKER1", 1, NOT_LUNDEA);
    t.add("AWG_MARKER2", 2, NOT_LUNDEA);

    t.add("AWG_SUPPRESS_CHAN1_SIGOUT1", 1, ALL);
    t.add("AWG_SUPPRESS_CHAN1_SIGOUT2", 2, ALL);
    // Within each group of four names, the values are the distinct single bits 1, 2, 4 and 8.
    t.add("AWG_SUPPRESS_CHAN2_SIGOUT1", 4, ALL);
    t.add("AWG_SUPPRESS_CHAN2_SIGOUT2", 8, ALL);
    t.add("AWG_ENABLE_CHAN1_SIGOUT1", 1, ALL);
    t.add("AWG_ENABLE_CHAN1_SIGOUT2", 2, ALL);
    t.add("AWG_ENABLE_CHAN2_SIGOUT1", 4, ALL);
    t.add("AWG_ENABLE_CHAN2_SIGOUT2", 8, ALL);

    t.add("AWG_OSC_PHASE_START", 1, NOT_LUNDEA);
    t.add("AWG_OSC_PHASE_MIDDLE", 0, NOT_LUNDEA);
    t.add("AWG_USERREG_SWEEP_COUNT0", 35, NOT_LUNDEA);
    t.add("AWG_USERREG_SWEEP_COUNT1", 36, NOT_LUNDEA);

    // The usual mathematical constants under their common math.h names, for every kind.
    t.add("M_E", 2.718281828459045, ALL);
    t.add("M_LOG2E", 1.4426950408889634, ALL);
    t.add("M_LOG10E", 0.4342944819032518, ALL);
    t.add("M_LN2", 0.6931471805599453, ALL);
    t.add("M_LN10", 2.302585092994046, ALL);
    t.add("M_PI", 3.141592653589793, ALL);
    t.add("M_PI_2", 1.5707963267948966, ALL);
    t.add("M_PI_4", 0.7853981633974483, ALL);
    t.add("M_1_PI", 0.3183098861837907, ALL);
    t.add("M_2_PI", 0.6366197723675814, ALL);
    t.add("M_2_SQRTPI", 1.1283791670955126, ALL);
    t.add("M_SQRT2", 1.4142135623730951, ALL);
    t.add("M_SQRT1_2", 0.7071067811865476, ALL);

    t.add("true", 1, ALL);
    // isBool makes Resources register true and false as ValueKind::eBOOL instead of
    // ValueKind::eNONE.
    t.table.back().isBool = true;
    t.add("false", 0, ALL);
    t.table.back().isBool = true;

    // Moves the rows out of the builder, which is discarded.
    return std::move(t.table);
}

bool isSingleKind(AwgDeviceType deviceType)
{
    const auto bits = static_cast<std::uint32_t>(deviceType);
    // Power-of-two test: 4 gives 4 & 3 = 0 and is a single kind; 6 gives 6 & 5 = 4 and is not; 0
    // is excluded first.
    return bits != 0 && (bits & (bits - 1)) == 0;
}

bool appliesTo(const PredefinedConstant& entry, AwgDeviceType deviceType)
{
    // Rows for every kind apply even to a zero or combined device type. Kind-specific rows need a
    // device type of exactly one bit that the row's mask contains.
    if (entry.kinds == ALL) {
        return true;
    }
    return isSingleKind(deviceType) && (entry.kinds & static_cast<std::uint32_t>(deviceType)) != 0;
}

}  // namespace

const std::vector<PredefinedConstant>& predefinedConstantTable()
{
    // Built on first use and shared by every caller. The vector is never changed after it is
    // built, so pointers into it stay valid.
    static const NeverDestroyed<std::vector<PredefinedConstant>> table{buildTable()};
    return *table;
}

namespace {

// Which rows resolve: those with the table's own value, those whose value
// the compile's settings give, or both.
enum class Rows { Fixed, CompileDependent, All };

// One row's value, when the row applies to the compile.
void resolveRow(const PredefinedConstant& entry, AwgDeviceType deviceType, double configuredSampleRate,
                double deviceSampleRate, std::int32_t tandemBase, std::vector<ResolvedConstant>& resolved)
{
    // Fixed and TandemBase rows depend on the device kind. A SampleRate row can appear for any
    // kind once a rate is configured.
    switch (entry.source) {
    case ConstantSource::Fixed:
        if (appliesTo(entry, deviceType)) {
            resolved.push_back({&entry, entry.value});
        }
        break;
    case ConstantSource::TandemBase:
        if (appliesTo(entry, deviceType)) {
            // The addition is done unsigned so that it wraps: base -2147483648 (shift 31) plus 1
            // gives -2147483647.
            const auto word = static_cast<std::int32_t>(static_cast<std::uint32_t>(tandemBase) +
                                                        static_cast<std::uint32_t>(entry.value));
            resolved.push_back({&entry, static_cast<double>(word)});
        }
        break;
    case ConstantSource::SampleRate:
        // A configured rate defines the name on every kind.
        if (!std::isnan(configuredSampleRate)) {
            resolved.push_back({&entry, configuredSampleRate});
        } else if (appliesTo(entry, deviceType)) {
            resolved.push_back({&entry, deviceSampleRate});
        }
        break;
    }
}

// Every compile resolves the few rows its settings give: they are picked
// out of the whole table once.
const std::vector<const PredefinedConstant*>& compileDependentRows()
{
    // These are the TandemBase and SampleRate rows, six in the table built above.
    static const NeverDestroyed<std::vector<const PredefinedConstant*>> rows{[] {
        std::vector<const PredefinedConstant*> found;
        for (const PredefinedConstant& entry : predefinedConstantTable()) {
            if (entry.source != ConstantSource::Fixed) {
                found.push_back(&entry);
            }
        }
        return found;
    }()};
    return *rows;
}

std::vector<ResolvedConstant> resolve(Rows rows, AwgDeviceType deviceType, double configuredSampleRate,
                                      double deviceSampleRate, std::int32_t tandemDataShift)
{
    // The shift is taken modulo 32 and the result read as a signed word.
    const auto shift = static_cast<std::uint32_t>(tandemDataShift) & 31u;
    // Examples: shift 4 gives base 16; shift 33 masks to 1 and gives 2; shift -1 masks to 31 and
    // gives -2147483648.
    const auto tandemBase = static_cast<std::int32_t>(std::uint32_t{1} << shift);

    std::vector<ResolvedConstant> resolved;
    // The compile-dependent case walks the cached subset instead of the whole table.
    if (rows == Rows::CompileDependent) {
        for (const PredefinedConstant* entry : compileDependentRows()) {
            resolveRow(*entry, deviceType, configuredSampleRate, deviceSampleRate, tandemBase, resolved);
        }
        return resolved;
    }
    for (const PredefinedConstant& entry : predefinedConstantTable()) {
        // All keeps every row in table order; Fixed skips the rows whose value depends on the
        // compile.
        if (rows == Rows::All || entry.source == ConstantSource::Fixed) {
            resolveRow(entry, deviceType, configuredSampleRate, deviceSampleRate, tandemBase, resolved);
        }
    }
    return resolved;
}

}  // namespace

std::vector<ResolvedConstant> resolvePredefinedConstants(AwgDeviceType deviceType,
                                                         double configuredSampleRate,
                                                         double deviceSampleRate,
                                                         std::int32_t tandemDataShift)
{
    return resolve(Rows::All, deviceType, configuredSampleRate, deviceSampleRate, tandemDataShift);
}

std::vector<ResolvedConstant> resolveCompileDependentConstants(AwgDeviceType deviceType,
                                                               double configuredSampleRate,
                                                               double deviceSampleRate,
                                                               std::int32_t tandemDataShift)
{
    return resolve(Rows::CompileDependent, deviceType, configuredSampleRate, deviceSampleRate, tandemDataShift);
}

FixedPredefinedConstants::FixedPredefinedConstants(std::vector<ResolvedConstant> names) : names_(std::move(names))
{
    // Each resolved name maps to its position in names_, so find() returns a pointer into names_
    // that is valid as long as this object lives.
    index_.reserve(names_.size());
    for (std::size_t i = 0; i < names_.size(); ++i) {
        index_.emplace(names_[i].entry->name, i);
    }
}

const ResolvedConstant* FixedPredefinedConstants::find(std::string_view name) const
{
    const auto found = index_.find(name);
    return found == index_.end() ? nullptr : &names_[found->second];
}

const FixedPredefinedConstants& fixedPredefinedConstants(AwgDeviceType deviceType)
{
    // A kind of one bit has names of its own; every other kind has only the
    // names of every kind. The sample rate and shift play no part in fixed
    // rows.
    const std::span<const DeviceKindFacts> kinds = everyDeviceKind();
    // Builds one table per entry of everyDeviceKind(), in that order, plus a last table for the
    // zero kind. The NaN and zeros play no part, because Fixed rows do not read them.
    static const NeverDestroyed<std::vector<FixedPredefinedConstants>> tables{[&kinds] {
        std::vector<FixedPredefinedConstants> built;
        built.reserve(kinds.size() + 1);
        for (const DeviceKindFacts& row : kinds) {
            built.emplace_back(resolve(Rows::Fixed, row.kind, NAN, 0, 0));
        }
        // AwgDeviceType{} is zero, so isSingleKind fails and this table holds only the rows for
        // every kind.
        built.emplace_back(resolve(Rows::Fixed, AwgDeviceType{}, NAN, 0, 0));
        return built;
    }()};
    // Linear search by kind; a type that matches no listed kind, such as a combination of kinds,
    // gets the last table.
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i].kind == deviceType) {
            return (*tables)[i];
        }
    }
    return tables->back();
}

const std::string* deprecatedConstantReplacement(const std::string& name)
{
    // Only a handful of names are deprecated; keep them apart so that the check
    // on every lookup of a predefined name stays cheap.
    static const NeverDestroyed<std::vector<const PredefinedConstant*>> deprecated{[] {
        std::vector<const PredefinedConstant*> list;
        for (const PredefinedConstant& entry : predefinedConstantTable()) {
            if (!entry.replacement.empty()) {
                list.push_back(&entry);
            }
        }
        return list;
    }()};
    // Linear scan over the deprecated rows. The returned pointer points into the static table, so
    // it stays valid; null means the name is not deprecated.
    for (const PredefinedConstant* entry : *deprecated) {
        if (entry->name == name) {
            return &entry->replacement;
        }
    }
    return nullptr;
}

void Resources::addPredefinedConstants(const AWGCompilerConfig& config,
                                       const DeviceConstants& constants)
{
    // The configured rate and the device type come from the compile settings; the device's own
    // rate and tandem shift come from its device constants.
    addPredefinedConstants(config.deviceType, config.sampleRate, constants.sampleRate,
                           constants.tandemDataShift);
}

void Resources::addPredefinedConstants(AwgDeviceType deviceType, double configuredSampleRate,
                                       double deviceSampleRate, int32_t tandemDataShift)
{
    for (const ResolvedConstant& constant : resolvePredefinedConstants(
             deviceType, configuredSampleRate, deviceSampleRate, tandemDataShift)) {
        // Each resolved row is registered in table order, with true and false marked as booleans.
        addConstValue(constant.entry->name, constant.value,
                      constant.entry->isBool ? ValueKind::eBOOL : ValueKind::eNONE);
    }
}

}  // namespace velora

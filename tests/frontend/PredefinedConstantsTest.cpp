/*
 * Checks the predefined constants a static scope gets for each device kind: how many there are,
 * which names exist with which values, how a configured sample rate and the tandem shift change
 * them, and that they can be neither redeclared nor filled twice. staticScopeFor fills a fresh
 * StaticResources the way a compile does, from a config and the kind's device constants. Other
 * tests call the overload that takes a kind and numbers directly, or resolvePredefinedConstants
 * for the raw table. The last two tests check a scope that shares the fixed names through
 * usePredefinedConstants against one filled in full.
 */
#include "frontend/GlobalResources.hpp"
#include "frontend/PredefinedConstants.hpp"
#include "frontend/ResourcesException.hpp"
#include "frontend/StaticResources.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/DeviceConstants.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

using namespace velora;

namespace {

// Pairs a kind with the label printed in failure messages.
struct Kind {
    const char* label;
    AwgDeviceType type;
};

const Kind kMelka{"MELKA", AwgDeviceType::MELKA};
const Kind kVeska{"VESKA", AwgDeviceType::VESKA};
const Kind kMelkd{"MELKD", AwgDeviceType::MELKD};
const Kind kLundea{"LUNDEA", AwgDeviceType::LUNDEA};
const Kind kLundeb{"LUNDEB", AwgDeviceType::LUNDEB};
const Kind kLundecSg{"LUNDEC_SG", AwgDeviceType::LUNDEC_SG};
// The six kinds that the per-kind loops below go through.
const Kind kAllKinds[] = {kMelka, kVeska, kMelkd, kLundea, kLundeb, kLundecSg};

// The static scope as a compile for that kind fills it.
std::shared_ptr<StaticResources> staticScopeFor(const Kind& kind, double configuredRate = NAN)
{
    AWGCompilerConfig config;
    config.deviceType = kind.type;
    // NAN leaves the sample rate unconfigured, so the kind's own rate, if it has one, is used.
    config.sampleRate = configuredRate;
    // The error callback ignores every message.
    auto scope = std::make_shared<StaticResources>([](const std::string&) {});
    scope->addPredefinedConstants(config, getDeviceConstants(kind.type));
    return scope;
}

}  // namespace

TEST(PredefinedConstants, CountPerKind)
{
    const std::pair<Kind, size_t> cases[] = {
        {kMelka, 118}, {kVeska, 117}, {kMelkd, 131}, {kLundea, 144}, {kLundeb, 118}, {kLundecSg, 120},
    };
    for (const auto& [kind, count] : cases) {
        EXPECT_EQ(staticScopeFor(kind)->variables.size(), count) << kind.label;
    }
    // A configured rate adds DEVICE_SAMPLE_RATE on a kind that has no rate of its own, so VESKA
    // goes from 117 to 118.
    EXPECT_EQ(staticScopeFor(kVeska, 2.0e9)->variables.size(), 118u);
}

TEST(PredefinedConstants, NamesAndValuesPerKind)
{
    struct Case {
        Kind kind;
        const char* name;
        double value;  // NAN: the name must not exist on this kind
    };
    const Case cases[] = {
        {kMelka, "AWG_RATE_1800MHZ", 0},
        {kMelka, "AWG_RATE_220KHZ", 13},
        {kMelka, "AWG_MONITOR_TRIGGER", 32},
        {kMelka, "AWG_INTEGRATION_TRIGGER", 16},
        {kMelka, "QA_INT_0", NAN},
        {kMelka, "TANDEM_DATA_RAW", NAN},
        {kMelka, "AWG_RATE_2400MHZ", NAN},
        {kMelkd, "QA_INT_9", 512},
        {kMelkd, "QA_INT_ALL", 1023},
        {kMelkd, "QA_INT_NONE", 0},
        {kMelkd, "QA_INT_10", NAN},
        {kMelkd, "QA_GEN_0", NAN},
        {kMelkd, "AWG_INTEGRATION_ARM", 67043328},
        {kMelkd, "TANDEM_DATA_RAW", 0},
        {kVeska, "AWG_RATE_2400MHZ", 0},
        {kVeska, "AWG_RATE_293KHZ", 13},
        {kVeska, "AWG_RATE_1800MHZ", NAN},
        {kVeska, "AWG_MONITOR_TRIGGER", NAN},
        {kVeska, "TANDEM_DATA_RAW", 1024},
        {kVeska, "TANDEM_DATA_OBRAN_DECODER", 1026},
        {kVeska, "QA_DATA_RAW", NAN},
        {kLundea, "AWG_RATE_2000MHZ", 0},
        {kLundea, "AWG_RATE_244KHZ", 13},
        {kLundea, "QA_INT_15", 32768},
        {kLundea, "QA_GEN_15", 32768},
        {kLundea, "QA_GEN_ALL", 65535},
        {kLundea, "TANDEM_DATA_RAW", 0},
        {kLundea, "TANDEM_DATA_OBRAN_REGISTER", NAN},
        {kLundea, "AWG_CHAN1", NAN},
        {kLundea, "AWG_MARKER1", NAN},
        {kLundea, "AWG_OSC_PHASE_START", NAN},
        {kLundea, "AWG_USERREG_SWEEP_COUNT0", NAN},
        {kLundea, "AWG_SUPPRESS_CHAN2_SIGOUT2", 8},
        {kLundeb, "TANDEM_DATA_RAW", 4096},
        {kLundeb, "QA_DATA_RAW", NAN},
        {kLundeb, "AWG_RATE_62P5MHZ", 5},
        {kLundecSg, "TANDEM_DATA_RAW", 4096},
        {kLundecSg, "TANDEM_DATA_OBRAN_REGISTER", 4097},
        {kLundecSg, "TANDEM_DATA_OBRAN_DECODER", 4098},
        {kLundecSg, "QA_DATA_RAW", 4099},
        {kLundecSg, "QA_DATA_PROCESSED", 4100},
        {kLundecSg, "QA_INT_0", NAN},
        {kLundecSg, "QA_INT_ALL", NAN},
        {kLundecSg, "AWG_CHAN2", 2},
        {kLundecSg, "AWG_OSC_PHASE_MIDDLE", 0},
        {kLundecSg, "AWG_USERREG_SWEEP_COUNT1", 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind.label) + " " + c.name);
        auto scope = staticScopeFor(c.kind);
        const Resources::Variable* variable = scope->getVariable(c.name);
        // NaN never equals itself, so an absent name is detected with isnan rather than by
        // comparing values.
        if (std::isnan(c.value)) {
            EXPECT_EQ(variable, nullptr);
            continue;
        }
        // ASSERT ends the whole test, so a missing name skips every later case.
        ASSERT_NE(variable, nullptr);
        EXPECT_EQ(variable->type, VarType::eCONST);
        EXPECT_EQ(variable->value.type(), ValueType::eDOUBLE);
        EXPECT_EQ(variable->value.toDouble(), c.value);
        EXPECT_TRUE(variable->initialized);
        // A constant is bound to no register.
        EXPECT_FALSE(variable->reg.isValid());
    }
}

TEST(PredefinedConstants, TriggerNamesOnEveryKind)
{
    // Mask values are single bits: AWG_TRIGGER8 is 1 << 7 = 128, and AWG_TIME_TRIGGER is 1 << 31,
    // which read as a signed 32-bit word is -2147483648.
    const std::pair<const char*, double> cases[] = {
        {"AWG_ANA_TRIGGER1_INDEX", 0},  {"AWG_DEMODRATEMAX_TRIGGER1_INDEX", 12},
        {"AWG_TANDEM_TRIGGER_INDEX", 25}, {"AWG_TIME_TRIGGER_INDEX", 31},
        {"AWG_TRIGGER1", 1},            {"AWG_TRIGGER8", 128},
        {"AWG_DEMOD_TRIGGER8", 2048},   {"AWG_DEMODRATE_TRIGGER8", 1048576},
        {"AWG_MDS_LVL0_TRIGGER", 16777216}, {"AWG_MAP_TRIGGER", 268435456},
        {"AWG_WAIT_TRIGGER", 536870912}, {"AWG_TIME_TRIGGER", -2147483648.0},
        {"M_E", 2.718281828459045},     {"M_SQRT1_2", 0.7071067811865476},
    };
    for (const Kind& kind : kAllKinds) {
        auto scope = staticScopeFor(kind);
        for (const auto& [name, value] : cases) {
            SCOPED_TRACE(std::string(kind.label) + " " + name);
            const Resources::Variable* variable = scope->getVariable(name);
            ASSERT_NE(variable, nullptr);
            EXPECT_EQ(variable->value.toDouble(), value);
            // Numeric names carry no value kind; true and false are checked below to be boolean.
            EXPECT_EQ(variable->valueKind, ValueKind::eNONE);
        }
        // Inputs 25 to 27 have index names but no mask names.
        for (const char* absent : {"AWG_TANDEM_TRIGGER", "AWG_CNT_TRIGGER0", "AWG_CNT_TRIGGER1"}) {
            EXPECT_EQ(scope->getVariable(absent), nullptr) << kind.label << " " << absent;
        }
        EXPECT_EQ(scope->getVariable("true")->valueKind, ValueKind::eBOOL);
        EXPECT_EQ(scope->getVariable("false")->valueKind, ValueKind::eBOOL);
        // The fill adds false last.
        EXPECT_EQ(scope->variables.back().name, "false");
    }
}

TEST(PredefinedConstants, DeviceSampleRate)
{
    // Without a configured rate VESKA gets no DEVICE_SAMPLE_RATE, while MELKA has its own rate of
    // 1.8e9, which a configured one replaces.
    EXPECT_EQ(staticScopeFor(kVeska)->getVariable("DEVICE_SAMPLE_RATE"), nullptr);
    EXPECT_EQ(staticScopeFor(kVeska, 2.0e9)->getConst("DEVICE_SAMPLE_RATE").value.toDouble(), 2.0e9);
    EXPECT_EQ(staticScopeFor(kMelka)->getConst("DEVICE_SAMPLE_RATE").value.toDouble(), 1.8e9);
    EXPECT_EQ(staticScopeFor(kMelka, 1.0e9)->getConst("DEVICE_SAMPLE_RATE").value.toDouble(), 1.0e9);
    EXPECT_EQ(staticScopeFor(kLundecSg)->getConst("DEVICE_SAMPLE_RATE").value.toDouble(), 2.0e9);
}

TEST(PredefinedConstants, TableNamesAreUniquePerKind)
{
    for (const Kind& kind : kAllKinds) {
        std::set<std::string> seen;
        for (const ResolvedConstant& constant :
             resolvePredefinedConstants(kind.type, 1e9, 1e9, 0)) {
            EXPECT_TRUE(seen.insert(constant.entry->name).second) << kind.label << " " << constant.entry->name;
        }
    }
}

TEST(PredefinedConstants, TandemShiftIsTakenModulo32AsASignedWord)
{
    auto scope = std::make_shared<StaticResources>(nullptr);
    // A shift of 63 is taken as 63 mod 32 = 31, so the raw value becomes 1 << 31, read as the
    // signed word -2147483648; the decoder name, 2 above raw on VESKA (1024 and 1026 unshifted),
    // becomes -2147483646.
    scope->addPredefinedConstants(AwgDeviceType::VESKA, NAN, 2.4e9, 63);
    EXPECT_EQ(scope->getConst("TANDEM_DATA_RAW").value.toDouble(), -2147483648.0);
    EXPECT_EQ(scope->getConst("TANDEM_DATA_OBRAN_DECODER").value.toDouble(), -2147483646.0);
}

TEST(PredefinedConstants, PredefinedNamesCannotBeDeclared)
{
    for (const Kind& kind : kAllKinds) {
        // Each global scope sits over its kind's static scope, so names predefined there are
        // refused as declarations.
        auto global = std::make_shared<GlobalResources>(staticScopeFor(kind));
        for (const char* name : {"true", "M_PI", "AWG_TRIGGER1"}) {
            EXPECT_THROW(global->addVar(name, ValueKind::eNONE), ResourcesException)
                << kind.label << " " << name;
        }
    }
    auto lundea = std::make_shared<GlobalResources>(staticScopeFor(kLundea));
    // AWG_CHAN1 is not predefined on LUNDEA, so declaring it succeeds.
    EXPECT_NO_THROW(lundea->addVar("AWG_CHAN1", ValueKind::eNONE));
}

TEST(PredefinedConstants, SecondFillOfTheSameScopeFails)
{
    auto scope = staticScopeFor(kMelka);
    try {
        // Every name is already defined, so the error reports the first name this fill tries.
        scope->addPredefinedConstants(AwgDeviceType::MELKA, NAN, 1.8e9, 0);
        FAIL() << "expected a ResourcesException";
    } catch (const ResourcesException& e) {
        EXPECT_STREQ(e.what(), "tried to define 'AWG_RATE_1800MHZ' but it is already defined");
    }
}

TEST(PredefinedConstants, KindsOutsideTheTableGetOnlyTheCommonNames)
{
    auto scope = std::make_shared<StaticResources>(nullptr);
    // A kind value outside the table still gets the names common to every kind, but no rate names
    // and no DEVICE_SAMPLE_RATE.
    scope->addPredefinedConstants(static_cast<AwgDeviceType>(3), NAN, 1e9, 0);
    EXPECT_EQ(scope->getVariable("AWG_RATE_1800MHZ"), nullptr);
    EXPECT_EQ(scope->getVariable("AWG_RATE_2400MHZ"), nullptr);
    EXPECT_EQ(scope->getVariable("DEVICE_SAMPLE_RATE"), nullptr);
    EXPECT_NE(scope->getVariable("AWG_TRIGGER1"), nullptr);
}

// A compile shares the names whose values are fixed and declares only the
// others; every name must read as the scope filled in full gives it, be
// refused as a new declaration alike, and the unknown stay unknown.
TEST(PredefinedConstants, SharedNamesReadAsDeclaredOnes)
{
    // Each kind is checked both without a rate and with a configured one.
    const double rates[] = {NAN, 2.0e9};
    for (const Kind& kind : kAllKinds) {
        for (double rate : rates) {
            AWGCompilerConfig config;
            config.deviceType = kind.type;
            config.sampleRate = rate;
            const DeviceConstants& constants = getDeviceConstants(kind.type);
            auto full = staticScopeFor(kind, rate);
            auto shared = std::make_shared<StaticResources>([](const std::string&) {});
            shared->usePredefinedConstants(config, constants);
            auto global = std::make_shared<GlobalResources>(shared);

            std::set<std::string> names;
            for (const PredefinedConstant& entry : predefinedConstantTable()) {
                names.insert(entry.name);
            }
            // A name absent from the table must stay unknown in both scopes.
            names.insert("NOT_PREDEFINED");
            for (const std::string& name : names) {
                const std::string label = std::string(kind.label) + " " + name;
                const Resources::Variable* expected = full->getVariable(name);
                const Resources::Variable* found = global->getVariable(name);
                // ASSERT stops the test at the first name found in one scope but not the other,
                // before the dereferences below.
                ASSERT_EQ(found != nullptr, expected != nullptr) << label;
                EXPECT_EQ(global->exists(name), expected != nullptr) << label;
                if (expected == nullptr) {
                    continue;
                }
                EXPECT_EQ(found->type, expected->type) << label;
                EXPECT_EQ(found->valueKind, expected->valueKind) << label;
                EXPECT_EQ(found->value.toDouble(), expected->value.toDouble()) << label;
                EXPECT_TRUE(found->initialized) << label;
                // A shared name is refused as a declaration just as a declared one is.
                EXPECT_THROW(global->addVar(name), ResourcesException) << label;
            }
        }
    }
}

// Looking more names up must not move a variable found before.
TEST(PredefinedConstants, SharedNamesKeepTheirPlace)
{
    AWGCompilerConfig config;
    config.deviceType = AwgDeviceType::LUNDEA;
    auto scope = std::make_shared<StaticResources>([](const std::string&) {});
    scope->usePredefinedConstants(config, getDeviceConstants(AwgDeviceType::LUNDEA));
    const Resources::Variable* first = scope->getVariable("M_PI");
    ASSERT_NE(first, nullptr);
    for (const PredefinedConstant& entry : predefinedConstantTable()) {
        // Every table name is looked up in between, so the test fails if any of those lookups
        // moves the variable found first.
        scope->getVariable(entry.name);
    }
    EXPECT_EQ(scope->getVariable("M_PI"), first);
    EXPECT_EQ(first->value.toDouble(), 3.141592653589793);
}

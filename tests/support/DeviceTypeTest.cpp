/*
 * Exercises the text-to-enum conversions behind DeviceType: splitting a newline-separated options
 * text, and mapping type names to DeviceTypeCode and DeviceFamily. It also maps option names to
 * DeviceOption, with canonical names that depend on the family. The DeviceType constructor
 * combines these: it resolves the type name, splits and parses the options text, throws Exception
 * on any unknown option, and stores each option under its family's canonical name. The last tests
 * pin family-mask checks and value behaviour on copy and move.
 */
#include "support/DeviceType.hpp"
#include "support/Exception.hpp"

#include <gtest/gtest.h>

namespace velora {
namespace {

using Strings = std::vector<std::string>;

TEST(SplitDeviceOptions, TrimsTheWholeTextAndMergesEmptyLines)
{
    // Only the ends of the whole text are trimmed. The leading spaces and tab go, the trailing
    // space of "QA " stays, and the empty line between ME and QA yields no entry.
    EXPECT_EQ(splitDeviceOptions("  \tME\n\nQA \nPC\n"), (Strings{"ME", "QA ", "PC"}));
    EXPECT_EQ(splitDeviceOptions(" \n\t\r\n "), Strings{});
    EXPECT_EQ(splitDeviceOptions(""), Strings{});
    EXPECT_EQ(splitDeviceOptions("ME"), Strings{"ME"});
    // Only '\n' separates; a Windows line end leaves its '\r' in the entry.
    EXPECT_EQ(splitDeviceOptions("ME\r\nQA\r\n"), (Strings{"ME\r", "QA"}));
}

TEST(DeviceTypeCode, NamesBothWays)
{
    // Matching is case-sensitive, so "veska8" is UNKNOWN; the empty string and "none" both give
    // NONE; and "DEFAULT" has no type code of its own.
    const struct {
        const char* name;
        DeviceTypeCode code;
    } cases[] = {
        {"", DeviceTypeCode::NONE},           {"none", DeviceTypeCode::NONE},
        {"TORVA", DeviceTypeCode::TORVA},     {"MELKC", DeviceTypeCode::MELKC},
        {"VESKA8", DeviceTypeCode::VESKA8},   {"LUNDEC", DeviceTypeCode::LUNDEC},
        {"LUNDEF4", DeviceTypeCode::LUNDEF4}, {"TEMBO", DeviceTypeCode::TEMBO},
        {"unknown", DeviceTypeCode::UNKNOWN}, {"veska8", DeviceTypeCode::UNKNOWN},
        {"DEFAULT", DeviceTypeCode::UNKNOWN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toDeviceTypeCode(c.name), c.code) << c.name;
    }
    // Every code from 1 to 30 must round-trip through its name, so a new code needs a name that
    // toDeviceTypeCode maps back to it.
    for (int code = 1; code <= 30; ++code) {
        const auto typed = static_cast<DeviceTypeCode>(code);
        EXPECT_EQ(toDeviceTypeCode(deviceTypeCodeToString(typed)), typed) << code;
    }
    EXPECT_EQ(deviceTypeCodeToString(DeviceTypeCode::NONE), "");
    EXPECT_EQ(deviceTypeCodeToString(DeviceTypeCode::MELKD), "MELKD");
    // Codes outside 1 to 30, on either side, print as "unknown", which maps back to UNKNOWN rather
    // than to the original value.
    EXPECT_EQ(deviceTypeCodeToString(static_cast<DeviceTypeCode>(31)), "unknown");
    EXPECT_EQ(deviceTypeCodeToString(static_cast<DeviceTypeCode>(-1)), "unknown");
}

TEST(DeviceFamily, FromTheTypeName)
{
    // The family comes from the start of the name. Longer names such as TORVAB or VESKAXY still
    // match, while MEL is too short for MELK. LUNDEE and LUNDEF2 fall under the accessory family
    // while LUNDEA2 and LUNDED stay LUNDE, and DEFAULT counts as TORVA.
    const struct {
        const char* name;
        DeviceFamily family;
    } cases[] = {
        {"", DeviceFamily::NONE},          {"none", DeviceFamily::NONE},
        {"DEFAULT", DeviceFamily::TORVA},  {"TORVAB", DeviceFamily::TORVA},
        {"MELK", DeviceFamily::MELK},      {"PAROA", DeviceFamily::PARO},
        {"VESKAXY", DeviceFamily::VESKA},  {"LUNDEA2", DeviceFamily::LUNDE},
        {"LUNDED", DeviceFamily::LUNDE},   {"LUNDEE", DeviceFamily::LUNDE_ACCESSORY},
        {"LUNDEF2", DeviceFamily::LUNDE_ACCESSORY}, {"OBRAN", DeviceFamily::OBRAN},
        {"HWMOCK", DeviceFamily::HWMOCK},  {"RIKKOA", DeviceFamily::RIKKO},
        {"TEMBO", DeviceFamily::TEMBO},    {"ZZZ", DeviceFamily::UNKNOWN},
        {"AAA", DeviceFamily::UNKNOWN},    {"MEL", DeviceFamily::UNKNOWN},
        {"unknown", DeviceFamily::UNKNOWN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(deviceFamilyOf(c.name), c.family) << c.name;
    }
}

TEST(DeviceOption, AcceptedNamesAndCanonicalNames)
{
    // Aliases parse to one option: PAROK becomes PARO and RTK becomes RT. Names that start with a
    // digit map to enumerators with a leading underscore.
    EXPECT_EQ(toDeviceOption("PARO"), DeviceOption::PARO);
    EXPECT_EQ(toDeviceOption("PAROK"), DeviceOption::PARO);
    EXPECT_EQ(toDeviceOption("RTK"), DeviceOption::RT);
    EXPECT_EQ(toDeviceOption("10G"), DeviceOption::_10G);
    EXPECT_EQ(toDeviceOption("16W"), DeviceOption::_16W);
    EXPECT_EQ(toDeviceOption("LRT"), DeviceOption::LRT);

    // The name given back depends on the family: TORVA gets PAROK and RTK, other families get the
    // plain name, and an option with no name, such as 30, gives an empty string.
    EXPECT_EQ(deviceOptionName(DeviceOption::PARO, DeviceFamily::TORVA), "PAROK");
    EXPECT_EQ(deviceOptionName(DeviceOption::PARO, DeviceFamily::VESKA), "PARO");
    EXPECT_EQ(deviceOptionName(DeviceOption::RT, DeviceFamily::TORVA), "RTK");
    EXPECT_EQ(deviceOptionName(DeviceOption::RT, DeviceFamily::MELK), "RT");
    EXPECT_EQ(deviceOptionName(DeviceOption::ME, DeviceFamily::TORVA), "ME");
    EXPECT_EQ(deviceOptionName(static_cast<DeviceOption>(30), DeviceFamily::NONE), "");
    EXPECT_EQ(makeNamedOption(DeviceOption::QC6CH, DeviceFamily::LUNDE),
              (NamedDeviceOption{"QC6CH", DeviceOption::QC6CH}));
}

TEST(DeviceOption, RefusedNames)
{
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"", "Empty device option string."},
        {"me", "Unknown device option 'me'."},
        {"QA ", "Unknown device option 'QA '."},
    };
    // Parsing neither trims nor folds case, so the "QA " that splitDeviceOptions keeps is refused
    // here. Every refusal carries code 0x8000.
    for (const auto& c : cases) {
        try {
            toDeviceOption(c.name);
            FAIL() << "no exception for '" << c.name << "'";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.code().value(), 0x8000);
        }
    }
}

TEST(DeviceType, BuiltFromNameAndOptionsText)
{
    const DeviceType veska("VESKA8", "ME\nPC\n");
    EXPECT_EQ(veska.type(), DeviceTypeCode::VESKA8);
    EXPECT_TRUE(veska.hasOption(DeviceOption::ME));
    EXPECT_TRUE(veska.hasOption(DeviceOption::PC));
    EXPECT_FALSE(veska.hasOption(DeviceOption::QA));

    // One bad option among good ones refuses the whole device.
    EXPECT_THROW(DeviceType("VESKA8", "ME\nBOGUS"), Exception);
    // Unknown option on an unknown type is still refused.
    EXPECT_THROW(DeviceType("VESKAXY", "BOGUS"), Exception);

    // A device of type none ignores its options entirely.
    const DeviceType none("none", "BOGUS");
    EXPECT_EQ(none.type(), DeviceTypeCode::NONE);
    EXPECT_EQ(none.family(), DeviceFamily::NONE);
    EXPECT_FALSE(none.hasOption(DeviceOption::PARO));
}

TEST(DeviceType, IsFamily)
{
    // isFamily takes a mask. The VESKA names match 8 and 8|16 but not 16. A device of type none
    // matches 0 but not 8, and VESKA8 does not match 0.
    EXPECT_TRUE(DeviceType("none", "").isFamily(0));
    EXPECT_FALSE(DeviceType("none", "").isFamily(8));
    EXPECT_FALSE(DeviceType("VESKA8", "").isFamily(0));
    for (const char* name : {"VESKA", "VESKA4", "VESKA8"}) {
        EXPECT_TRUE(DeviceType(name, "").isFamily(8)) << name;
        EXPECT_TRUE(DeviceType(name, "").isFamily(8 | 16)) << name;
        EXPECT_FALSE(DeviceType(name, "").isFamily(16)) << name;
    }
    // DEFAULT gets no type code, yet its family check still passes for 1.
    const DeviceType fallback("DEFAULT", "");
    EXPECT_EQ(fallback.type(), DeviceTypeCode::UNKNOWN);
    EXPECT_TRUE(fallback.isFamily(1));
    EXPECT_EQ(DeviceType("LUNDEE", "").type(), DeviceTypeCode::LUNDEE);
    EXPECT_TRUE(DeviceType("LUNDEE", "").isFamily(128));
}

TEST(DeviceType, CanonicalNamesFollowTheFamilyAndFirstNameWins)
{
    // PARO and PAROK are the same option, so the set holds two names, each stored in TORVA's
    // spelling.
    const DeviceType torva("TORVA", "PARO\nPAROK\nRT");
    EXPECT_EQ(torva.options().names.size(), 2u);
    EXPECT_EQ(torva.options().names.count("PAROK"), 1u);
    EXPECT_EQ(torva.options().names.count("RTK"), 1u);

    // For MELKA the same pair collapses to one entry under the plain name PARO.
    const DeviceType melk("MELKA", "PAROK\nPARO");
    EXPECT_EQ(melk.options().names.size(), 1u);
    EXPECT_EQ(melk.options().names.count("PARO"), 1u);
    EXPECT_TRUE(melk.hasOption(DeviceOption::PARO));
}

TEST(DeviceType, CopiesAreIndependent)
{
    DeviceType a("VESKA8", "ME");
    const DeviceType b(a);
    // Assigning a new device to a leaves the earlier copy b with its own type and options.
    a = DeviceType("LUNDEC", "QA");
    EXPECT_EQ(b.type(), DeviceTypeCode::VESKA8);
    EXPECT_TRUE(b.hasOption(DeviceOption::ME));
    EXPECT_EQ(a.type(), DeviceTypeCode::LUNDEC);
    EXPECT_FALSE(a.hasOption(DeviceOption::ME));
    DeviceType moved(std::move(a));
    EXPECT_EQ(a.type(), DeviceTypeCode::LUNDEC);  // a copy, never an empty shell
}

}  // namespace
}  // namespace velora

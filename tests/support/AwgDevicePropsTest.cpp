/*
 * Checks how a device type name and a sequencer choice resolve to an AwgDeviceType, and what
 * makeAwgDeviceProps builds from them. That covers node paths under /$device$ with $index$ left in
 * place, image and wave-memory limits, the sample format and the revision node. A combination that
 * resolves to no kind gets a fixed message, and building props for it throws an Exception carrying
 * that text, a code and the throw line. The channel grouping text is checked separately, for VESKA
 * and for other kinds.
 */
#include "support/AWGCompilerConfig.hpp"
#include "support/AwgDeviceProps.hpp"
#include "support/ChannelGrouping.hpp"
#include "support/Exception.hpp"

#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

namespace velora {
namespace {

using enum SequencerChoice;

// For LUNDEC the sequencer decides the kind: QA gives LUNDEA, SG gives LUNDEC_SG and AUTO gives
// NONE. Bare VESKA, LUNDE and the unlisted names give NONE.
TEST(ToAwgDeviceType, FromTypeNameAndSequencer)
{
    const struct {
        const char* type;
        SequencerChoice sequencer;
        AwgDeviceType kind;
    } cases[] = {
        {"MELK", AUTO, AwgDeviceType::MELKA},     {"MELKA", AUTO, AwgDeviceType::MELKA},
        {"MELKB", SG, AwgDeviceType::MELKA},      {"MELKC", QA, AwgDeviceType::MELKA},
        {"MELKD", AUTO, AwgDeviceType::MELKD},    {"VESKA4", AUTO, AwgDeviceType::VESKA},
        {"VESKA8", QA, AwgDeviceType::VESKA},     {"VESKA", AUTO, AwgDeviceType::NONE},
        {"LUNDEA2", AUTO, AwgDeviceType::LUNDEA}, {"LUNDEA4", SG, AwgDeviceType::LUNDEA},
        {"LUNDEB4", AUTO, AwgDeviceType::LUNDEB}, {"LUNDEB8", QA, AwgDeviceType::LUNDEB},
        {"LUNDEC", QA, AwgDeviceType::LUNDEA},    {"LUNDEC", SG, AwgDeviceType::LUNDEC_SG},
        {"LUNDEC", AUTO, AwgDeviceType::NONE},    {"LUNDE", AUTO, AwgDeviceType::NONE},
        {"LUNDED", SG, AwgDeviceType::NONE},      {"TORVA", AUTO, AwgDeviceType::NONE},
        {"PAROA", AUTO, AwgDeviceType::NONE},     {"HWMOCK", AUTO, AwgDeviceType::NONE},
        {"LUNDEF2", AUTO, AwgDeviceType::NONE},   {"none", AUTO, AwgDeviceType::NONE},
        {"FOO", AUTO, AwgDeviceType::NONE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toAwgDeviceType(toDeviceTypeCode(c.type), c.sequencer), c.kind)
            << c.type << " sequencer " << static_cast<int>(c.sequencer);
    }
    // A sequencer value outside the named choices gives NONE even for LUNDEC.
    EXPECT_EQ(toAwgDeviceType(DeviceTypeCode::LUNDEC, static_cast<SequencerChoice>(3)), AwgDeviceType::NONE);
}

TEST(UnsupportedDeviceMessage, NamesTypeAndSequencer)
{
    // The device part prints the code's name, "unknown" for UNKNOWN and nothing for NONE. The
    // sequencer part prints auto, QA or SG, and "unknown" for the out-of-range value.
    EXPECT_EQ(unsupportedDeviceMessage(DeviceTypeCode::LUNDEC, AUTO),
              "Unsupported device or sequencer type (LUNDEC, sequencer: auto).");
    EXPECT_EQ(unsupportedDeviceMessage(DeviceTypeCode::TORVA, QA),
              "Unsupported device or sequencer type (TORVA, sequencer: QA).");
    EXPECT_EQ(unsupportedDeviceMessage(DeviceTypeCode::UNKNOWN, SG),
              "Unsupported device or sequencer type (unknown, sequencer: SG).");
    EXPECT_EQ(unsupportedDeviceMessage(DeviceTypeCode::NONE, static_cast<SequencerChoice>(7)),
              "Unsupported device or sequencer type (, sequencer: unknown).");
}

// The LUNDEA kinds drive the qachannels generator and the SG-side LUNDE kinds the sgchannels AWG,
// all with a wave base of 0 and a 0x80000000 image limit. VESKA alone reads slaverevision, and it
// shares paged wave memory with LUNDEB and LUNDEC_SG.
TEST(AwgDeviceProps, PerKind)
{
    const struct {
        const char* type;
        SequencerChoice sequencer;
        AwgDeviceType kind;
        const char* group;
        uint64_t maxElfSize;
        uint32_t waveBase;
        SampleFormat format;
        bool paged;
        const char* revision;
    } cases[] = {
        {"MELKA", AUTO, AwgDeviceType::MELKA, "awgs/$index$", 0x10000000, 0xD0000000, SampleFormat::eBRENLO, false,
         "fpgarevision"},
        {"MELKC", AUTO, AwgDeviceType::MELKA, "awgs/$index$", 0x10000000, 0xD0000000, SampleFormat::eBRENLO, false,
         "fpgarevision"},
        {"VESKA8", AUTO, AwgDeviceType::VESKA, "awgs/$index$", 0x10000000, 0x80000000, SampleFormat::eDASTRO16, true,
         "slaverevision"},
        {"MELKD", AUTO, AwgDeviceType::MELKD, "awgs/$index$", 0x10000000, 0xD0000000, SampleFormat::eBRENLO, false,
         "fpgarevision"},
        {"LUNDEA2", AUTO, AwgDeviceType::LUNDEA, "qachannels/$index$/generator", 0x80000000, 0,
         SampleFormat::eBRENLO_LUNDEA, false, "fpgarevision"},
        {"LUNDEC", QA, AwgDeviceType::LUNDEA, "qachannels/$index$/generator", 0x80000000, 0,
         SampleFormat::eBRENLO_LUNDEA, false, "fpgarevision"},
        {"LUNDEB8", AUTO, AwgDeviceType::LUNDEB, "sgchannels/$index$/awg", 0x80000000, 0, SampleFormat::eDASTRO16,
         true, "fpgarevision"},
        {"LUNDEC", SG, AwgDeviceType::LUNDEC_SG, "sgchannels/$index$/awg", 0x80000000, 0, SampleFormat::eDASTRO16,
         true, "fpgarevision"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The second DeviceType argument holds the options, left empty here.
        const AwgDeviceProps props = makeAwgDeviceProps(DeviceType(c.type, ""), c.sequencer);
        const std::string prefix = std::string("/$device$/") + c.group;
        EXPECT_EQ(props.kind, c.kind);
        EXPECT_EQ(props.elfDataNode, prefix + "/elf/data");
        EXPECT_EQ(props.elfProgressNode, prefix + "/elf/progress");
        EXPECT_EQ(props.enableNode, prefix + "/enable");
        EXPECT_EQ(props.maxElfSize, c.maxElfSize);
        EXPECT_EQ(props.waveBase, c.waveBase);
        EXPECT_EQ(props.sampleFormat, c.format);
        EXPECT_EQ(props.pagedWaveMemory, c.paged);
        EXPECT_EQ(props.revisionNode, std::string("/$device$/system/") + c.revision);
    }
}

TEST(AwgDeviceProps, OnlyVeskaGrowsItsImageLimitWithOptionMe)
{
    // Only the ME option on VESKA raises the image limit from 0x10000000 to 0x80000000; a
    // different option, or ME on MELKA, leaves it unchanged.
    EXPECT_EQ(makeAwgDeviceProps(DeviceType("VESKA4", "ME"), AUTO).maxElfSize, 0x80000000u);
    EXPECT_EQ(makeAwgDeviceProps(DeviceType("VESKA4", "PC"), AUTO).maxElfSize, 0x10000000u);
    EXPECT_EQ(makeAwgDeviceProps(DeviceType("MELKA", "ME"), AUTO).maxElfSize, 0x10000000u);
}

TEST(AwgDeviceProps, UnsupportedCombinationIsAnInvalidArgument)
{
    const struct {
        const char* type;
        SequencerChoice sequencer;
        const char* message;
    } cases[] = {
        {"LUNDEC", AUTO, "Unsupported device or sequencer type (LUNDEC, sequencer: auto)."},
        {"VESKA", SG, "Unsupported device or sequencer type (VESKA, sequencer: SG)."},
        {"none", AUTO, "Unsupported device or sequencer type (, sequencer: auto)."},
    };
    // Each combination must throw; reaching FAIL means props were built for it.
    for (const auto& c : cases) {
        try {
            makeAwgDeviceProps(DeviceType(c.type, ""), c.sequencer);
            FAIL() << "no exception for " << c.type;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.message);
            // The code value is fixed at 0x801F, and the throw site must attach the boost
            // throw_line record.
            EXPECT_EQ(e.code().value(), 0x801F);
            EXPECT_NE(boost::get_error_info<boost::throw_line>(e), nullptr);
        }
    }
}

TEST(ChannelGroupingToString, OnlyOnVeska)
{
    AWGCompilerConfig config;
    config.deviceType = AwgDeviceType::VESKA;
    // Groupings 1, 2 and 4 name 4x2, 2x4 and 1x8, while 0, 3 and 8 give an empty text.
    const std::pair<int32_t, const char*> veska[] = {{1, "4x2"}, {2, "2x4"}, {4, "1x8"}, {0, ""}, {3, ""}, {8, ""}};
    for (const auto& [grouping, name] : veska) {
        config.channelGrouping = grouping;
        EXPECT_EQ(channelGroupingToString(config), name) << grouping;
    }
    // Kinds other than VESKA give an empty text even for the groupings VESKA names.
    for (AwgDeviceType kind : {AwgDeviceType::MELKA, AwgDeviceType::LUNDEB, AwgDeviceType::NONE}) {
        config.deviceType = kind;
        for (int32_t grouping : {1, 2, 4}) {
            config.channelGrouping = grouping;
            EXPECT_EQ(channelGroupingToString(config), "");
        }
    }
}

}  // namespace
}  // namespace velora

/*
 * Pins the constant records that getDeviceConstants returns for each of the six supported
 * AwgDeviceType kinds, row by row against a written table. It checks that any other value is
 * refused with VLAWGCompilerException carrying a Boost throw line. It also pins each kind's
 * display name and how kinds combine into an AwgDeviceMask. kKinds fixes the column order shared
 * by every EXPECT_ROW call and by the display-name list, so a new kind needs a new column in every
 * row.
 */
#include "support/DeviceConstants.hpp"
#include "support/Exception.hpp"

#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

#include <array>

namespace velora {
namespace {

constexpr std::array<AwgDeviceType, 6> kKinds{
    AwgDeviceType::MELKA,  AwgDeviceType::VESKA,  AwgDeviceType::MELKD,
    AwgDeviceType::LUNDEA, AwgDeviceType::LUNDEB, AwgDeviceType::LUNDEC_SG,
};

// One row per field, one column per kind in the order of kKinds: the table
// as the device documentation lays it out, checked against the records.
#define EXPECT_ROW(field, ...)                                                       \
    do {                                                                             \
        const auto expected = std::to_array<decltype(DeviceConstants::field)>({__VA_ARGS__}); \
        for (size_t i = 0; i < kKinds.size(); ++i) {                                 \
            EXPECT_EQ(getDeviceConstants(kKinds[i]).field, expected[i])              \
                << #field << " of " << awgDeviceTypeToString(kKinds[i]);             \
        }                                                                            \
    } while (false)

TEST(DeviceConstants, TableOfEveryKind)
{
    using enum AwgDeviceType;
    // The type row checks that each record reports the kind it was fetched for, so a record filed
    // under the wrong kind fails here first.
    EXPECT_ROW(type, MELKA, VESKA, MELKD, LUNDEA, LUNDEB, LUNDEC_SG);
    EXPECT_ROW(fifoPlayMode, false, true, false, false, false, false);
    EXPECT_ROW(bitstreamVersion, 0x95B2, 0x110D8, 0x95B2, 0x110F6, 0x110A8, 0x110F6);
    EXPECT_ROW(waveMemorySize, 131072, 1048576, 131072, 1048576, 393216, 393216);
    EXPECT_ROW(cacheGranularity, 32, 64, 32, 64, 64, 64);
    EXPECT_ROW(pageSize, 4096, 4096, 4096, 4096, 4096, 4096);
    EXPECT_ROW(maxLoadPages, 4, 4, 4, 4, 104, 104);
    EXPECT_ROW(maxFifoLoadPages, 2, 2, 2, 2, 2, 2);
    EXPECT_ROW(spareCount, 16, 16, 16, 16, 16, 16);
    EXPECT_ROW(waveAlignment, 64, 64, 64, 64, 64, 64);
    EXPECT_ROW(registerCount, 16, 16, 16, 16, 16, 16);
    EXPECT_ROW(userRegisterCount, 1024, 1024, 1024, 1024, 1024, 1024);
    EXPECT_ROW(spareTiming, 4444, 3333, 4444, 3333, 3333, 3333);
    EXPECT_ROW(waitOverhead, 6, 6, 6, 6, 6, 6);
    EXPECT_ROW(minWaveLength, 16, 32, 16, 32, 32, 32);
    EXPECT_ROW(waveGranularity, 8, 16, 8, 16, 16, 16);
    EXPECT_ROW(minDigTriggerWaveLength, 0, 128, 0, 128, 128, 128);
    EXPECT_ROW(minIndexedWaveLength, 16, 32, 16, 32, 16, 16);
    EXPECT_ROW(bitsPerSample, 16, 16, 16, 16, 16, 16);
    EXPECT_ROW(counterCount, 0, 2, 0, 2, 2, 2);
    EXPECT_ROW(maxProgramLength, 1024, 16384, 1024, 16384, 32768, 32768);
    EXPECT_ROW(maxWaveforms, 16000, 16000, 16000, 16000, 16000, 16000);
    EXPECT_ROW(userRegReadCode, 0, 1165, 0, 1165, 1165, 1165);
    // These doubles are compared exactly, not within a tolerance, so each record must hold
    // precisely the double that its literal converts to.
    EXPECT_ROW(sampleRate, 1.8e9, 2.4e9, 1.8e9, 2.0e9, 2.0e9, 2.0e9);
    EXPECT_ROW(tandemDataShift, 0, 10, 0, 10, 12, 12);
    EXPECT_ROW(oscPhaseResetCode, 0, 5, 0, 0, 3, 3);
    EXPECT_ROW(mappedWavePlacement, false, true, false, true, true, true);
    EXPECT_ROW(oscillatorCount, 0, 0, 0, 6, 8, 8);
    EXPECT_ROW(prefetchPlayFlag, false, true, false, false, true, true);
}

TEST(DeviceConstants, RefusesAnythingButASingleKnownKind)
{
    for (int32_t value : {0, 3, 64, -1, 0x7FFFFFFF}) {
        SCOPED_TRACE(value);
        try {
            getDeviceConstants(static_cast<AwgDeviceType>(value));
            FAIL() << "no exception";
        } catch (const VLAWGCompilerException& e) {
            EXPECT_STREQ(e.what(), "Instantiated compiler for unsupported device type");
            // Requires a Boost source-line record on the exception, so the refusal must be raised
            // by a throw that attaches its location, not by a bare throw.
            EXPECT_NE(boost::get_error_info<boost::throw_line>(e), nullptr);
        }
    }
}

TEST(AwgDeviceType, DisplayNamesAndMasks)
{
    const char* names[] = {"MELKA", "VESKA", "MELKD", "LUNDEA", "LUNDEB", "LUNDEC (SG)"};
    for (size_t i = 0; i < kKinds.size(); ++i) {
        EXPECT_EQ(awgDeviceTypeToString(kKinds[i]), names[i]);
    }
    EXPECT_EQ(awgDeviceTypeToString(AwgDeviceType::NONE), "");
    EXPECT_EQ(awgDeviceTypeToString(static_cast<AwgDeviceType>(3)), "");

    // The bits of the two kinds together give 48; isKindInMask then tests membership, and NONE is
    // not reported as a member.
    const AwgDeviceMask sg = AwgDeviceType::LUNDEB | AwgDeviceType::LUNDEC_SG;
    EXPECT_EQ(sg, 48);
    EXPECT_TRUE(isKindInMask(AwgDeviceType::LUNDEC_SG, sg));
    EXPECT_FALSE(isKindInMask(AwgDeviceType::LUNDEA, sg));
    EXPECT_FALSE(isKindInMask(AwgDeviceType::NONE, sg));
}

}  // namespace
}  // namespace velora

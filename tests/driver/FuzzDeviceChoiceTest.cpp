// The device choice of the program fuzz targets, checked in the ordinary
// build, which does not build the targets themselves (they need clang).
#include "../../fuzz/FuzzDeviceChoice.hpp"

#include "driver/CompileOrdo.hpp"
#include "driver/CompileSettings.hpp"
#include "support/AwgDeviceMasks.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velora {
namespace {

// A form that a setting is missing from ends every input at the settings
// check ("'samplerate' is mandatory", "Unsupported device or sequencer
// type"), so that its device is never fuzzed.
TEST(FuzzDeviceChoice, EveryFormCompilesAndTogetherTheyReachEveryKind)
{
    // Both with and without members of the target's own.
    const std::string commonMembers[] = {"", R"("filename":"fuzz")"};
    AwgDeviceMask reached = awgmask::kNone;
    for (const fuzz::DeviceForm& form : fuzz::kDeviceForms) {
        for (const std::string& common : commonMembers) {
            const std::string settings = fuzz::deviceSettings(form, common);
            SCOPED_TRACE(std::string(form.devtype) + " " + settings);
            const std::string devtype(form.devtype);
            const std::string options(form.options);
            AwgDeviceType kind = AwgDeviceType::NONE;
            EXPECT_NO_THROW(kind = makeCompileSettings(devtype, options, form.index, settings).config.deviceType);
            reached = reached | kind;
            EXPECT_NO_THROW(compileOrdo("var r = getUserReg(0);\nsetUserReg(1, r + 1);\nwait(8);\n", devtype,
                                        options, form.index, settings));
        }
    }
    EXPECT_EQ(reached, awgmask::kAll);
}

}  // namespace
}  // namespace velora

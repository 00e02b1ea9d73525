/*
 * Checks through expectCode the code and reports of playWaveDIO and the deprecated playWaveTandem.
 * Each accepted call comes down to one wvfet from R0. Its operand depends on the device kind for
 * playWaveDIO and on the data-type constant for playWaveTandem. A program may use DIO or Tandem
 * external triggering but not both, and the refusal falls on whichever call comes second. Every
 * playWaveTandem call warns of its deprecation before any error of its own.
 */
#include "BuiltinCodeCases.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::builtinstest;

namespace {

const char* const kTandemDeprecated = "W 1: function 'playWaveTandem' is deprecated, please use 'executeTableEntry'";

class TablePlays : public ::testing::TestWithParam<CodeCase> {};

TEST_P(TablePlays, GiveTheirCodeOrRefusal)
{
    expectCode(GetParam());
}

// VESKA and LUNDEB use different wvfet operands. waitDIOTrigger on LUNDEC_SG adds its own store
// after the play.
INSTANTIATE_TEST_SUITE_P(
    Dio, TablePlays,
    ::testing::Values(
        CodeCase{"playWaveDIO();", AwgDeviceType::VESKA, {"wvfet R0, 1024"}},
        CodeCase{"playWaveDIO();", AwgDeviceType::LUNDEB, {"wvfet R0, 4096"}},
        CodeCase{"playWaveDIO();\nwaitDIOTrigger();", AwgDeviceType::LUNDEC_SG, {"wvfet R0, 4096", "st R0, 92"}},
        CodeCase{"playWaveDIO(1);", AwgDeviceType::VESKA, {}, {"E 1: function 'playWaveDIO' expects no arguments"}},
        CodeCase{"playWaveDIO();\nwaitTandemTrigger();", AwgDeviceType::VESKA, {},
                 {"E 2: DIO and Tandem external triggering can't be mixed in the same program"}},
        CodeCase{"waitTandemTrigger();\nplayWaveDIO();", AwgDeviceType::LUNDEB, {},
                 {"E 2: DIO and Tandem external triggering can't be mixed in the same program"}}));

// A second argument is stored before the play. 7 and the readout source QA_DATA_PROCESSED are both
// rejected as data types. A cvar is refused because the type must be const, while a const
// parameter of a called function is accepted and the call leaves its ret0 label.
INSTANTIATE_TEST_SUITE_P(
    Tandem, TablePlays,
    ::testing::Values(
        CodeCase{"playWaveTandem(TANDEM_DATA_RAW);", AwgDeviceType::VESKA, {"wvfet R0, 1024"}, {kTandemDeprecated}},
        CodeCase{"playWaveTandem(TANDEM_DATA_OBRAN_REGISTER);", AwgDeviceType::LUNDEB, {"wvfet R0, 36864"},
                 {kTandemDeprecated}},
        CodeCase{"playWaveTandem(TANDEM_DATA_OBRAN_DECODER);", AwgDeviceType::VESKA, {"wvfet R0, 13312"},
                 {kTandemDeprecated}},
        CodeCase{"playWaveTandem(TANDEM_DATA_RAW, 5);", AwgDeviceType::VESKA,
                 {"addi R1, R0, 5", "st R1, 111", "wvfet R0, 1024"}, {kTandemDeprecated}},
        CodeCase{"playWaveTandem(7);", AwgDeviceType::VESKA, {},
                 {kTandemDeprecated, "E 1: Invalid Tandem data_type provided"}},
        // The readout sources select no entry to play.
        CodeCase{"playWaveTandem(QA_DATA_PROCESSED);", AwgDeviceType::LUNDEC_SG, {},
                 {kTandemDeprecated, "E 1: Invalid Tandem data_type provided"}},
        CodeCase{"cvar c = TANDEM_DATA_RAW;\nplayWaveTandem(c);", AwgDeviceType::VESKA, {},
                 {"W 2: function 'playWaveTandem' is deprecated, please use 'executeTableEntry'",
                  "E 2: function 'playWaveTandem' expects (const) as argument"}},
        CodeCase{"playWaveTandem();", AwgDeviceType::VESKA, {},
                 {kTandemDeprecated, "E 1: function 'playWaveTandem' expects 1 or 2 arguments, 0 argument(s) given"}},
        CodeCase{"playWaveTandem(TANDEM_DATA_RAW);", AwgDeviceType::MELKD, {},
                 {kTandemDeprecated, "E 1: function 'playWaveTandem' not supported on MELKD devices"}},
        CodeCase{"waitDIOTrigger();\nplayWaveTandem(TANDEM_DATA_RAW);", AwgDeviceType::VESKA, {},
                 {"W 2: function 'playWaveTandem' is deprecated, please use 'executeTableEntry'",
                  "E 2: DIO and Tandem external triggering can't be mixed in the same program"}},
        CodeCase{"void f(const s) {\n  playWaveTandem(s);\n}\nf(TANDEM_DATA_OBRAN_DECODER);\n", AwgDeviceType::VESKA,
                 {"wvfet R0, 13312", "ret0:"},
                 {"W 2: function 'playWaveTandem' is deprecated, please use 'executeTableEntry'"}}));

}  // namespace

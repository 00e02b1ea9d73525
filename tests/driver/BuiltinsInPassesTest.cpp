// Every built-in, driven by the built-in registry: a call gives in a called
// function what it gives written where the call stands, and a function's
// definition alone or a branch not taken inside a called function leaves the
// program as it is without them.

#include "builtins/CustomFunctions.hpp"
#include "driver/CompileOrdo.hpp"
#include "image/ElfReader.hpp"
#include "support/Exception.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace velora {
namespace {

struct Device {
    const char* type;
    const char* settings;
    const char* options = "";
};
const Device kMelka{"MELKA", "{}"};
const Device kMelkd{"MELKD", "{}"};
const Device kVeska{"VESKA8", R"({"samplerate": 2.4e9})"};
// A built-in that asks for an option claims it for the image.
const Device kVeskaParo{"VESKA8", R"({"samplerate": 2.4e9})", "PARO"};
const Device kLundeb{"LUNDEB4", "{}"};

struct Sample {
    const char* call;
    Device device;
    // Its message comes from an entry of the program, reported when the
    // compile ends: a pass, whose code is dropped, reports nothing.
    bool reportedFromCode = false;
};

// One call per row of the registry, on a device that takes it; they may use
// the wave w (128 samples) and the var v. A new row needs its sample here.
const std::map<std::string, Sample>& samples()
{
    static const std::map<std::string, Sample> table{
        {"setDIO", {"setDIO(5);", kMelka}},
        {"getDIO", {"var d = getDIO();", kMelka}},
        {"getDIOTriggered", {"var d = getDIOTriggered();", kMelka}},
        {"getTandemData", {"var d = getTandemData(TANDEM_DATA_RAW);", kVeska}},
        {"getFeedback", {"var d = getFeedback(TANDEM_DATA_RAW);", kVeska}},
        {"setID", {"setID(5);", kMelka}},
        {"setReadoutRegisterAddress", {"setReadoutRegisterAddress(1);", kMelkd}},
        {"setSeqIndex", {"setSeqIndex(1);", kMelka}},
        {"assignWaveIndex", {"assignWaveIndex(w, 5);", kMelka}},
        {"prefetch", {"prefetch(w);", kVeska}},
        // Refused on every kind: the same refusal everywhere.
        {"prefetchIndexed", {"prefetchIndexed(w, 0, 16);", kMelka}},
        {"playWave", {"playWave(w);", kMelka}},
        {"playWaveNow", {"playWaveNow(w);", kMelka}},
        {"playWaveIndexed", {"playWaveIndexed(w, 0, 32);", kMelka}},
        {"playWaveIndexedNow", {"playWaveIndexedNow(w, 0, 32);", kMelka}},
        {"playAuxWave", {"playAuxWave(w);", kMelka}},
        {"playAuxWaveIndexed", {"playAuxWaveIndexed(w, 0, 32);", kMelka}},
        {"playDIOWave", {"playDIOWave(w, 2);", kMelka}},
        {"playWaveDIO", {"playWaveDIO();", kVeska}},
        {"playWaveTandem", {"playWaveTandem(TANDEM_DATA_RAW);", kVeska}},
        {"playWaveDigTrigger", {"playWaveDigTrigger(1, w);", kVeska}},
        {"playZero", {"playZero(64);", kMelka}},
        {"playHold", {"playHold(64);", kVeska}},
        {"wait", {"wait(3);", kMelka}},
        {"waitWave", {"waitWave();", kMelka}},
        {"waitTrigger", {"waitTrigger(1, 1);", kMelka}},
        {"waitAnaTrigger", {"waitAnaTrigger(1, 1);", kMelka}},
        {"waitDigTrigger", {"waitDigTrigger(1, 1);", kMelka}},
        {"waitDIOTrigger", {"waitDIOTrigger();", kMelka}},
        {"waitTandemTrigger", {"waitTandemTrigger();", kVeska}},
        {"waitCntTrigger", {"waitCntTrigger(0);", kVeska}},
        {"waitOscPhaseOfDemod", {"waitOscPhaseOfDemod(1);", kMelka}},
        {"waitDemodOscPhase", {"waitDemodOscPhase(3);", kMelka}},
        {"waitSineOscPhase", {"waitSineOscPhase(1);", kVeska}},
        {"waitTimestamp", {"waitTimestamp(1);", kVeska}},
        {"resetOscPhase", {"resetOscPhase();", kVeskaParo}},
        {"setSinePhase", {"setSinePhase(1, 90);", kVeska}},
        {"incrementSinePhase", {"incrementSinePhase(0, 180);", kVeska}},
        {"waitDemodSample", {"waitDemodSample(2);", kMelka}},
        {"waitPlayQueueEmpty", {"waitPlayQueueEmpty();", kVeska}},
        {"setTrigger", {"setTrigger(1);", kMelka}},
        {"getTrigger", {"var t = getTrigger(1);", kMelka}},
        {"getAnaTrigger", {"var t = getAnaTrigger(1);", kMelka}},
        {"getDigTrigger", {"var t = getDigTrigger(2);", kMelka}},
        {"setInt", {"setInt(\"sigouts/0/on\", 1);", kMelka}},
        {"setDouble", {"setDouble(\"oscs/0/freq\", 10e6);", kMelka}},
        {"randomSeed", {"randomSeed();", kMelka}},
        {"generate", {"playWave(generate(\"sine\", 64, 1, 0, 1));", kMelka}},
        {"setUser", {"setUser(1, 2);", kMelka}},
        {"getUser", {"var u = getUser(1);", kMelka}},
        {"setUserReg", {"setUserReg(3, v);", kMelka}},
        {"getUserReg", {"var u = getUserReg(3);", kMelka}},
        {"getSweeperLength", {"var s = getSweeperLength(1);", kMelka}},
        {"setRate", {"setRate(1);", kMelka}},
        {"setPrecompClear", {"setPrecompClear(1);", kVeska}},
        {"setWaveDIO", {"setWaveDIO(0, w, 1);", kVeska}},
        {"now", {"var n = now();", kMelka}},
        {"at", {"at(100);", kMelka}},
        {"error", {"error(\"stop at %1%\", 7);", kMelka, true}},
        {"info", {"info(\"value %1%\", 7);", kMelka, true}},
        {"lock", {"lock(w);", kMelka}},
        {"unlock", {"unlock(w);", kMelka}},
        {"sync", {"sync();", kMelka}},
        {"getCnt", {"var c = getCnt(0);", kVeska}},
        {"waitQAResultTrigger", {"waitQAResultTrigger();", kMelkd}},
        {"getQAResult", {"var q = getQAResult();", kMelkd}},
        {"startQAResult", {"startQAResult();", kMelkd}},
        {"startQAMonitor", {"startQAMonitor(2);", kMelkd}},
        {"executeTableEntry", {"executeTableEntry(5);", kVeska}},
        {"setPRNGSeed", {"setPRNGSeed(1234);", kVeska}},
        {"getPRNGValue", {"var p = getPRNGValue();", kVeska}},
        {"setPRNGRange", {"setPRNGRange(10, 20);", kVeska}},
        {"startQA", {"startQA();", kMelkd}},
        {"resetRTLoggerTimestamp", {"resetRTLoggerTimestamp();", kVeska}},
        {"configFreqSweep", {"configFreqSweep(0, 1e6, 1e3);", kLundeb}},
        {"setSweepStep", {"setSweepStep(1, 3);", kLundeb}},
        {"setOscFreq", {"setOscFreq(0, 100e6);", kLundeb}},
    };
    return table;
}

// Sections that hold the program's text, its listing or its lines: the
// compared programs differ there by their very text.
const std::set<std::string> kTextual{".c", ".asm", ".linenr"};

// What a compile gives: its report, and every other section; or the
// failure's text as the report.
struct Outcome {
    std::string report;
    std::map<std::string, std::string> sections;
    bool operator==(const Outcome&) const = default;
};

Outcome outcome(const std::string& program, const Device& device)
{
    CompileOrdoResult result;
    try {
        result = compileOrdo(program, device.type, device.options, 0, device.settings);
    } catch (const Exception& e) {
        return {std::string("failed: ") + e.what(), {}};
    }
    Outcome summary{result.report, {}};
    const ElfReader image(std::vector<char>(result.elf.begin(), result.elf.end()), "image");
    for (const ElfSection& section : image.sections()) {
        if (!section.name.empty() && kTextual.count(section.name) == 0) {
            summary.sections[section.name] = std::string(section.bytes());
        }
    }
    return summary;
}

// The names of the sections in which two outcomes differ, for a failure's
// text; the report first.
std::string differences(const Outcome& a, const Outcome& b)
{
    std::string names = a.report == b.report ? "" : "report (" + a.report + " | " + b.report + ") ";
    for (const auto& [name, bytes] : a.sections) {
        const auto other = b.sections.find(name);
        if (other == b.sections.end() || other->second != bytes) {
            names += name + " ";
        }
    }
    for (const auto& [name, bytes] : b.sections) {
        if (a.sections.count(name) == 0) {
            names += name + " ";
        }
    }
    return names;
}

// The sample stands on line 4 in every form, so that what names or reports
// its line agrees.
struct Forms {
    std::string direct, called, definition, passInCall, withoutSample;
};

Forms formsOf(const std::string& call)
{
    const std::string before = "wave w = ones(128);\nvar v = 1;\n";
    Forms forms;
    forms.direct = before + "\n" + call + "\n\n\n";
    forms.called = before + "void f() {\n" + call + "\n}\nf();\n";
    forms.definition = before + "void f() {\n" + call + "\n}\n\n";
    forms.withoutSample = before + "\n\n\n\n";
    forms.passInCall = before + "void f() { if (0) {\n" + call + "\n} else { wait(1); } }\nf();\n";
    return forms;
}

TEST(BuiltinsInPasses, EveryRowHasASampleCall)
{
    for (const BuiltinRegistration& row : CustomFunctions::registry()) {
        EXPECT_EQ(samples().count(std::string(row.name)), 1u) << "no sample call for " << row.name;
    }
}

// A pass still reports its messages: a definition alone or a pass inside a
// called function reports what the call written out reports, and leaves the
// image as it is without the call.
TEST(BuiltinsInPasses, ACallInAFunctionGivesWhatItGivesWrittenOutAndPassesLeaveNothing)
{
    for (const BuiltinRegistration& row : CustomFunctions::registry()) {
        const auto found = samples().find(std::string(row.name));
        if (found == samples().end()) {
            continue;
        }
        const Sample& sample = found->second;
        const Forms forms = formsOf(sample.call);
        const Outcome direct = outcome(forms.direct, sample.device);
        const Outcome called = outcome(forms.called, sample.device);
        EXPECT_EQ(called, direct) << row.name << ": " << differences(called, direct);

        const Outcome without = outcome(forms.withoutSample, sample.device);
        const Outcome passWithout = outcome(formsOf("cvar nothing = 0;").passInCall, sample.device);
        // A call refused while it is evaluated is refused wherever it stands,
        // the passes included.
        const bool refused = direct.report.rfind("failed: ", 0) == 0 && !sample.reportedFromCode;
        const std::string passReport = sample.reportedFromCode ? without.report : direct.report;
        const Outcome definition = outcome(forms.definition, sample.device);
        const Outcome passInCall = outcome(forms.passInCall, sample.device);
        const Outcome definitionWanted = refused ? direct : Outcome{passReport, without.sections};
        const Outcome passWanted = refused ? direct : Outcome{passReport, passWithout.sections};
        EXPECT_EQ(definition, definitionWanted) << row.name << ": " << differences(definition, definitionWanted);
        EXPECT_EQ(passInCall, passWanted) << row.name << ": " << differences(passInCall, passWanted);
    }
}

}  // namespace
}  // namespace velora

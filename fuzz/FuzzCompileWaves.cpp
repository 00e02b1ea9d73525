// Feeds arbitrary program text through the compile entry with a wave folder
// of CSV waves in each layout and a raw wave, so that programs can play file
// waves beside generated ones and call the built-ins, on the device form that
// the first byte picks (FuzzProgramInput.hpp).

#include "FuzzPrivateFolder.hpp"
#include "FuzzProgramInput.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// Writes the wave folder; the settings members that load all of it.
std::string writeWaveFolder()
{
    const velora::fuzz::PrivateFolder& folder = velora::fuzz::privateFolder();
    const auto put = [&](const std::string& name, const std::string& text) {
        folder.write(name, text.data(), text.size());
    };
    put("csv_plain.csv", repeated("0.5, -0.5\n-0.25, 0.25\n", 16));
    put("csv_lines.csv", "% a line per channel\n" + repeated("0.5,", 31) + "0.5\n" + repeated("-1,", 31) + "1\n");
    std::string pairs = "% Time (s), Value\n";
    std::string columns = "% Time (s);ch1;ch2\n";
    for (int i = 0; i < 32; ++i) {
        pairs += std::to_string(i) + "e-9," + (i % 2 ? "0.5\n" : "-0.5\n");
        columns += std::to_string(i) + "e-9;0.1;-0.1\n";
    }
    put("csv_pairs.csv", pairs);
    put("csv_columns.csv", columns);
    std::string raw;
    for (int i = 0; i < 32; ++i) {
        raw += i % 2 ? std::string("\xFD\x7F", 2) : std::string("\x02\x80", 2);
    }
    put("raw_marker.wave", raw);
    return velora::fuzz::confinedSettingMembers(true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const velora::fuzz::ProgramInputCompiler compiler(writeWaveFolder());
    compiler.compile(data, size);
    return 0;
}

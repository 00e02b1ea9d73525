// Feeds arbitrary program text through the compile entry with a wave folder
// of CSV waves in each layout and a raw wave, so that programs can play file
// waves beside generated ones and call the built-ins. The first byte picks
// the device. Every failure must arrive as an exception of a standard type;
// anything else is a finding.

#include "FuzzPrivateFolder.hpp"

#include "driver/CompileOrdo.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

constexpr const char* kDevices[] = {"LUNDEB4", "MELKA", "VESKA8", "LUNDEC", "MELKD"};

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// The wave folder, written once; the settings that load all of it.
const std::string& waveFolderSettings()
{
    static const std::string settings = [] {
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
        return velora::fuzz::confinedCompileSettings(true);
    }();
    return settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const char* device = kDevices[data[0] % std::size(kDevices)];
    const std::string code(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        velora::compileOrdo(code, device, "", 0, waveFolderSettings());
    } catch (const std::exception&) {
        // Reaches Python as an exception of its own kind.
    } catch (...) {
        // Would reach Python only as "Caught an unknown exception!".
        std::abort();
    }
    return 0;
}

#include "driver/CompileOrdo.hpp"

#include "driver/AWGCompiler.hpp"
#include "driver/CompileSettings.hpp"
#include "support/Exception.hpp"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

namespace velora {

std::string makeExtraJson(const std::string& report, uint64_t maxElfSize)
{
    boost::json::object extra;
    extra["messages"] = report;
    extra["maxelfsize"] = maxElfSize;
    return boost::json::serialize(extra);
}

void padToWords(std::string& image)
{
    while (image.size() % 4 != 0) {
        image.push_back('\0');
    }
}

CompileOrdoResult compileOrdo(std::string_view code, const std::string& devtype, const std::string& optionsText,
                              uint64_t index, const std::string& kwargsJson,
                              const std::shared_ptr<CancelCallback>& cancel)
{
    const CompileSettings settings = makeCompileSettings(devtype, optionsText, index, kwargsJson);
    AWGCompiler driver(settings.config);
    driver.setCancelCallback(cancel);
    CompileOrdoResult result;
    try {
        driver.loadWaveFiles(settings.waveList);
        driver.compile(code);
        driver.writeElf(result.elf, settings.elfFileName);
        padToWords(result.elf);
        result.extra = makeExtraJson(driver.getReport(), settings.maxElfSize);
    } catch (const VLAWGCompilerException& e) {
        std::string report = driver.getReport();
        if (report.empty()) {
            report = e.message();
        }
        VELORA_THROW(Exception(apiErrorGeneral, "Compilation failed: " + report));
    }
    return result;
}

}  // namespace velora

#include "driver/CompileOrdo.hpp"

#include "driver/AWGCompiler.hpp"
#include "driver/CompileSettings.hpp"
#include "support/CancelScope.hpp"
#include "support/Exception.hpp"
#include "support/InternalFault.hpp"
#include "support/ReleaseAfterStop.hpp"
#include "support/ThreadState.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

namespace velora {

namespace {

// One compile's settings and the driver that reads them; the driver goes
// first.
struct CompileRun {
    explicit CompileRun(CompileSettings&& given) : settings(std::move(given)), driver(settings.config) {}
    CompileSettings settings;
    AWGCompiler driver;
};

}  // namespace

std::string makeExtraJson(const std::string& report, uint64_t maxElfSize)
{
    boost::json::object extra;
    extra["messages"] = report;
    extra["maxelfsize"] = maxElfSize;
    return boost::json::serialize(extra);
}

std::size_t paddedToWords(std::size_t size)
{
    return (size + 3) / 4 * 4;
}

void padToWords(std::string& image)
{
    image.resize(paddedToWords(image.size()), '\0');
}

CompileOrdoResult compileOrdo(std::string_view code, const std::string& devtype, const std::string& optionsText,
                              uint64_t index, const std::string& kwargsJson,
                              const std::shared_ptr<CancelCallback>& cancel, const ImageDestination& destination)
{
    // First in, last out: the compile's own objects go before an outer
    // compile's state comes back.
    const CompileStateScope compileState;
    // What compiles stopped before on this thread built is freed first, and
    // a stop of this one leaves all it built to be freed the same way, after
    // the stop has reached the caller.
    const CancelScope cancelScope(cancel);
    const StopReleaseScope releasesAfterStop;
    KeptAfterStop<std::unique_ptr<CompileRun>> run(
        std::make_unique<CompileRun>(makeCompileSettings(devtype, optionsText, index, kwargsJson)));
    const CompileSettings& settings = (*run)->settings;
    AWGCompiler& driver = (*run)->driver;
    driver.setCancelCallback(cancel);
    CompileOrdoResult result;
    try {
        driver.loadWaveFiles(settings.waveList);
        driver.compile(code);
        // A fault met where nothing could throw ends the compile before its
        // image is made from what the fault may have spoilt.
        throwIfInternalFault();
        // The padding is asked for with the image, so that the image is
        // written once into its final place.
        driver.writeElf(
            [&](std::size_t size) {
                const std::size_t padded = paddedToWords(size);
                char* image = nullptr;
                if (destination) {
                    image = destination(padded);
                } else {
                    result.elf.resize(padded);
                    image = result.elf.data();
                }
                std::fill(image + size, image + padded, '\0');
                return image;
            },
            settings.elfFileName);
        throwIfInternalFault();
        result.report = driver.getReport();
        result.maxElfSize = settings.maxElfSize;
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

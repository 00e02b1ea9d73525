#include "driver/CompileOrdo.hpp"

#include "driver/CompileSettings.hpp"
#include "support/Exception.hpp"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include <stdexcept>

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

CompileOrdoResult compileOrdo(const std::string& code, const std::string& devtype, const std::string& optionsText,
                              uint64_t index, const std::string& kwargsJson)
{
    const CompileSettings settings = makeCompileSettings(devtype, optionsText, index, kwargsJson);
    (void)code;
    (void)settings;
    throw std::logic_error("the compile driver is not part of this build yet");
}

}  // namespace velora

#pragma once

#include "image/ImageDestination.hpp"
#include "support/CancelCallback.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velora {

struct CompileOrdoResult {
    // The ELF image, padded with NUL bytes to a multiple of 4; empty when
    // the caller gave the memory for it.
    std::string elf;
    // The report text and the target's image limit, which the module hands
    // back as {"messages": ..., "maxelfsize": ...} (see makeExtraJson).
    std::string report;
    uint64_t maxElfSize = 0;
};

// The compile entry behind compile_ordo: checks the keyword settings (a JSON
// object text), compiles `code` for the device and AWG core and writes the
// image. Bad settings and failed compiles throw velora::Exception (a failed
// compile as "Compilation failed: " and the report); other failures pass
// through.
// `cancel`, when given, is asked throughout whether to stop; after it said
// so, the result or failure is incomplete and the caller drops it.
// `destination`, when given, is asked for the memory of the padded image,
// which is written there instead of into the result.
CompileOrdoResult compileOrdo(std::string_view code, const std::string& devtype, const std::string& optionsText,
                              uint64_t index, const std::string& kwargsJson,
                              const std::shared_ptr<CancelCallback>& cancel = nullptr,
                              const ImageDestination& destination = nullptr);

// The compact JSON of the report and the image limit.
std::string makeExtraJson(const std::string& report, uint64_t maxElfSize);

// The image's length padded to a multiple of 4.
std::size_t paddedToWords(std::size_t size);
// Appends NUL bytes until the image's length is a multiple of 4.
void padToWords(std::string& image);

}  // namespace velora

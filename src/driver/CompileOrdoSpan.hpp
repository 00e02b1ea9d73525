#pragma once

#include "driver/Tracing.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velora {

inline constexpr const char* kCompileOrdoTracer = "velora.core";
inline constexpr const char* kCompileOrdoSpan = "compile_ordo()";

// The span of one compile_ordo call. `optionsText` and `kwargsText` are the
// Python str() of the caller's objects.
tracing::Attributes compileOrdoSpanAttributes(std::string_view code, const std::string& devtype, uint64_t index,
                                              const std::string& optionsText, const std::string& kwargsText);

std::unique_ptr<tracing::ActiveSpanHolder> startCompileOrdoSpan(std::string_view code, const std::string& devtype,
                                                                uint64_t index, const std::string& optionsText,
                                                                const std::string& kwargsText);

}  // namespace velora

/*
 * Builds the tracing span of one compile_ordo call. The attributes are the code size in bytes, the
 * device type, the AWG core index and the options and keyword texts. A span is started even when
 * tracing is off, only without attributes.
 */
#include "driver/CompileOrdoSpan.hpp"

namespace velora {

tracing::Attributes compileOrdoSpanAttributes(std::string_view code, const std::string& devtype, uint64_t index,
                                              const std::string& optionsText, const std::string& kwargsText)
{
    // Both the size and the index are stored as int64_t attribute values.
    return {
        {"compileOrdo.ordoCode.sizeBytes", static_cast<int64_t>(code.size())},
        {"compileOrdo.device.type", devtype},
        {"compileOrdo.device.awgCore", static_cast<int64_t>(index)},
        {"compileOrdo.options", optionsText},
        {"compileOrdo.kwargs", kwargsText},
    };
}

std::unique_ptr<tracing::ActiveSpanHolder> startCompileOrdoSpan(std::string_view code, const std::string& devtype,
                                                                uint64_t index, const std::string& optionsText,
                                                                const std::string& kwargsText)
{
    if (!tracing::isTracingEnabled()) {
        // No attribute texts are built for a span that drops them.
        return tracing::startActiveSpan(kCompileOrdoTracer, kCompileOrdoSpan, {});
    }
    // Only here, with tracing enabled, are the attribute texts copied.
    return tracing::startActiveSpan(kCompileOrdoTracer, kCompileOrdoSpan,
                                    compileOrdoSpanAttributes(code, devtype, index, optionsText, kwargsText));
}

}  // namespace velora

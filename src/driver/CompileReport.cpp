/*
 * Formats the compile messages into one report text, then appends the assembler's errors.
 */
#include "driver/CompileReport.hpp"

namespace velora {

namespace {

const char* kindLabel(int32_t type)
{
    switch (type) {
    case CompilerMessage::eERROR: return "Compiler Error";
    case CompilerMessage::eWARNING: return "Warning";
    case CompilerMessage::eINFO: return "Info";
    // An unknown type gives an empty label, so that line starts with the separator.
    default: return "";
    }
}

}  // namespace

std::string formatCompileReport(const std::vector<CompilerMessage>& messages, const std::string& assemblerErrors)
{
    std::string report;
    for (const CompilerMessage& message : messages) {
        report += kindLabel(message.type);
        report += message.line > 0 ? " (line: " + std::to_string(message.line) + "): " : std::string(": ");
        report += message.text;
        report += '\n';
    }
    report += assemblerErrors;
    return report;
}

}  // namespace velora

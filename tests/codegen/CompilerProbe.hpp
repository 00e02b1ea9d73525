#pragma once

#include "codegen/Compiler.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velora {

// The compiler's working state, which its generators share and nothing
// outside the compiler reads, opened for tests: what a generator left
// behind, and the line or messages a test sets up before it calls one.
class CompilerProbe {
public:
    explicit CompilerProbe(Compiler& compiler) : compiler_(compiler) {}

    std::vector<Asm>& program() { return compiler_.program; }
    int32_t& currentLine() { return compiler_.currentLine; }
    bool errorFlag() const { return compiler_.errorFlag; }
    std::vector<CompilerMessage>& messages() { return compiler_.messages; }
    uint64_t evalDepth() const { return compiler_.evalDepth; }
    const std::vector<std::string>& returnLabels() const { return compiler_.returnLabels; }
    const std::shared_ptr<Node>& mainEntryNode() const { return compiler_.mainEntryNode; }
    const std::shared_ptr<AsmCommands>& asmCommands() const { return compiler_.asmCommands; }

private:
    Compiler& compiler_;
};

}  // namespace velora

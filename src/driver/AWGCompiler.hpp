#pragma once

#include "image/ImageDestination.hpp"
#include "support/CancelCallback.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velora {

class AWGCompilerImpl;
struct AWGCompilerConfig;

// The compile driver as the compile entry uses it; see AWGCompilerImpl.
class AWGCompiler {
public:
    // The configuration must outlive the driver.
    explicit AWGCompiler(const AWGCompilerConfig& config);
    ~AWGCompiler();
    AWGCompiler(const AWGCompiler&) = delete;
    AWGCompiler& operator=(const AWGCompiler&) = delete;

    // A host's way to stop the work early; see AWGCompilerImpl.
    void setCancelCallback(std::weak_ptr<CancelCallback> callback);
    void loadWaveFiles(const std::vector<std::string>& paths);
    void compile(std::string_view code);
    std::string getReport() const;
    // Replaces `out` with the image, or writes it into the memory
    // `destination` gives.
    void writeElf(std::string& out, const std::string& elfFileName);
    void writeElf(const ImageDestination& destination, const std::string& elfFileName);

private:
    std::unique_ptr<AWGCompilerImpl> impl;
};

}  // namespace velora

/*
 * Forwards each public call unchanged to an AWGCompilerImpl held by unique pointer, so the header
 * only needs a forward declaration of the implementation.
 */
#include "driver/AWGCompiler.hpp"

#include "driver/AWGCompilerImpl.hpp"

#include <utility>

namespace velora {

AWGCompiler::AWGCompiler(const AWGCompilerConfig& config) : impl(std::make_unique<AWGCompilerImpl>(config)) {}

// Defined here, where AWGCompilerImpl is a complete type, because the unique_ptr's deleter needs
// the full type.
AWGCompiler::~AWGCompiler() = default;

void AWGCompiler::setCancelCallback(std::weak_ptr<CancelCallback> callback)
{
    impl->setCancelCallback(std::move(callback));
}

void AWGCompiler::loadWaveFiles(const std::vector<std::string>& paths)
{
    impl->loadWaveFiles(paths);
}

void AWGCompiler::compile(std::string_view code)
{
    impl->compile(code);
}

std::string AWGCompiler::getReport() const
{
    return impl->getReport();
}

void AWGCompiler::writeElf(std::string& out, const std::string& elfFileName)
{
    impl->writeElf(out, elfFileName);
}

void AWGCompiler::writeElf(const ImageDestination& destination, const std::string& elfFileName)
{
    impl->writeElf(destination, elfFileName);
}

}  // namespace velora

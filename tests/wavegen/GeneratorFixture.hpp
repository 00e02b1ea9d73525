#pragma once

#include "frontend/Resources.hpp"
#include "image/WaveformFront.hpp"
#include "support/DeviceConstants.hpp"
#include "wavegen/WaveformGenerator.hpp"
#include "wavetable/WavetableFront.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velora::wavegentest {

// What a refused call threw: the message, the argument number of a value
// exception (-1 for the plain exception), or "no exception".
struct Refusal {
    std::string message;
    int64_t argument = -1;
};

// A generator over a fresh wave table, collecting its warnings; every test
// starts the per-thread random engine from the seed of a new compile.
class GeneratorTest : public ::testing::Test {
protected:
    GeneratorTest()
    {
        Resources::randomEngine().seed(5489u);
    }

    std::shared_ptr<WaveformFront> call(const std::string& name, const std::vector<Value>& args)
    {
        return generator.call(name, args);
    }

    const std::vector<double>& samples(const std::string& name, const std::vector<Value>& args)
    {
        return call(name, args)->signal.data;
    }

    Refusal refusal(const std::string& name, const std::vector<Value>& args)
    {
        try {
            generator.call(name, args);
        } catch (const WaveformGeneratorValueException& e) {
            return {e.what(), e.argumentNumber};
        } catch (const WaveformGeneratorException& e) {
            return {e.what(), -1};
        }
        return {"no exception", -1};
    }

    DeviceConstants constants = getDeviceConstants(AwgDeviceType::VESKA);
    std::shared_ptr<WavetableFront> front =
        std::make_shared<WavetableFront>(constants, 0, 0, boost::filesystem::path());
    std::vector<std::string> warnings;
    WaveformGenerator generator{front, [this](const std::string& text) { warnings.push_back(text); }};
};

inline bool operator==(const Refusal& a, const Refusal& b)
{
    return a.message == b.message && a.argument == b.argument;
}

inline std::ostream& operator<<(std::ostream& out, const Refusal& r)
{
    return out << '"' << r.message << "\" (argument " << r.argument << ')';
}

}  // namespace velora::wavegentest

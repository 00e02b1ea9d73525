#include "wavegen/WaveformGenerator.hpp"

#include "support/ErrorMessages.hpp"
#include "image/WaveformFront.hpp"
#include "wavetable/WavetableFront.hpp"

#include <utility>

namespace velora {

const std::vector<WaveformGenerator::Registration>& WaveformGenerator::registry()
{
    using G = WaveformGenerator;
    // The order of registration is part of what users see: it is the order
    // in which the language lists its waveform functions.
    static const std::vector<Registration> table{
        {"zeros", &G::zeros},
        {"ones", &G::ones},
        {"sine", &G::sine},
        {"cosine", &G::cosine},
        {"sinc", &G::sinc},
        {"ramp", &G::ramp},
        {"sawtooth", &G::sawtooth},
        {"triangle", &G::triangle},
        {"gauss", &G::gauss},
        {"drag", &G::drag},
        {"blackman", &G::blackman},
        {"hamming", &G::hamming},
        {"hann", &G::hann},
        {"rect", &G::rect},
        {"chirp", &G::chirp},
        {"mask", &G::mask},
        {"marker", &G::marker},
        {"rand", &G::rand},
        {"randomGauss", &G::randomGauss},
        {"randomUniform", &G::randomUniform},
        {"lfsrGaloisMarker", &G::lfsrGaloisMarker},
        {"rrc", &G::rrc},
        {"vect", &G::vect},
        {"placeholder", &G::placeholder},
        {"join", &G::join},
        {"add", &G::add},
        {"interleave", &G::interleave},
        {"scale", &G::scale},
        {"multiply", &G::multiply},
        {"cut", &G::cut},
        {"flip", &G::flip},
        {"filter", &G::filter},
        {"circshift", &G::circshift},
    };
    return table;
}

WaveformGenerator::WaveformGenerator(std::shared_ptr<WavetableFront> wavetableFront, const WarningCallback& warning)
    : aliases{{"mask", "marker"}, {"rand", "randomGauss"}},
      neverCached{"rand", "randomGauss", "randomUniform", "placeholder"},
      wavetableFront_(std::move(wavetableFront)),
      warning_(warning)
{
    for (const Registration& entry : registry()) {
        names_.emplace_back(entry.name);
        const Member member = entry.member;
        functions.emplace(entry.name, [this, member](const std::vector<Value>& args) { return (this->*member)(args); });
    }
    if (wavetableFront_) {
        wavetableFront_->setRegenerator([this](const WaveformFront& wave) { return regenerate(wave); },
                                        [this](const WaveformFront& wave) { return isReproducible(wave); });
    }
}

WaveformGenerator::~WaveformGenerator()
{
    if (wavetableFront_) {
        wavetableFront_->setRegenerator(nullptr, nullptr);
    }
}

bool WaveformGenerator::isReproducible(const WaveformFront& wave) const
{
    // Play built-ins cache waves of their own functions under names of their
    // own; those waves are played, so they keep their samples anyway.
    return functions.count(wave.genFunc) != 0 && wave.genFunc != "randomGauss" && wave.genFunc != "randomUniform";
}

Signal WaveformGenerator::regenerate(const WaveformFront& wave)
{
    // The call warned when it first ran; it must not warn again.
    struct Muted {
        explicit Muted(WarningCallback& muted) : target(muted), kept(std::exchange(muted, nullptr)) {}
        ~Muted() { target = std::move(kept); }
        WarningCallback& target;
        WarningCallback kept;
    } muted(warning_);
    return functions.at(wave.genFunc)(wave.argumentValues);
}

std::shared_ptr<WaveformFront> WaveformGenerator::call(const std::string& name, const std::vector<Value>& arguments)
{
    if (const auto alias = aliases.find(name); alias != aliases.end()) {
        warn(ErrorMessages::format(msg::kFunctionDeprecatedUseOther, name, alias->second));
    }
    const auto function = functions.find(name);
    if (function == functions.end()) {
        throw WaveformGeneratorValueException(ErrorMessages::format(msg::kUnknownFunction, name), 0);
    }
    return callCached(name, arguments, function->second);
}

std::shared_ptr<WaveformFront> WaveformGenerator::callCached(const std::string& name,
                                                             const std::vector<Value>& arguments,
                                                             GeneratorFunction function)
{
    if (neverCached.count(name) == 0) {
        if (auto earlier = wavetableFront_->findGeneratedWaveform(name, arguments)) {
            earlier->useCount += 1;
            return earlier;
        }
    }
    // Only a finished signal reaches the table: a refusal leaves no trace.
    return wavetableFront_->addGeneratedWaveform(function(arguments), name, arguments);
}

bool WaveformGenerator::isFunction(const std::string& name) const
{
    return functions.count(name) != 0 || aliases.count(name) != 0;
}

void WaveformGenerator::addZeros(int32_t length)
{
    const auto wave = call("zeros", {Value(length)});
    wavetableFront_->getWaveform(wave->name)->load = true;
}

void WaveformGenerator::warn(const std::string& text) const
{
    if (warning_) {
        warning_(text);
    }
}

}  // namespace velora

/*
 * Runs the language's waveform functions by name through the member pointers in the registry and
 * keeps each result as a generated wave of the wave table, so that equal calls share one wave.
 * call warns for a deprecated alias, throws for an unknown name, then goes through callCached.
 * callCached builds a key from the arguments, reuses an earlier wave with that key, and otherwise
 * adds the function's result. Functions listed in kNeverCached skip the reuse so that each call
 * gets a new wave. The constructor gives the table regenerate and isReproducible so it can drop
 * samples and rebuild them later, and the destructor takes both back.
 */
#include "wavegen/WaveformGenerator.hpp"

#include "image/WaveformFront.hpp"
#include "support/ErrorMessages.hpp"
#include "support/NeverDestroyed.hpp"
#include "wavetable/WavetableFront.hpp"

#include <string_view>
#include <utility>

namespace velora {

namespace {

// Deprecated names with the name to use instead.
struct Alias {
    std::string_view name;
    std::string_view replacement;
};
// An alias only adds a warning: "mask" and "rand" are registered under their own names as well, so
// findRegistration finds them directly.
constexpr Alias kAliases[] = {{"mask", "marker"}, {"rand", "randomGauss"}};

// Functions whose equal calls must give new waves.
constexpr std::string_view kNeverCached[] = {"rand", "randomGauss", "randomUniform", "placeholder"};

// Linear search that returns null for any name not listed, registered names included.
const Alias* findAlias(std::string_view name)
{
    for (const Alias& alias : kAliases) {
        if (alias.name == name) {
            return &alias;
        }
    }
    return nullptr;
}

bool isNeverCached(std::string_view name)
{
    for (std::string_view never : kNeverCached) {
        if (never == name) {
            return true;
        }
    }
    return false;
}

}  // namespace

const std::vector<std::string>& WaveformGenerator::functionNames() const
{
    // Built once, on first use, in registry order. NeverDestroyed keeps the list alive until the
    // process ends.
    static const NeverDestroyed<std::vector<std::string>> names{[] {
        std::vector<std::string> list;
        for (const Registration& entry : registry()) {
            list.emplace_back(entry.name);
        }
        return list;
    }()};
    return *names;
}

WaveformGenerator::WaveformGenerator(std::shared_ptr<WavetableFront> wavetableFront, const Reporter& warning)
    : wavetableFront_(std::move(wavetableFront)), warning_(warning)
{
    if (wavetableFront_) {
        // Both lambdas capture this, which is why the destructor clears them before the generator
        // goes away.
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
    return findRegistration(wave.genFunc) != nullptr && wave.genFunc != "randomGauss" && wave.genFunc != "randomUniform";
}

Signal WaveformGenerator::regenerate(const WaveformFront& wave)
{
    // The call warned when it first ran; it must not warn again.
    struct Muted {
        // std::exchange empties warning_ so that warn() reports nothing while the function runs.
        // The destructor puts the reporter back even when the function throws.
        explicit Muted(Reporter& muted) : target(muted), kept(std::exchange(muted, nullptr)) {}
        ~Muted() { target = std::move(kept); }
        Reporter& target;
        Reporter kept;
    } muted(warning_);
    return (this->*findRegistration(wave.genFunc)->member)(wave.argumentValues);
}

std::shared_ptr<WaveformFront> WaveformGenerator::call(const std::string& name, const std::vector<Value>& arguments)
{
    warnIfDeprecated(name);
    checkFunction(name);
    // checkFunction has already thrown for an unknown name, so the registration is never null
    // here.
    const Member member = findRegistration(name)->member;
    return callCached(name, arguments, [this, member](const std::vector<Value>& args) { return (this->*member)(args); });
}

std::shared_ptr<WaveformFront> WaveformGenerator::callCached(const std::string& name,
                                                             const std::vector<Value>& arguments,
                                                             GeneratorFunction function)
{
    std::vector<Value> scratch;
    // The returned reference can point into scratch, so scratch must live as long as key is used.
    const std::vector<Value>& key = wavetableFront_->keyArguments(arguments, scratch);
    // Random functions and placeholder skip the lookup, so every call draws a new wave, and that
    // wave is still added to the table.
    if (!isNeverCached(name)) {
        // A hit returns the earlier wave without running function.
        if (auto earlier = wavetableFront_->findGeneratedWaveform(name, key)) {
            wavetableFront_->shareGeneratedWaveform(earlier);
            return earlier;
        }
    }
    // Only a finished signal reaches the table: a refusal leaves no trace.
    return wavetableFront_->addGeneratedWaveform(function(key), name, key);
}

void WaveformGenerator::warnIfDeprecated(const std::string& name) const
{
    if (const Alias* alias = findAlias(name)) {
        // Only a warning: the call goes on with the deprecated name's own registered function.
        warn(ErrorMessages::format(msg::kFunctionDeprecatedUseOther, name, std::string(alias->replacement)));
    }
}

void WaveformGenerator::checkFunction(const std::string& name) const
{
    if (findRegistration(name) == nullptr) {
        // Argument number 0 means the name itself, not a single argument.
        throw WaveformGeneratorValueException(ErrorMessages::format(msg::kUnknownFunction, name), 0);
    }
}

bool WaveformGenerator::isFunction(const std::string& name) const
{
    return findRegistration(name) != nullptr || findAlias(name) != nullptr;
}

void WaveformGenerator::addZeros(int32_t length)
{
    // Going through call reuses an existing zeros wave of this length instead of adding a second
    // one.
    const auto wave = call("zeros", {Value(length)});
    wavetableFront_->getWaveform(wave->name)->load = true;
    // The call's own identity of a wave the program may share: a store
    // through another leaves the load with this one.
    wavetableFront_->recordIdentityUse(wave, wave->identities - 1, nullptr, 0, WaveUse::eLoads);
}

void WaveformGenerator::warn(const std::string& text) const
{
    // Nothing is reported while regenerate has emptied warning_, or when the generator was given
    // an empty reporter.
    if (warning_) {
        warning_(text);
    }
}

}  // namespace velora

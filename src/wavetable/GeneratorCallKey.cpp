#include "wavetable/GeneratorCallKey.hpp"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>

namespace velora {

namespace {

// Reals below 2 in magnitude are keyed by classes this wide; from 2 on,
// neighbouring doubles are further apart than DBL_EPSILON, so only equal
// bits are equal values and the bits are the key. A power of two keeps the
// division exact.
constexpr double kClassWidth = 0x1p-40;

void combine(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

bool keyedByClass(double x)
{
    return std::fabs(x) < 2.0;
}

// Classes are centred on multiples of the width, so that round values such
// as 0 or 0.5 lie in the middle of theirs, far from a neighbour.
std::size_t realClass(double x)
{
    return static_cast<std::size_t>(static_cast<int64_t>(std::floor(x / kClassWidth + 0.5)));
}

std::size_t hashValue(const Value& value)
{
    switch (value.type()) {
    case ValueType::eINT:
        return std::hash<int32_t>{}(value.toInt());
    case ValueType::eBOOL:
        return std::hash<bool>{}(value.toBool());
    case ValueType::eDOUBLE: {
        const double x = value.toDouble();
        return keyedByClass(x) ? realClass(x) : std::hash<double>{}(x);
    }
    case ValueType::eSTRING:
        return std::hash<std::string>{}(value.text());
    default:
        return 0;
    }
}

// The classes that values equal to x fall into: one, or two near an edge.
// Equal values differ by less than DBL_EPSILON; twice that covers the
// rounding of x ± the margin.
std::size_t candidateClasses(double x, std::array<std::size_t, 2>& classes)
{
    const double margin = 2.0 * DBL_EPSILON;
    classes[0] = realClass(x - margin);
    classes[1] = realClass(x + margin);
    return classes[0] == classes[1] ? 1 : 2;
}

std::size_t callSeed(const std::string& funcName, std::size_t argumentCount)
{
    std::size_t seed = std::hash<std::string>{}(funcName);
    combine(seed, argumentCount);
    return seed;
}

}  // namespace

std::size_t hashGeneratorCall(const std::string& funcName, const std::vector<Value>& arguments)
{
    std::size_t seed = callSeed(funcName, arguments.size());
    for (const Value& argument : arguments) {
        combine(seed, static_cast<std::size_t>(argument.type()));
        combine(seed, hashValue(argument));
    }
    return seed;
}

bool generatorCallLookupKeys(const std::string& funcName, const std::vector<Value>& arguments,
                             std::vector<std::size_t>& keys, std::size_t limit)
{
    keys.assign(1, callSeed(funcName, arguments.size()));
    std::vector<std::size_t> next;
    for (const Value& argument : arguments) {
        for (std::size_t& key : keys) {
            combine(key, static_cast<std::size_t>(argument.type()));
        }
        const bool byClass = argument.type() == ValueType::eDOUBLE && keyedByClass(argument.toDouble());
        std::array<std::size_t, 2> classes{};
        if (!byClass || candidateClasses(argument.toDouble(), classes) == 1) {
            const std::size_t hash = byClass ? classes[0] : hashValue(argument);
            for (std::size_t& key : keys) {
                combine(key, hash);
            }
            continue;
        }
        if (keys.size() * 2 > limit) {
            return false;
        }
        next.clear();
        for (const std::size_t key : keys) {
            for (const std::size_t hash : classes) {
                std::size_t extended = key;
                combine(extended, hash);
                next.push_back(extended);
            }
        }
        keys.swap(next);
    }
    return true;
}

bool sameArguments(const std::vector<Value>& stored, const std::vector<Value>& arguments)
{
    if (stored.size() != arguments.size()) {
        return false;
    }
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (!(stored[i] == arguments[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace velora

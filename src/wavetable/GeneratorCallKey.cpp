#include "wavetable/GeneratorCallKey.hpp"

#include <cmath>
#include <functional>

namespace velora {

namespace {

void combine(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

std::size_t hashValue(const Value& value)
{
    switch (value.type()) {
    case ValueType::eINT:
        return std::hash<int32_t>{}(value.toInt());
    case ValueType::eBOOL:
        return std::hash<bool>{}(value.toBool());
    case ValueType::eDOUBLE: {
        // Reals compare equal when they differ by less than DBL_EPSILON. From
        // magnitude 2 on, neighbouring doubles are at least that far apart,
        // so only identical values are equal there; smaller values share one
        // class.
        const double x = value.toDouble();
        return std::fabs(x) >= 2.0 ? std::hash<double>{}(x) : 0;
    }
    case ValueType::eSTRING:
        return std::hash<std::string>{}(value.toString());
    default:
        return 0;
    }
}

}  // namespace

std::size_t hashGeneratorCall(const std::string& funcName, const std::vector<Value>& arguments)
{
    std::size_t seed = std::hash<std::string>{}(funcName);
    combine(seed, arguments.size());
    for (const Value& argument : arguments) {
        combine(seed, static_cast<std::size_t>(argument.type()));
        combine(seed, hashValue(argument));
    }
    return seed;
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

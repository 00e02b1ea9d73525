#pragma once

#include <cstdint>
#include <string>

namespace velora {

// One diagnostic of a compile, as the report lists it.
struct CompilerMessage {
    static constexpr int32_t eERROR = 0;
    static constexpr int32_t eWARNING = 1;
    static constexpr int32_t eINFO = 2;

    int32_t type = eERROR;
    // 0 or less: the message belongs to no source line.
    int32_t line = 0;
    std::string text;

    friend bool operator==(const CompilerMessage&, const CompilerMessage&) = default;
};

}  // namespace velora

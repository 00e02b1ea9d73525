#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velora {

// One assembler statement, or one of its operands, on its way to the encoder.
// Operands carry only kind and value (registers, numbers) or text (labels).
struct AsmExpression {
    using Ptr = std::shared_ptr<AsmExpression>;

    enum Kind : int32_t {
        eSTATEMENT = 0,  // also an argument list while the parser builds it
        eREGISTER = 1,
        eLABEL_REFERENCE = 2,
        eNUMBER = 3,
    };

    int32_t kind = eSTATEMENT;
    std::string text;     // label reference: the label's name
    std::string comment;  // text after "//" on the source line
    int32_t command = -1; // statement: command word; -1 when none or unknown
    int32_t value = 0;    // register number, number, or a parsed statement's index
    std::vector<Ptr> args;
    // A label defined here: (word address or statement index, name).
    std::optional<std::pair<int32_t, std::string>> label;
    std::optional<std::string> nodeText;  // text after '#' of a placeholder line
    bool disableOpt = false;
};

}  // namespace velora

#pragma once

#include "BuiltinsFixture.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace velora::builtinstest {

// The records of a program's own statements: those after the start label
// and the start sync of the kinds that have one, without the closing wwvf,
// nop and end that every program gets.
inline std::vector<std::string> bodyOf(const Outcome& outcome)
{
    const auto& records = outcome.records;
    auto first = std::find_if(records.begin(), records.end(), [](const std::string& record) {
        return record.rfind("start", 0) == 0 && record.back() == ':';
    });
    if (first == records.end()) {
        return {};
    }
    ++first;
    if (first != records.end() && *first == "st R0, 146") {
        ++first;
    }
    if (records.end() - first < 3) {
        return {};
    }
    return {first, records.end() - 3};
}

// A row of a code table: a program for an AWG kind, the records it gives
// and its report. A report with an error means the compile is refused and
// there are no records to compare.
struct CodeCase {
    std::string program;
    AwgDeviceType kind;
    std::vector<std::string> body;
    std::vector<std::string> report = {};

    bool refused() const
    {
        return std::any_of(report.begin(), report.end(),
                           [](const std::string& line) { return line.rfind("E ", 0) == 0; });
    }
};

inline std::ostream& operator<<(std::ostream& out, const CodeCase& c)
{
    return out << c.program << " [" << awgDeviceTypeToString(c.kind) << "]";
}

inline void expectCode(const CodeCase& c)
{
    const Outcome outcome = compileFor(c.program, c.kind);
    EXPECT_THAT(outcome.report, ::testing::ElementsAreArray(c.report));
    if (c.refused()) {
        EXPECT_FALSE(outcome.compiled);
    } else {
        ASSERT_TRUE(outcome.compiled);
        EXPECT_THAT(bodyOf(outcome), ::testing::ElementsAreArray(c.body));
    }
}

}  // namespace velora::builtinstest

#pragma once

#include <boost/system/error_category.hpp>
#include <boost/system/error_condition.hpp>

#include <cstdint>
#include <string>

namespace velora {

// Coarse kinds of errors, the conditions that result codes map to.
enum class ErrorKind : std::uint16_t {
    Ok = 0,
    Cancelled = 1,
    Unknown = 2,
    NotFound = 3,
    Overwhelmed = 4,
    BadRequest = 5,
    Unimplemented = 6,
    Internal = 7,
    Unavailable = 8,
    Timeout = 9,
};

// The "vl:kind" category. Only the low 16 bits of a value name its kind.
class ErrorKindCategory : public boost::system::error_category {
public:
    const char* name() const noexcept override;
    std::string message(int value) const override;
};

const boost::system::error_category& errorKindCategory() noexcept;

boost::system::error_condition makeErrorKindCondition(ErrorKind kind) noexcept;

}  // namespace velora

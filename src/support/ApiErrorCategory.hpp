#pragma once

#include <boost/system/error_category.hpp>
#include <boost/system/error_code.hpp>
#include <boost/system/error_condition.hpp>

#include <string>

namespace velora {

// A result code of the instrument interface. Codes from 0x4000 are warnings,
// from 0x8000 errors, from 0x9000 errors of the instrument's transfer protocol.
using ApiErrorCode = int;

inline constexpr ApiErrorCode apiSuccess = 0x0000;
inline constexpr ApiErrorCode apiErrorGeneral = 0x8000;
inline constexpr ApiErrorCode apiErrorInvalidArgument = 0x801F;

// The "vl:api" category: texts of the result codes and their coarse kinds.
class VlApiErrorCategory : public boost::system::error_category {
public:
    const char* name() const noexcept override;
    std::string message(int code) const override;
    boost::system::error_condition default_error_condition(int code) const noexcept override;
};

const boost::system::error_category& apiErrorCategory() noexcept;

// The code in the "vl:api" category; it counts as failed exactly when not 0.
boost::system::error_code makeApiErrorCode(int code) noexcept;

// The code's text, or "Unknown error code" for a code the table lacks.
const std::string& lookupApiErrorText(int code);

}  // namespace velora

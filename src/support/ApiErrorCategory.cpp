/*
 * Gives numeric API result codes their messages and error kinds, and exposes them as the boost
 * error category named "vl:api". message reads the text table and falls back to one shared text
 * for codes that are not in it. default_error_condition maps a code through kindOfApiCode to an
 * ErrorKind condition, so a code compares equal to its kind. One category object serves every code
 * made here, and both tables are built when the module loads, so lookups after that normally find
 * them ready.
 */
#include "support/ApiErrorCategory.hpp"

#include "support/ErrorKindCategory.hpp"
#include "support/NeverDestroyed.hpp"

#include <unordered_map>

namespace velora {

namespace {

// The texts of 0x4xxx codes are warnings, those of 0x8xxx codes are errors, and those of 0x9xxx
// codes describe NACK and transfer failures. Codes left out, such as 0x4004, get the fallback
// text.
const std::unordered_map<int, std::string>& apiErrorTexts()
{
    static const NeverDestroyed<std::unordered_map<int, std::string>> texts{
        {0x0000, "Success (no error)"},
        {0x4000, "Warning (general)"},
        {0x4001, "FIFO underrun"},
        {0x4002, "FIFO overflow"},
        {0x4003, "Value or node not found"},
        {0x4005, "Keyword could not be resolved"},
        {0x8000, "Error (general)"},
        {0x8001, "USB communication failed"},
        {0x8002, "Memory allocation failed"},
        {0x8003, "Unable to initialize mutex"},
        {0x8004, "Unable to destroy mutex"},
        {0x8005, "Unable to lock mutex"},
        {0x8006, "Unable to unlock mutex"},
        {0x8007, "Unable to start thread"},
        {0x8008, "Unable to join thread"},
        {0x8009, "Unable to initialize socket"},
        {0x800A, "Unable to connect to socket"},
        {0x800B, "Hostname not found"},
        {0x800C, "Connection invalid"},
        {0x800D, "Command timed out"},
        {0x800E, "Command failed internally"},
        {0x800F, "Command failed on the server"},
        {0x8010, "Provided buffer is too small"},
        {0x8011, "Unable to open file or read from it"},
        {0x8012, "There is already a similar item"},
        {0x8013, "Attempt to set a read-only node"},
        {0x8014, "Device is not visible to the server"},
        {0x8015, "Device is already connected to a different server"},
        {0x8016, "Device does not support the specified interface"},
        {0x8017, "Device connection attempt timed out"},
        {0x8018, "Device already connected over a different interface"},
        {0x8019, "Device needs a firmware upgrade"},
        {0x801A, "Data type mismatch. Trying to get data from a poll event with wrong target data type"},
        {0x801B, "Device not found"},
        {0x801C, "Command or provided arguments combination is not supported within this context"},
        {0x801D, "The maximum number of allowed simultaneous sessions (32) exceeded. Ensure unused sessions are closed"},
        {0x801E, "This functionality is not supported on TORVA devices"},
        {0x801F, "Invalid argument received"},
        {0x8020, "Attempt to get a write-only node"},
        {0x9000, "No NACK error - this may indicate a problem in FW or SW, please report"},
        {0x9001, "Requested block address does not belong to any known aperture"},
        {0x9002, "Requested block address belongs to an aperture, but the offset is above the active range"},
        {0x9003, "Requested block address belongs to an aperture, but the offset+length is above the active range"},
        {0x9004, "Write access attempted to a read-only aperture or a read-only node"},
        {0x9005, "Access to the requested register cannot be handled by the firmware (firmware configuration error)"},
        {0x9006, "Number of indices requested on a non-indexed vector node"},
        {0x9007, "Vector transfer header error: received less data than the header size"},
        {0x9008, "Vector transfer header error: indicated frame index is greater than the indicated frame count"},
        {0x9009, "Vector transfer header error: the indicated offset and payload length exceeds the indicated overall length"},
        {0x900A, "Vector transfer header error: the indicated number of extra words exceeds the indicated overall length"},
        {0x900B, "Received out-of-sequence frame (may never be reported if we keep the agreement, that the entire vector transfer has to be ACKed in case its first frame was ACKed)"},
        {0x900C, "Vector transfer error: accessing indexed element outside the current active range"},
        {0x900D, "Vector transfer error: data have different type than expected"},
        {0x900E, "Vector transfer error: data have different length than expected"},
        {0x900F, "Vector transfer error: data have different extra length than expected"},
        {0x9010, "Postponed command execution timeout (e.g. oldest sync command answered on sync queue overflow)"},
        {0x9011, "The accessed resource is not active (should not be needed)"},
        {0x9012, "The accessed resource is busy (e.g. blocked ELF upload during waveform download)"},
        {0x9013, "The requested action could not be executed for an unknown reason (e.g. filesystem access error on ELF upload, or device update, broken link to update server...)"},
        {0x9014, "The requested vector read could not be started as there was not enough space in the intermediate queue"},
        {0x9015, "The device is busy processing the current request"},
        {0x9101, "NACK without payload"},
        {0x9102, "Too many pending downstream blocks - should not result in error, please report"},
    };
    return *texts;
}

// Kept as a static string so that lookupApiErrorText can return a reference for found and unknown
// codes alike.
const std::string& unknownCodeText()
{
    static const NeverDestroyed<std::string> text{"Unknown error code"};
    return *text;
}

// Build the tables while the module loads; without memory then, on first
// use (a throw here would end the process that loads the library).
[[maybe_unused]] const bool kApiTextsLoaded = [] {
    try {
        apiErrorTexts();
        unknownCodeText();
        return true;
    } catch (...) {
        // When a function-local static's initialiser throws, the static stays uninitialised, so
        // the next call to apiErrorTexts or unknownCodeText tries to build it again.
        return false;
    }
}();

// Kinds are chosen by exact code, and anything not listed is Unknown, including every 0x9xxx code
// and warnings such as 0x4001. For example, 0x801D, the session limit, gives Overwhelmed, and
// 0x800D, the timeout, gives Timeout.
ErrorKind kindOfApiCode(int code) noexcept
{
    switch (code) {
    // Only success maps to Ok; warnings such as FIFO underrun fall through to Unknown.
    case 0x0000:
        return ErrorKind::Ok;
    case 0x4003:
        return ErrorKind::NotFound;
    case 0x4005:
    case 0x8013:
    case 0x801A:
    case 0x801C:
    case 0x801E:
    case 0x801F:
    case 0x8020:
        return ErrorKind::BadRequest;
    case 0x8002:
    case 0x800E:
    case 0x800F:
    case 0x8010:
    case 0x8012:
        return ErrorKind::Internal;
    case 0x8014:
    case 0x8015:
    case 0x8018:
    case 0x8019:
    case 0x801B:
        return ErrorKind::Unavailable;
    case 0x801D:
        return ErrorKind::Overwhelmed;
    case 0x800D:
        return ErrorKind::Timeout;
    default:
        return ErrorKind::Unknown;
    }
}

// The one category object: every error_code made by makeApiErrorCode, and the reference that
// apiErrorCategory returns, refer to this same instance.
const VlApiErrorCategory apiCategoryInstance{};

}  // namespace

const char* VlApiErrorCategory::name() const noexcept
{
    return "vl:api";
}

// Returns a copy of the table text, or of the fallback text for a code the table lacks.
std::string VlApiErrorCategory::message(int code) const
{
    return lookupApiErrorText(code);
}

// By default boost compares an error_code with an error_condition through this, so an API code
// equals the ErrorKind condition of its kind.
boost::system::error_condition VlApiErrorCategory::default_error_condition(int code) const noexcept
{
    return makeErrorKindCondition(kindOfApiCode(code));
}

const boost::system::error_category& apiErrorCategory() noexcept
{
    return apiCategoryInstance;
}

// The code is not checked against the table: any int makes a code, and one that is not listed
// reads as the fallback text with kind Unknown.
boost::system::error_code makeApiErrorCode(int code) noexcept
{
    return boost::system::error_code(code, apiCategoryInstance);
}

// Returns a reference into the static table or to the fallback string rather than a copy, so no
// allocation happens once the tables exist.
const std::string& lookupApiErrorText(int code)
{
    const auto& texts = apiErrorTexts();
    const auto it = texts.find(code);
    return it == texts.end() ? unknownCodeText() : it->second;
}

}  // namespace velora

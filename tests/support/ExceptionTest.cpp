/*
 * Pins the error-code layer. The "vl:api" category maps numeric API codes to texts and to
 * ErrorKind conditions, and the "vl:kind" category names those kinds. Exception pairs a message
 * with such a code, and describeException appends the throw location relative to the build root.
 * The last test covers relativeToBuildFolder, which resolves paths against the build folder.
 */
#include "support/ApiErrorCategory.hpp"
#include "support/BuildFolder.hpp"
#include "support/ErrorKindCategory.hpp"
#include "support/Exception.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velora {
namespace {

// One expected row per API code: its text from the table and the ErrorKind that its default
// condition must equal.
struct ApiCodeCase {
    int code;
    const char* text;
    ErrorKind kind;
};

// Samples from every kind of the mapping, from each range of the table, and
// codes the table lacks.
const ApiCodeCase apiCodeCases[] = {
    {0x0000, "Success (no error)", ErrorKind::Ok},
    {0x4000, "Warning (general)", ErrorKind::Unknown},
    {0x4003, "Value or node not found", ErrorKind::NotFound},
    {0x4004, "Unknown error code", ErrorKind::Unknown},
    {0x4005, "Keyword could not be resolved", ErrorKind::BadRequest},
    {0x8000, "Error (general)", ErrorKind::Unknown},
    {0x8002, "Memory allocation failed", ErrorKind::Internal},
    {0x800D, "Command timed out", ErrorKind::Timeout},
    {0x8011, "Unable to open file or read from it", ErrorKind::Unknown},
    {0x8012, "There is already a similar item", ErrorKind::Internal},
    {0x8013, "Attempt to set a read-only node", ErrorKind::BadRequest},
    {0x8014, "Device is not visible to the server", ErrorKind::Unavailable},
    {0x8016, "Device does not support the specified interface", ErrorKind::Unknown},
    {0x8017, "Device connection attempt timed out", ErrorKind::Unknown},
    {0x801B, "Device not found", ErrorKind::Unavailable},
    {0x801D,
     "The maximum number of allowed simultaneous sessions (32) exceeded. Ensure unused sessions are closed",
     ErrorKind::Overwhelmed},
    {0x801F, "Invalid argument received", ErrorKind::BadRequest},
    {0x8020, "Attempt to get a write-only node", ErrorKind::BadRequest},
    {0x8021, "Unknown error code", ErrorKind::Unknown},
    {0x9000, "No NACK error - this may indicate a problem in FW or SW, please report", ErrorKind::Unknown},
    {0x9015, "The device is busy processing the current request", ErrorKind::Unknown},
    {0x9102, "Too many pending downstream blocks - should not result in error, please report",
     ErrorKind::Unknown},
    {-1, "Unknown error code", ErrorKind::Unknown},
};

TEST(ApiErrorCategory, CodesHaveTheirTextsAndKinds)
{
    // Warning codes in the 0x4000 range also map to conditions, and only code 0 counts as not
    // failed.
    for (const auto& c : apiCodeCases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(lookupApiErrorText(c.code), c.text);
        const auto code = makeApiErrorCode(c.code);
        EXPECT_STREQ(code.category().name(), "vl:api");
        EXPECT_EQ(code.message(), c.text);
        EXPECT_EQ(code.default_error_condition(), makeErrorKindCondition(c.kind));
        // Comparing an error_code with an error_condition goes through the categories'
        // equivalence, so this must agree with the default condition checked just above.
        EXPECT_EQ(code == makeErrorKindCondition(c.kind), true);
        EXPECT_EQ(code.failed(), c.code != 0);
    }
}

TEST(ErrorKindCategory, MessagesUseTheLowSixteenBits)
{
    const struct {
        int value;
        const char* text;
    } cases[] = {
        {0, "Ok"},           {1, "Cancelled"},    {2, "Unknown"},       {3, "Not Found"},
        {4, "Overwhelmed"},  {5, "Bad Request"},  {6, "Unimplemented"}, {7, "Internal"},
        {8, "Unavailable"},  {9, "Timeout"},      {10, "Unknown"},      {0x10001, "Cancelled"},
        {-1, "Unknown"},     {0x7FFF0009, "Timeout"},
    };
    EXPECT_STREQ(errorKindCategory().name(), "vl:kind");
    // Only the low 16 bits choose the text. 0x10001 reads as 1, Cancelled, and 0x7FFF0009 reads as
    // 9, Timeout. -1 leaves 0xFFFF and 10 lies past the last kind, so both give Unknown.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(errorKindCategory().message(c.value), c.text);
    }
    EXPECT_EQ(makeErrorKindCondition(ErrorKind::BadRequest).message(), "Bad Request");
}

TEST(Exception, MessageAloneGetsTheGeneralCode)
{
    // Without an explicit code, an Exception takes 0x8000, the general error, whose kind is
    // Unknown.
    const Exception e("something broke");
    EXPECT_STREQ(e.what(), "something broke");
    EXPECT_EQ(e.code().value(), 0x8000);
    EXPECT_STREQ(e.code().category().name(), "vl:api");
    EXPECT_EQ(e.code().message(), "Error (general)");
    EXPECT_EQ(e.code().default_error_condition(), makeErrorKindCondition(ErrorKind::Unknown));
    EXPECT_STREQ(Exception("").what(), "");
}

TEST(Exception, ApiCodeConstructor)
{
    // The API code decides code().message() and the condition; the given message only becomes
    // what().
    const Exception e(0x801F, "bad argument");
    EXPECT_EQ(e.code().message(), "Invalid argument received");
    EXPECT_EQ(e.code().default_error_condition().message(), "Bad Request");
    EXPECT_STREQ(e.what(), "bad argument");
}

TEST(Exception, CompilerExceptionIsCaughtAsItsBases)
{
    try {
        // VELORA_THROW and a plain throw both give something catchable as Exception and as
        // std::exception, with the message and the general code kept.
        VELORA_THROW(VLAWGCompilerException("compile failed"));
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "compile failed");
        EXPECT_EQ(e.code().value(), 0x8000);
    }
    try {
        throw VLAWGCompilerException("compile failed");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "compile failed");
    }
}

TEST(Exception, CopiesKeepTheLocationAndRethrowWithTheirClass)
{
    std::exception_ptr captured;
    try {
        VELORA_THROW(VLAWGCompilerException("kept"));
    } catch (...) {
        // After capture and rethrow through std::exception_ptr, the exception still matches its
        // own class. Copying it into a plain Exception keeps the recorded source location.
        captured = std::current_exception();
    }
    try {
        std::rethrow_exception(captured);
    } catch (const VLAWGCompilerException& e) {
        const Exception copy = e;
        EXPECT_STREQ(copy.what(), "kept");
        EXPECT_NE(describeException(copy).find("\nSource: "), std::string::npos);
    }
}

// Throws through boost::throw_exception with the given file and line, then returns the caught
// exception by value, so tests see the location on a copy. The final return runs only if nothing
// was thrown.
Exception thrownAt(const std::string& file, int line)
{
    try {
        boost::throw_exception(Exception("it failed"), boost::source_location(file.c_str(), line, "f"));
    } catch (const Exception& e) {
        return e;
    }
    return Exception("not thrown");
}

TEST(DescribeException, WithoutLocationIsOneLine)
{
    EXPECT_EQ(describeException(Exception("plain")), "Exception: plain");
    try {
        throw VLAWGCompilerException("plain throw");
    } catch (const Exception& e) {
        EXPECT_EQ(describeException(e), "Exception: plain throw");
    }
}

TEST(DescribeException, LocationIsShownRelativeToTheBuildRoot)
{
    // The file name must outlive the exception: Boost keeps only the pointer.
    static const std::string inside = buildRoot() + "/src/support/Thing.cpp";
    // A path under the build root prints without the root prefix.
    EXPECT_EQ(describeException(thrownAt(inside, 206)),
              "Exception: it failed\nSource: src/support/Thing.cpp:206");

    // A relative path is taken from the build folder, whose parent is the root, so "../tests/..."
    // prints as tests/support/Other.cpp. A path outside the root prints unchanged.
    static const std::string relative = "../tests/support/Other.cpp";
    EXPECT_EQ(describeException(thrownAt(relative, 7)),
              "Exception: it failed\nSource: tests/support/Other.cpp:7");

    static const std::string outside = "/elsewhere/include/x.hpp";
    EXPECT_EQ(describeException(thrownAt(outside, 3)),
              "Exception: it failed\nSource: /elsewhere/include/x.hpp:3");
}

TEST(DescribeException, ThrowMacroRecordsThisFile)
{
    try {
        VELORA_THROW(Exception("here"));
    } catch (const Exception& e) {
        const std::string text = describeException(e);
        // rfind starting at 0 is a starts-with test; the line number is left open so that editing
        // this file does not break the check.
        EXPECT_EQ(text.rfind("Exception: here\nSource: tests/support/ExceptionTest.cpp:", 0), 0u) << text;
    }
}

TEST(DescribeException, MessageStopsAtTheFirstNul)
{
    // The text ends at the embedded NUL, so only "ab" is printed.
    EXPECT_EQ(describeException(Exception(std::string("ab\0cd", 5))), "Exception: ab");
}

TEST(RelativeToBuildFolder, ResolvesRelativePathsAndKeepsAbsoluteOnes)
{
    const std::string& folder = buildFolder();
    const std::string& root = buildRoot();
    // Drive-letter, UNC and POSIX absolute paths, and the empty string, come back unchanged. Other
    // paths are joined to the build folder and normalised, so "./a/../b.cpp" becomes the folder
    // plus "/b.cpp".
    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {"C:\\x\\y", "C:\\x\\y"},
        {"D:/a", "D:/a"},
        {"\\\\share\\x", "\\\\share\\x"},
        {"/abs/x.cpp", "/abs/x.cpp"},
        {"", ""},
        {"../other/x.cpp", root + "/other/x.cpp"},
        {"support/x.cpp", folder + "/support/x.cpp"},
        {"./a/../b.cpp", folder + "/b.cpp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(relativeToBuildFolder(c.path), c.expected);
    }
}

}  // namespace
}  // namespace velora

#include "asm/AsmTextParser.hpp"

#include "asm/AsmParserContext.hpp"
#include "support/Logging.hpp"

// clang-format off
#include "asmtext_parser.hpp"
// The scanner's declarations name the value type by its unprefixed name.
#define YYSTYPE ASMTEXTSTYPE
#include "asmtext_scanner.hpp"
#undef YYSTYPE
// clang-format on

namespace velora {

namespace {
// Releases the scanner and its buffer however the parse ends.
class LineScanner {
public:
    explicit LineScanner(AsmParserContext& context)
    {
        if (asmtextlex_init_extra(&context, &scanner_) != 0) {
            scanner_ = nullptr;
        }
    }
    ~LineScanner()
    {
        if (buffer_ != nullptr) {
            asmtext_delete_buffer(buffer_, scanner_);
        }
        if (scanner_ != nullptr) {
            asmtextlex_destroy(scanner_);
        }
    }
    LineScanner(const LineScanner&) = delete;
    LineScanner& operator=(const LineScanner&) = delete;

    bool valid() const { return scanner_ != nullptr; }
    void scan(const std::string& line) { buffer_ = asmtext_scan_string(line.c_str(), scanner_); }
    yyscan_t get() const { return scanner_; }

private:
    yyscan_t scanner_ = nullptr;
    YY_BUFFER_STATE buffer_ = nullptr;
};
}  // namespace

std::shared_ptr<AsmExpression> parseAsmTextLine(AsmParserContext& context, const std::string& line)
{
    LineScanner scanner(context);
    if (!scanner.valid()) {
        VELORA_LOG(logging::Severity::error) << "Couldn't initialize asmParser\n";
        return nullptr;
    }
    scanner.scan(line);

    AsmExpression* raw = nullptr;
    const int status = asmtextparse(context, &raw, scanner.get());
    // A line can be reduced before the parse fails at its end, so the result
    // is owned here either way.
    std::shared_ptr<AsmExpression> statement(raw);
    if (status != 0) {
        VELORA_LOG(logging::Severity::error) << "asmParser error\n";
        return nullptr;
    }
    return statement;
}

}  // namespace velora

/*
 * Parses Ordo source into a syntax tree in up to two passes: the precedence grammar first and,
 * when that pass reports an error, the exact grammar over the same text to word the diagnostics.
 * Each pass creates its own scanner over the source text, held by a ScannerSession so that the
 * buffer and scanner are released however the pass ends. The ParserContext carries the reports,
 * the error flag, any pending exception and the tree being built, and is reset before each pass. A
 * successful pass hands its tree to SyntaxTree::share together with the parsed root. printAst
 * writes a tree as indented lines giving kind, operator or command, leaf details and line.
 */
#include "frontend/OrdoParser.hpp"

#include "support/CompilerException.hpp"
#include "support/Exception.hpp"

#include "OrdoGrammar.hpp"
#include "OrdoPrecedenceGrammar.hpp"
#include "OrdoScanner.hpp"

#include <cerrno>
#include <limits>
#include <new>
#include <sstream>
#include <stdexcept>
#include <utility>

void ordoRestoreBuffer(yyscan_t scanner);

namespace velora {

namespace {

// The precedence grammar reads the exact grammar's tokens.
constexpr bool sameToken(ordoprectokentype precedence, ordotokentype exact)
{
    return static_cast<int>(precedence) == static_cast<int>(exact);
}
// Checks a sample of the shared tokens at compile time, so that grammars whose token numbering
// drifts apart fail to build instead of misreading each other's tokens.
static_assert(sameToken(PREC_CONSTANT, CONSTANT) && sameToken(PREC_IDENTIFIER, IDENTIFIER) &&
              sameToken(PREC_INC_OP, INC_OP) && sameToken(PREC_OR_ASSIGN, OR_ASSIGN) &&
              sameToken(PREC_KW_CONST, KW_CONST) && sameToken(PREC_KW_REPEAT, KW_REPEAT));

// Releases the scan buffer and the scanner on every way out of a parse.
class ScannerSession {
public:
    explicit ScannerSession(yyscan_t scanner) : scanner_(scanner) {}
    ~ScannerSession()
    {
        // The buffer stays null when scan threw or was never called; then only the scanner is
        // destroyed, and it goes last because the buffer calls take it.
        if (buffer_ != nullptr) {
            ordoRestoreBuffer(scanner_);
            ordo_delete_buffer(buffer_, scanner_);
        }
        ordolex_destroy(scanner_);
    }
    ScannerSession(const ScannerSession&) = delete;
    ScannerSession& operator=(const ScannerSession&) = delete;

    // Scans the text in place, NUL bytes included: a NUL is an unexpected
    // character where it stands rather than the end of the program.
    void scan(SourceText& text)
    {
        // The scanner counts in int, the two closing NUL bytes included.
        if (text.text().size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) - 2) {
            throw std::length_error("the program text is longer than the scanner can take");
        }
        buffer_ = ordo_scan_buffer(text.scanBuffer(), text.scanBufferSize(), scanner_);
    }
    yyscan_t scanner() const { return scanner_; }

private:
    yyscan_t scanner_;
    YY_BUFFER_STATE buffer_ = nullptr;
};

void writeNodeDetails(std::ostream& out, const Expression& node)
{
    switch (node.kind) {
    case ExpressionKind::eVALUE:
        if (node.varType == VarType::eSTRING) {
            out << " = " << node.text() << " (STRING)";
        } else {
            out << " = " << node.number() << " (VALUE)";
        }
        break;
    case ExpressionKind::eVARIABLE:
        out << " = " << node.text();
        if (node.varType != VarType::eNOTYPE) {
            out << " (" << varTypeName(node.varType) << ")";
        }
        switch (node.direction) {
        case Expression::IN:
            out << " [IN]";
            break;
        case Expression::OUT:
            out << " [OUT]";
            break;
        default:
            // Covers INOUT and any value outside the three directions.
            out << " [INOUT]";
            break;
        }
        break;
    case ExpressionKind::eVARIABLETYPE:
        out << " = " << varTypeName(node.varType);
        break;
    default:
        out << "????";
        break;
    }
}

}  // namespace

std::string OrdoParser::normalizeLineEndings(const std::string& source)
{
    std::string result;
    result.reserve(source.size());
    appendNormalizedLineEnds(result, source);
    return result;
}

std::shared_ptr<Expression> OrdoParser::parse(ParserContext& context, const std::string& source,
                                              std::vector<std::string>& sourceLines)
{
    SourceText text(source);
    auto root = parse(context, text);
    // Lines are numbered from 1 through lineCount inclusive and appended to sourceLines without
    // clearing it; if the parse throws, nothing is appended.
    for (std::size_t line = 1; line <= text.lineCount(); ++line) {
        sourceLines.emplace_back(text.line(line));
    }
    return root;
}

std::shared_ptr<Expression> OrdoParser::parse(ParserContext& context, SourceText& source)
{
    // The precedence grammar parses; when it fails, the exact grammar parses
    // again to word the message. The first pass holds its reports so that
    // the scanner's messages are reported once.
    context.reset();
    context.holdReports();
    std::shared_ptr<Expression> root = parseWith(OrdoGrammarKind::ePrecedence, context, source);
    // The exact grammar runs only when the first pass failed without a pending exception; a
    // pending exception skips the retry and surfaces below.
    if (context.hasError() && !context.hasPendingException()) {
        context.reset();
        root = parseWith(OrdoGrammarKind::eExact, context, source);
    } else {
        context.deliverHeldReports();
    }

    // Rethrown before the error check, so an exception raised during the parse wins over the
    // generic syntax error.
    context.rethrowPendingException();
    if (context.hasError()) {
        VELORA_THROW(CompilerException("Syntax error while parsing sequence"));
    }
    return root;
}

std::shared_ptr<Expression> OrdoParser::parseWith(OrdoGrammarKind grammar, ParserContext& context, SourceText& source)
{
    yyscan_t scanner = nullptr;
    if (ordolex_init_extra(&context, &scanner) != 0) {
        // errno is read before ordolex_destroy, which may change it; held reports are dropped so
        // that none is delivered after this failure.
        const bool outOfMemory = errno == ENOMEM;
        if (scanner != nullptr) {
            ordolex_destroy(scanner);
        }
        context.dropHeldReports();
        if (outOfMemory) {
            throw std::bad_alloc();
        }
        VELORA_THROW(CompilerException("Lexer error while parsing sequence"));
    }

    // Created right after init, so the scanner is also released when scan throws its length_error.
    ScannerSession session(scanner);
    session.scan(source);
    context.startTree();
    Expression* parsed = nullptr;
    if (grammar == OrdoGrammarKind::ePrecedence) {
        ordoprecparse(context, &parsed, session.scanner());
    } else {
        ordoparse(context, &parsed, session.scanner());
    }
    if (context.parserOutOfMemory()) {
        throw std::bad_alloc();
    }
    // The tree is taken even from a failed pass, so returning null frees its partial nodes here.
    std::unique_ptr<SyntaxTree> tree = context.takeTree();
    if (context.hasError() || context.hasPendingException()) {
        return nullptr;
    }
    tree->dropNameIndex();
    return SyntaxTree::share(std::move(tree), parsed);
}

// Splits on newlines only: a trailing newline adds no empty last line, a carriage return stays in
// its line, and empty source adds nothing.
void OrdoParser::appendLines(const std::string& source, std::vector<std::string>& lines)
{
    std::istringstream stream(source);
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
}

void OrdoParser::printAst(std::ostream& out, ExpressionRef root, const std::string& prefix)
{
    // Depth-first with an explicit stack: a long operator chain is as deep
    // as it is long.
    struct Pending {
        const Expression* node;
        std::string linePrefix;   // written before the node's own line
        std::string childPrefix;  // handed on to the node's children
    };
    std::vector<Pending> stack;
    // The root gets no line prefix; `prefix` is what its children's prefixes start from.
    stack.push_back({root.get(), std::string(), prefix});

    // Line numbers print in decimal even if the stream was left in another base.
    out << std::dec;
    while (!stack.empty()) {
        Pending item = std::move(stack.back());
        stack.pop_back();
        out << item.linePrefix;
        if (item.node == nullptr) {
            out << "NULL" << std::endl;
            continue;
        }
        const Expression& node = *item.node;
        out << Expression::kindName(node.kind);
        if (node.kind == ExpressionKind::eOPERATOR) {
            out << " (" << Expression::operatorName(node.op) << ")";
        }
        if (node.kind == ExpressionKind::eCOMMAND) {
            out << " (" << Expression::commandName(node.command) << ")";
        }
        if (node.children.empty()) {
            writeNodeDetails(out, node);
        }
        out << "  (line: " << node.line << ")" << std::endl;

        const std::size_t count = node.children.size();
        // Children are pushed last to first, so the first is popped and printed first. The last
        // child gets "`-" and hands its own children two spaces, since no later sibling's line
        // runs past them. Two children under "" print as "|-" (handing on "| ") and "`-" (handing
        // on "  "); a null child prints as NULL.
        for (std::size_t i = count; i-- > 0;) {
            const bool last = i + 1 == count;
            stack.push_back({node.children[i], item.childPrefix + (last ? "`-" : "|-"),
                             item.childPrefix + (last ? "  " : "| ")});
        }
    }
}

}  // namespace velora

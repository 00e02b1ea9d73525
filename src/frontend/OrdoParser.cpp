#include "frontend/OrdoParser.hpp"

#include "support/CompilerException.hpp"
#include "support/Exception.hpp"

#include "OrdoGrammar.hpp"
#include "OrdoScanner.hpp"

#include <limits>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace velora {

namespace {

// Releases the scan buffer and the scanner on every way out of a parse.
class ScannerSession {
public:
    explicit ScannerSession(yyscan_t scanner) : scanner_(scanner) {}
    ~ScannerSession()
    {
        if (buffer_ != nullptr) {
            ordo_delete_buffer(buffer_, scanner_);
        }
        ordolex_destroy(scanner_);
    }
    ScannerSession(const ScannerSession&) = delete;
    ScannerSession& operator=(const ScannerSession&) = delete;

    // The whole text, NUL bytes included: a NUL is an unexpected character
    // where it stands rather than the end of the program.
    void scan(const std::string& text)
    {
        // The scanner adds two bytes and counts in int.
        if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) - 2) {
            throw std::length_error("the program text is longer than the scanner can take");
        }
        buffer_ = ordo_scan_bytes(text.data(), static_cast<int>(text.size()), scanner_);
    }
    yyscan_t scanner() const { return scanner_; }

private:
    yyscan_t scanner_;
    YY_BUFFER_STATE buffer_ = nullptr;
};

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t found = text.find(from); found != std::string::npos; found = text.find(from, start)) {
        result.append(text, start, found - start);
        result += to;
        start = found + from.size();
    }
    result.append(text, start, std::string::npos);
    text = std::move(result);
}

void writeNodeDetails(std::ostream& out, const Expression& node)
{
    switch (node.kind) {
    case ExpressionKind::eVALUE:
        if (node.varType == VarType::eSTRING) {
            out << " = " << node.text << " (STRING)";
        } else {
            out << " = " << node.number << " (VALUE)";
        }
        break;
    case ExpressionKind::eVARIABLE:
        out << " = " << node.text;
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
    std::string result = source;
    if (result.find("\r\n") != std::string::npos) {
        replaceAll(result, "\r\n", "\n");
    } else {
        for (char& c : result) {
            if (c == '\r') {
                c = '\n';
            }
        }
    }
    return result;
}

std::shared_ptr<Expression> OrdoParser::parse(ParserContext& context, const std::string& source,
                                              std::vector<std::string>& sourceLines)
{
    context.reset();
    yyscan_t scanner = nullptr;
    if (ordolex_init_extra(&context, &scanner) != 0) {
        if (scanner != nullptr) {
            ordolex_destroy(scanner);
        }
        VELORA_THROW(CompilerException("Lexer error while parsing sequence"));
    }

    std::shared_ptr<Expression> root;
    {
        ScannerSession session(scanner);
        session.scan(source);
        Expression* parsed = nullptr;
        ordoparse(context, &parsed, session.scanner());
        root.reset(parsed);
    }

    context.rethrowPendingException();
    if (context.hasError()) {
        VELORA_THROW(CompilerException("Syntax error while parsing sequence"));
    }
    appendLines(source, sourceLines);
    return root;
}

void OrdoParser::appendLines(const std::string& source, std::vector<std::string>& lines)
{
    std::istringstream stream(source);
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
}

void OrdoParser::printAst(std::ostream& out, const std::shared_ptr<Expression>& root, const std::string& prefix)
{
    // Depth-first with an explicit stack: a long operator chain is as deep
    // as it is long.
    struct Pending {
        const Expression* node;
        std::string linePrefix;   // written before the node's own line
        std::string childPrefix;  // handed on to the node's children
    };
    std::vector<Pending> stack;
    stack.push_back({root.get(), std::string(), prefix});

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
        for (std::size_t i = count; i-- > 0;) {
            const bool last = i + 1 == count;
            stack.push_back({node.children[i].get(), item.childPrefix + (last ? "`-" : "|-"),
                             item.childPrefix + (last ? "  " : "| ")});
        }
    }
}

}  // namespace velora

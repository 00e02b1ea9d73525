/*
 * Assembles either records, in two passes (label addresses, then one word per instruction), or
 * assembler text, parsed line by line into statements. Problems from the parser's callback and
 * from the encoder all go through addError, which records them with a line and marks the parser
 * context. throwIfFailed checks that mark once the whole input is done, prints every collected
 * problem and throws. beginAssembly must run first in each assembly to reset the context and line
 * counter.
 */
#include "asm/AWGAssemblerImpl.hpp"

#include "asm/AsmTextParser.hpp"
#include "support/CancelScope.hpp"
#include "support/Exception.hpp"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace velora {

namespace {
const char* const kAssemblyFailed = "Syntax error while assembling machine code";

// Everything after the first "//" of a line; empty when there is none.
std::string commentOf(const std::string& line)
{
    const std::size_t start = line.find("//");
    return start == std::string::npos ? std::string() : line.substr(start + 2);
}
}  // namespace

AWGAssemblerImpl::AWGAssemblerImpl(EncoderLimits limits)
    : limits_(limits),
      encoder_(limits, labels_, [this](const std::string& text) { addError(text); })
{
}

void AWGAssemblerImpl::addError(const std::string& text)
{
    addError(currentLine_, text);
}

void AWGAssemblerImpl::addError(int64_t line, const std::string& text)
{
    errors_.emplace_back(line, text);
    // The context's mark is what throwIfFailed tests, so an encoder error fails the assembly just
    // as a parse error does.
    parserContext_.setError();
}

void AWGAssemblerImpl::beginAssembly()
{
    parserContext_.reset();
    parserContext_.setErrorCallback(
        [this](const std::string& text, int line) { addError(line, text); });
    currentLine_ = 0;
}

void AWGAssemblerImpl::throwIfFailed() const
{
    if (parserContext_.hasError()) {
        std::cout << getErrorText() << std::endl;
        VELORA_THROW(VLAWGCompilerException(kAssemblyFailed));
    }
}

const AsmExpression& AWGAssemblerImpl::statementFromRecord(const Assembler& record)
{
    std::size_t used = 0;
    auto operand = [&](AsmExpression::Kind kind, int32_t value) -> AsmExpression& {
        // Reuses the node at index used, growing operands_ only past the longest record so far;
        // clearing text keeps an earlier label name from leaking into a number or register.
        if (used == operands_.size()) {
            operands_.push_back(std::make_shared<AsmExpression>());
        }
        AsmExpression& made = *operands_[used++];
        made.kind = kind;
        made.value = value;
        made.text.clear();
        return made;
    };
    for (const AsmValue& value : record.leadingValues) {
        operand(AsmExpression::eNUMBER, value.asInt());
    }
    // Registers go in the order 2, 3, 1, and only those that are valid.
    for (const AsmRegister* reg : {&record.reg2, &record.reg3, &record.reg1}) {
        if (reg->isValid()) {
            operand(AsmExpression::eREGISTER, reg->number());
        }
    }
    for (const AsmValue& value : record.values) {
        operand(AsmExpression::eNUMBER, value.asInt());
    }
    if (!record.label.empty()) {
        operand(AsmExpression::eLABEL_REFERENCE, 0).text = record.label.str();
    }
    // A statement per operand count, whose operands are the first of the
    // kept nodes: records of different counts alternate, and re-pointing one
    // statement's operands would count references up and down every time.
    while (statements_.size() <= used) {
        AsmExpression& statement = statements_.emplace_back();
        const auto count = static_cast<std::ptrdiff_t>(statements_.size() - 1);
        statement.args.assign(operands_.begin(), operands_.begin() + count);
    }
    AsmExpression& statement = statements_[used];
    statement.command = static_cast<int32_t>(record.command);
    return statement;
}

void AWGAssemblerImpl::assembleAsmList(const std::vector<Assembler>& records)
{
    beginAssembly();
    // Two passes over the records, labels first: each instruction's statement
    // is made right before it is encoded, so that one is alive at a time
    // rather than a tree per record of the whole program.
    collectLabels(records);
    encodeRecords(records);
    throwIfFailed();
    // Appends a terminating zero word unless the program already ends in one; an empty program
    // gets none.
    if (!machineCode_.empty() && machineCode_.back() != 0) {
        machineCode_.push_back(0);
    }
}

void AWGAssemblerImpl::collectLabels(const std::vector<Assembler>& records)
{
    labels_.clear();
    labels_.reserve(static_cast<std::size_t>(std::count_if(
        records.begin(), records.end(), [](const Assembler& r) { return r.command == Assembler::eLABEL; })));
    // Only instruction records take an address, matching what encodeRecords skips: a label gets
    // the address of the next instruction.
    uint32_t address = 0;
    int64_t position = 0;
    CancelCountdown ticks(kCancelStride);
    for (const Assembler& record : records) {
        ticks.tick();
        ++position;
        if (record.command == Assembler::eMSG || record.command == Assembler::eERR) {
            std::cout << "Warning (line: " << position << "): "
                      << "contains asm print statement (msg or err)! \n";
            continue;
        }
        if (record.command == Assembler::eLABEL) {
            labels_.insert(record.label, address);
        } else {
            ++address;
        }
    }
}

void AWGAssemblerImpl::encodeRecords(const std::vector<Assembler>& records)
{
    machineCode_.clear();
    // At most one word per record plus the terminating zero, so the vector never regrows.
    machineCode_.reserve(records.size() + 1);
    int64_t position = 0;
    CancelCountdown ticks(kCancelStride);
    for (const Assembler& record : records) {
        ticks.tick();
        ++position;
        if (record.command == Assembler::eMSG || record.command == Assembler::eERR ||
            record.command == Assembler::eLABEL) {
            continue;
        }
        currentLine_ = position;
        machineCode_.push_back(encoder_.encodeInstruction(statementFromRecord(record)));
        if (keepsListing_) {
            // One listing line per word, so listing index i matches word i in printListing.
            listingLines_.push_back(record.toString(true));
        }
    }
}

std::shared_ptr<AsmExpression> AWGAssemblerImpl::parseLine(const std::string& line)
{
    return parseAsmTextLine(parserContext_, line);
}

std::vector<std::shared_ptr<AsmExpression>> AWGAssemblerImpl::assembleStringToExpressionsVec(
    const std::string& text)
{
    beginAssembly();
    std::vector<std::shared_ptr<AsmExpression>> statements;

    std::size_t start = 0;
    // Using <= makes empty text, or text ending in a newline, still parse a final empty line:
    // "a\n" gives lines "a" and "".
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        start = end + 1;

        std::shared_ptr<AsmExpression> statement = parseLine(line);
        ++currentLine_;
        if (statement) {
            listingLines_.push_back(line);
            statement->comment = commentOf(line);
            statement->disableOpt = !parserContext_.optimisationAllowed();
            statements.push_back(std::move(statement));
        } else if (parserContext_.commentSeen()) {
            listingLines_.push_back(line);
            auto comment = std::make_shared<AsmExpression>();
            comment->kind = AsmExpression::eSTATEMENT;
            comment->command = static_cast<int32_t>(Assembler::eCOMMENT);
            comment->comment = commentOf(line);
            statements.push_back(std::move(comment));
            parserContext_.nextStatement();
        }
        parserContext_.endOfLine();
    }

    parserContext_.freeStrings();
    throwIfFailed();
    return statements;
}

std::string AWGAssemblerImpl::getErrorText() const
{
    std::string text;
    for (const auto& [line, message] : errors_) {
        text += "Assembler Error (line: " + std::to_string(line) + "): " + message + "\n";
    }
    return text;
}

void AWGAssemblerImpl::printListing(int offset) const
{
    char columns[32];
    for (std::size_t i = 0; i < machineCode_.size(); ++i) {
        if (const std::string* name = labels_.nameAt(static_cast<uint32_t>(i));
            name != nullptr && !name->empty()) {
            std::cout << *name << "\n";
        }
        const uint32_t word = machineCode_[i];
        // The offset is added in 64 bits, then truncated: offset -1 at word 0 prints address
        // ffffffff.
        const auto address = static_cast<uint32_t>(static_cast<int64_t>(offset) + i);
        std::snprintf(columns, sizeof columns, "%08x: %08x ", address, word);
        // Words past the listing, such as the added terminator, print only when zero, as end.
        if (i < listingLines_.size()) {
            std::cout << columns << listingLines_[i] << "\n";
        } else if (word == 0) {
            std::cout << columns << "\tend" << "\n";
        }
    }
}

}  // namespace velora

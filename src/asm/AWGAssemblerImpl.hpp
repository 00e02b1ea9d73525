#pragma once

#include "asm/AsmExpression.hpp"
#include "asm/AsmParserContext.hpp"
#include "asm/Assembler.hpp"
#include "asm/InstructionEncoder.hpp"
#include "asm/LabelTable.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velora {

// Assembles records or assembler text into instruction words. Every problem
// is collected with its line; an assembly that had any fails as a whole after
// all of them are known.
class AWGAssemblerImpl {
public:
    explicit AWGAssemblerImpl(EncoderLimits limits);
    // The encoder and the error callback refer back to this object.
    AWGAssemblerImpl(const AWGAssemblerImpl&) = delete;
    AWGAssemblerImpl& operator=(const AWGAssemblerImpl&) = delete;

    void assembleAsmList(const std::vector<Assembler>& records);
    std::vector<std::shared_ptr<AsmExpression>> assembleStringToExpressionsVec(
        const std::string& text);

    const std::vector<uint32_t>& getMachineCode() const { return machineCode_; }
    std::string getErrorText() const;
    void printListing(int offset) const;
    void keepListing(bool keep) { keepsListing_ = keep; }

    std::shared_ptr<AsmExpression> parseLine(const std::string& line);

    void addError(const std::string& text);
    void addError(int64_t line, const std::string& text);

private:
    // The statement of an instruction record, in one statement kept for
    // every record, with operand nodes kept and rewritten: encoding a record
    // allocates nothing. Valid until the next call.
    const AsmExpression& statementFromRecord(const Assembler& record);
    // The two passes of assembleAsmList: label addresses, then one word per
    // instruction record.
    void collectLabels(const std::vector<Assembler>& records);
    void encodeRecords(const std::vector<Assembler>& records);
    void beginAssembly();
    void throwIfFailed() const;

    EncoderLimits limits_;
    std::vector<uint32_t> machineCode_;
    int64_t currentLine_ = 0;
    std::vector<std::string> listingLines_;
    bool keepsListing_ = true;
    // Indexed by operand count; see statementFromRecord.
    std::vector<AsmExpression> statements_;
    std::vector<AsmExpression::Ptr> operands_;
    std::vector<std::pair<int64_t, std::string>> errors_;
    LabelTable labels_;
    AsmParserContext parserContext_;
    InstructionEncoder encoder_;
};

}  // namespace velora

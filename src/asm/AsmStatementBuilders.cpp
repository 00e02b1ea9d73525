/*
 * Builds the AsmExpression nodes that the parser's actions ask for: number and register operands,
 * label references, argument lists that operands are appended to, and a statement that takes over
 * its argument list. makeAsmStatement is the last step of a line. It looks up the mnemonic in the
 * opcode table and records the line's label in the parser context. It reports problems through the
 * context but keeps building, so an unknown mnemonic still yields a statement, with command -1.
 */
#include "asm/AsmStatementBuilders.hpp"

#include "asm/AsmParserContext.hpp"
#include "asm/Assembler.hpp"
#include "asm/MnemonicTable.hpp"

namespace velora {

namespace {
AsmExpressionOwner makeOperand(AsmExpression::Kind kind, int value)
{
    auto operand = std::make_unique<AsmExpression>();
    operand->kind = kind;
    operand->value = value;
    return operand;
}
}  // namespace

AsmExpressionOwner makeAsmNumber(int value)
{
    return makeOperand(AsmExpression::eNUMBER, value);
}

AsmExpressionOwner makeAsmRegister(int number)
{
    return makeOperand(AsmExpression::eREGISTER, number);
}

AsmExpressionOwner makeAsmLabelReference(const char* text)
{
    // A null or empty text gives no reference, and appendAsmArgument then leaves the list as it
    // was.
    if (text == nullptr || *text == '\0') {
        return nullptr;
    }
    auto reference = std::make_unique<AsmExpression>();
    reference->kind = AsmExpression::eLABEL_REFERENCE;
    reference->text = text;
    return reference;
}

AsmExpressionOwner makeAsmArgumentList(AsmExpressionOwner operand)
{
    auto list = std::make_unique<AsmExpression>();
    list->kind = AsmExpression::eSTATEMENT;
    if (operand) {
        list->args.emplace_back(std::move(operand));
    }
    return list;
}

AsmExpressionOwner appendAsmArgument(AsmExpressionOwner list, AsmExpressionOwner operand)
{
    // A null list starts a new one, so the first operand can be appended without calling
    // makeAsmArgumentList first.
    if (!list) {
        return makeAsmArgumentList(std::move(operand));
    }
    if (operand) {
        list->args.emplace_back(std::move(operand));
    }
    return list;
}

AsmExpressionOwner makeAsmStatement(AsmParserContext& context, AsmExpressionOwner arguments,
                                    AsmExpressionOwner token, int index, const char* labelName)
{
    if (!token && labelName == nullptr) {
        context.report("line needs to contain label, command, or both");
        return nullptr;
    }
    // The argument list node itself becomes the statement and keeps its args. A line without
    // arguments gets a fresh node instead.
    AsmExpressionOwner statement =
        arguments ? std::move(arguments) : std::make_unique<AsmExpression>();
    statement->kind = AsmExpression::eSTATEMENT;
    statement->value = index;

    const bool hasCommand = token != nullptr;
    if (hasCommand) {
        // Only the text before the first space is the mnemonic, so "add x" looks up "add". With no
        // space, find gives npos and substr keeps the whole text.
        const std::string mnemonic = token->text.substr(0, token->text.find(' '));
        statement->command = lookupOpcode(mnemonic);
        if (statement->command == -1) {
            context.report("unknown command: " + mnemonic);
        }
        token.reset();
    }
    if (labelName != nullptr) {
        const std::string name(labelName);
        // A repeated label is reported but still added and attached, so the line is built as
        // usual.
        if (context.hasLabel(name)) {
            context.report("label " + name + " defined multiple times");
        }
        context.addLabel(name);
        if (!hasCommand) {
            // A line that holds only a label becomes an eLABEL pseudo command.
            statement->command = static_cast<int32_t>(Assembler::eLABEL);
        }
        statement->label = std::make_pair(index, name);
    }
    return statement;
}

}  // namespace velora

/*
 * Turns assembler entry lists into text and back. asmListToText numbers every entry except
 * comments, prints and node-less empties, then writes each instruction as assembler text and each
 * placeholder node as "placeholder # " plus JSON whose entry references use those numbers.
 * asmListFromText parses the text into AsmExpressions, rebuilds entries and nodes in one pass,
 * then links the nodes in a second pass once all of them exist, and rejects ownership cycles.
 * printAsmList writes a debug listing, and makeAsmFromParts places operands by the command's
 * register layout.
 */
#include "asm/AsmListText.hpp"

#include "asm/AWGAssembler.hpp"
#include "asm/AsmExpression.hpp"
#include "asm/MnemonicTable.hpp"
#include "asm/Node.hpp"
#include "asm/NodeJson.hpp"
#include "support/CancelScope.hpp"
#include "support/DeviceConstants.hpp"

#include <boost/json.hpp>

#include <iomanip>
#include <ostream>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace velora {

namespace json = boost::json;

namespace {

bool isPrintOrComment(uint32_t command)
{
    return command == Assembler::eMSG || command == Assembler::eCOMMENT ||
           command == Assembler::eERR;
}

// Comment and print entries are not numbered in the text, so reading them
// back must not use up an identity either.
Asm unnumberedEntry(const Assembler& command, int line)
{
    Asm entry(command, line);
    // The identity the constructor just drew is handed back to resetIdCounter so the next entry
    // draws it again; the entry itself carries -1.
    Asm::resetIdCounter(entry.asmId);
    entry.asmId = -1;
    entry.disableOpt = true;
    return entry;
}

// The entry's assembler text with its comment. The flag that keeps it out
// of optimisation goes ahead of the comment: after "//" it would read back as
// comment text and the flag would be lost.
std::string instructionLine(const Asm& entry)
{
    std::string line = entry.command.toString(true);
    if (entry.disableOpt && !isPrintOrComment(entry.command.command)) {
        // The flag is inserted at the length of the comment-less text, that is, right before the
        // "//" part. An entry without a comment simply gets it at the end.
        line.insert(entry.command.toString(false).size(), " #disableOpt");
    }
    return line;
}

std::string operandText(const AsmExpression& operand)
{
    switch (operand.kind) {
    case AsmExpression::eLABEL_REFERENCE: return operand.text;
    // A register number read from beyond 32 bits keeps its low 32 bits; as
    // an unsigned number it still reads back as a register.
    case AsmExpression::eREGISTER: return "R" + std::to_string(static_cast<uint32_t>(operand.value));
    // Numbers and any other kind are written as the signed decimal value.
    default: return std::to_string(operand.value);
    }
}

// The nodes a node owns: next, its branches and its loop body.
std::vector<Node*> ownedNodes(const Node& node)
{
    // Absent links are included as null; the caller skips them.
    std::vector<Node*> owned{node.next.get(), node.loop.get()};
    for (const auto& branch : node.branches) {
        owned.push_back(branch.get());
    }
    return owned;
}

// True when owning links lead from a read node back to itself. Such nodes
// would keep each other alive for ever; a list this system wrote has none.
bool ownershipHasCycle(const std::vector<Asm>& program)
{
    // Iterative depth-first search. Reaching a node still open means it lies on the current path,
    // which is a cycle. A node already done was reached another way and is only shared, so it is
    // skipped.
    enum class Mark { eOpen, eDone };
    std::unordered_map<const Node*, Mark> marks;
    for (const Asm& entry : program) {
        // Entries without a node, and nodes visited from an earlier entry, start no new search.
        if (!entry.node || marks.count(entry.node.get()) != 0) {
            continue;
        }
        // Depth first, with each node's owned nodes still to visit.
        std::vector<std::pair<const Node*, std::vector<Node*>>> path{{entry.node.get(), ownedNodes(*entry.node)}};
        marks[entry.node.get()] = Mark::eOpen;
        while (!path.empty()) {
            auto& [node, pending] = path.back();
            if (pending.empty()) {
                marks[node] = Mark::eDone;
                path.pop_back();
                continue;
            }
            const Node* child = pending.back();
            pending.pop_back();
            if (child == nullptr) {
                continue;
            }
            const auto found = marks.find(child);
            if (found != marks.end()) {
                if (found->second == Mark::eOpen) {
                    return true;
                }
                continue;
            }
            marks[child] = Mark::eOpen;
            path.emplace_back(child, ownedNodes(*child));
        }
    }
    return false;
}

// Clears every owning link of every entry's node, so no group of nodes keeps itself alive through
// shared ownership.
void dropOwnedLinks(const std::vector<Asm>& program)
{
    for (const Asm& entry : program) {
        if (entry.node) {
            entry.node->next = nullptr;
            entry.node->branches.clear();
            entry.node->loop = nullptr;
        }
    }
}

Asm entryFromStatement(const AsmExpression& statement, int line)
{
    // Arguments are taken by kind in a fixed order: leading numbers, registers, trailing numbers,
    // then at most one label. Anything after that is ignored. For example, "1, R2, R3, 4, lbl"
    // gives leading {1}, registers {R2, R3}, trailing {4} and label "lbl".
    std::vector<int32_t> leading;
    std::vector<AsmRegister> registers;
    std::vector<int32_t> trailing;
    std::string label;
    auto arg = statement.args.begin();
    const auto end = statement.args.end();
    for (; arg != end && (*arg)->kind == AsmExpression::eNUMBER; ++arg) {
        leading.push_back((*arg)->value);
    }
    for (; arg != end && (*arg)->kind == AsmExpression::eREGISTER; ++arg) {
        registers.emplace_back((*arg)->value);
    }
    for (; arg != end && (*arg)->kind == AsmExpression::eNUMBER; ++arg) {
        trailing.push_back((*arg)->value);
    }
    if (arg != end && (*arg)->kind == AsmExpression::eLABEL_REFERENCE) {
        label = (*arg)->text;
    }
    Asm entry = makeAsmFromParts(static_cast<uint32_t>(statement.command), leading, registers,
                                 trailing, label, line);
    entry.command.comment = statement.comment;
    entry.disableOpt = statement.disableOpt;
    return entry;
}

}  // namespace

std::string asmListToText(const std::vector<Asm>& program)
{
    // The first pass numbers entries in the order the second writes them, skipping the entries
    // that get no numbered line. asmIndex maps asmId to that number for the node JSON.
    AsmIndexTable asmIndex;
    int32_t number = 0;
    for (const Asm& entry : program) {
        const uint32_t command = entry.command.command;
        if ((command == Assembler::eEMPTY && !entry.node) || isPrintOrComment(command)) {
            continue;
        }
        asmIndex.emplace(entry.asmId, number++);
    }

    std::string text;
    CancelCountdown ticks(kCancelStride);
    for (const Asm& entry : program) {
        // Ticks once per entry, so a long list is checked against cancellation as it is written.
        ticks.tick();
        const uint32_t command = entry.command.command;
        // Comments and prints have their own commands and are written here as well. An empty entry
        // is written only when it carries a node, and otherwise it is dropped.
        if (command != Assembler::eEMPTY) {
            text += instructionLine(entry);
            text += '\n';
        } else if (entry.node) {
            text += "placeholder # ";
            text += json::serialize(nodeToJson(*entry.node, asmIndex));
            text += '\n';
        }
    }
    return text;
}

std::vector<Asm> asmListFromText(const std::string& text)
{
    // Only the statements are wanted; the device's limits play no part.
    const DeviceConstants constants = getDeviceConstants(AwgDeviceType::VESKA);
    AWGAssembler assembler(constants);
    const std::vector<std::shared_ptr<AsmExpression>> statements =
        assembler.assembleStringToExpressionsVec(text);

    std::vector<Asm> program;
    NodeTable nodes;
    std::vector<std::pair<std::size_t, json::object>> nodeJson;
    int line = 0;
    CancelCountdown ticks(kCancelStride);
    for (const std::shared_ptr<AsmExpression>& statement : statements) {
        ticks.tick();
        // A label on a statement becomes its own eLABEL entry ahead of it. A statement that is
        // only a label adds nothing more.
        if (statement->label) {
            Assembler label(Assembler::eLABEL);
            label.label = statement->label->second;
            program.emplace_back(label, line++);
            if (statement->command == static_cast<int32_t>(Assembler::eLABEL)) {
                continue;
            }
        }
        const auto command = static_cast<uint32_t>(statement->command);
        if (command == Assembler::eCOMMENT) {
            Assembler comment(Assembler::eCOMMENT);
            comment.comment = statement->comment;
            program.push_back(unnumberedEntry(comment, line++));
            continue;
        }
        if (command == Assembler::eMSG || command == Assembler::eERR) {
            Assembler print(static_cast<int>(command));
            // Only the first argument is kept, as operand text, or an empty string when there is
            // none.
            print.values.emplace_back(statement->args.empty() ? std::string()
                                                              : operandText(*statement->args[0]));
            program.push_back(unnumberedEntry(print, line++));
            continue;
        }
        Asm entry = entryFromStatement(*statement, line++);
        if (statement->nodeText) {
            // The node is built now but linked later, because the nodes it refers to may come
            // further down. program.size() is the index this entry is about to take. A repeated
            // nodeId replaces the earlier table entry.
            json::object object = json::parse(*statement->nodeText).as_object();
            entry.node = nodeFromJson(object);
            nodes[entry.node->nodeId] = entry.node;
            nodeJson.emplace_back(program.size(), std::move(object));
        }
        program.push_back(std::move(entry));
    }
    try {
        // Second pass: every node now exists in the table, so references between them can be
        // resolved.
        for (const auto& [position, object] : nodeJson) {
            linkNodeFromJson(*program[position].node, nodes, object);
        }
        if (ownershipHasCycle(program)) {
            throw std::invalid_argument("the placeholders' nodes own each other in a cycle");
        }
    } catch (...) {
        // Links made before the failure may close a cycle; undone, the
        // nodes are freed with the list.
        dropOwnedLinks(program);
        // After the links are dropped, the same exception goes on to the caller.
        throw;
    }
    return program;
}

void printAsmList(const std::vector<Asm>& program, std::ostream& out)
{
    for (const Asm& entry : program) {
        // Each line shows the source line and identity, padded to width 3. Empty entries show only
        // these two numbers.
        out << std::setw(3) << entry.line << " (" << std::setw(3) << entry.asmId << "): ";
        if (entry.command.command != Assembler::eEMPTY) {
            out << entry.command.toString(true);
        }
        out << "\n";
    }
}

Asm makeAsmFromParts(uint32_t command, const std::vector<int32_t>& leadingNumbers,
                     const std::vector<AsmRegister>& registers,
                     const std::vector<int32_t>& trailingNumbers, const std::string& label,
                     int line)
{
    Assembler assembler(static_cast<int>(command));
    for (int32_t number : leadingNumbers) {
        assembler.leadingValues.emplace_back(number);
    }
    for (int32_t number : trailingNumbers) {
        assembler.values.emplace_back(number);
    }
    assembler.label = label;
    // A statement with fewer registers than its layout places leaves the
    // missing ones absent.
    const AsmRegister first = registers.size() > 0 ? registers[0] : AsmRegister();
    const AsmRegister second = registers.size() > 1 ? registers[1] : AsmRegister();
    // The layout decides where the registers go. In eLAYOUT_3_1 the first register goes to reg3
    // and the second to reg1, so "R4, R5" sets reg3 = R4 and reg1 = R5. Registers beyond those the
    // layout places are ignored.
    switch (registerLayout(command)) {
    case eLAYOUT_1: assembler.reg1 = first; break;
    case eLAYOUT_2: assembler.reg2 = first; break;
    case eLAYOUT_3_1:
        assembler.reg3 = first;
        assembler.reg1 = second;
        break;
    case eLAYOUT_2_1:
        assembler.reg2 = first;
        assembler.reg1 = second;
        break;
    case eLAYOUT_NONE: break;
    }
    return Asm(assembler, line);
}

}  // namespace velora

#pragma once

#include "asm/Assembler.hpp"

#include <cstdint>
#include <memory>
#include <utility>

namespace velora {

class Node;

// One entry of the program list. Copies keep their identity and share the
// graph node: a copied placeholder still stands for the same node, and the
// node's asmId keeps naming the entry.
class Asm {
public:
    // Draws the next identity; msg, comment and err stay out of optimisation.
    Asm(const Assembler& command, int line);
    // Inline: the builders make one for nearly every record.
    Asm(Assembler&& command, int line)
        : asmId(drawId()),
          line(line),
          command(std::move(command)),
          disableOpt(keptFromOptimisation(this->command.command))
    {
    }
    // An empty entry (command -1), the start of every placeholder.
    explicit Asm(int line);

    // The identity counter of the compile on this thread: the next identity
    // (post-increment), and the reset that the compile pipeline does at the
    // start of every compile.
    static int32_t drawId();
    static void resetIdCounter(int32_t value = 0);

    bool isEmpty() const { return command.command == Assembler::eEMPTY; }

    // The order keeps the record compact (no padding between the members):
    // there are tens of thousands of records, moved several times each.
    int32_t asmId;
    int32_t line;
    std::shared_ptr<Node> node;
    Assembler command;
    bool disableOpt;

private:
    static bool keptFromOptimisation(uint32_t command)
    {
        return command == Assembler::eMSG || command == Assembler::eCOMMENT || command == Assembler::eERR;
    }
};

}  // namespace velora

#include "asm/AsmStorage.hpp"

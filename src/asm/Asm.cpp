#include "asm/Asm.hpp"

#include "asm/Node.hpp"
#include "support/ThreadState.hpp"

namespace velora {

int32_t Asm::drawId()
{
    // Wraps instead of overflowing: identities only need to be distinct
    // within one compile, and the counter is reset for each.
    int32_t& counter = compileState().recordIds;
    const int32_t id = counter;
    counter = static_cast<int32_t>(static_cast<uint32_t>(id) + 1u);
    return id;
}

void Asm::resetIdCounter(int32_t value)
{
    compileState().recordIds = value;
}

Asm::Asm(const Assembler& command, int line)
    : asmId(drawId()),
      line(line),
      command(command),
      disableOpt(keptFromOptimisation(command.command))
{
}

Asm::Asm(int line) : asmId(drawId()), line(line), command(-1), disableOpt(false) {}

}  // namespace velora

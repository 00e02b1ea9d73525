#include "asm/Asm.hpp"

#include "asm/Node.hpp"

namespace velora {

namespace {
thread_local int32_t asmIdCounter = 0;
}  // namespace

int32_t Asm::drawId()
{
    // Wraps instead of overflowing: identities only need to be distinct
    // within one compile, and the counter is reset for each.
    const int32_t id = asmIdCounter;
    asmIdCounter = static_cast<int32_t>(static_cast<uint32_t>(id) + 1u);
    return id;
}

void Asm::resetIdCounter(int32_t value)
{
    asmIdCounter = value;
}

int32_t Asm::idCounter()
{
    return asmIdCounter;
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

#pragma once

namespace velora {

// A fault of the compiler's own code found where nothing may throw: an undo
// at a pass's end, a destructor, a noexcept step. Stopping the process there
// would take the caller's Python session down, so the fault is noted on the
// running compile instead, and the compile ends with an internal compiler
// error where it can throw (throwIfInternalFault). `what` names the fault;
// it must be a text that lives for the whole program (a literal), as noting
// it allocates nothing. Only the first fault of a compile is kept.
void noteInternalFault(const char* what) noexcept;

// The fault noted on the running compile, or null.
const char* internalFault() noexcept;

// Throws a CompilerException "Internal compiler error: <what>" when a fault
// was noted on the running compile.
void throwIfInternalFault();

}  // namespace velora

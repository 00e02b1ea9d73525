/*
 * Builds the what() text once: the bare label when there is no reason, and the label, ": " and the
 * reason otherwise.
 */
#include "image/ElfException.hpp"

namespace velora {

ElfException::ElfException(const std::string& text)
    : message_(text.empty() ? std::string("ELF Exception") : "ELF Exception: " + text)
{
}

}  // namespace velora

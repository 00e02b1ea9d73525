#include "image/LibElf.hpp"

namespace velora::libelf {

bool ready() noexcept
{
    static const bool known = elf_version(EV_CURRENT) != EV_NONE;
    return known;
}

}  // namespace velora::libelf

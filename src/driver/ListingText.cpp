#include "driver/ListingText.hpp"

#include "support/CancelScope.hpp"

#include <algorithm>

namespace velora {

namespace {

constexpr std::size_t kLabelWidth = 8;
// Room made ahead of the lines at a time: the listing's string sets every
// character it is grown by, so it grows by a few pages, not to a guess of
// the whole listing, whose untouched rest would cost fresh pages for nothing.
constexpr std::size_t kGrowthBytes = 64 * 1024;

}  // namespace

std::string makeListingText(const std::vector<Assembler>& commands)
{
    std::string listing;
    // About a line per command: one allocation or two, not one per doubling.
    listing.reserve(commands.size() * 24);
    std::size_t used = 0;
    bool continuesLabelLine = false;
    CancelCountdown ticks(kCancelStride);
    for (const Assembler& command : commands) {
        ticks.tick();
        if (command.command == Assembler::eEMPTY) {
            continue;
        }
        // Indent or label padding, the text and the line end.
        const std::size_t bound = kLabelWidth + command.textBound(true) + 1;
        if (listing.size() - used < bound) {
            listing.resize(used + std::max(bound, kGrowthBytes));
        }
        char* const start = listing.data() + used;
        char* at = start;
        if (command.command == Assembler::eLABEL) {
            at = command.writeText(at, true);
            if (at - start < static_cast<std::ptrdiff_t>(kLabelWidth)) {
                at = std::fill_n(at, kLabelWidth - static_cast<std::size_t>(at - start), ' ');
            }
            continuesLabelLine = true;
        } else {
            if (!continuesLabelLine) {
                at = std::fill_n(at, kLabelWidth, ' ');
            }
            at = command.writeText(at, true);
            *at++ = '\n';
            continuesLabelLine = false;
        }
        used += static_cast<std::size_t>(at - start);
    }
    listing.resize(used);
    return listing;
}

}  // namespace velora

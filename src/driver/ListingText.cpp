#include "driver/ListingText.hpp"

#include "support/CancelScope.hpp"

namespace velora {

namespace {

constexpr std::size_t kLabelWidth = 8;

}  // namespace

std::string makeListingText(const std::vector<Assembler>& commands)
{
    std::string listing;
    // About a line per command: one growth step or two, not one per doubling.
    listing.reserve(commands.size() * 24);
    bool continuesLabelLine = false;
    CancelCountdown ticks(kCancelStride);
    for (const Assembler& command : commands) {
        ticks.tick();
        if (command.command == Assembler::eEMPTY) {
            continue;
        }
        if (command.command == Assembler::eLABEL) {
            const std::size_t start = listing.size();
            command.appendText(listing, true);
            const std::size_t written = listing.size() - start;
            if (written < kLabelWidth) {
                listing.append(kLabelWidth - written, ' ');
            }
            continuesLabelLine = true;
            continue;
        }
        if (!continuesLabelLine) {
            listing.append(kLabelWidth, ' ');
        }
        command.appendText(listing, true);
        listing += '\n';
        continuesLabelLine = false;
    }
    return listing;
}

}  // namespace velora

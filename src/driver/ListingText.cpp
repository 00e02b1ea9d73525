#include "driver/ListingText.hpp"

#include "support/CancelScope.hpp"

namespace velora {

namespace {

constexpr std::size_t kLabelWidth = 8;

}  // namespace

std::string makeListingText(const std::vector<Assembler>& commands)
{
    std::string listing;
    bool continuesLabelLine = false;
    CancelCountdown ticks(kCancelStride);
    for (const Assembler& command : commands) {
        ticks.tick();
        if (command.command == Assembler::eEMPTY) {
            continue;
        }
        const std::string text = command.toString(true);
        if (command.command == Assembler::eLABEL) {
            listing += text;
            if (text.size() < kLabelWidth) {
                listing.append(kLabelWidth - text.size(), ' ');
            }
            continuesLabelLine = true;
            continue;
        }
        if (!continuesLabelLine) {
            listing.append(kLabelWidth, ' ');
        }
        listing += text;
        listing += '\n';
        continuesLabelLine = false;
    }
    return listing;
}

}  // namespace velora

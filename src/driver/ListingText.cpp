/*
 * Builds the text listing of an assembled program by writing each command through a TextCursor
 * into one string. A label stays on the same line as the command that follows it.
 */
#include "driver/ListingText.hpp"

#include "asm/MnemonicMemo.hpp"
#include "support/CancelScope.hpp"
#include "support/TextCursor.hpp"

namespace velora {

namespace {

constexpr std::size_t kLabelWidth = 8;

}  // namespace

std::string makeListingText(const std::vector<Assembler>& commands)
{
    std::string listing;
    // About a line per command: one allocation or two, not one per doubling.
    listing.reserve(commands.size() * 24);
    {
        // The braces end the cursor's and the memo's lifetimes before the string is returned.
        TextCursor line(listing);
        MnemonicMemo mnemonics;
        bool continuesLabelLine = false;
        // Ticked once per command, empty commands included.
        CancelCountdown ticks(kCancelStride);
        for (const Assembler& command : commands) {
            ticks.tick();
            if (command.command == Assembler::eEMPTY) {
                continue;
            }
            if (command.command == Assembler::eLABEL) {
                const std::size_t start = line.position();
                // Labels get no mnemonic. A 3-character label such as 'L1:' is followed by 5
                // spaces; one of 8 or more characters gets none.
                command.writeText(line, true, {});
                const std::size_t written = line.position() - start;
                if (written < kLabelWidth) {
                    line.fill(kLabelWidth - written, ' ');
                }
                // Two labels in a row share one line, the second written right after the first
                // one's padding.
                continuesLabelLine = true;
                continue;
            }
            if (!continuesLabelLine) {
                line.put(std::string_view("        ", kLabelWidth));
            }
            command.writeText(line, true, mnemonics.mnemonic(command.command));
            line.put('\n');
            continuesLabelLine = false;
        }
    }
    return listing;
}

}  // namespace velora

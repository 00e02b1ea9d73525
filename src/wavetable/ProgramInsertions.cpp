#include "wavetable/ProgramInsertions.hpp"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace velora {

ProgramInsertions::ProgramInsertions(std::vector<Asm> program) : program(std::move(program))
{
    if (this->program.size() > UINT32_MAX) {
        throw std::length_error("program longer than 2^32 entries");
    }
    positions.reserve(this->program.size());
    for (std::size_t i = 0; i < this->program.size(); ++i) {
        positions.emplace_back(this->program[i].asmId, static_cast<uint32_t>(i));
    }
    // Ids are drawn in ascending order, so the list is mostly in order
    // already; equal ids keep the first position in front.
    if (!std::is_sorted(positions.begin(), positions.end())) {
        std::sort(positions.begin(), positions.end());
    }
}

std::optional<std::size_t> ProgramInsertions::find(int32_t asmId) const
{
    const auto found = std::lower_bound(positions.begin(), positions.end(), std::make_pair(asmId, uint32_t{0}));
    if (found == positions.end() || found->first != asmId) {
        return std::nullopt;
    }
    return found->second;
}

void ProgramInsertions::insertBefore(std::size_t position, std::vector<Asm> entries)
{
    if (position > program.size()) {
        throw std::out_of_range("insertion beyond the end of the program");
    }
    if (!pending.empty() && pending.back().first == position) {
        auto& list = pending.back().second;
        list.insert(list.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
        return;
    }
    pending.emplace_back(position, std::move(entries));
}

void ProgramInsertions::insertBeforeFirstNonComment(Asm entry)
{
    std::size_t position = 0;
    while (position < program.size() && program[position].command.command == Assembler::eCOMMENT) {
        ++position;
    }
    std::vector<Asm> single;
    single.push_back(std::move(entry));
    insertBefore(position, std::move(single));
}

std::vector<Asm> ProgramInsertions::build() &&
{
    // Stable: insertions at one position keep the order of the calls.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t total = program.size();
    for (const auto& insertion : pending) {
        total += insertion.second.size();
    }
    std::vector<Asm> result;
    result.reserve(total);
    auto insertion = pending.begin();
    for (std::size_t i = 0; i <= program.size(); ++i) {
        for (; insertion != pending.end() && insertion->first == i; ++insertion) {
            result.insert(result.end(), std::make_move_iterator(insertion->second.begin()),
                          std::make_move_iterator(insertion->second.end()));
            std::vector<Asm>().swap(insertion->second);
        }
        if (i < program.size()) {
            result.push_back(std::move(program[i]));
        }
    }
    program = {};
    return result;
}

}  // namespace velora

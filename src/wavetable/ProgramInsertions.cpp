#include "wavetable/ProgramInsertions.hpp"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace velora {

ProgramInsertions::ProgramInsertions(std::vector<Asm> program) : program(std::move(program))
{
    const std::vector<Asm>& entries = this->program;
    if (entries.size() >= kNone) {
        throw std::length_error("program longer than 2^32 - 1 entries");
    }
    if (entries.empty()) {
        return;
    }
    const auto [lowest, highest] = std::minmax_element(
        entries.begin(), entries.end(), [](const Asm& a, const Asm& b) { return a.asmId < b.asmId; });
    lowestId = lowest->asmId;
    const auto span = static_cast<uint64_t>(int64_t{highest->asmId} - lowestId) + 1;
    if (span <= 4 * entries.size() + 1024) {
        positionById.assign(span, kNone);
        for (std::size_t i = entries.size(); i-- > 0;) {
            positionById[static_cast<std::size_t>(entries[i].asmId - lowestId)] = static_cast<uint32_t>(i);
        }
        return;
    }
    positions.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        positions.emplace_back(entries[i].asmId, static_cast<uint32_t>(i));
    }
    std::sort(positions.begin(), positions.end());
}

std::optional<std::size_t> ProgramInsertions::find(int32_t asmId) const
{
    if (!positionById.empty()) {
        const int64_t index = int64_t{asmId} - lowestId;
        if (index < 0 || static_cast<uint64_t>(index) >= positionById.size() ||
            positionById[static_cast<std::size_t>(index)] == kNone) {
            return std::nullopt;
        }
        return positionById[static_cast<std::size_t>(index)];
    }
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
    // The insertions in order of position, those at one position in the
    // order of the calls: a counting sort, as positions are bounded by the
    // program's length.
    std::vector<uint32_t> firstOfPosition(program.size() + 2, 0);
    std::size_t total = program.size();
    for (const auto& insertion : pending) {
        ++firstOfPosition[insertion.first + 1];
        total += insertion.second.size();
    }
    for (std::size_t i = 1; i < firstOfPosition.size(); ++i) {
        firstOfPosition[i] += firstOfPosition[i - 1];
    }
    std::vector<uint32_t> order(pending.size());
    for (std::size_t k = 0; k < pending.size(); ++k) {
        order[firstOfPosition[pending[k].first]++] = static_cast<uint32_t>(k);
    }

    std::vector<Asm> result;
    result.reserve(total);
    auto next = order.begin();
    for (std::size_t i = 0; i <= program.size(); ++i) {
        for (; next != order.end() && pending[*next].first == i; ++next) {
            std::vector<Asm>& entries = pending[*next].second;
            result.insert(result.end(), std::make_move_iterator(entries.begin()),
                          std::make_move_iterator(entries.end()));
            std::vector<Asm>().swap(entries);
        }
        if (i < program.size()) {
            result.push_back(std::move(program[i]));
        }
    }
    program = {};
    return result;
}

}  // namespace velora

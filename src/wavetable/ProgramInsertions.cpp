#include "wavetable/ProgramInsertions.hpp"

#include <iterator>

namespace velora {

ProgramInsertions::ProgramInsertions(const std::vector<Asm>& program) : program(program), pending(program.size() + 1)
{
    firstPosition.reserve(program.size());
    for (std::size_t i = 0; i < program.size(); ++i) {
        firstPosition.emplace(program[i].asmId, i);
    }
}

std::optional<std::size_t> ProgramInsertions::find(int32_t asmId) const
{
    const auto found = firstPosition.find(asmId);
    if (found == firstPosition.end()) {
        return std::nullopt;
    }
    return found->second;
}

void ProgramInsertions::insertBefore(std::size_t position, std::vector<Asm> entries)
{
    auto& list = pending.at(position);
    list.insert(list.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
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
    std::size_t total = program.size();
    for (const auto& list : pending) {
        total += list.size();
    }
    std::vector<Asm> result;
    result.reserve(total);
    for (std::size_t i = 0; i <= program.size(); ++i) {
        result.insert(result.end(), std::make_move_iterator(pending[i].begin()),
                      std::make_move_iterator(pending[i].end()));
        if (i < program.size()) {
            result.push_back(program[i]);
        }
    }
    return result;
}

}  // namespace velora

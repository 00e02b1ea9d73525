#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace velora {

// How a table that is looked up by name finds its entries: the built-ins,
// the waveform functions, the math functions, the device option and
// type-code names, the graph node kinds, the wave types. The index is built once from the table, in table order, and
// only read after (held in a NeverDestroyed, so compiles on any thread read it
// without a lock). The first entry of a name wins, as a scan of the table
// would find it, so a table may list a name twice and keep the first meaning.
//
// The index holds names as views: the names must live as long as the index,
// as the names of a static table do.
template <class Value>
class NameIndex {
public:
    NameIndex() = default;
    // A table written out as its entries, in table order.
    NameIndex(std::initializer_list<std::pair<std::string_view, Value>> entries)
    {
        for (const auto& [name, value] : entries) {
            add(name, value);
        }
    }

    void add(std::string_view name, Value value) { byName_.emplace(name, value); }
    // A temporary string would leave the index a dangling key.
    template <class Text>
        requires std::is_same_v<std::remove_cvref_t<Text>, std::string> && (!std::is_lvalue_reference_v<Text>)
    void add(Text&& name, Value value) = delete;

    // The value entered under a name, or null.
    const Value* find(std::string_view name) const
    {
        const auto found = byName_.find(name);
        return found == byName_.end() ? nullptr : &found->second;
    }

    // The value entered under a name, or `absent`.
    Value valueOr(std::string_view name, Value absent) const
    {
        const Value* found = find(name);
        return found == nullptr ? absent : *found;
    }

private:
    std::unordered_map<std::string_view, Value> byName_;
};

// The rows of a registry by their `name` field, each entry pointing at its row.
template <class Rows>
auto indexRowsByName(const Rows& rows)
{
    NameIndex<const typename Rows::value_type*> index;
    for (const auto& row : rows) {
        index.add(row.name, &row);
    }
    return index;
}

}  // namespace velora

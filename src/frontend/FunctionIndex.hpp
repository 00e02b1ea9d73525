#pragma once

#include "frontend/Resources.hpp"
#include "support/LargePageAllocator.hpp"
#include "support/PositionIndex.hpp"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace velora {

// The user functions of one scope found by name, and by name and signature,
// so that neither a definition nor a call compares itself with every function
// defined before it: a generated program defines tens of thousands. The scope's
// `functions` stay the records in definition order; the index holds their
// positions and follows the list, catching up on each look-up with records
// appended since.
class FunctionIndex {
public:
    static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
    using Records = std::vector<std::shared_ptr<Resources::Function>>;

    // What a look-up asks for, hashed at most once for the whole way up the
    // scopes, and only when a scope on the way holds functions: every
    // built-in call asks whether its name is a user function's.
    class Query {
    public:
        Query(std::string_view functionName, std::string_view callSignature)
            : name(functionName), signature(callSignature)
        {
        }
        uint64_t nameHash() const;
        uint64_t signatureHash() const;

        const std::string_view name;
        const std::string_view signature;

    private:
        mutable std::optional<uint64_t> nameHash_;
        mutable std::optional<uint64_t> signatureHash_;
    };

    explicit FunctionIndex(const Records& records) : records_(records) {}
    FunctionIndex(const FunctionIndex&) = delete;
    FunctionIndex& operator=(const FunctionIndex&) = delete;

    // The position of the earliest record that a call with the query's
    // signature matches (Resources::Function::matchesSignature); kNone when
    // none does.
    uint32_t firstMatch(const Query& query);
    // The earliest record of the query's name, whatever its signature.
    uint32_t firstNamed(const Query& query);
    // The next record of the same name after one that firstNamed or nextNamed
    // gave.
    uint32_t nextNamed(uint32_t position) const { return links_[position].next; }

private:
    // Per record: the next of its name; for the first of a name also the
    // last one and the first that takes every call.
    struct Link {
        uint32_t next = kNone;
        uint32_t last = kNone;
        uint32_t takesEveryCall = kNone;
    };

    void follow();
    void enter(uint32_t position);
    uint32_t findName(std::string_view name, uint64_t hash) const;
    uint32_t findSignature(std::string_view name, std::string_view signature, uint64_t hash) const;

    const Records& records_;
    // The first record of each name.
    PositionIndex<> names_;
    // The first record of each name and signature, among those with parameters.
    PositionIndex<> signatures_;
    std::vector<Link, LargePageAllocator<Link>> links_;
};

}  // namespace velora

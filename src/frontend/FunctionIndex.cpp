#include "frontend/FunctionIndex.hpp"

#include "frontend/SignatureMatching.hpp"

#include <algorithm>
#include <functional>

namespace velora {

namespace {

// A name alone: the standard hash reads it a word at a time.
uint64_t nameKey(std::string_view name)
{
    return std::hash<std::string_view>()(name);
}

// The name's hash and the signature's read form, spread over the whole word.
uint64_t signatureKey(uint64_t nameHash, std::string_view signature)
{
    uint64_t hash = nameHash ^ parameterTypesHash(signature);
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    return hash ^ (hash >> 33);
}

// What the tables ask of a position entered under the key's hash: the
// position again when its record is of the key.
auto sameName(const FunctionIndex::Records& records, std::string_view name)
{
    return [&records, name](uint32_t position) -> std::optional<uint32_t> {
        if (records[position]->name == name) {
            return position;
        }
        return std::nullopt;
    };
}

auto sameSignature(const FunctionIndex::Records& records, std::string_view name, std::string_view signature)
{
    return [&records, name, signature](uint32_t position) -> std::optional<uint32_t> {
        const Resources::Function& record = *records[position];
        if (record.name == name && sameParameterTypes(record.signature, signature)) {
            return position;
        }
        return std::nullopt;
    };
}

}  // namespace

uint64_t FunctionIndex::Query::nameHash() const
{
    if (!nameHash_) {
        nameHash_ = nameKey(name);
    }
    return *nameHash_;
}

uint64_t FunctionIndex::Query::signatureHash() const
{
    if (!signatureHash_) {
        signatureHash_ = signatureKey(nameHash(), signature);
    }
    return *signatureHash_;
}

// ---------------------------------------------------------------- the index

void FunctionIndex::follow()
{
    if (links_.size() > records_.size()) {
        names_.clear();
        signatures_.clear();
        links_.clear();
    }
    while (links_.size() < records_.size()) {
        enter(static_cast<uint32_t>(links_.size()));
    }
}

void FunctionIndex::enter(uint32_t position)
{
    const Resources::Function& record = *records_[position];
    links_.emplace_back();
    const uint64_t nameHash = nameKey(record.name);
    const std::optional<uint32_t> earlier = names_.enterFirst(nameHash, position, sameName(records_, record.name));
    const uint32_t first = earlier.value_or(position);
    if (earlier) {
        links_[links_[first].last].next = position;
    }
    Link& head = links_[first];
    head.last = position;
    if (record.takesEveryCall()) {
        head.takesEveryCall = std::min(head.takesEveryCall, position);
        return;
    }
    // Only the earliest of a name and signature is ever found.
    signatures_.enterFirst(signatureKey(nameHash, record.signature), position,
                           sameSignature(records_, record.name, record.signature));
}

uint32_t FunctionIndex::findName(std::string_view name, uint64_t hash) const
{
    return names_.find(hash, sameName(records_, name)).value_or(kNone);
}

uint32_t FunctionIndex::findSignature(std::string_view name, std::string_view signature, uint64_t hash) const
{
    return signatures_.find(hash, sameSignature(records_, name, signature)).value_or(kNone);
}

uint32_t FunctionIndex::firstNamed(const Query& query)
{
    follow();
    return findName(query.name, query.nameHash());
}

uint32_t FunctionIndex::firstMatch(const Query& query)
{
    const uint32_t first = firstNamed(query);
    if (first == kNone) {
        return kNone;
    }
    // Most names have one function: it is the only candidate.
    if (links_[first].next == kNone) {
        return records_[first]->matchesSignature(query.signature) ? first : kNone;
    }
    // A record that takes every call and the earliest of the call's
    // signature are the only candidates; the earlier one is the match.
    return std::min(links_[first].takesEveryCall,
                    findSignature(query.name, query.signature, query.signatureHash()));
}

}  // namespace velora

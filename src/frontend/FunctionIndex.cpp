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

// ---------------------------------------------------------------- slots

template <typename Same>
uint32_t FunctionIndex::Slots::find(uint64_t hash, Same same) const
{
    if (slots_.empty()) {
        return kNone;
    }
    const std::size_t mask = slots_.size() - 1;
    const uint64_t high = hash >> 32;
    for (std::size_t at = static_cast<std::size_t>(high) & mask;; at = (at + 1) & mask) {
        const uint64_t slot = slots_[at];
        if (slot == 0) {
            return kNone;
        }
        const auto position = static_cast<uint32_t>((slot & 0xffffffffu) - 1);
        if ((slot >> 32) == high && same(position)) {
            return position;
        }
    }
}

void FunctionIndex::Slots::insert(uint64_t hash, uint32_t position)
{
    if ((used_ + 1) * 2 > slots_.size()) {
        // The slots keep enough of the hash to place an entry again.
        decltype(slots_) grown(slots_.empty() ? 16 : slots_.size() * 2, 0);
        const std::size_t mask = grown.size() - 1;
        for (const uint64_t slot : slots_) {
            if (slot != 0) {
                std::size_t at = static_cast<std::size_t>(slot >> 32) & mask;
                while (grown[at] != 0) {
                    at = (at + 1) & mask;
                }
                grown[at] = slot;
            }
        }
        slots_.swap(grown);
    }
    const std::size_t mask = slots_.size() - 1;
    const uint64_t high = hash >> 32;
    std::size_t at = static_cast<std::size_t>(high) & mask;
    while (slots_[at] != 0) {
        at = (at + 1) & mask;
    }
    slots_[at] = (high << 32) | (uint64_t{position} + 1);
    ++used_;
}

void FunctionIndex::Slots::clear()
{
    slots_.clear();
    used_ = 0;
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
    uint32_t first = findName(record.name, nameHash);
    if (first == kNone) {
        names_.insert(nameHash, position);
        first = position;
    } else {
        links_[links_[first].last].next = position;
    }
    Link& head = links_[first];
    head.last = position;
    if (record.takesEveryCall()) {
        head.takesEveryCall = std::min(head.takesEveryCall, position);
        return;
    }
    // Only the earliest of a name and signature is ever found.
    const uint64_t signatureHash = signatureKey(nameHash, record.signature);
    if (findSignature(record.name, record.signature, signatureHash) == kNone) {
        signatures_.insert(signatureHash, position);
    }
}

uint32_t FunctionIndex::findName(std::string_view name, uint64_t hash) const
{
    return names_.find(hash, [&](uint32_t position) { return records_[position]->name == name; });
}

uint32_t FunctionIndex::findSignature(std::string_view name, std::string_view signature, uint64_t hash) const
{
    return signatures_.find(hash, [&](uint32_t position) {
        const Resources::Function& record = *records_[position];
        return record.name == name && sameParameterTypes(record.signature, signature);
    });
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

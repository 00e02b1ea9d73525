/*
 * Records the name counters that passes handed out under each base and line, and the generator
 * call each went to, so that choose can steer a different call past them. Names sit in names_, and
 * each call's counters in calls_ and moreCounters_, each list found by hash through a
 * PositionIndex; bases are numbered in order of first sight. firstNotGiven follows and shortens
 * the run pointers, and firstOwnFrom looks up the counters a call holds itself.
 */
#include "wavetable/PassGivenNames.hpp"

#include "support/CancelScope.hpp"
#include "wavetable/GeneratorCallKey.hpp"

#include <algorithm>
#include <limits>

namespace velora {

namespace {

// The index places an entry by the high half of its hash, so every bit of
// a place reaches it.
uint64_t mix(uint64_t x)
{
    // The shifts and multiplications spread every input bit over the whole word, high half
    // included.
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

uint64_t hashOf(uint32_t base, int32_t line, uint64_t what)
{
    // Base and line fill one word; the third part is mixed in after the first mix, so the same
    // counter under another line hashes apart.
    return mix(mix((uint64_t{base} << 32) | static_cast<uint32_t>(line)) ^ what);
}

constexpr int32_t kNoCounter = std::numeric_limits<int32_t>::max();

}  // namespace

int32_t PassGivenNames::choose(const std::string& base, const std::vector<Value>& arguments, int32_t line,
                               int32_t counter, bool inPass)
{
    const auto known = bases_.find(base);
    // Outside a pass an unknown base has no given names, so the counter stands and no base number
    // is spent.
    if (known == bases_.end() && !inPass) {
        return counter;
    }
    const uint32_t baseNumber = known != bases_.end()
                                    ? known->second
                                    : bases_.try_emplace(base, static_cast<uint32_t>(bases_.size())).first->second;
    const Place place{baseNumber, line, counter};
    const GivenName* given = findName(place);
    if (given == nullptr && !inPass) {
        return counter;
    }
    const std::size_t call = hashGeneratorCall(base, arguments);
    // Only a name given to another call forces a move; a name given to the same call is taken
    // again.
    if (given != nullptr && given->call != call) {
        const int32_t free = firstNotGiven(place);
        // Example: counters 3, 4 and 5 given, 4 to this call, asking from 3: free is 6 and own is
        // 4, so 4 is returned.
        const int32_t own = firstOwnFrom(findCall(baseNumber, line, call), counter);
        if (own < free) {
            return own;
        }
        // Otherwise the first free counter; clearing given makes a pass enter it as new.
        counter = free;
        given = nullptr;
    }
    // A name already given to this call is not entered a second time.
    if (inPass && given == nullptr) {
        enter({baseNumber, line, counter}, call);
    }
    return counter;
}

PassGivenNames::GivenName* PassGivenNames::findName(const Place& place)
{
    // The counter goes through uint32_t so a negative one does not sign-extend into the high bits
    // of the hash input.
    const uint64_t hash = hashOf(place.base, place.line, static_cast<uint32_t>(place.counter));
    return nameIndex_.find(hash, [this, &place](uint32_t position) {
        GivenName& name = names_[position];
        // The whole place is compared, as different places may share a hash.
        const bool same = name.place.counter == place.counter && name.place.line == place.line &&
                          name.place.base == place.base;
        return same ? &name : nullptr;
    });
}

PassGivenNames::CallNames* PassGivenNames::findCall(uint32_t base, int32_t line, std::size_t call)
{
    return callIndex_.find(hashOf(base, line, call), [this, base, line, call](uint32_t position) {
        CallNames& names = calls_[position];
        const bool same = names.call == call && names.line == line && names.base == base;
        return same ? &names : nullptr;
    });
}

int32_t PassGivenNames::firstNotGiven(Place place)
{
    // Each name on the way is pointed past the next one, which halves the
    // way for the next search.
    GivenName* name = findName(place);
    while (name != nullptr) {
        place.counter = name->runEnd;
        const GivenName* next = findName(place);
        if (next == nullptr) {
            break;
        }
        name->runEnd = next->runEnd;
        place.counter = next->runEnd;
        name = findName(place);
    }
    // The loop ends on the first counter that has no name, which is the end of the run.
    return place.counter;
}

int32_t PassGivenNames::firstOwnFrom(const CallNames* names, int32_t counter) const
{
    if (names == nullptr) {
        return kNoCounter;
    }
    // With a single name held inline, it counts only when it lies at or after counter.
    if (names->more == kNone) {
        return names->first >= counter ? names->first : kNoCounter;
    }
    const std::vector<int32_t>& counters = moreCounters_[names->more];
    // The list is kept rising, so lower_bound finds the first counter at or after the one asked.
    const auto at = std::lower_bound(counters.begin(), counters.end(), counter);
    return at != counters.end() ? *at : kNoCounter;
}

void PassGivenNames::enter(const Place& place, std::size_t call)
{
    // Room first, so that the index never holds a position the list lacks.
    nameIndex_.reserve(names_.size() + 1);
    // A new name's run covers only itself; firstNotGiven lengthens it whenever it is followed.
    pushBackCancellable(names_, GivenName{place, place.counter + 1, call});
    nameIndex_.enterFirst(hashOf(place.base, place.line, static_cast<uint32_t>(place.counter)),
                          static_cast<uint32_t>(names_.size() - 1),
                          [](uint32_t) { return static_cast<const GivenName*>(nullptr); });
    enterForCall(place, call);
}

void PassGivenNames::enterForCall(const Place& place, std::size_t call)
{
    CallNames* names = findCall(place.base, place.line, call);
    if (names == nullptr) {
        callIndex_.reserve(calls_.size() + 1);
        // A call's first name under a line is held inline in first, with more set to kNone.
        pushBackCancellable(calls_, CallNames{place.base, place.line, call, place.counter, kNone});
        callIndex_.enterFirst(hashOf(place.base, place.line, call), static_cast<uint32_t>(calls_.size() - 1),
                              [](uint32_t) { return static_cast<const CallNames*>(nullptr); });
        return;
    }
    // A call's second name under one line is rare: only then a list.
    if (names->more == kNone) {
        // The list starts from the inline counter, and the new one is then inserted in order.
        moreCounters_.push_back({names->first});
        names->more = static_cast<uint32_t>(moreCounters_.size() - 1);
    }
    std::vector<int32_t>& counters = moreCounters_[names->more];
    // upper_bound keeps the list rising, so the lower_bound in firstOwnFrom stays valid.
    counters.insert(std::upper_bound(counters.begin(), counters.end(), place.counter), place.counter);
}

}  // namespace velora

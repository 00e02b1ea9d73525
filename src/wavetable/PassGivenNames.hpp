#pragma once

#include "frontend/Value.hpp"
#include "support/PositionIndex.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace velora {

// The generated names that passes whose effects are not kept gave, with the
// generator call each named (hashGeneratorCall), kept past the pass's end as
// the messages that named them are. A pass's end takes the name counter
// back, so the same line (a function's body, called in a pass and again
// later) comes to the counters the pass gave once more; a call other than
// the one a name went to takes the next counter instead, so that no two
// waves a report names share a name, and a live wave keeps its own name and
// its warning.
//
// Passes that take the counter back give their names from one counter on,
// so the names given under one base and line lie in runs. Each given name
// points at a later counter up to which every name is given, a pointer
// shortened to the run's end whenever it is followed: a call finds the end
// of a run without walking the names in it. A run may hold names given to
// the call itself, which it takes again: per call, where its names lie.
// A pass of hundreds of thousands of waves gives as many names: the lists
// and their indexes grow asking to stop (support/CancelScope.hpp).
class PassGivenNames {
public:
    bool empty() const { return names_.empty(); }

    // The counter of the name under `base` and `line` that the call of
    // `base` with `arguments` gets from `counter` on: the first that no pass
    // gave another call. In a pass, that name is entered as given to the
    // call unless it was already.
    int32_t choose(const std::string& base, const std::vector<Value>& arguments, int32_t line, int32_t counter,
                   bool inPass);

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    // Where a name lies: its base's number, its line and its counter.
    struct Place {
        uint32_t base;
        int32_t line;
        int32_t counter;
    };
    struct GivenName {
        Place place;
        // Every name from this one up to this counter, exclusive, is given.
        int32_t runEnd;
        std::size_t call;
    };
    // The counters of one call's names under one base and line, rising:
    // the first, and the whole list (in moreCounters_) once it has more.
    struct CallNames {
        uint32_t base;
        int32_t line;
        std::size_t call;
        int32_t first;
        uint32_t more;
    };

    GivenName* findName(const Place& place);
    CallNames* findCall(uint32_t base, int32_t line, std::size_t call);
    // The first counter from `place.counter` on whose name no pass gave.
    int32_t firstNotGiven(Place place);
    // The first counter from `counter` on of a name given to the call; the
    // largest int32_t when there is none.
    int32_t firstOwnFrom(const CallNames* names, int32_t counter) const;
    void enter(const Place& place, std::size_t call);
    void enterForCall(const Place& place, std::size_t call);

    std::unordered_map<std::string, uint32_t> bases_;
    std::vector<GivenName> names_;
    PositionIndex<> nameIndex_;
    std::vector<CallNames> calls_;
    PositionIndex<> callIndex_;
    std::vector<std::vector<int32_t>> moreCounters_;
};

}  // namespace velora

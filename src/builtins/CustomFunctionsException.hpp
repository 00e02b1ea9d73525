#pragma once

#include "support/MessageException.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace velora {

// Positions of a call's arguments: those whose values decide a refusal, and
// whether the call as written decides it too (how many arguments of which
// kinds it has), which no value changes. Positions from 63 on share the last
// bit, which errs towards deciding more.
class ArgumentSet {
public:
    constexpr ArgumentSet() = default;

    // The call as written, whatever its values.
    static constexpr ArgumentSet asWritten()
    {
        ArgumentSet set;
        set.written_ = true;
        return set;
    }

    // The one position; none for a negative one (kNoArgument).
    static constexpr ArgumentSet of(int64_t position)
    {
        return position < 0 ? ArgumentSet() : ArgumentSet(bit(position));
    }
    // The positions from `first` up to, not including, `end`.
    static ArgumentSet range(int64_t first, int64_t end)
    {
        ArgumentSet set;
        for (int64_t position = std::max<int64_t>(first, 0); position < end; ++position) {
            set.bits_ |= bit(position);
            if (position >= kLastBit) {
                break;
            }
        }
        return set;
    }

    // Every position moved by `offset`, for a list that starts elsewhere in
    // the call; positions moved below 0 leave the set.
    ArgumentSet moved(int64_t offset) const
    {
        ArgumentSet set;
        set.written_ = written_;
        for (int64_t position = 0; position <= kLastBit; ++position) {
            if ((bits_ & bit(position)) != 0) {
                set = set.with(position + offset);
            }
        }
        return set;
    }
    ArgumentSet with(int64_t position) const
    {
        ArgumentSet set = *this;
        set.bits_ |= of(position).bits_;
        return set;
    }
    ArgumentSet with(ArgumentSet other) const
    {
        ArgumentSet set(bits_ | other.bits_);
        set.written_ = written_ || other.written_;
        return set;
    }
    // Nothing decides it that the built-in knows of.
    bool empty() const { return bits_ == 0 && !written_; }
    bool intersects(ArgumentSet other) const { return (bits_ & other.bits_) != 0; }

private:
    static constexpr int64_t kLastBit = 63;
    static constexpr uint64_t bit(int64_t position) { return uint64_t{1} << (position < kLastBit ? position : kLastBit); }
    constexpr explicit ArgumentSet(uint64_t bits) : bits_(bits) {}

    uint64_t bits_ = 0;
    bool written_ = false;
};

// A built-in function refused a call.
//
// decidedBy names the arguments whose values decide the refusal, where the
// built-in knows them: a call that waits for the values of some arguments
// (an unbound parameter's) reports a refusal that they do not decide, and
// leaves the others, and one that names none, to the call that binds them.
class CustomFunctionsException : public MessageException {
public:
    explicit CustomFunctionsException(std::string message, ArgumentSet decidedBy = ArgumentSet())
        : MessageException(std::move(message), "CustomFunctions Exception"), decidedBy(decidedBy)
    {
    }

    ArgumentSet decidedBy;
};

// A built-in function refused one argument.
//
// argumentNumber is the 0-based index of that argument among the call's
// arguments as the user wrote them, or kNoArgument when no single argument is
// at fault. The code generator relies on this one convention to find, when
// the call sits in an expanded user function, the call that wrote the value,
// so whoever counts otherwise (the waveform generator counts from 1) converts
// before throwing. decidedBy is that argument unless the refusal names the
// arguments that decide it (as CustomFunctionsException).
class CustomFunctionsValueException : public MessageException {
public:
    static constexpr int64_t kNoArgument = -1;

    CustomFunctionsValueException(std::string message, int64_t argumentNumber)
        : CustomFunctionsValueException(std::move(message), argumentNumber, ArgumentSet::of(argumentNumber))
    {
    }
    CustomFunctionsValueException(std::string message, int64_t argumentNumber, ArgumentSet decidedBy)
        : MessageException(std::move(message), "CustomFunctions Exception"),
          argumentNumber(argumentNumber),
          decidedBy(decidedBy)
    {
    }

    // For a refusal made on a part of the call's arguments that starts at
    // position `offset` of the call.
    void moveBy(int64_t offset)
    {
        if (argumentNumber != kNoArgument) {
            argumentNumber = std::max<int64_t>(argumentNumber + offset, kNoArgument);
        }
        decidedBy = decidedBy.moved(offset);
    }

    int64_t argumentNumber;
    ArgumentSet decidedBy;
};

}  // namespace velora

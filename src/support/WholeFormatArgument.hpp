#pragma once

#include <boost/format.hpp>

#include <ios>
#include <new>
#include <ostream>

namespace velora {

// boost::format renders each argument through an output stream of its own,
// and a stream that cannot grow for lack of memory only marks itself bad:
// the argument would drop out of the text without a word. An argument fed
// through feedWhole fails with std::bad_alloc instead, so that a formatted
// text is whole or not made at all.
template <typename T>
class WholeFormatArgument {
public:
    explicit WholeFormatArgument(const T& value) : value_(value) {}

    friend std::ostream& operator<<(std::ostream& out, const WholeFormatArgument& argument)
    {
        // Only a write that found no memory leaves the format's stream bad
        // (the padding written in front of the argument).
        if (out.bad()) {
            throw std::bad_alloc();
        }
        // From here on a failed write rethrows what failed it, in the
        // argument and in the padding written after it.
        out.exceptions(out.exceptions() | std::ios::badbit);
        out << argument.value_;
        return out;
    }

private:
    const T& value_;
};

template <typename T>
void feedWhole(boost::format& formatter, const T& value)
{
    formatter % WholeFormatArgument<T>(value);
}

}  // namespace velora

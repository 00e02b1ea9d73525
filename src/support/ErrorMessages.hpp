#pragma once

#include "support/MessageIds.hpp"
#include "support/WholeFormatArgument.hpp"

#include <boost/format.hpp>

#include <map>
#include <string>

namespace velora {

// The numbered message catalogue. Every component cites its texts by id, so
// the ids and their templates are part of what users see. Code names the ids
// by the constants of support/MessageIds.hpp.
class ErrorMessages {
public:
    // The unformatted template; throws std::out_of_range for an unknown id.
    static const std::string& text(int id);

    // The template with "%1%".."%4%" filled in the order given. Arguments are
    // rendered as an output stream with default settings renders them. Lack
    // of memory anywhere throws std::bad_alloc: no text comes back short.
    template <typename... Args>
    static std::string format(int id, const Args&... args)
    {
        boost::format formatter(text(id));
        (feed(formatter, args), ...);
        return formatter.str();
    }

private:
    template <typename T>
    static void feed(boost::format& formatter, const T& arg)
    {
        // short and unsigned short must print as numbers, never characters;
        // char types are not used as arguments, but guard anyway.
        if constexpr (std::is_same_v<T, char> || std::is_same_v<T, signed char> ||
                      std::is_same_v<T, unsigned char>) {
            feedWhole(formatter, static_cast<int>(arg));
        } else {
            feedWhole(formatter, arg);
        }
    }

    static const std::map<int, std::string>& catalogue();
};

}  // namespace velora

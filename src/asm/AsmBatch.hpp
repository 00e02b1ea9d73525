#pragma once

#include "asm/Asm.hpp"

#include <boost/container/static_vector.hpp>

#include <iterator>
#include <vector>

namespace velora {

// The one to three records of an immediate ALU operation (a constant too
// wide for one instruction takes more), held inside the batch itself:
// nearly every assignment makes one, and a vector would cost a heap block
// each time.
class AsmBatch : public boost::container::static_vector<Asm, 3> {
public:
    using static_vector::static_vector;

    // For callers that go on adding records to a list of their own.
    operator std::vector<Asm>() &&
    {
        return std::vector<Asm>(std::make_move_iterator(begin()), std::make_move_iterator(end()));
    }
};

}  // namespace velora

#pragma once

#include <cstddef>
#include <functional>

namespace velora {

// Memory an image is written into, given by whoever keeps the image: asked
// once, with the image's size in bytes, for memory of at least that size,
// every byte of which the writer then sets. Lets a caller hand out the very
// buffer it returns (a Python bytes object) instead of receiving a copy.
// Throws std::bad_alloc when it has no memory to give.
using ImageDestination = std::function<char*(std::size_t size)>;

}  // namespace velora

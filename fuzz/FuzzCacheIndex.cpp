// Feeds arbitrary bytes to the wave cache as the text of its index file,
// which anyone who can write the cache folder controls. Reading must end in
// an exception or an index, in memory bounded by the text's size.

#include "image/BoundedTextIArchive.hpp"
#include "image/WaveDiskCache.hpp"

#include <boost/serialization/map.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        velora::BoundedTextIArchive archive(in, size);
        velora::WaveDiskCache::Index index;
        archive >> index;
    } catch (const std::exception&) {
        // A damaged index: the cache clears it.
    }
    return 0;
}

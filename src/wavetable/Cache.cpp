#include "wavetable/Cache.hpp"

namespace velora {

Cache::Cache(uint32_t size, uint32_t granularity, bool preloadAll)
    : size(size), granularity(granularity), preloadAll(preloadAll)
{
}

std::shared_ptr<Cache> Cache::clone() const
{
    return std::make_shared<Cache>(*this);
}

}  // namespace velora

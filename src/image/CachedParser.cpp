#include "image/CachedParser.hpp"

#include "image/CsvException.hpp"
#include "support/CancelScope.hpp"
#include "support/ErrorMessages.hpp"

#include <limits>

namespace velora {

CachedParser::CachedParser(uint64_t sizeLimit, const boost::filesystem::path& cacheDir)
    : cache(sizeLimit, std::filesystem::path(cacheDir.native()))
{
}

void CachedParser::parse(const std::shared_ptr<Waveform>& wave, int awgKind)
{
    if (!wave || !wave->fileName) {
        // The catalogue text is used as it stands: there is no name to give.
        throw CsvException(ErrorMessages::text(msg::kNoWaveformNamed));
    }
    Waveform::File& file = *wave->fileName;
    if (file.sha1.empty()) {
        file.sha1 = cache.fileDigest(file.name);
    }

    CachedWave cached = cache.loadCacheFile(file.sha1);
    // An entry without marker bits has no channels; reading its samples would
    // divide by zero, so it counts as a miss.
    const bool hit = !cached.data.empty() && !cached.markerBits.empty() &&
                     cached.markerBits.size() <= std::numeric_limits<uint16_t>::max();
    if (hit) {
        Signal& signal = wave->signal;
        signal.channels = static_cast<uint16_t>(cached.markerBits.size());
        signal.length = cached.data.size() / signal.channels;
        signal.data = std::move(cached.data);
        signal.marker = std::move(cached.marker);
        signal.dropZeroMarkers();
        signal.markerBits = std::move(cached.markerBits);
        signal.reserveOnly = false;
        return;
    }

    const std::vector<CsvDataLine> lines = readCsvFile(wave);
    convertCsvLines(wave, lines, awgKind);
    // With the cache off there is nothing to store, and the zero marker bytes
    // of a long wave would be made only to be dropped.
    if (!cache.enabled()) {
        return;
    }
    const Signal& signal = wave->signal;
    // A cache file keeps a marker byte for every sample, zeros too.
    const std::vector<uint8_t> zeros = filledCancellable<uint8_t>(signal.hasMarkers() ? 0 : signal.data.size(), 0);
    cache.store(file.name, file.sha1, signal.channels, signal.markerBits, wave->playConfig, signal.data,
                signal.hasMarkers() ? signal.marker : zeros);
}

}  // namespace velora

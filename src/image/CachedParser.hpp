#pragma once

#include "image/WaveDiskCache.hpp"
#include "image/Waveform.hpp"

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velora {

// Reads the samples of a CSV wave the first time a wave table needs them,
// through the optional on-disk cache of converted waves (WaveDiskCache),
// keyed by the SHA-1 digest of the file's content. Each wave table owns one.
class CachedParser {
public:
    // One data line of a CSV file: the text in front of any '%' and the line
    // of the file it came from, for messages.
    struct CsvDataLine {
        std::string text;
        std::size_t lineNumber;
    };

    // A size limit of 0 leaves the cache off: nothing is hashed, read or written.
    CachedParser(uint64_t sizeLimit, const boost::filesystem::path& cacheDir);

    // Fills the wave's signal from the cache or from its CSV file. awgKind
    // decides how integer device words are read. Throws CsvException.
    void parse(const std::shared_ptr<Waveform>& wave, int awgKind);

    // First pass over the file: the data lines, and the layout and channel
    // count, which it records in the wave's file record and signal.
    std::vector<CsvDataLine> readCsvFile(const std::shared_ptr<Waveform>& wave);

    // One cell of a plain-column file into sample `sample` of `channel`.
    void parseCsvValue(const std::string& cell, const std::shared_ptr<Waveform>& wave, int awgKind,
                       std::size_t sample, std::size_t channel, std::size_t lineNumber);

private:
    // Second pass: the data lines into samples, by the layout found.
    void convertCsvLines(const std::shared_ptr<Waveform>& wave, const std::vector<CsvDataLine>& lines, int awgKind);

    // The on-disk cache of converted waves; off with a size limit of 0.
    WaveDiskCache cache;
};

}  // namespace velora

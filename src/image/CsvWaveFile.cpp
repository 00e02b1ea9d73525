// Reading CSV wave files: the first pass finds the data lines, the layout and
// the channel count; the conversion pass turns the lines into samples.
#include "image/CachedParser.hpp"
#include "image/CsvException.hpp"
#include "image/SamplePacking.hpp"
#include "support/CancelScope.hpp"
#include "support/ErrorMessages.hpp"
#include "support/InputFile.hpp"

#include <boost/tokenizer.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace velora {

namespace {

// Plain columns split at these; a run of them is one gap.
constexpr const char* kColumnSeparators = ",; \t";
// Times and values split at these: a blank may sit inside a header field.
constexpr const char* kFieldSeparators = ",;\t";
// The classic locale's white space.
constexpr const char* kSpace = " \t\n\v\f\r";

// Lines read or converted between two questions whether the compile is to stop.
constexpr uint32_t kLinesPerCancelCheck = 1024;

// Values of Waveform::File::format. The header scan in readCsvFile sets them, and convertCsvLines
// reads them to choose the conversion.
constexpr int32_t kPlainColumns = 0;
constexpr int32_t kTimeValuePairs = 1;
constexpr int32_t kTimeColumn = 2;

using Line = CachedParser::CsvDataLine;

// line defaults to 0 for messages with no line; formatCsvMessage leaves it out when the catalogue
// text has no %2% place.
[[noreturn]] void fail(int id, const Waveform::File& file, std::size_t line = 0)
{
    throw CsvException(formatCsvMessage(id, file.name, line));
}

// boost::char_separator drops empty tokens by default, so a run of separators yields no empty
// field: "1,,2" gives two fields.
std::vector<std::string> splitFields(const std::string& text, const char* separators)
{
    const boost::char_separator<char> separator(separators);
    const boost::tokenizer<boost::char_separator<char>> tokens(text, separator);
    return {tokens.begin(), tokens.end()};
}

// Strips classic-locale white space at both ends, including the \r of a CRLF line end that getline
// leaves behind. A line of only blanks gives empty text.
std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

bool isColumnSeparator(char c)
{
    // 4 is the length of kColumnSeparators, so the search stops before its terminating null and a
    // null character in the text is no separator.
    return std::char_traits<char>::find(kColumnSeparators, 4, c) != nullptr;
}

// One more than the gaps between cells; a gap that is only the last character
// (a trailing comma or blank) opens no column.
std::size_t countColumns(const std::string& text)
{
    std::size_t columns = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only the first separator of a run counts. For example, "1, 2,3" has two gaps and gives 3
        // columns, and "1,2," gives 2 because its last comma is the text's final character.
        const bool runStarts = isColumnSeparator(text[i]) && (i == 0 || !isColumnSeparator(text[i - 1]));
        if (runStarts && i + 1 != text.size()) {
            ++columns;
        }
    }
    return columns;
}

// The longest numeric prefix, as the standard string-to-double conversion
// reads it. "nan" and "inf" are no sample values.
double readReal(const std::string& text, const Waveform::File& file, std::size_t line)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // errno is cleared first: strtod sets it only on a range error, so a stale ERANGE would refuse
    // a good value.
    errno = 0;
    const double value = std::strtod(begin, &end);
    // No character consumed means no number at all. Text after a number is ignored, so "1.5V"
    // reads 1.5.
    if (end == begin) {
        fail(msg::kCsvNotANumber, file, line);
    }
    if (errno == ERANGE) {
        fail(msg::kCsvOutOfRange, file, line);
    }
    // strtod accepts spellings of nan and infinity, and this test refuses them.
    if (!std::isfinite(value)) {
        fail(msg::kCsvNotANumber, file, line);
    }
    return value;
}

// A 32-bit device word, its base by its prefix: "0x" hexadecimal, "0" octal.
int32_t readWord(const std::string& text, const Waveform::File& file, std::size_t line)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    // Base 0 lets strtol choose the base, so "0x1F" reads 31 and "017" reads 15. Since long may be
    // wider than 32 bits, the int32_t range is tested separately.
    const long value = std::strtol(begin, &end, 0);
    if (end == begin) {
        fail(msg::kCsvNotANumber, file, line);
    }
    if (errno == ERANGE || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        fail(msg::kCsvOutOfRange, file, line);
    }
    return static_cast<int32_t>(value);
}

void setSignalChannels(Signal& signal, std::size_t count, const Waveform::File& file)
{
    // A zero count would divide when length is computed below, and a count above 65535 does not
    // fit the 16-bit channel field.
    if (count == 0 || count > std::numeric_limits<uint16_t>::max()) {
        fail(msg::kCsvInconsistentChannels, file);
    }
    const auto channels = static_cast<uint16_t>(count);
    // Added channels copy the marker bits of the last existing channel, or 0 when there are none;
    // resize keeps the existing entries.
    const uint8_t fill = signal.markerBits.empty() ? 0 : signal.markerBits.back();
    signal.channels = channels;
    signal.markerBits.resize(channels, fill);
    // length is the number of samples per channel. Before conversion, data may still be empty,
    // which gives 0.
    signal.length = signal.data.size() / channels;
}

// Zeros for `samples` samples of `channels` channels (channels > 0).
void assignZeros(Signal& signal, std::size_t samples, std::size_t channels)
{
    signal.data = filledCancellable(samples, 0.0);
    // Old markers are dropped and every channel's marker bits reset to 0 before conversion writes
    // new ones.
    signal.marker.clear();
    signal.markerBits.assign(channels, 0);
    signal.reserveOnly = false;
    signal.channels = static_cast<uint16_t>(channels);
    // For example, 12 samples over 3 channels give a length of 4.
    signal.length = samples / channels;
}

// Blocks of time/value pairs, one block per channel; a block starts where the
// time turns from positive to negative. Blocks must be equally long.
void convertTimeValuePairs(Signal& signal, const std::vector<Line>& lines, const Waveform::File& file)
{
    // total counts the values of all channels together; they are stored interleaved, one slot per
    // line.
    const std::size_t total = lines.size();
    const std::size_t channels = signal.channels;
    assignZeros(signal, total, channels);
    std::vector<std::size_t> blockLengths(channels, 0);
    std::size_t block = 0;
    std::size_t position = 0;
    // Starting at -1 keeps the first line in block 0, even when its time is negative, just as
    // readCsvFile opens exactly one block for it.
    double previousTime = -1.0;
    CancelCountdown cancelCheck(kLinesPerCancelCheck);
    for (const Line& line : lines) {
        cancelCheck.tick();
        const auto separator = line.text.find_first_of(kFieldSeparators);
        const bool split = separator != std::string::npos;
        // A line without a separator is read whole, as both the time and the value.
        const double value = readReal(split ? line.text.substr(separator + 1) : line.text, file, line.lineNumber);
        const double time = readReal(split ? line.text.substr(0, separator) : line.text, file, line.lineNumber);
        // A block change needs a strictly positive time followed by a negative one. For example,
        // times 0.1, 0, -0.1 stay in one block, because the 0 is not positive.
        if (time < 0 && previousTime > 0) {
            ++block;
            position = 0;
        }
        // Blocks are interleaved by channel: with 2 channels, the third value of block 1 goes to
        // element 2*2+1 = 5.
        const std::size_t element = position * channels + block;
        // Guards each write. For example, with 2 channels, 3 lines in block 0 and 1 in block 1
        // give a total of 4, so the third line's element 2*2+0 = 4 is refused.
        if (block >= channels || element >= total) {
            fail(msg::kCsvInconsistentChannels, file);
        }
        signal.data[element] = value;
        ++blockLengths[block];
        ++position;
        previousTime = time;
    }
    // Each block must hold exactly total/channels values; for example, 6 lines in 2 blocks need 3
    // each.
    for (const std::size_t length : blockLengths) {
        if (length * channels != total) {
            fail(msg::kCsvInconsistentChannels, file);
        }
    }
}

// A time column (never read) followed by one column per channel; a short line
// leaves its remaining samples at 0.
void convertTimeColumn(Signal& signal, const std::vector<Line>& lines, const Waveform::File& file)
{
    const std::size_t channels = signal.channels;
    assignZeros(signal, lines.size() * channels, channels);
    CancelCountdown cancelCheck(kLinesPerCancelCheck);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        cancelCheck.tick();
        const std::vector<std::string> fields = splitFields(lines[i].text, kFieldSeparators);
        // fields includes the time column, so with 2 channels a line may hold at most 3 fields.
        // Field f goes to channel f-1, and a shorter line leaves zeros.
        if (fields.size() > channels + 1) {
            fail(msg::kCsvInconsistentChannels, file);
        }
        for (std::size_t f = 1; f < fields.size(); ++f) {
            signal.data[i * channels + f - 1] = readReal(fields[f], file, lines[i].lineNumber);
        }
    }
}

}  // namespace

std::string formatCsvMessage(int id, const std::string& fileName, std::size_t line)
{
    // The catalogue text decides whether a line number is passed; a text without a %2% place gets
    // only the file name.
    if (ErrorMessages::text(id).find("%2%") == std::string::npos) {
        return ErrorMessages::format(id, fileName);
    }
    return ErrorMessages::format(id, fileName, line);
}

std::vector<CachedParser::CsvDataLine> CachedParser::readCsvFile(const std::shared_ptr<Waveform>& wave)
{
    if (!wave || !wave->fileName) {
        throw CsvException(ErrorMessages::text(msg::kNoWaveformNamed));
    }
    Waveform::File& file = *wave->fileName;
    std::vector<CsvDataLine> lines;
    // Binary mode keeps the \r of CRLF lines, which trim then removes.
    std::ifstream in = openInputFile(file.name, std::ios::binary);
    if (!in) {
        // A file that cannot be opened is reported as empty.
        fail(msg::kCsvEmptyFile, file);
    }
    // A line too long for memory must fail as such, not end the file early.
    in.exceptions(std::ios::badbit);

    std::size_t columns = 0;
    std::size_t blocks = 0;
    std::size_t headerChannels = 0;
    double previousTime = 0.0;
    std::string raw;
    std::size_t lineNumber = 0;
    CancelCountdown cancelCheck(kLinesPerCancelCheck);
    while (std::getline(in, raw)) {
        cancelCheck.tick();
        // lineNumber counts every physical line, blank and comment lines too, so messages name the
        // line as it stands in the file.
        ++lineNumber;
        const std::string line = trim(raw);
        if (line.empty()) {
            continue;
        }
        // A line starting with '%' is a comment. Only a time header sets the format, and once
        // time/value pairs are chosen, no later header changes it.
        if (line.front() == '%') {
            if (file.format != kTimeValuePairs && line.size() >= 10 && line.find("% Time (s)") != std::string::npos) {
                // Split at commas, semicolons and tabs. For example, "% Time (s), ch1, ch2" has 3
                // fields and gives a time column with 2 channels; 2 fields or fewer mean
                // time/value pairs.
                const std::size_t fields = splitFields(line, kFieldSeparators).size();
                if (fields > 2) {
                    file.format = kTimeColumn;
                    headerChannels = fields - 1;
                } else {
                    file.format = kTimeValuePairs;
                }
            }
            continue;
        }

        // Text from the first '%' onward is a trailing comment and is dropped. The physical line
        // number travels with the text for messages.
        pushBackCancellable(lines, CsvDataLine{line.substr(0, line.find('%')), lineNumber});
        const std::string& text = lines.back().text;
        if (file.format == kTimeValuePairs) {
            // Reads only the time, the text before the first field separator; values wait for the
            // conversion pass.
            const double time = readReal(text.substr(0, text.find_first_of(kFieldSeparators)), file, lineNumber);
            // The first timed line always opens a block, also when lines
            // without a header came before it.
            if (blocks == 0 || (time < 0 && previousTime > 0)) {
                ++blocks;
            }
            previousTime = time;
        } else if (file.format == kPlainColumns) {
            // The column count comes from the first data line alone; convertCsvLines checks every
            // line against the channel count.
            if (lines.size() == 1) {
                columns = countColumns(text);
            }
            // A single line containing '.' or 'e' that does not start with "0x" makes the whole
            // file real-valued, and the flag never returns to 1. Lines starting with "0x" may hold
            // e as a hex digit.
            if (file.integerSamples == 1 && text.rfind("0x", 0) != 0 &&
                text.find_first_of(".e") != std::string::npos) {
                file.integerSamples = 0;
            }
        }
    }

    if (lines.empty()) {
        fail(msg::kCsvEmptyFile, file);
    }
    std::size_t channels = 0;
    // 1 means one channel per column.
    file.channelsInColumns = 1;
    if (file.format == kPlainColumns) {
        // A plain file with fewer lines than columns holds one channel per line: 3 lines of 1000
        // cells give 3 channels of 1000 samples.
        if (lines.size() < columns) {
            channels = lines.size();
            file.channelsInColumns = 0;
        } else {
            channels = columns;
        }
    } else if (file.format == kTimeValuePairs) {
        channels = blocks;
    } else {
        // A time-column file takes its channel count from the header, and convertTimeColumn
        // refuses lines with more values than that.
        channels = headerChannels;
    }
    // Data is still empty at this point, so the length recorded here is 0 until conversion fills
    // the samples.
    setSignalChannels(wave->signal, channels, file);
    return lines;
}

void CachedParser::parseCsvValue(const std::string& cell, const std::shared_ptr<Waveform>& wave, int awgKind,
                                 std::size_t sample, std::size_t channel, std::size_t lineNumber)
{
    const Waveform::File& file = *wave->fileName;
    Signal& signal = wave->signal;
    // Samples are interleaved by channel: sample 3 of channel 1 in a 2-channel wave is element
    // 3*2+1 = 7.
    const std::size_t element = sample * signal.channels + channel;
    // Checks both the channel and the slot, because parseCsvValue accepts any position, not only
    // those convertCsvLines passes.
    if (channel >= signal.markerBits.size() || element >= signal.data.size()) {
        fail(msg::kCsvInconsistentChannels, file);
    }

    double value = 0.0;
    uint8_t bits = 0;
    // integerSamples is 0 once readCsvFile has seen a real-valued line.
    if (file.integerSamples == 0) {
        value = readReal(cell, file, lineNumber);
    } else {
        // MELKA and MELKD words are 16 bits wide, the others 18.
        const bool sixteenBitWords = awgKind == 1 || awgKind == 4;
        const int32_t word = readWord(cell, file, lineNumber);
        // A word must be non-negative and fit the device width: below 65536 when awgKind is 1 or
        // 4, and below 262144 otherwise.
        if (word < 0 || word >= (sixteenBitWords ? (1 << 16) : (1 << 18))) {
            fail(msg::kCsvOutOfRange, file, lineNumber);
        }
        // Each width has its own unpacking of the sample value, while the marker bits come from
        // the same word by one unpacking for both widths.
        value = sixteenBitWords ? unpackSampleMasked(static_cast<uint16_t>(word))
                                : unpackSampleShifted(static_cast<uint32_t>(word));
        bits = unpackMarkerBits(static_cast<uint32_t>(word));
    }
    signal.data[element] = value;
    signal.setMarker(element, bits);
    // A channel's marker bits collect, by OR, every bit set in any of its samples.
    signal.markerBits[channel] |= bits;
}

void CachedParser::convertCsvLines(const std::shared_ptr<Waveform>& wave, const std::vector<CsvDataLine>& lines,
                                   int awgKind)
{
    const Waveform::File& file = *wave->fileName;
    Signal& signal = wave->signal;
    // Pair and time-column files yield real values only; integer words are read only from plain
    // columns.
    if (file.format == kTimeValuePairs) {
        convertTimeValuePairs(signal, lines, file);
        return;
    }
    if (file.format == kTimeColumn) {
        convertTimeColumn(signal, lines, file);
        return;
    }

    const std::size_t channels = signal.channels;
    CancelCountdown cancelCheck(kLinesPerCancelCheck);
    if (file.channelsInColumns == 1) {
        assignZeros(signal, lines.size() * channels, channels);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            cancelCheck.tick();
            const std::vector<std::string> cells = splitFields(lines[i].text, kColumnSeparators);
            // Each line must hold exactly one cell per channel; because separator runs collapse,
            // an empty cell cannot stand for a zero.
            if (cells.size() != channels) {
                fail(msg::kCsvInconsistentChannels, file);
            }
            for (std::size_t j = 0; j < cells.size(); ++j) {
                parseCsvValue(cells[j], wave, awgKind, i, j, lines[i].lineNumber);
            }
        }
        return;
    }

    // One channel per line: every line must be as long as the first.
    std::size_t samples = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        cancelCheck.tick();
        const std::vector<std::string> cells = splitFields(lines[i].text, kColumnSeparators);
        // The first line fixes the sample count, and only then can the data be sized and zeroed.
        if (i == 0) {
            samples = cells.size();
            assignZeros(signal, samples * channels, channels);
        } else if (cells.size() != samples) {
            fail(msg::kCsvInconsistentChannels, file);
        }
        for (std::size_t j = 0; j < cells.size(); ++j) {
            // Ticks per cell as well as per line, since one line may hold a whole channel.
            cancelCheck.tick();
            // Transposed layout: cell j of line i is sample j of channel i.
            parseCsvValue(cells[j], wave, awgKind, j, i, lines[i].lineNumber);
        }
    }
}

}  // namespace velora

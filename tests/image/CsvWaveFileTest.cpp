/*
 * Drives CachedParser over CSV texts written to a fresh temporary folder and checks the resulting
 * waveform: its sample data, channel count and length, marker bytes, and the layout flags recorded
 * on the wave's file record. The fixture writes a text, wraps its path in a CSV waveform built
 * with VESKA constants and parses it for a device kind number. Failures are compared with the
 * formatCsvMessage text for the same file. The tests cover plain columns, time/value layouts
 * chosen by a Time header, integer device words carrying marker bits, error messages with their
 * line numbers, and the disk cache that lets a later parser skip reading the text.
 */
#include "image/CachedParser.hpp"
#include "image/CsvException.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace velora;
using Bytes = std::vector<uint8_t>;

namespace {

// Device kind numbers passed to parse; the integer-word test also uses 4 for a third 16-bit
// device.
constexpr int kMelka = 1;
constexpr int kVeska = 2;

// Writes CSV texts into a fresh folder and reads them as waves.
class CsvWaveFileTest : public ::testing::Test {
protected:
    std::filesystem::path folder;
    DeviceConstants constants = getDeviceConstants(AwgDeviceType::VESKA);
    // Built with zero and an empty folder, unlike the cache tests, which pass a size and a cache
    // folder.
    CachedParser parser{0, ""};

    void SetUp() override
    {
        // The process id and the test name make the folder unique, so concurrent runs don't share
        // files; TearDown removes it along with its contents.
        folder = std::filesystem::temp_directory_path() /
                 ("ordo_csv_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string write(const std::string& text, const std::string& name = "wave.csv")
    {
        const auto path = (folder / name).string();
        // Binary mode writes carriage returns exactly as given, which the CrLf test relies on.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::shared_ptr<Waveform> wave(const std::string& path)
    {
        // A CSV waveform whose file record names the path; nothing is read until parse.
        auto w = std::make_shared<Waveform>("w", Waveform::eCSV, constants);
        w->fileName = std::make_shared<Waveform::File>(path);
        return w;
    }

    std::shared_ptr<Waveform> read(const std::string& text, int kind = kVeska)
    {
        auto w = wave(write(text));
        parser.parse(w, kind);
        return w;
    }

    // Returns the CsvException text, or "no exception" when parsing succeeds; other exception
    // types propagate.
    std::string failure(const std::string& text, int kind = kVeska)
    {
        try {
            read(text, kind);
        } catch (const CsvException& e) {
            return e.what();
        }
        return "no exception";
    }

    std::string message(int id, std::size_t line = 0) const
    {
        return formatCsvMessage(id, (folder / "wave.csv").string(), line);
    }
};

}  // namespace

TEST_F(CsvWaveFileTest, PlainColumnsOfRealNumbers)
{
    const auto w = read("0.5\n-0.5\n");
    EXPECT_EQ(w->signal.data, (std::vector<double>{0.5, -0.5}));
    EXPECT_EQ(w->signal.channels, 1);
    EXPECT_EQ(w->signal.length, 2u);
    EXPECT_EQ(w->fileName->format, 0);
    EXPECT_EQ(w->fileName->integerSamples, 0);
    EXPECT_TRUE(w->fileName->sha1.empty());

    // Comment lines, blank lines, and commas, semicolons, tabs or spaces as separators are all
    // accepted. With more lines than columns each column is a channel, samples interleave line by
    // line, and each channel gets one zero marker byte.
    const auto two = read("% two channels\n0.1, 0.2\n\n0.3;0.4\n  0.5\t0.6  \n");
    EXPECT_EQ(two->signal.channels, 2);
    EXPECT_EQ(two->signal.length, 3u);
    EXPECT_EQ(two->signal.data, (std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.5, 0.6}));
    EXPECT_EQ(two->signal.markerBits, (Bytes{0, 0}));
    EXPECT_EQ(two->fileName->channelsInColumns, 1);
    EXPECT_FALSE(two->signal.reserveOnly);
}

TEST_F(CsvWaveFileTest, FewerLinesThanColumnsMeansOneChannelPerLine)
{
    // A single line of three values is one channel of three samples, flagged with
    // channelsInColumns 0.
    const auto one = read("0.1, 0.2, 0.3\n");
    EXPECT_EQ(one->signal.channels, 1);
    EXPECT_EQ(one->signal.length, 3u);
    EXPECT_EQ(one->signal.data, (std::vector<double>{0.1, 0.2, 0.3}));
    EXPECT_EQ(one->fileName->channelsInColumns, 0);

    const auto two = read("0.1,0.2,0.3\n0.4,0.5,0.6\n");
    EXPECT_EQ(two->signal.channels, 2);
    EXPECT_EQ(two->signal.length, 3u);
    EXPECT_EQ(two->signal.data, (std::vector<double>{0.1, 0.4, 0.2, 0.5, 0.3, 0.6}));

    // Rows of unequal length are refused with a file-level message.
    EXPECT_EQ(failure("0.1,0.2,0.3\n0.4,0.5\n"), message(35));
}

TEST_F(CsvWaveFileTest, CrLfReadsLikeLf)
{
    const auto lf = read("% c\n0.25,0.5\n0.75,1\n");
    const auto crlf = read("% c\r\n0.25,0.5\r\n0.75,1\r\n");
    // Carriage returns before line feeds change neither the samples nor the channel count.
    EXPECT_EQ(crlf->signal.data, lf->signal.data);
    EXPECT_EQ(crlf->signal.channels, lf->signal.channels);
}

TEST_F(CsvWaveFileTest, TrailingCommentsAndSeparators)
{
    EXPECT_EQ(read("0.25 % a comment\n0.5\n")->signal.data, (std::vector<double>{0.25, 0.5}));
    // A trailing comma opens no column; two commas are one gap.
    const auto w = read("0.1,,0.2,\n0.3,0.4\n");
    EXPECT_EQ(w->signal.channels, 2);
    EXPECT_EQ(w->signal.data, (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
}

TEST_F(CsvWaveFileTest, EmptyOrUnreadableFiles)
{
    EXPECT_EQ(failure("% only\n\n   \n% comments\n"), message(38));
    EXPECT_EQ(failure(""), message(38));
    auto missing = wave((folder / "absent.csv").string());
    try {
        parser.parse(missing, kVeska);
        FAIL() << "no exception";
    } catch (const CsvException& e) {
        EXPECT_EQ(std::string(e.what()), formatCsvMessage(38, (folder / "absent.csv").string(), 0));
    }
}

TEST_F(CsvWaveFileTest, IntegerDeviceWords)
{
    struct Case {
        std::string text;
        int kind;
        double sample;
        uint8_t markers;
    };
    // When every cell is an integer the file holds device words whose low two bits are markers. On
    // 16-bit kinds the sample is the rest of the word, signed, over 32767: 0x7FFF gives markers 3
    // and 0x7FFC/32767, and 65535 gives -4/32767. On VESKA the sample is the word shifted right by
    // two, so 0x1FFFD gives markers 1 and 32767/32767 = 1.0. Decimal, hex and leading-zero octal
    // all read.
    const Case cases[] = {
        {"0x7FFC\n", kMelka, 32764.0 / 32767.0, 0},
        {"0x7FFF\n", kMelka, 32764.0 / 32767.0, 3},
        {"131069\n", kVeska, 1.0, 1},
        {"0x1FFFD\n", kVeska, 1.0, 1},
        {"0377776\n", kVeska, 1.0, 2},  // octal
        {"0\n", kMelka, 0.0, 0},
        {"65535\n", 4, -1.0 / 32767.0 * 4, 3},  // MELKD reads 16-bit words too
    };
    for (const auto& c : cases) {
        const auto w = read(c.text, c.kind);
        EXPECT_EQ(w->fileName->integerSamples, 1) << c.text;
        ASSERT_EQ(w->signal.data.size(), 1u) << c.text;
        EXPECT_DOUBLE_EQ(w->signal.data[0], c.sample) << c.text;
        // With only one sample, its marker and the channel's marker summary are the same byte.
        EXPECT_EQ(w->signal.markerAt(0), c.markers) << c.text;
        EXPECT_EQ(w->signal.markerBits, Bytes{c.markers}) << c.text;
    }
}

TEST_F(CsvWaveFileTest, MarkerBitsAreCollectedPerChannel)
{
    // markerBits ORs each channel's markers over its samples (1|2|0 = 3 for the first column),
    // while marker keeps one byte per sample, interleaved like data.
    const auto w = read("1,0\n2,0\n0,0\n", kMelka);
    EXPECT_EQ(w->signal.markerBits, (Bytes{3, 0}));
    EXPECT_EQ(w->signal.marker, (Bytes{1, 0, 2, 0, 0, 0}));
}

TEST_F(CsvWaveFileTest, DeviceWordsOutOfRange)
{
    // The line number counts every text line, blank ones included. VESKA refuses -4 and 262144 but
    // takes 65536, which MELKA refuses.
    EXPECT_EQ(failure("4\n-4\n", kVeska), message(37, 2));
    EXPECT_EQ(failure("65536\n", kMelka), message(37, 1));
    EXPECT_EQ(failure("262144\n", kVeska), message(37, 1));
    EXPECT_EQ(failure("0\n\n99999999999\n", kVeska), message(37, 3));
    EXPECT_NO_THROW(read("65536\n", kVeska));
}

TEST_F(CsvWaveFileTest, OneRealCellMakesTheWholeFileReal)
{
    // The single 0.5 makes every cell a real sample, so 1 and 3 are read as plain values with no
    // marker bits.
    const auto w = read("1\n3\n0.5\n", kMelka);
    EXPECT_EQ(w->fileName->integerSamples, 0);
    EXPECT_EQ(w->signal.data, (std::vector<double>{1.0, 3.0, 0.5}));
    EXPECT_EQ(w->signal.markerBits, Bytes{0});
    EXPECT_FALSE(w->signal.hasMarkers());
    // Exponent notation counts as real too.
    EXPECT_EQ(read("1e-1\n", kMelka)->signal.data, std::vector<double>{0.1});
}

TEST_F(CsvWaveFileTest, ValuesThatAreNoNumbers)
{
    // Errors name the offending line; a value too large for a double gets the out-of-range message
    // 37 rather than 36.
    EXPECT_EQ(failure("0.5\nabc\n"), message(36, 2));
    EXPECT_EQ(failure("0.5\n1e999\n"), message(37, 2));
    // Not-a-number and infinity are never sample values.
    EXPECT_EQ(failure("0.5\nnan\n"), message(36, 2));
    EXPECT_EQ(failure("0.5\n-inf\n"), message(36, 2));
    EXPECT_EQ(failure("0.5\ninfinity\n"), message(36, 2));
    // An integer first line does not let nan through either.
    EXPECT_EQ(failure("7\nnan\n"), message(36, 2));
    // The longest numeric prefix counts.
    EXPECT_EQ(read("0.5V\n")->signal.data, std::vector<double>{0.5});
}

TEST_F(CsvWaveFileTest, InconsistentPlainColumns)
{
    // Both a longer and a shorter middle row are refused at file level.
    EXPECT_EQ(failure("0.1,0.2\n0.3,0.4,0.5\n0.6,0.7\n"), message(35));
    EXPECT_EQ(failure("0.1,0.2\n0.3\n0.6,0.7\n"), message(35));
}

TEST_F(CsvWaveFileTest, TimeValuePairsSplitIntoChannelsWhereTimeTurnsNegative)
{
    const std::string body = "-1e-9,0.5\n0,0.6\n1e-9,0.7\n-1e-9,0.1\n0,0.2\n1e-9,0.3\n";
    // The Time header selects the pair layout (format 1). A new channel opens where the time drops
    // back, here at the second -1e-9, and samples interleave by index across the channels.
    const auto w = read("% Time (s), Value\n" + body);
    EXPECT_EQ(w->fileName->format, 1);
    EXPECT_EQ(w->signal.channels, 2);
    EXPECT_EQ(w->signal.length, 3u);
    EXPECT_EQ(w->signal.data, (std::vector<double>{0.5, 0.1, 0.6, 0.2, 0.7, 0.3}));

    // The repeated 0 at the start opens no channel; only the negative time does.
    const auto startsAtZero = read("% Time (s), Value\n0,0.5\n0,0.6\n1e-9,0.7\n-1e-9,0.1\n0,0.2\n1e-9,0.3\n");
    EXPECT_EQ(startsAtZero->signal.channels, 2);
    EXPECT_EQ(startsAtZero->signal.data, (std::vector<double>{0.5, 0.1, 0.6, 0.2, 0.7, 0.3}));
}

TEST_F(CsvWaveFileTest, TimeValueBlocksOfUnequalLengthAreRejected)
{
    // The second block is longer than the first: it would run past the samples.
    EXPECT_EQ(failure("% Time (s), Value\n0,0.1\n1,0.2\n-1,0.3\n0,0.4\n1,0.5\n"), message(35));
    // The second block is shorter.
    EXPECT_EQ(failure("% Time (s), Value\n0,0.1\n1,0.2\n2,0.25\n-1,0.3\n0,0.4\n"), message(35));
    EXPECT_EQ(failure("% Time (s), Value\n0,0.1\nx,0.2\n"), message(36, 3));
    EXPECT_EQ(failure("% Time (s), Value\n0,0.1\n1,nan\n"), message(36, 3));
}

TEST_F(CsvWaveFileTest, TimeColumnFollowedByValueColumns)
{
    // A Time header followed by further names selects format 2, with one channel per name after
    // the time column.
    const auto w = read("% Time (s);ch1;ch2\n0;0.1;0.2\n1e-9;0.3;0.4\n");
    EXPECT_EQ(w->fileName->format, 2);
    EXPECT_EQ(w->signal.channels, 2);
    EXPECT_EQ(w->signal.data, (std::vector<double>{0.1, 0.2, 0.3, 0.4}));

    // Times are never read; short lines leave zeros.
    const auto shortLine = read("% Time (s),a,b\nnot a time,0.1\nx,0.3,0.4\n");
    EXPECT_EQ(shortLine->signal.data, (std::vector<double>{0.1, 0.0, 0.3, 0.4}));

    // More values than the header names would run past the samples.
    EXPECT_EQ(failure("% Time (s),a,b\n0,0.1,0.2\n1,0.3,0.4,0.5\n"), message(35));
    // Infinity is refused here as in the other layouts, reported at its line.
    EXPECT_EQ(failure("% Time (s),a,b\n0,0.1,inf\n"), message(36, 2));
}

TEST_F(CsvWaveFileTest, ParseNeedsAFileWave)
{
    // Only a CSV waveform can be parsed; a generated one is refused.
    auto generated = std::make_shared<Waveform>("g", Waveform::eGEN, constants);
    EXPECT_THROW(parser.parse(generated, kVeska), CsvException);
    try {
        parser.parse(nullptr, kVeska);
    } catch (const CsvException& e) {
        EXPECT_EQ(std::string(e.what()), ErrorMessages::text(232));
    }
}

TEST_F(CsvWaveFileTest, ExceptionText)
{
    // An empty message falls back to the class text; formatCsvMessage fills in the file name and
    // the line.
    EXPECT_STREQ(CsvException("").what(), "CSV Exception");
    EXPECT_EQ(formatCsvMessage(37, "f.csv", 4), "value in CSV file 'f.csv' (line 4) out of range");
    EXPECT_EQ(formatCsvMessage(38, "f.csv", 4), "CSV file 'f.csv' exists but is empty");
}

TEST_F(CsvWaveFileTest, SecondCompileTakesTheWaveFromTheDiskCache)
{
    // Both parsers share this cache folder, so the second can find what the first stored.
    const auto cacheDir = (folder / "cache").string();
    const std::string path = write("% Time (s),a,b\n0,0.1,0.2\n1,0.3,0.4\n");
    Signal first;
    {
        // The inner block destroys the first parser before the second is made, so the second
        // compile works from a separate instance.
        CachedParser firstCompile(1 << 20, cacheDir);
        auto w = wave(path);
        firstCompile.parse(w, kVeska);
        // The test expects a five-character digest on the file record after a parse with a cache.
        EXPECT_EQ(w->fileName->sha1.size(), 5u);
        EXPECT_EQ(w->fileName->format, 2);
        // Kept so the cached load can be compared with the parsed result.
        first = w->signal;
    }
    CachedParser secondCompile(1 << 20, cacheDir);
    auto w = wave(path);
    secondCompile.parse(w, kVeska);
    EXPECT_EQ(w->signal.data, first.data);
    EXPECT_EQ(w->signal.marker, first.marker);
    EXPECT_EQ(w->signal.markerBits, first.markerBits);
    EXPECT_EQ(w->signal.channels, 2);
    EXPECT_EQ(w->signal.length, 2u);
    // The text was not read, so the layout it would have found is unknown.
    EXPECT_EQ(w->fileName->format, 0);
    EXPECT_EQ(w->fileName->channelsInColumns, 1);
    EXPECT_EQ(w->fileName->integerSamples, 1);
}

TEST_F(CsvWaveFileTest, CachedWaveWithoutMarkerBitsIsAMiss)
{
    const auto cacheDir = (folder / "cache").string();
    const std::string path = write("0.25\n0.5\n");
    {
        // Stores an entry under the file's real digest, but with empty marker bits and made-up
        // samples; the block ends before the reader opens the folder.
        WaveDiskCache damaged(1 << 20, cacheDir);
        const auto digest = damaged.fileDigest(path);
        damaged.store(path, digest, 1, Bytes{}, 0, std::vector<double>{0.9, 0.9, 0.9}, Bytes(3, 0));
    }
    CachedParser reader(1 << 20, cacheDir);
    auto w = wave(path);
    // The entry counts as a miss and the text is parsed, so the 0.9 samples never appear.
    reader.parse(w, kVeska);
    EXPECT_EQ(w->signal.data, (std::vector<double>{0.25, 0.5}));
    EXPECT_EQ(w->signal.channels, 1);
}

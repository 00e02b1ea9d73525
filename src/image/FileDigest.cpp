/*
 * Hashes a file's bytes with SHA-1, reading it in 1024-byte blocks, and turns the resulting 32-bit
 * words into lower-case hexadecimal text, eight digits per word.
 */
#include "image/FileDigest.hpp"

#include "support/InputFile.hpp"

#include <boost/uuid/detail/sha1.hpp>

namespace velora {

std::vector<uint32_t> fileSha1(const std::string& path)
{
    boost::uuids::detail::sha1 hash;
    std::ifstream in = openInputFile(path, std::ios::binary);
    char block[1024];
    // The loop stops at end of file or on any read failure; a last short block still counts
    // because gcount gives the bytes actually read.
    while (in.good()) {
        in.read(block, sizeof block);
        if (in.gcount() > 0) {
            hash.process_bytes(block, static_cast<std::size_t>(in.gcount()));
        }
    }
    boost::uuids::detail::sha1::digest_type digest;
    hash.get_digest(digest);
    return std::vector<uint32_t>(std::begin(digest), std::end(digest));
}

std::vector<uint32_t> fileSha1Words(const std::string& path) { return fileSha1(path); }

std::string sha1ToHex(const std::vector<uint32_t>& words)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(words.size() * 8);
    for (uint32_t word : words) {
        // Most significant nibble first, so the word 0x0000ABCD becomes "0000abcd".
        for (int shift = 28; shift >= 0; shift -= 4) {
            text.push_back(kDigits[(word >> shift) & 0xF]);
        }
    }
    return text;
}

}  // namespace velora

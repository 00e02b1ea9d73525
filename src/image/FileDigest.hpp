#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velora {

// SHA-1 of a file's bytes as the five state words H0..H4. A file that cannot
// be opened or read is hashed over the bytes read so far, so a missing file
// gives the digest of empty input.
std::vector<uint32_t> fileSha1(const std::string& path);

// The digest that keys the wave-file cache; the same as fileSha1.
std::vector<uint32_t> fileSha1Words(const std::string& path);

// Each word as eight lower-case hexadecimal digits, concatenated: the usual
// 40-character text for a full digest.
std::string sha1ToHex(const std::vector<uint32_t>& words);

}  // namespace velora

#pragma once

#include <cstdint>
#include <string>

namespace velora {

// A release version as the image's version sections carry it.
struct Version {
    uint64_t major = 0;
    uint64_t minor = 0;
    uint64_t revision = 0;

    // Major in bits 24-31, minor in bits 16-23, the low 16 bits of the
    // revision in bits 0-15 (for minor below 256; wider values overlap).
    uint32_t packed() const noexcept;

    // "major.minor.revision"; missing parts are 0, and any part that is not
    // an unsigned decimal number (empty, signed, too large) makes all three 0.
    // Parts after the third are ignored.
    static Version fromString(const std::string& text);

    friend bool operator==(const Version&, const Version&) = default;
};

// This build's version: the same three numbers as the module's __version__.
Version ownVersion();

}  // namespace velora

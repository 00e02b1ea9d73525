/*
 * Compares and hashes signature texts as if every "cvar" and "const" in them read "var", without
 * building the rewritten text. SignatureReader yields that read form one character at a time.
 * sameParameterTypes walks two readers in step, and parameterTypesHash feeds one reader's
 * characters into a 64-bit FNV-1a hash, so texts the comparison finds alike hash alike.
 */
#include "frontend/SignatureMatching.hpp"

#include <string_view>

namespace velora {

namespace {

// Steps through a signature text as it reads, a character at a time: a
// "cvar" or "const" gives the characters of "var".
class SignatureReader {
public:
    explicit SignatureReader(std::string_view text) : text_(text) {}

    // The next character, or false at the end.
    bool next(char& character)
    {
        // The rest of a replacement comes before any further text.
        if (!pending_.empty()) {
            character = pending_.front();
            pending_.remove_prefix(1);
            return true;
        }
        if (at_ == text_.size()) {
            return false;
        }
        if (text_[at_] == 'c') {
            const std::string_view rest = text_.substr(at_);
            // For "constx" the reader skips 5 characters and returns 'v' here, then "ar" from
            // pending_, then 'x'.
            const std::size_t replaced = rest.starts_with("cvar") ? 4 : rest.starts_with("const") ? 5 : 0;
            if (replaced != 0) {
                at_ += replaced;
                pending_ = "ar";
                character = 'v';
                return true;
            }
        }
        character = text_[at_++];
        return true;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    std::string_view pending_;
};

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

uint64_t mixed(uint64_t hash, char character)
{
    // The byte goes in as unsigned, so a negative char mixes as 128 to 255.
    return (hash ^ static_cast<unsigned char>(character)) * kFnvPrime;
}

}  // namespace

bool sameParameterTypes(std::string_view first, std::string_view second)
{
    // Identical texts need no walk.
    if (first == second) {
        return true;
    }
    SignatureReader left(first);
    SignatureReader right(second);
    char a = 0;
    char b = 0;
    while (true) {
        const bool moreLeft = left.next(a);
        const bool moreRight = right.next(b);
        // One read form ended before the other, so they differ in length.
        if (moreLeft != moreRight) {
            return false;
        }
        if (!moreLeft) {
            return true;
        }
        if (a != b) {
            return false;
        }
    }
}

uint64_t parameterTypesHash(std::string_view signature)
{
    uint64_t hash = kFnvOffset;
    SignatureReader reader(signature);
    for (char character = 0; reader.next(character);) {
        hash = mixed(hash, character);
    }
    return hash;
}

}  // namespace velora

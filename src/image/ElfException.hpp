#pragma once

#include <exception>
#include <string>

namespace velora {

// A file that is not the ELF image this system reads: "ELF Exception", then
// ": " and the reason when there is one.
class ElfException : public std::exception {
public:
    explicit ElfException(const std::string& text = {});

    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace velora

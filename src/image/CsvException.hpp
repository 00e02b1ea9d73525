#pragma once

#include <exception>
#include <string>

namespace velora {

// A CSV wave file that cannot be read; the message names the file.
class CsvException : public std::exception {
public:
    explicit CsvException(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override { return message_.empty() ? "CSV Exception" : message_.c_str(); }

private:
    std::string message_;
};

// The catalogue text of a CSV message with the file name as %1% and, where
// the text has a place for it, the line as %2%.
std::string formatCsvMessage(int id, const std::string& fileName, std::size_t line);

}  // namespace velora

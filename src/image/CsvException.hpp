#pragma once

#include "support/MessageException.hpp"

#include <exception>
#include <string>

namespace velora {

// A CSV wave file that cannot be read; the message names the file.
class CsvException : public MessageException {
public:
    explicit CsvException(std::string message) : MessageException(std::move(message), "CSV Exception") {}
};

// The catalogue text of a CSV message with the file name as %1% and, where
// the text has a place for it, the line as %2%.
std::string formatCsvMessage(int id, const std::string& fileName, std::size_t line);

}  // namespace velora

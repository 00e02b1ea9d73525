#pragma once

#include <string>

namespace velora {

// The values of the Ordo number literals. Every constant reaches the parser
// as a double. The argument is the digits as matched by the scanner.

// Hexadecimal digits (after "0x"), read as an unsigned 32-bit number; longer
// values keep their low 32 bits.
double hexLiteralValue(const char* digits);

// Binary digits (after "0b"), read as an unsigned 64-bit number. More than
// 64 significant digits throw std::out_of_range "stoull argument out of range";
// the scanner asks binaryLiteralFits first.
double binaryLiteralValue(const char* digits);

// At most 64 significant binary digits (after "0b").
bool binaryLiteralFits(const char* digits);

// The message for a whole binary literal ("0b" included) that does not fit.
std::string binaryLiteralTooLong(const char* literal);

// Decimal digits (leading zeros do not make it octal), read as an unsigned
// 32-bit number; longer values keep their low 32 bits.
double decimalLiteralValue(const char* digits);

// A decimal number with a point or an exponent.
double realLiteralValue(const char* text);

}  // namespace velora

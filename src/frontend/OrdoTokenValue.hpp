#pragma once

namespace velora {

class Expression;

// The semantic value of one token or grammar symbol, shared by the scanner
// and both Ordo parsers: a number for CONSTANT, the matched text for
// IDENTIFIER and STRING_LITERAL (valid until the next token is scanned), a
// syntax-tree node for every nonterminal.
union OrdoTokenValue {
    double number;
    const char* text;
    Expression* node;
};

}  // namespace velora

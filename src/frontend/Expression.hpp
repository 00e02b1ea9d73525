#pragma once

#include "frontend/VarType.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velora {

enum class ExpressionKind : int32_t {
    eCOMMAND = 0,
    eFUNCTION = 1,
    eFUNCTIONCALL = 2,
    eVARIABLE = 3,
    eOPERATOR = 4,
    eARRAY = 5,
    eARGLIST = 6,
    eDECLLIST = 7,
    ePARAMLIST = 8,
    eSTMTLIST = 9,
    eLABEL = 10,  // never built by the parser
    eVARIABLETYPE = 11,
    eVALUE = 12,
};

enum class ExpressionCommand : int32_t {
    eIF = 0,
    eIFELSE = 1,
    eSWITCH = 2,
    eCASE = 3,
    eFOR = 4,
    eWHILE = 5,
    eDOWHILE = 6,
    eREPEAT = 7,
    eCONDEXPR = 8,
    eCONTINUE = 9,
    eBREAK = 10,
    eRETURN = 11,
    eNEG = 12,  // unary minus
    ePOS = 13,  // unary plus
    eINV = 14,  // bitwise not
    eNOT = 15,  // logical not
    eNOCMD = 16,
};

enum class ExpressionOperator : int32_t {
    ePLUS = 0,          // +
    eMINUS = 1,         // -
    eMULTIPLY = 2,      // *
    eDIVIDE = 3,        // /
    eMODULO = 4,        // %
    eSHIFTRIGHT = 5,    // >>
    eSHIFTLEFT = 6,     // <<
    eGREATER = 7,       // >
    eLESS = 8,          // <
    eLESSEQUAL = 9,     // <=
    eGREATEREQUAL = 10, // >=
    eEQUAL = 11,        // ==
    eNOTEQUAL = 12,     // !=
    eINCREMENT = 13,    // ++
    eDECREMENT = 14,    // --
    eAND = 15,          // &
    eOR = 16,           // |
    eXOR = 17,          // ^
    eLOGICALAND = 18,   // &&
    eLOGICALOR = 19,    // ||
    eASSIGN = 20,       // =
    eNONE = 21,
};

// One node of the syntax tree. Every statement, declaration and expression of
// an Ordo program is an Expression; the children's order is fixed per kind.
class Expression {
public:
    enum Direction : int32_t {
        IN = 0,  // written: the target of an assignment
        OUT = 1,
        INOUT = 2,  // read
    };

    Expression() = default;
    // Copies every field; the copy shares the children with the original.
    Expression(const Expression&) = default;
    Expression& operator=(const Expression&) = default;
    // Releases the subtree without recursion, so that very long chains
    // (a + b + c + ..., long statement lists) cannot exhaust the stack.
    ~Expression();

    // The enumerator's name ("eOPERATOR"); empty for a value outside the enumeration.
    static std::string kindName(ExpressionKind kind);
    // The enumerator's name ("eIF"); empty for a value outside the enumeration.
    static std::string commandName(ExpressionCommand command);
    // The operator's symbol (">>"); empty for eNONE and values outside the enumeration.
    static std::string operatorName(ExpressionOperator op);

    ExpressionKind kind = ExpressionKind::eCOMMAND;
    // 2 on literals and call nodes, 1 on assignment targets; nothing reads it.
    int32_t mark = 0;
    int32_t line = 0;
    double number = 0.0;
    // An identifier, or a string literal as written, quotes included.
    std::string text;
    // An entry may be null (an empty statement, an absent operand).
    std::vector<std::shared_ptr<Expression>> children;
    ExpressionOperator op = ExpressionOperator::eNONE;
    ExpressionCommand command = ExpressionCommand::eNOCMD;
    VarType varType = VarType::eNOTYPE;
    Direction direction = INOUT;
};

// A copy that shares nothing with the source; null stays null. User-function
// calls expand a fresh copy of the function body.
std::shared_ptr<Expression> deepCopyExpression(const std::shared_ptr<Expression>& source);

}  // namespace velora

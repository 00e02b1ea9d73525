#pragma once

#include "frontend/Symbol.hpp"
#include "frontend/VarType.hpp"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace velora {

enum class ExpressionKind : int8_t {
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

enum class ExpressionCommand : int8_t {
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

enum class ExpressionOperator : int8_t {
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

class Expression;

// A node somebody else owns: a syntax tree's arena (SyntaxTree) while a
// compile runs, or a caller's own node. Made from a raw pointer or from a
// shared pointer alike; it owns nothing and costs what a pointer costs.
class ExpressionRef {
public:
    ExpressionRef() = default;
    ExpressionRef(std::nullptr_t) {}
    ExpressionRef(Expression* node) : node_(node) {}
    ExpressionRef(const std::shared_ptr<Expression>& node) : node_(node.get()) {}

    Expression* get() const { return node_; }
    Expression* operator->() const { return node_; }
    Expression& operator*() const { return *node_; }
    operator Expression*() const { return node_; }

private:
    Expression* node_ = nullptr;
};

// The children of a node: pointers to nodes, in a fixed order per kind; an
// entry may be null. A tree's nodes keep their pointers in a range of the
// tree's arena (SyntaxTree); a list filled any other way keeps them on the
// heap. A list costs a node one word: the count rides in the top bits of the
// pointer (user-space addresses need only the low 48), except for a long
// list or one on the heap, which keeps its count in a slot before its first
// entry. The capacity follows from the size: 1, 2, then the next power of two.
class ExpressionList {
public:
    ExpressionList() = default;
    ExpressionList(std::initializer_list<ExpressionRef> items);
    ExpressionList(const ExpressionList& other);
    ExpressionList(ExpressionList&& other) noexcept;
    ExpressionList& operator=(const ExpressionList& other);
    ExpressionList& operator=(ExpressionList&& other) noexcept;
    ExpressionList& operator=(std::initializer_list<ExpressionRef> items);
    ~ExpressionList()
    {
        if ((bits_ & kOwned) != 0) {
            releaseHeap();
        }
    }

    std::size_t size() const
    {
        return (bits_ & (kCounted | kValue)) == kCounted ? reinterpret_cast<uintptr_t>(items()[-1])
                                                         : bits_ >> kCountShift;
    }
    bool empty() const { return size() == 0; }
    Expression* operator[](std::size_t index) const { return items()[index]; }
    // Throws std::out_of_range beyond the end.
    Expression* at(std::size_t index) const;
    Expression* const* begin() const { return items(); }
    Expression* const* end() const { return items() + size(); }

    void push_back(ExpressionRef item);
    // Keeps the first `count` entries.
    void truncate(std::size_t count);

    // The slots a list of `size` entries has room for.
    static std::size_t capacityFor(std::size_t size)
    {
        std::size_t capacity = 1;
        while (capacity < size) {
            capacity *= 2;
        }
        return capacity;
    }
    // Whether slots at this address can carry a count in the pointer's top bits.
    static bool addressFitsInline(const void* slots)
    {
        return (reinterpret_cast<uintptr_t>(slots) & ~kAddressMask) == 0;
    }

private:
    friend class SyntaxTree;
    friend class Expression;
    static constexpr unsigned kCountShift = 48;
    static constexpr uintptr_t kOwned = 1;    // the slots (or the number) are on the heap and go with the node
    static constexpr uintptr_t kCounted = 2;  // the count is in the slot before the first entry
    // A node without children keeps its name or number in the list's word
    // instead: a Symbol pointer, or with kNumber a pointer to the number.
    static constexpr uintptr_t kValue = 4;
    static constexpr uintptr_t kNumber = 2;
    static constexpr uintptr_t kAddressMask = ((uintptr_t{1} << kCountShift) - 1) & ~uintptr_t{7};

    Expression** items() const { return reinterpret_cast<Expression**>(bits_ & kAddressMask); }
    // Owns heap slots for its entries.
    bool owned() const { return (bits_ & (kOwned | kValue)) == kOwned; }
    bool holdsSymbol() const { return (bits_ & (kValue | kNumber)) == kValue; }
    bool holdsNumber() const { return (bits_ & (kValue | kNumber)) == (kValue | kNumber); }
    // The number stays where it is (a tree's) unless `owned`.
    void holdNumber(double* number, bool owned)
    {
        releaseOwned();
        bits_ = reinterpret_cast<uintptr_t>(number) | kValue | kNumber | (owned ? kOwned : 0);
    }
    void holdSymbol(const Symbol* symbol)
    {
        releaseOwned();
        bits_ = reinterpret_cast<uintptr_t>(symbol) | kValue;
    }
    const void* value() const { return reinterpret_cast<const void*>(bits_ & kAddressMask); }
    // `items` has a leading count slot when `counted`.
    void set(Expression** items, std::size_t size, bool owned, bool counted)
    {
        bits_ = reinterpret_cast<uintptr_t>(items) | (owned ? kOwned : 0);
        if (counted) {
            bits_ |= kCounted;
            items[-1] = reinterpret_cast<Expression*>(static_cast<uintptr_t>(size));
        } else {
            bits_ |= static_cast<uintptr_t>(size) << kCountShift;
        }
    }
    void setSize(std::size_t size) { set(items(), size, owned(), (bits_ & kCounted) != 0); }
    // A value gives way to entries: the list is then empty.
    void dropValue()
    {
        if ((bits_ & kValue) != 0) {
            releaseOwned();
        }
    }
    void releaseOwned()
    {
        if ((bits_ & kOwned) != 0) {
            releaseHeap();
        }
        bits_ = 0;
    }
    // Frees the heap slots or the heap number the list owns.
    void releaseHeap();
    void reserveOnHeap(std::size_t capacity);

    uintptr_t bits_ = 0;
};

// One node of the syntax tree. Every statement, declaration and expression of
// an Ordo program is an Expression; the children's order is fixed per kind.
// A large program has hundreds of thousands of them, so a node is 16 bytes: a
// name (a pointer to the tree's interned Symbol) or a number (a pointer to
// the tree's copy) takes the word of the children a leaf does not have, and
// the children's count rides with their pointer.
class Expression {
public:
    enum Direction : uint8_t {
        IN = 0,  // written: the target of an assignment
        OUT = 1,
        INOUT = 2,  // read
    };

    Expression() : op(ExpressionOperator::eNONE), mark(0), command(ExpressionCommand::eNOCMD), direction(INOUT),
                   varType(VarType::eNOTYPE)
    {
    }
    // Copies every field; the copy points at the same children as the original.
    Expression(const Expression&) = default;
    Expression& operator=(const Expression&) = default;

    // The enumerator's name ("eOPERATOR"); empty for a value outside the enumeration.
    static std::string kindName(ExpressionKind kind);
    // The enumerator's name ("eIF"); empty for a value outside the enumeration.
    static std::string commandName(ExpressionCommand command);
    // The operator's symbol (">>"); empty for eNONE and values outside the enumeration.
    static std::string operatorName(ExpressionOperator op);

    // The value of a number literal; 0 on a node with a name or children.
    double number() const
    {
        return children.holdsNumber() ? *static_cast<const double*>(children.value()) : 0.0;
    }
    // A node without children only: the number takes the children's word.
    // A tree's nodes keep their numbers in the tree (SyntaxTree::setNumber).
    void setNumber(double value);
    // An identifier, or a string literal as written, quotes included; empty
    // on a node without a name.
    const std::string& text() const;
    // The interned name, null on a node without one.
    const Symbol* symbol() const
    {
        return children.holdsSymbol() ? static_cast<const Symbol*>(children.value()) : nullptr;
    }
    // The symbol must outlive the node: a tree's own, or the caller's. A
    // node without children only: the name takes the children's word.
    void setSymbol(const Symbol* symbol)
    {
        if (symbol == nullptr) {
            setNumber(0.0);
            return;
        }
        children.holdSymbol(symbol);
    }

    // The kinds, the flags and the declared type share the first 4 bytes:
    // each field is as wide as its largest value needs.
    ExpressionKind kind = ExpressionKind::eCOMMAND;
    ExpressionOperator op : 6;
    // 2 on literals and call nodes, 1 on assignment targets; nothing reads it.
    uint8_t mark : 2;
    ExpressionCommand command : 6;
    Direction direction : 2;
    VarType varType : 4;
    int32_t line = 0;
    // An entry may be null (an empty statement, an absent operand). A node
    // with a name or a number has no children: they share this word.
    ExpressionList children;
};

// A copy in a tree of its own that shares nothing with the source; null
// stays null. The result owns its tree.
std::shared_ptr<Expression> deepCopyExpression(ExpressionRef source);

}  // namespace velora

#pragma once

#include "frontend/Symbol.hpp"
#include "frontend/VarType.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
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
    eVALUE = 12,  // the last: Expression.cpp names each kind up to it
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
    eNOCMD = 16,  // the last: Expression.cpp names each command up to it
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
    eNONE = 21,  // the last: Expression.cpp gives each operator its text up to it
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
// entry may be null. A list costs a node one word, in one of three forms:
// - A pair: most nodes have one or two children (operators, array elements,
//   calls, ifs and whiles), made just before them in the same tree, so the
//   word holds each child as its distance from the list in 8-byte steps, 30
//   bits each, and no slots are needed at all. Such a list means something
//   only where it stands: a copy or a move takes its pointers to the heap.
// - Slots in a tree's arena (SyntaxTree): the count rides in the top bits of
//   the pointer (user-space addresses need only the low 48), except for a
//   long list, which keeps its count in a slot before its first entry.
// - Slots on the heap, for a list filled any other way; counted the same.
// The capacity of slots follows from the size: 1, 2, then the next power of two.
class ExpressionList {
public:
    // Reads the entries in order; an entry is a pointer, null for an empty one.
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Expression*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Expression*;

        iterator() = default;
        iterator(const ExpressionList* list, std::size_t index) : list_(list), index_(index) {}
        Expression* operator*() const { return (*list_)[index_]; }
        iterator& operator++()
        {
            ++index_;
            return *this;
        }
        iterator operator++(int)
        {
            iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const iterator& other) const { return index_ == other.index_; }
        bool operator!=(const iterator& other) const { return index_ != other.index_; }

    private:
        const ExpressionList* list_ = nullptr;
        std::size_t index_ = 0;
    };
    using const_iterator = iterator;

    ExpressionList() = default;
    ExpressionList(std::initializer_list<ExpressionRef> items);
    ExpressionList(const ExpressionList& other);
    // A pair is copied to the heap, which may throw.
    ExpressionList(ExpressionList&& other);
    ExpressionList& operator=(const ExpressionList& other);
    ExpressionList& operator=(ExpressionList&& other);
    ExpressionList& operator=(std::initializer_list<ExpressionRef> items);
    ~ExpressionList()
    {
        if (ownsHeap()) {
            releaseHeap();
        }
    }

    std::size_t size() const
    {
        const uintptr_t tag = bits_ & kTagMask;
        if (tag == kPair) {
            return 1 + ((bits_ & kSecond) >> 3);
        }
        if (tag == kSlots) {
            return bits_ >> kCountShift;
        }
        if (tag == kCountedSlots || tag == kHeapSlots) {
            return reinterpret_cast<uintptr_t>(items()[-1]);
        }
        return 0;  // a name or a number
    }
    bool empty() const { return size() == 0; }
    Expression* operator[](std::size_t index) const
    {
        return (bits_ & kTagMask) == kPair ? pairEntry(index) : items()[index];
    }
    // Throws std::out_of_range beyond the end.
    Expression* at(std::size_t index) const;
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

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
    // The low three bits tell the form.
    static constexpr uintptr_t kTagMask = 7;
    static constexpr uintptr_t kSlots = 0;         // a tree's slots, count in the top bits
    static constexpr uintptr_t kPair = 1;          // one or two distances, no slots
    static constexpr uintptr_t kCountedSlots = 2;  // a tree's slots, count in front
    static constexpr uintptr_t kHeapSlots = 3;     // heap slots, count in front
    // A node without children keeps its name or number in the list's word
    // instead: a Symbol pointer, the number itself when its three lowest
    // bits are clear (every integer a program is likely to write), or else a
    // pointer to the number.
    static constexpr uintptr_t kSymbol = 4;
    static constexpr uintptr_t kInlineNumber = 5;
    static constexpr uintptr_t kTreeNumber = 6;
    static constexpr uintptr_t kHeapNumber = 7;
    static constexpr uintptr_t kAddressMask = ((uintptr_t{1} << kCountShift) - 1) & ~kTagMask;
    // A pair: whether it has a second entry, and where its distances sit.
    static constexpr uintptr_t kSecond = 8;
    static constexpr unsigned kFirstShift = 4;
    static constexpr unsigned kSecondShift = 34;
    static constexpr unsigned kDistanceBits = 30;

    Expression** items() const { return reinterpret_cast<Expression**>(bits_ & kAddressMask); }
    uintptr_t tag() const { return bits_ & kTagMask; }
    bool isPair() const { return tag() == kPair; }
    // Owns heap slots for its entries.
    bool owned() const { return tag() == kHeapSlots; }
    bool holdsSymbol() const { return tag() == kSymbol; }
    bool holdsNumber() const { return (bits_ & kSymbol) != 0 && tag() != kSymbol; }
    double heldNumber() const
    {
        return tag() == kInlineNumber ? std::bit_cast<double>(bits_ & ~kTagMask) : *static_cast<const double*>(value());
    }
    // Keeps the number in the word when it fits there.
    bool holdInline(double number)
    {
        const auto bits = std::bit_cast<uintptr_t>(number);
        if ((bits & kTagMask) != 0) {
            return false;
        }
        releaseOwned();
        bits_ = bits | kInlineNumber;
        return true;
    }
    // Heap slots or a heap number, which go with the list.
    bool ownsHeap() const { return (bits_ & kHeapSlots) == kHeapSlots; }
    Expression* pairEntry(std::size_t index) const
    {
        // Sign-extends the entry's 30 bits into a distance in bytes: the
        // three bits below the entry come along and are cleared.
        const uintptr_t field = index == 0 ? bits_ << (64 - kSecondShift) : bits_;
        const auto bytes = (static_cast<intptr_t>(field) >> (kSecondShift - 3)) & ~intptr_t{7};
        if (bytes == 0) {
            return nullptr;
        }
        return reinterpret_cast<Expression*>(reinterpret_cast<uintptr_t>(this) + static_cast<uintptr_t>(bytes));
    }
    // The distance of the entry from this list as a pair stores it; false
    // when it is too far away to be stored so. No entry can sit at the
    // list's own address (inside its node), so a distance of 0 is free to
    // stand for null.
    bool pairDistance(const Expression* entry, uintptr_t& field) const
    {
        if (entry == nullptr) {
            field = 0;
            return true;
        }
        const uintptr_t bytes = reinterpret_cast<uintptr_t>(entry) - reinterpret_cast<uintptr_t>(this);
        // A multiple of 8 in [-2^32, 2^32): 30 bits of 8-byte steps.
        constexpr uintptr_t kHalfRange = uintptr_t{1} << (kDistanceBits + 2);
        constexpr uintptr_t kOutside = ~(2 * kHalfRange - 1) | 7;
        if (((bytes + kHalfRange) & kOutside) != 0) {
            return false;
        }
        field = (bytes >> 3) & ((uintptr_t{1} << kDistanceBits) - 1);
        return true;
    }
    // Makes the list the pair (first, second) of `count` entries, 1 or 2;
    // false, leaving it as it was, when an entry is too far away.
    bool setPair(const Expression* first, const Expression* second, std::size_t count)
    {
        uintptr_t firstField = 0;
        uintptr_t secondField = 0;
        if (!pairDistance(first, firstField) || (count == 2 && !pairDistance(second, secondField))) {
            return false;
        }
        releaseOwned();
        bits_ = kPair | (count == 2 ? kSecond : 0) | firstField << kFirstShift | secondField << kSecondShift;
        return true;
    }
    // The number stays where it is (a tree's) unless `owned`.
    void holdNumber(double* number, bool owned)
    {
        releaseOwned();
        bits_ = reinterpret_cast<uintptr_t>(number) | (owned ? kHeapNumber : kTreeNumber);
    }
    void holdSymbol(const Symbol* symbol)
    {
        releaseOwned();
        bits_ = reinterpret_cast<uintptr_t>(symbol) | kSymbol;
    }
    const void* value() const { return reinterpret_cast<const void*>(bits_ & kAddressMask); }
    // `items` has a leading count slot when `counted`; heap slots always have.
    void set(Expression** items, std::size_t size, bool owned, bool counted)
    {
        bits_ = reinterpret_cast<uintptr_t>(items);
        if (owned || counted) {
            bits_ |= owned ? kHeapSlots : kCountedSlots;
            items[-1] = reinterpret_cast<Expression*>(static_cast<uintptr_t>(size));
        } else {
            bits_ |= static_cast<uintptr_t>(size) << kCountShift;
        }
    }
    // Slots only.
    void setSize(std::size_t size) { set(items(), size, owned(), tag() == kCountedSlots); }
    // A value gives way to entries: the list is then empty.
    void dropValue()
    {
        if ((bits_ & kSymbol) != 0) {
            releaseOwned();
        }
    }
    void releaseOwned()
    {
        if (ownsHeap()) {
            releaseHeap();
        }
        bits_ = 0;
    }
    // Frees the heap slots or the heap number the list owns.
    void releaseHeap();
    void reserveOnHeap(std::size_t capacity);
    // The entries of `other` in heap slots of this list's own.
    void copyEntries(const ExpressionList& other);
    // Puts the entries of `from` (this list or another) in fresh heap slots
    // with room for `capacity`.
    void fillHeap(const ExpressionList& from, std::size_t capacity);

    uintptr_t bits_ = 0;
};

// One node of the syntax tree. Every statement, declaration and expression of
// an Ordo program is an Expression; the children's order is fixed per kind.
// A large program has hundreds of thousands of them, so a node is 16 bytes: a
// name (a pointer to the tree's interned Symbol) or a number (the number
// itself, or a pointer to the tree's copy) takes the word of the children a
// leaf does not have, and one or two children need no more than that word.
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
        return children.holdsNumber() ? children.heldNumber() : 0.0;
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

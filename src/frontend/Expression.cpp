/*
 * Names the syntax tree's kinds, commands and operators, and manages the child list that each node
 * packs into one tagged word. The tag says what the word holds: an owned heap array of children
 * with its count in a leading slot, a pair, a symbol, or a number held inline, on the heap or in
 * the tree. Copies give owned arrays and heap numbers fresh storage, while symbols and tree
 * numbers stay shared. deepCopyExpression rebuilds a whole subtree into a new SyntaxTree, and the
 * returned root shares that tree.
 */
#include "frontend/Expression.hpp"

#include "frontend/SyntaxTree.hpp"
#include "support/NeverDestroyed.hpp"

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace velora {

namespace {

// Sized by their lists; each must name every enumerator, the last one
// included, which the checks below hold them to.
constexpr auto kKindNames = std::to_array<const char*>({
    "eCOMMAND",  "eFUNCTION", "eFUNCTIONCALL", "eVARIABLE", "eOPERATOR",     "eARRAY", "eARGLIST",
    "eDECLLIST", "ePARAMLIST", "eSTMTLIST",    "eLABEL",    "eVARIABLETYPE", "eVALUE",
});

constexpr auto kCommandNames = std::to_array<const char*>({
    "eIF",       "eIFELSE",   "eSWITCH", "eCASE",   "eFOR", "eWHILE", "eDOWHILE", "eREPEAT", "eCONDEXPR",
    "eCONTINUE", "eBREAK",    "eRETURN", "eNEG",    "ePOS", "eINV",   "eNOT",     "eNOCMD",
});

// The empty last symbol belongs to eNONE, so an operator without one reads as "".
constexpr auto kOperatorSymbols = std::to_array<const char*>({
    "+", "-", "*", "/", "%", ">>", "<<", ">", "<", "<=", ">=", "==", "!=", "++", "--", "&", "|", "^", "&&", "||", "=", "",
});

// Each table's length is tied to its enum's last enumerator, so adding an enumerator without
// adding its name fails the build.
static_assert(kKindNames.size() == static_cast<std::size_t>(ExpressionKind::eVALUE) + 1);
static_assert(kCommandNames.size() == static_cast<std::size_t>(ExpressionCommand::eNOCMD) + 1);
static_assert(kOperatorSymbols.size() == static_cast<std::size_t>(ExpressionOperator::eNONE) + 1);

// A negative or too-large index gives an empty string instead of reading past the table: kind 13
// against the 13 kind names gives "".
template <std::size_t N>
std::string nameAt(const std::array<const char*, N>& names, int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= N) {
        return {};
    }
    return names[static_cast<std::size_t>(index)];
}

}  // namespace

// ---------------------------------------------------------------- children

ExpressionList::ExpressionList(std::initializer_list<ExpressionRef> items)
{
    *this = items;
}

ExpressionList::ExpressionList(const ExpressionList& other)
{
    *this = other;
}

ExpressionList::ExpressionList(ExpressionList&& other)
{
    *this = std::move(other);
}

ExpressionList& ExpressionList::operator=(const ExpressionList& other)
{
    if (this != &other) {
        // A copy may be changed on its own, so it gets its own pointers.
        const uintptr_t tag = other.tag();
        // A fresh double, so each list frees only its own.
        if (tag == kHeapNumber) {
            holdNumber(new double(*static_cast<const double*>(other.value())), true);
        } else if (tag == kSymbol || tag == kTreeNumber || tag == kInlineNumber) {
            releaseOwned();
            bits_ = other.bits_;  // a tree's number or a symbol: shared
        } else {
            // A pair or an owned array: the entries are copied into a new heap array.
            copyEntries(other);
        }
    }
    return *this;
}

ExpressionList& ExpressionList::operator=(ExpressionList&& other)
{
    if (this != &other) {
        // A pair's bits cannot be taken over as they stand, so it is copied to the heap and the
        // source emptied.
        if (other.isPair()) {
            // A pair's distances hold only where it stands.
            copyEntries(other);
            other.bits_ = 0;
            return *this;
        }
        releaseOwned();
        // Emptying the source means its release no longer touches what this list now holds.
        bits_ = std::exchange(other.bits_, 0);
    }
    return *this;
}

void ExpressionList::copyEntries(const ExpressionList& other)
{
    if (other.empty()) {
        releaseOwned();
        return;
    }
    fillHeap(other, other.size());
}

void ExpressionList::fillHeap(const ExpressionList& from, std::size_t capacity)
{
    // A heap list keeps its count in a leading slot, wherever the heap is.
    auto* grown = new Expression*[capacityFor(capacity) + 1];
    if (!addressFitsInline(grown)) {
        delete[] grown;
        throw std::bad_alloc();
    }
    // The entries are copied before releaseOwned, because `from` may be this list itself
    // (reserveOnHeap passes *this) and its old array must not go first.
    std::copy(from.begin(), from.end(), grown + 1);
    const std::size_t size = from.size();
    releaseOwned();
    set(grown + 1, size, true, true);
}

ExpressionList& ExpressionList::operator=(std::initializer_list<ExpressionRef> items)
{
    releaseOwned();
    if (items.size() == 0) {
        return *this;
    }
    reserveOnHeap(items.size());
    std::size_t size = 0;
    for (ExpressionRef item : items) {
        this->items()[size++] = item.get();
    }
    setSize(size);
    return *this;
}

void ExpressionList::releaseHeap()
{
    if (owned()) {
        // The array begins one slot before the entries, at the count.
        delete[] (items() - 1);
    } else if (tag() == kHeapNumber) {
        delete static_cast<const double*>(value());
    }
}

void ExpressionList::reserveOnHeap(std::size_t capacity)
{
    // Nothing is reallocated when the rounded capacity of the current size already covers the
    // request.
    if (owned() && capacityFor(capacity) <= capacityFor(size())) {
        return;
    }
    fillHeap(*this, capacity);
}

Expression* ExpressionList::at(std::size_t index) const
{
    if (index >= size()) {
        throw std::out_of_range("ExpressionList::at");
    }
    return (*this)[index];
}

void ExpressionList::push_back(ExpressionRef item)
{
    const std::size_t size = this->size();
    // Grows when the list holds no owned array (a pair, symbol or number) or when the array is
    // full, that is when size equals capacityFor(size).
    if (!owned() || size == capacityFor(size)) {
        reserveOnHeap(size + 1);
    }
    items()[size] = item.get();
    setSize(size + 1);
}

void ExpressionList::truncate(std::size_t count)
{
    if (count >= size()) {
        return;
    }
    // The mask keeps the bits below kSecondShift and clears the kSecond flag, leaving a one-entry
    // pair.
    if (isPair()) {
        // Only the second entry can go; the first goes with it for count 0.
        const uintptr_t kept = bits_ & ((uintptr_t{1} << kSecondShift) - 1) & ~kSecond;
        bits_ = count == 0 ? 0 : kept;
        return;
    }
    // A heap list keeps its storage, and only its count shrinks.
    setSize(count);
}

// ---------------------------------------------------------------- names

// ---------------------------------------------------------------- fields

const std::string& Expression::text() const
{
    // A node without a symbol gets a reference to a string that is never destroyed, so the
    // reference stays valid.
    static const NeverDestroyed<std::string> kNone;
    const Symbol* name = symbol();
    return name != nullptr ? name->name : *kNone;
}

void Expression::setNumber(double value)
{
    // An inline number needs no allocation; only a value that does not fit goes on the heap.
    if (children.holdInline(value)) {
        return;
    }
    children.holdNumber(new double(value), true);
}

std::string Expression::kindName(ExpressionKind kind)
{
    return nameAt(kKindNames, static_cast<int32_t>(kind));
}

std::string Expression::commandName(ExpressionCommand command)
{
    return nameAt(kCommandNames, static_cast<int32_t>(command));
}

std::string Expression::operatorName(ExpressionOperator op)
{
    return nameAt(kOperatorSymbols, static_cast<int32_t>(op));
}

std::shared_ptr<Expression> deepCopyExpression(ExpressionRef source)
{
    if (!source) {
        return nullptr;
    }
    // Walks with an explicit work list: function bodies may hold chains far
    // deeper than the call stack allows.
    auto tree = std::make_unique<SyntaxTree>();
    // The root is imported first; each node taken from the work list then gets its imported
    // children, and each non-null child is queued so its own children are filled later.
    Expression* root = tree->import(*source);
    std::vector<std::pair<Expression*, const Expression*>> work{{root, source.get()}};
    std::vector<Expression*> copies;
    while (!work.empty()) {
        const auto [to, from] = work.back();
        work.pop_back();
        // One buffer serves every node, and null children stay as null slots.
        copies.clear();
        for (const Expression* child : from->children) {
            copies.push_back(child ? tree->import(*child) : nullptr);
            if (child) {
                work.emplace_back(copies.back(), child);
            }
        }
        tree->setChildren(*to, copies.data(), copies.size());
    }
    return SyntaxTree::share(std::move(tree), root);
}

}  // namespace velora
static_assert(sizeof(velora::Expression) <= 16, "a syntax-tree node packs into 16 bytes");

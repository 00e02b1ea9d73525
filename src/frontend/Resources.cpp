/*
 * Holds one scope of a compile: the names it declares, with their types, values and registers, and
 * links to the scope it sits in. Look-ups start in the asking scope and go up the parents,
 * reaching the static scope's predefined names at the root. Each scope keeps a shortcut to a scope
 * further up, checked against a per-thread epoch, so a walk can skip a run of scopes in one step
 * while still noting whether a loop or branch lies on the way. Assignments use that note to refuse
 * a store that depends on one. When the owning scope was made before the running pass, they record
 * an undo in the effect journal. Return values go up to the enclosing function scope, and
 * registers, labels and randomness come from the compile's counters.
 */
#include "frontend/Resources.hpp"

#include "frontend/CompileCounters.hpp"
#include "frontend/EffectJournal.hpp"
#include "frontend/FunctionIndex.hpp"
#include "frontend/ResourcesException.hpp"
#include "frontend/StaticResources.hpp"
#include "support/ErrorMessages.hpp"
#include "support/RecyclingAllocator.hpp"
#include "support/ThreadSpareVector.hpp"
#include "support/ThreadState.hpp"

#include <iterator>
#include <utility>

namespace velora {

namespace {

// The names and the name index of a large scope, kept per thread between
// compiles (see ThreadSpareVector).
constexpr std::size_t kMostSpareScopeBytes = std::size_t{8} << 20;
using SpareVariables = ThreadSpareVector<Resources::Variable, kMostSpareScopeBytes,
                                         Resources::Variables::allocator_type, &ThreadState::spareScopeNames>;

// The epoch of this thread's look-up shortcuts (a compile runs on one
// thread); 0 marks a shortcut never made.
uint64_t& scopeEpoch()
{
    // Every shortcut stores the epoch it was made in. Raising this counter makes all of them stale
    // at once, with no need to visit them.
    return ThreadState::current().scopeEpoch;
}

// Never returns, so a caller can go on using a pointer it has just tested for null.
template <typename... Args>
[[noreturn]] void fail(int id, const Args&... args)
{
    throw ResourcesException(ErrorMessages::format(id, args...));
}

}  // namespace

// A type of its own, so that the header names it without the bound above.
struct Resources::SpareNameSlots
    : ThreadSpareVector<uint64_t, kMostSpareScopeBytes, LargePageAllocator<uint64_t>, &ThreadState::spareNameSlots> {
};

// madeInPass_ is later compared with the running pass in keepsForUndo. The static scope and the
// raw parent pointer used by the shortcut walk are copied only when the parent is still alive.
Resources::Resources(std::string scopeName, std::weak_ptr<Resources> parentScope)
    : name(std::move(scopeName)), parent(std::move(parentScope)), madeInPass_(effectJournal::currentPass())
{
    if (auto locked = parent.lock()) {
        staticScope = locked->staticScope;
        parentScope_ = locked.get();
    }
}

// A scope that some shortcut passes over (spanned_) or stops at (endsRun_) raises the epoch as it
// goes, so that no shortcut is left pointing through or at it. Its names' storage then goes back
// to the thread's spare.
Resources::~Resources()
{
    if (spanned_ || endsRun_) {
        scopesChanged();
    }
    SpareVariables::keep(variables);
}

// ---------------------------------------------------------------- tree

std::shared_ptr<Resources> Resources::createChild(const std::string& suffix)
{
    // The child holds a weak link to this scope. Only a parent that keeps children lists it, so
    // otherwise the returned pointer is the child's only owner.
    auto self = shared_from_this();  // throws std::bad_weak_ptr when not shared
    // The path name is for the scope dump alone, which sees only the
    // children that are kept.
    // Blocks and unrolled passes make and drop a scope each, so scopes come
    // from recycled memory.
    auto child = std::allocate_shared<Resources>(RecyclingAllocator<Resources>(),
                                                 keepsChildren ? name + ":" + suffix : std::string(), self);
    // The child inherits the setting, so a whole subtree either keeps its children or drops them.
    child->keepsChildren = keepsChildren;
    if (keepsChildren) {
        children.push_back(child);
    }
    return child;
}

// Only the first match from the back is erased, and a child that is not listed leaves the list as
// it is.
void Resources::releaseChild(const std::shared_ptr<Resources>& child)
{
    // The child is almost always the newest one.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (*it == child) {
            // std::next(it).base() is the forward iterator to the element that it points at.
            children.erase(std::next(it).base());
            return;
        }
    }
}

// Every shortcut was built along the old chain of parents, so all of them are made stale.
void Resources::setParent(const std::shared_ptr<Resources>& newParent)
{
    parent = newParent;
    parentScope_ = newParent.get();
    scopesChanged();
}

// A plain scope takes the new kind. A scope that already has a kind becomes LoopedBranch, whatever
// kind is given, even the same one again.
void Resources::setScopeKind(ScopeKind newKind)
{
    kind = (kind == ScopeKind::Plain) ? newKind : ScopeKind::LoopedBranch;
    shapeChanged();
}

// A thread without state has never made a shortcut, so there is nothing to invalidate.
void Resources::scopesChanged() noexcept
{
    // Destructors and guards call this: it needs the thread's state only
    // when there is one, as without it no shortcut is left to go stale.
    if (ThreadState* thread = ThreadState::existing()) {
        ++thread->scopeEpoch;
    }
}

// Every look-up that passes a scope asks for its shortcut, which is nearly
// always current: that check stays in the look-up.
inline const Resources::Shortcut& Resources::shortcut()
{
    // A matching epoch means no scope change has happened since the shortcut was made.
    return shortcut_.epoch == scopeEpoch() ? shortcut_ : renewShortcut();
}

// Worked example: A (this) and B are passed and their parent C is a stop. Going up, A's target is
// set to null and B's target to A. At C the walk ends with above = {C}, and C gets endsRun_. Going
// down from B, B gets {C, marked by B}. A's shortcut then gets {C, marked by B or A}, and that is
// the one returned.
const Resources::Shortcut& Resources::renewShortcut()
{
    // Up to the first scope the walk stops at or that has a current
    // shortcut, then the shortcuts from the top down. The way back down is
    // kept in the passed scopes' own stale shortcuts (each names the scope
    // below it), so that the walk needs no list.
    Resources* below = nullptr;
    Resources* scope = this;
    const uint64_t epoch = scopeEpoch();
    Shortcut above{this, epoch, false};
    while (true) {
        // A scope the walk may not pass is where the run ends. Its own shortcut would point at
        // itself.
        if (!scope->passedByWalk()) {
            above = {scope, epoch, false};
            if (below != nullptr) {
                // Only a stop that some passed scope now points at needs to raise the epoch when
                // it is destroyed.
                scope->endsRun_ = true;
            }
            break;
        }
        // A passed scope whose shortcut is already current lets the walk reuse that shortcut's
        // target and mark.
        if (scope->shortcut_.epoch == epoch) {
            above = scope->shortcut_;
            break;
        }
        // This scope's stale shortcut now holds the scope below it. The downward loop follows
        // these links back to this scope, whose stored link is null.
        scope->shortcut_.target = below;
        below = scope;
        scope = scope->parentScope_;
    }
    // Nothing was passed: this scope is itself the stop, or its own shortcut was current.
    if (below == nullptr) {
        shortcut_ = above;
        return shortcut_;
    }
    for (Resources* passed = below; passed != nullptr;) {
        Resources* next = passed->shortcut_.target;
        // The mark builds up from the top of the run down, so each scope's shortcut tells whether
        // it, or any passed scope above it in the run, is a loop or a branch.
        above.marked = above.marked || passed->kind != ScopeKind::Plain;
        passed->shortcut_ = above;
        passed->spanned_ = true;
        passed = next;
    }
    // The downward walk ends at this scope, so its shortcut has just been written.
    return shortcut_;
}

// Only grows the storage. The names keep their positions, so index entries and recorded undo
// positions stay valid.
void Resources::reserveNames(std::size_t count)
{
    if (count <= variables.capacity()) {
        return;
    }
    // The bigger storage is taken from the thread's spare store, and the old storage is handed
    // back to it after the swap.
    Variables room = SpareVariables::take(count);
    room.reserve(count);
    room.insert(room.end(), std::make_move_iterator(variables.begin()), std::make_move_iterator(variables.end()));
    variables.swap(room);
    SpareVariables::keep(room);
    // The name index is given room only for a scope larger than kScannedNames.
    if (count > kScannedNames) {
        nameIndex_.reserve(count);
    }
}

// ---------------------------------------------------------------- lookup

void Resources::clearNameIndex() const
{
    // The index is mutable state, so const look-ups can build it lazily.
    nameIndex_.clear();
    indexed_ = 0;
}

// indexed_ counts the leading positions already in the index. The callback lets enterFirst compare
// the new name with an entry already held under the same hash.
void Resources::indexName(std::size_t position, std::size_t hash) const
{
    const std::string& varName = variables[position].name;
    nameIndex_.enterFirst(hash, static_cast<uint32_t>(position),
                          [&](uint32_t earlier) { return variables[earlier].name == varName; });
    indexed_ = position + 1;
}

void Resources::refreshNameIndex() const
{
    // More names indexed than exist means names were removed, so the index is rebuilt from the
    // start.
    if (indexed_ > variables.size()) {
        clearNameIndex();
    }
    nameIndex_.reserve(variables.size());
    // Only positions added since the last refresh are hashed and entered.
    for (std::size_t i = indexed_; i < variables.size(); ++i) {
        indexName(i, NameKey::hashOf(variables[i].name));
    }
}

Resources::Variable* Resources::findIndexed(const NameKey& key)
{
    if (indexed_ != variables.size()) {
        refreshNameIndex();
    }
    // Names that share a hash are told apart by the full comparison, and a mismatch yields null.
    return nameIndex_.find(key.hash(), [&](uint32_t at) -> Variable* {
        Variable& variable = variables[at];
        return variable.name == key.name ? &variable : nullptr;
    });
}

Resources::Variable* Resources::findHere(const std::string& varName)
{
    return findHere(NameKey(varName));
}

const Resources::Variable* Resources::findHere(const std::string& varName) const
{
    // Both overloads share the one NameKey path. The cast only serves the look-up, which leaves
    // the names as they are.
    return const_cast<Resources*>(this)->findHere(NameKey(varName));
}

Resources::Variable* Resources::getVariable(const std::string& varName)
{
    return findVariable(NameKey(varName));
}

// dependent becomes true when a loop or branch scope lies between this scope and the declaring
// one, both included, or when a call on the way sits in one. owner is left null for predefined or
// unknown names, and for names found through a parent that does its own look-up.
Resources::Variable* Resources::findVariable(const NameKey& key, bool* dependent, Resources** owner)
{
    // The predefined names count the scopes below the root only. A call's
    // scope is never passed by a shortcut, so the walk sees every call on
    // its way.
    bool markedBelow = false;
    bool viaCall = false;
    if (owner != nullptr) {
        *owner = nullptr;
    }
    Resources* scope = this;
    while (true) {
        if (Variable* own = scope->findHere(key)) {
            if (dependent != nullptr) {
                *dependent = markedBelow || scope->kind != ScopeKind::Plain || (viaCall && callersDependent(scope));
            }
            if (owner != nullptr) {
                *owner = scope;
            }
            return own;
        }
        // A scope with a call site belongs to a call, and its callers are checked only when the
        // name is found above it.
        viaCall = viaCall || scope->callSite_ != nullptr;
        Resources* up = scope->liveParent();
        // At the root, the root's own kind does not count, and the name can only be predefined.
        if (up == nullptr) {
            if (dependent != nullptr) {
                *dependent = markedBelow;
            }
            return scope->staticScope ? findPredefined(*scope->staticScope, key) : nullptr;
        }
        // A parent that adds to the plain look-up answers for itself. Dependence is then
        // recomputed with a full walk from this scope.
        if (!up->plainLookup) {
            if (dependent != nullptr) {
                *dependent = isLoopOrBranchDependent(key.name);
            }
            return up->getVariable(key.name);
        }
        // The scope being left counts toward the mark. The shortcut's mark covers the scopes it
        // jumps, up to its target, which is not included.
        markedBelow = markedBelow || scope->kind != ScopeKind::Plain;
        const Shortcut& run = up->shortcut();
        markedBelow = markedBelow || run.marked;
        scope = run.target;
    }
}

bool Resources::callersDependent(const Resources* declaring) const
{
    // Walks up to the declaring scope, not including it, or to the root when that scope is not an
    // ancestor. Each call on the way asks its own call site.
    for (const Resources* scope = this; scope != nullptr && scope != declaring; scope = scope->liveParent()) {
        if (scope->callSite_ != nullptr && scope->callSite_->dependsUpTo(declaring)) {
            return true;
        }
    }
    return false;
}

// Returns false when the declaring scope is never reached, even if loop or branch scopes were seen
// on the way.
bool Resources::dependsUpTo(const Resources* declaring) const
{
    bool marked = false;
    for (const Resources* scope = this; scope != nullptr; scope = scope->liveParent()) {
        marked = marked || scope->kind != ScopeKind::Plain;
        if (scope == declaring) {
            return marked;
        }
        if (scope->callSite_ != nullptr && scope->callSite_->dependsUpTo(declaring)) {
            marked = true;
        }
    }
    return false;
}

bool Resources::existsKey(const NameKey& key) const
{
    // A plain walk by parent with no shortcuts, and no parent does its own look-up here.
    for (const Resources* scope = this;;) {
        if (scope->findHere(key) != nullptr) {
            return true;
        }
        const Resources* up = scope->liveParent();
        if (up == nullptr) {
            return scope->staticScope && scope->staticScope->hasPredefined(key);
        }
        scope = up;
    }
}

bool Resources::exists(const std::string& varName) const
{
    return existsKey(NameKey(varName));
}

// Predefined names count as defined in every scope, not only at the root, which matches the
// duplicate check in admit.
bool Resources::isDefinedHere(const std::string& varName) const
{
    const NameKey key(varName);
    if (findHere(key) != nullptr) {
        return true;
    }
    return staticScope && staticScope->hasPredefined(key);
}

bool Resources::isLoopOrBranchDependent(const std::string& varName) const
{
    // Whether a scope from this one up to the declaring one, both included,
    // is a loop or a branch, or a call on the way stands in one on its own
    // way up to the declaring scope. A name that no scope declares (a
    // predefined or an unknown one) counts the scopes below the root.
    const NameKey key(varName);
    // markedBelow leaves out the scope currently checked, so a name found at the root still counts
    // the root's kind through marked.
    bool markedBelow = false;
    for (const Resources* scope = this;;) {
        const bool marked = scope->kind != ScopeKind::Plain;
        if (scope->findHere(key) != nullptr) {
            return markedBelow || marked || callersDependent(scope);
        }
        const Resources* up = scope->liveParent();
        if (up == nullptr) {
            return markedBelow;
        }
        markedBelow = markedBelow || marked;
        scope = up;
    }
}

// ---------------------------------------------------------------- declarations

std::optional<std::size_t> Resources::admit(const std::string& varName) const
{
    return admit(NameKey(varName));
}

std::optional<std::size_t> Resources::admit(const NameKey& key) const
{
    // Only this scope and the predefined names are checked, so a declaration may shadow a name in
    // an outer scope.
    if (findHere(key) != nullptr || (staticScope && staticScope->hasPredefined(key))) {
        fail(msg::kAlreadyDefined, key.name);
    }
    // The hash already computed for the check is passed on, so append does not hash the name
    // again.
    return key.hashed ? std::optional<std::size_t>(key.hashValue) : std::nullopt;
}

void Resources::append(Variable variable, std::optional<std::size_t> hash)
{
    // A full vector of at least half of SpareVariables::kFrom names grows through SpareVariables
    // instead of push_back's own reallocation.
    if (variables.size() == variables.capacity() && variables.size() >= SpareVariables::kFrom / 2) {
        SpareVariables::growInto(variables);
    }
    variables.push_back(std::move(variable));
    shapeChanged();
    // The check hashed the name already: index it with that hash.
    if (hash && nameIndex_.slotCount() != 0 && indexed_ + 1 == variables.size()) {
        indexName(variables.size() - 1, *hash);
    }
}

void Resources::declare(Variable variable)
{
    const std::optional<std::size_t> hash = admit(variable.name);
    append(std::move(variable), hash);
}

void Resources::addVar(const std::string& varName, ValueKind valueKind)
{
    // Checked before taking a register, so a refused name consumes none.
    const std::optional<std::size_t> hash = admit(varName);
    // The stored kind is eNONE whatever is passed, and only the flag after the name depends on
    // valueKind being eARG.
    append({VarType::eVAR, ValueKind::eNONE, Value(int32_t{0}), AsmRegister(newRegister()), varName,
            valueKind == ValueKind::eARG},
           hash);
}

void Resources::addConst(const std::string& varName, ValueKind valueKind)
{
    declare({VarType::eCONST, valueKind, Value(int32_t{0}), AsmRegister(-1), varName,
             valueKind == ValueKind::eARG});
}

void Resources::addCvar(const std::string& varName, ValueKind valueKind)
{
    declare({VarType::eCVAR, valueKind, Value(int32_t{0}), AsmRegister(-1), varName,
             valueKind == ValueKind::eARG});
}

void Resources::addConst(const Symbol& symbol, ValueKind valueKind)
{
    // The symbol's precomputed hash is reused rather than hashing the name again.
    const std::optional<std::size_t> hash = admit(NameKey(symbol.name, symbol.hash));
    append({VarType::eCONST, valueKind, Value(int32_t{0}), AsmRegister(-1), symbol.name, valueKind == ValueKind::eARG},
           hash);
}

void Resources::addCvar(const Symbol& symbol, ValueKind valueKind)
{
    const std::optional<std::size_t> hash = admit(NameKey(symbol.name, symbol.hash));
    append({VarType::eCVAR, valueKind, Value(int32_t{0}), AsmRegister(-1), symbol.name, valueKind == ValueKind::eARG},
           hash);
}

void Resources::addString(const std::string& varName, ValueKind valueKind)
{
    declare({VarType::eSTRING, valueKind, Value(std::string()), AsmRegister(-1), varName,
             valueKind == ValueKind::eARG});
}

void Resources::addWave(const std::string& varName, ValueKind valueKind)
{
    declare({VarType::eWAVE, valueKind, Value(std::string()), AsmRegister(-1), varName, true});
}

void Resources::addWaveValue(const std::string& varName, const std::string& wave)
{
    declare({VarType::eWAVE, ValueKind::eNONE, Value(wave), AsmRegister(-1), varName, true});
    // declare appends, so back() is the new name. Only a scope made before the running pass
    // records the undo.
    if (keepsForUndo()) {
        // Its end puts back the state before the declaration's wave: none.
        recordUndo(*this, variables.back(), {Value(std::string()), AsmRegister(-1), ValueKind::eNONE, true});
    }
}

void Resources::addConstValue(const std::string& varName, double number, ValueKind valueKind)
{
    declare({VarType::eCONST, valueKind, Value(number), AsmRegister(-1), varName, true});
}

// ---------------------------------------------------------------- queries

VarType Resources::getVarType(const std::string& varName)
{
    Variable* variable = lookUp(NameKey(varName));
    // lookUp yields null for a name that no scope declares.
    if (variable == nullptr) {
        fail(msg::kUnknownVariable, varName);
    }
    return variable->type;
}

void Resources::checkVarReadable(const std::string& varName)
{
    Variable* variable = lookUp(NameKey(varName));
    // A missing name and an uninitialized one give the same message.
    if (variable == nullptr || !variable->initialized) {
        fail(msg::kUninitializedVariable, varName);
    }
    if (variable->type == VarType::eSTRING) {
        fail(msg::kCannotReadAs, "string", "var");
    }
}

int Resources::getRegister(const std::string& varName)
{
    Variable* variable = lookUp(NameKey(varName));
    if (variable == nullptr) {
        fail(msg::kUninitializedVariable, varName);
    }
    return registerOf(*variable);
}

int Resources::registerOf(Variable& variable)
{
    // A register that is invalid or numbered 0 counts as not yet given. The fresh one is stored
    // without an undo.
    if (variable.reg.isValid() && variable.reg.number() != 0) {
        return variable.reg.number();
    }
    // Parameters copied into a fresh call scope get their register on first use.
    const int fresh = newRegister();
    variable.reg = AsmRegister(fresh);
    return fresh;
}

std::optional<EvalResultValue> Resources::read(const std::string& varName, bool requireInit, bool checkVar)
{
    return readKey(NameKey(varName), requireInit, checkVar);
}

std::optional<EvalResultValue> Resources::read(const Symbol& symbol, bool requireInit, bool checkVar)
{
    return readKey(NameKey(symbol.name, symbol.hash), requireInit, checkVar);
}

std::optional<EvalResultValue> Resources::readKey(const NameKey& key, bool requireInit, bool checkVar)
{
    const std::string& varName = key.name;
    Variable* variable = lookUp(key);
    if (variable == nullptr) {
        fail(msg::kUnknownVariable, varName);
    }
    switch (variable->type) {
    case VarType::eVAR:
        // For eVAR the init check is controlled by checkVar, not requireInit. The result carries
        // the register and no value.
        if (checkVar && !variable->initialized) {
            fail(msg::kUninitializedVariable, varName);
        }
        return EvalResultValue{VarType::eVAR, ValueKind::eNONE, Value(), AsmRegister(registerOf(*variable))};
    case VarType::eCONST:
    case VarType::eCVAR:
        if (requireInit && !variable->initialized) {
            fail(msg::kUninitializedVariable, varName);
        }
        return EvalResultValue{variable->type, variable->valueKind, variable->value, AsmRegister(-1)};
    case VarType::eSTRING:
        if (requireInit && !variable->initialized) {
            fail(msg::kUninitializedVariable, varName);
        }
        // String and wave values are copied out as text, and a wave also carries its identity.
        return EvalResultValue{variable->type, variable->valueKind, Value(variable->value.toString()),
                               AsmRegister(-1)};
    case VarType::eWAVE:
        if (requireInit && !variable->initialized) {
            fail(msg::kUninitializedVariable, varName);
        }
        return EvalResultValue{variable->type, variable->valueKind, Value(variable->value.toString()),
                               AsmRegister(-1), variable->waveIdentity()};
    // Any other type yields an empty result rather than an error.
    default:
        return std::nullopt;
    }
}

Resources::Variable& Resources::requireInitialized(const std::string& varName, bool requireInit)
{
    Variable* variable = lookUp(NameKey(varName));
    // With requireInit false, an uninitialized name is returned as it is.
    if (variable == nullptr || (requireInit && !variable->initialized)) {
        fail(msg::kUninitializedVariable, varName);
    }
    return *variable;
}

EvalResultValue Resources::getConst(const std::string& varName, bool requireInit)
{
    const Variable& variable = requireInitialized(varName, requireInit);
    // Any type other than eCONST is refused, with the message naming both types.
    if (variable.type != VarType::eCONST) {
        fail(msg::kCannotWriteTo, "const", varTypeName(variable.type));
    }
    return {VarType::eCONST, variable.valueKind, variable.value, AsmRegister(-1)};
}

EvalResultValue Resources::getCvar(const std::string& varName, bool requireInit)
{
    const Variable& variable = requireInitialized(varName, requireInit);
    if (variable.type != VarType::eCVAR) {
        fail(msg::kCannotWriteTo, "CVAR", varTypeName(variable.type));
    }
    return {VarType::eCVAR, variable.valueKind, variable.value, AsmRegister(-1)};
}

EvalResultValue Resources::getString(const std::string& varName, bool requireInit)
{
    const Variable& variable = requireInitialized(varName, requireInit);
    if (variable.type != VarType::eSTRING) {
        fail(msg::kCannotReadAs, varTypeName(variable.type), "string");
    }
    return {VarType::eSTRING, variable.valueKind, Value(variable.value.toString()), AsmRegister(-1)};
}

EvalResultValue Resources::getWave(const std::string& varName, bool requireInit)
{
    const Variable& variable = requireInitialized(varName, requireInit);
    if (variable.type != VarType::eWAVE) {
        fail(msg::kCannotReadAs, varTypeName(variable.type), "wave");
    }
    return {VarType::eWAVE, variable.valueKind, Value(variable.value.toString()), AsmRegister(-1),
            variable.waveIdentity()};
}

// ---------------------------------------------------------------- assignments

template <typename Store>
void Resources::assign(const NameKey& key, VarType type, Store store)
{
    // One walk finds the variable, its scope and whether a loop or branch
    // lies on the way; a scope whose look-up adds to the plain one asks its
    // own way.
    const std::string& varName = key.name;
    bool dependent = false;
    Resources* owner = nullptr;
    // With plainLookup, a single walk fills in dependent and owner. Otherwise the name is fetched
    // by getVariable and dependence is walked separately, and owner stays null so no undo is kept.
    Variable* variable = plainLookup ? findVariable(key, &dependent, &owner) : getVariable(varName);
    if (!plainLookup && variable != nullptr) {
        dependent = isLoopOrBranchDependent(varName);
    }
    if (variable == nullptr) {
        fail(msg::kUninitializedVariable, varName);
    }
    if (variable->type != type) {
        fail(msg::kCannotWriteTo, varTypeName(type), varTypeName(variable->type));
    }
    // Changing a name from inside a loop or branch between here and its scope is refused before
    // anything is stored.
    if (dependent) {
        fail(msg::kCannotModifyDependingOnVar, varTypeName(type));
    }
    // With no owner, or an owner made in the running pass, the store is final and nothing is
    // journalled.
    if (owner == nullptr || !owner->keepsForUndo()) {
        store(*variable);
        variable->initialized = true;
        return;
    }
    // The store replaces the value: the old one moves into the undo. A
    // store that refuses does so before it changes anything.
    KeptVariable kept{std::move(variable->value), variable->reg, variable->valueKind, variable->initialized};
    try {
        store(*variable);
    } catch (...) {
        variable->value = std::move(kept.value);
        throw;
    }
    variable->initialized = true;
    recordUndo(*owner, *variable, std::move(kept));
}

// Pass 0 means no pass is running. Example: a scope made in pass 3 keeps undos during pass 5, but
// one made in pass 5 does not.
bool Resources::keepsForUndo() const
{
    const uint64_t pass = effectJournal::currentPass();
    return pass != 0 && madeInPass_ < pass;
}

void Resources::recordUndo(Resources& owner, const Variable& variable, KeptVariable kept)
{
    // Found again by its scope and position when the pass ends: the scope's
    // names may have moved, and the scope may be gone. Moved back, so that
    // the undo needs no memory.
    effectJournal::record([scope = owner.weak_from_this(),
                           position = static_cast<std::size_t>(&variable - owner.variables.data()),
                           kept = std::move(kept)]() mutable noexcept {
        if (const std::shared_ptr<Resources> alive = scope.lock()) {
            // A scope that is gone, or that no longer has that position, leaves the undo doing
            // nothing.
            if (position < alive->variables.size()) {
                Variable& restored = alive->variables[position];
                restored.value = std::move(kept.value);
                restored.reg = kept.reg;
                restored.valueKind = kept.valueKind;
                restored.initialized = kept.initialized;
            }
        }
    });
}

void Resources::setConst(const std::string& varName, double number, ValueKind valueKind,
                         bool allowRedefine)
{
    setConstKey(NameKey(varName), number, valueKind, allowRedefine);
}

void Resources::setConst(const Symbol& symbol, double number, ValueKind valueKind, bool allowRedefine)
{
    setConstKey(NameKey(symbol.name, symbol.hash), number, valueKind, allowRedefine);
}

void Resources::setConstKey(const NameKey& key, double number, ValueKind valueKind, bool allowRedefine)
{
    assign(key, VarType::eCONST, [&](Variable& variable) {
        // This fails before any field changes, which the restore in assign relies on.
        if (variable.initialized && !allowRedefine) {
            fail(msg::kModifyConst);
        }
        variable.value = Value(number);
        variable.valueKind = valueKind;
    });
}

void Resources::setCvar(const std::string& varName, double number, ValueKind valueKind)
{
    setCvarKey(NameKey(varName), number, valueKind);
}

void Resources::setCvar(const Symbol& symbol, double number, ValueKind valueKind)
{
    setCvarKey(NameKey(symbol.name, symbol.hash), number, valueKind);
}

void Resources::setCvarKey(const NameKey& key, double number, ValueKind valueKind)
{
    // A cvar may be stored again and again, and assign still refuses stores that depend on a loop
    // or branch.
    assign(key, VarType::eCVAR, [&](Variable& variable) {
        variable.value = Value(number);
        variable.valueKind = valueKind;
    });
}

void Resources::setString(const std::string& varName, const std::string& text, ValueKind valueKind)
{
    assign(NameKey(varName), VarType::eSTRING, [&](Variable& variable) {
        variable.value = Value(text);
        variable.valueKind = valueKind;
    });
}

void Resources::setWave(const std::string& varName, const std::string& wave, ValueKind valueKind,
                        uint32_t identity)
{
    assign(NameKey(varName), VarType::eWAVE, [&](Variable& variable) {
        variable.value = Value(wave);
        variable.valueKind = valueKind;
        variable.setWaveIdentity(identity);
    });
}

void Resources::setVarInitialized(const std::string& varName)
{
    setVarInitializedKey(NameKey(varName));
}

void Resources::setVarInitialized(const Symbol& symbol)
{
    setVarInitializedKey(NameKey(symbol.name, symbol.hash));
}

Resources::Variable& Resources::variableOfType(const NameKey& key, VarType type, Resources*& owner)
{
    Variable* variable = plainLookup ? findVariable(key, nullptr, &owner) : getVariable(key.name);
    if (variable == nullptr) {
        fail(msg::kUninitializedVariable, key.name);
    }
    if (variable->type != type) {
        fail(msg::kCannotWriteTo, varTypeName(type), varTypeName(variable->type));
    }
    return *variable;
}

// No dependence check is made here. An undo is recorded only on the first initialization, with
// initialized kept as false.
void Resources::setVarInitializedKey(const NameKey& key)
{
    Resources* owner = nullptr;
    Variable* variable = &variableOfType(key, VarType::eVAR, owner);
    if (!variable->initialized && owner != nullptr && owner->keepsForUndo()) {
        recordUndo(*owner, *variable, {variable->value, variable->reg, variable->valueKind, false});
    }
    variable->initialized = true;
}

bool Resources::namesNoWave(const EvalResultValue& wave)
{
    // An unnamed wave is a wave-typed value with no kind and empty text.
    return wave.varType == VarType::eWAVE && wave.valueKind == ValueKind::eNONE && wave.value.text().empty();
}

void Resources::giveWave(const std::string& varName, const std::string& wave)
{
    giveWaveKey(NameKey(varName), wave);
}

void Resources::giveWave(const Symbol& symbol, const std::string& wave)
{
    giveWaveKey(NameKey(symbol.name, symbol.hash), wave);
}

void Resources::giveWaveKey(const NameKey& key, const std::string& wave)
{
    Resources* owner = nullptr;
    Variable* variable = &variableOfType(key, VarType::eWAVE, owner);
    // The new value is built before the undo is recorded, so a throwing copy leaves no journal
    // entry. The initialized flag is left as it was.
    Value given(wave);
    if (owner != nullptr && owner->keepsForUndo()) {
        recordUndo(*owner, *variable, {variable->value, variable->reg, variable->valueKind, variable->initialized});
    }
    variable->value = std::move(given);
}

// ---------------------------------------------------------------- return slots

const Resources& Resources::functionScope() const
{
    const Resources* scope = this;
    // The starting scope may itself be the function scope. Reaching the root without finding one
    // fails.
    while (!scope->isFunctionScope()) {
        scope = scope->liveParent();
        if (scope == nullptr) {
            fail(msg::kReturnOutsideFunction);
        }
    }
    return *scope;
}

VarType Resources::getReturnType() const
{
    return functionScope().returnType;
}

Value Resources::getReturnValue() const
{
    return functionScope().returnValue;
}

ValueKind Resources::getReturnKind() const
{
    return functionScope().returnKind;
}

uint32_t Resources::getReturnIdentity() const
{
    return functionScope().returnIdentity;
}

int Resources::getReturnRegister() const
{
    return functionScope().returnRegister.number();
}

void Resources::setReturnValue(const Value& returned, ValueKind kind, uint32_t identity)
{
    // A dry run leaves every return slot as it was.
    if (dryRun) {
        return;
    }
    if (!isFunctionScope()) {
        Resources* up = liveParent();
        if (up == nullptr) {
            fail(msg::kReturnOutsideFunction);
        }
        // Forwarded to the function scope, and each scope on the way also keeps its own copy.
        up->setReturnValue(returned, kind, identity);
    }
    returnValue = returned;
    returnKind = kind;
    returnIdentity = identity;
}

void Resources::setReturnRegister(int number)
{
    // Unlike setReturnValue, this is not skipped in a dry run.
    if (!isFunctionScope()) {
        Resources* up = liveParent();
        if (up == nullptr) {
            fail(msg::kReturnOutsideFunction);
        }
        up->setReturnRegister(number);
    }
    returnRegister = AsmRegister(number);
}

// ---------------------------------------------------------------- counters

int Resources::newRegister()
{
    // Registers, labels and the random engine come from the compile's counters, not from the
    // scope, so each scope draws from the same sequence.
    return compileCounters::newRegister();
}

std::string Resources::newLabel(const std::string& prefix)
{
    return compileCounters::newLabel(prefix);
}

std::mt19937_64& Resources::randomEngine()
{
    return compileCounters::randomEngine();
}

void Resources::resetThreadState()
{
    // Resets those counters.
    compileCounters::reset();
}

}  // namespace velora

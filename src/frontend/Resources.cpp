#include "frontend/Resources.hpp"

#include "frontend/CompileCounters.hpp"
#include "frontend/ResourcesException.hpp"
#include "frontend/StaticResources.hpp"
#include "support/ErrorMessages.hpp"

#include <iterator>
#include <utility>

namespace velora {

namespace {

template <typename... Args>
[[noreturn]] void fail(int id, const Args&... args)
{
    throw ResourcesException(ErrorMessages::format(id, args...));
}

}  // namespace

Resources::Resources(std::string scopeName, std::weak_ptr<Resources> parentScope)
    : name(std::move(scopeName)), parent(std::move(parentScope))
{
    if (auto locked = parent.lock()) {
        staticScope = locked->staticScope;
    }
}

Resources::~Resources() = default;

// ---------------------------------------------------------------- tree

std::shared_ptr<Resources> Resources::createChild(const std::string& suffix)
{
    auto self = shared_from_this();  // throws std::bad_weak_ptr when not shared
    auto child = std::make_shared<Resources>(name + ":" + suffix, self);
    child->keepsChildren = keepsChildren;
    if (keepsChildren) {
        children.push_back(child);
    }
    return child;
}

void Resources::releaseChild(const std::shared_ptr<Resources>& child)
{
    // The child is almost always the newest one.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (*it == child) {
            children.erase(std::next(it).base());
            return;
        }
    }
}

void Resources::setParent(const std::shared_ptr<Resources>& newParent)
{
    parent = newParent;
}

void Resources::setScopeKind(ScopeKind newKind)
{
    kind = (kind == ScopeKind::Plain) ? newKind : ScopeKind::LoopedBranch;
}

// ---------------------------------------------------------------- lookup

void Resources::refreshNameIndex() const
{
    if (nameIndex_.data != variables.data() || nameIndex_.covered > variables.size()) {
        // The vector was replaced or shrunk: start over.
        nameIndex_.positions.clear();
        nameIndex_.covered = 0;
    }
    for (std::size_t i = nameIndex_.covered; i < variables.size(); ++i) {
        // The first declaration of a name wins, as a front-to-back scan would.
        nameIndex_.positions.emplace(variables[i].name, i);
    }
    nameIndex_.covered = variables.size();
    nameIndex_.data = variables.data();
}

std::size_t Resources::NameHash::operator()(const std::string& text) const
{
    return std::hash<std::string>()(text);
}

std::size_t Resources::NameKey::hash() const
{
    if (!hashed) {
        hashValue = std::hash<std::string>()(name);
        hashed = true;
    }
    return hashValue;
}

Resources::Variable* Resources::findHere(const NameKey& key)
{
    // Most scopes declare a handful of names or none: comparing them costs
    // less than hashing. The first declaration of a name wins either way.
    constexpr std::size_t kScanned = 16;
    if (variables.size() <= kScanned) {
        for (Variable& variable : variables) {
            if (variable.name == key.name) {
                return &variable;
            }
        }
        return nullptr;
    }
    refreshNameIndex();
    const auto it = nameIndex_.positions.find(key);
    if (it == nameIndex_.positions.end()) {
        return nullptr;
    }
    Variable& variable = variables[it->second];
    if (variable.name != key.name) {
        // A name was changed in place; fall back to a fresh index.
        nameIndex_.data = nullptr;
        return findHere(key);
    }
    return &variable;
}

const Resources::Variable* Resources::findHere(const NameKey& key) const
{
    return const_cast<Resources*>(this)->findHere(key);
}

Resources::Variable* Resources::findHere(const std::string& varName)
{
    return findHere(NameKey(varName));
}

const Resources::Variable* Resources::findHere(const std::string& varName) const
{
    return const_cast<Resources*>(this)->findHere(NameKey(varName));
}

Resources::Variable* Resources::getVariable(const std::string& varName)
{
    return findVariable(NameKey(varName));
}

Resources::Variable* Resources::findVariable(const NameKey& key, bool* dependent)
{
    // A name found in a scope passed through a dry run is marked, so that
    // assignments through it do not keep their values; the predefined names
    // are marked by the scopes below the root only.
    bool dryBelow = false;
    bool markedBelow = false;
    Resources* scope = this;
    std::shared_ptr<Resources> holder;
    while (true) {
        if (Variable* own = scope->findHere(key)) {
            own->viaDryRun = scope->dryRun || dryBelow;
            if (dependent != nullptr) {
                *dependent = markedBelow || scope->kind != ScopeKind::Plain;
            }
            return own;
        }
        std::shared_ptr<Resources> up = scope->parent.lock();
        Variable* found = nullptr;
        if (!up) {
            if (dependent != nullptr) {
                *dependent = markedBelow;
            }
            if (!scope->staticScope) {
                return nullptr;
            }
            found = scope->staticScope->getVariable(key.name);
        } else if (!up->plainLookup) {
            found = up->getVariable(key.name);
            if (dependent != nullptr) {
                *dependent = isLoopOrBranchDependent(key.name);
            }
        } else {
            dryBelow = dryBelow || scope->dryRun;
            markedBelow = markedBelow || scope->kind != ScopeKind::Plain;
            holder = std::move(up);
            scope = holder.get();
            continue;
        }
        if (found != nullptr) {
            found->viaDryRun = found->viaDryRun || dryBelow || (up && scope->dryRun);
        }
        return found;
    }
}

bool Resources::exists(const std::string& varName) const
{
    const NameKey key(varName);
    std::shared_ptr<const Resources> holder;
    for (const Resources* scope = this;;) {
        if (scope->findHere(key) != nullptr) {
            return true;
        }
        std::shared_ptr<const Resources> up = scope->parent.lock();
        if (!up) {
            return scope->staticScope && scope->staticScope->findHere(key) != nullptr;
        }
        holder = std::move(up);
        scope = holder.get();
    }
}

bool Resources::isDefinedHere(const std::string& varName) const
{
    const NameKey key(varName);
    if (findHere(key) != nullptr) {
        return true;
    }
    return staticScope && staticScope->exists(varName);
}

bool Resources::isLoopOrBranchDependent(const std::string& varName) const
{
    // Whether a scope from this one up to the declaring one, both included,
    // is a loop or a branch. A name that no scope declares (a predefined or
    // an unknown one) counts the scopes below the root.
    const NameKey key(varName);
    bool markedBelow = false;
    std::shared_ptr<const Resources> holder;
    for (const Resources* scope = this;;) {
        const bool marked = scope->kind != ScopeKind::Plain;
        if (scope->findHere(key) != nullptr) {
            return markedBelow || marked;
        }
        std::shared_ptr<const Resources> up = scope->parent.lock();
        if (!up) {
            return markedBelow;
        }
        markedBelow = markedBelow || marked;
        holder = std::move(up);
        scope = holder.get();
    }
}

// ---------------------------------------------------------------- declarations

void Resources::declare(Variable variable)
{
    if (isDefinedHere(variable.name)) {
        fail(msg::kAlreadyDefined, variable.name);
    }
    variables.push_back(std::move(variable));
}

void Resources::addVar(const std::string& varName, ValueKind valueKind)
{
    if (isDefinedHere(varName)) {
        fail(msg::kAlreadyDefined, varName);
    }
    // Checked before taking a register, so a refused name consumes none.
    variables.push_back({VarType::eVAR, ValueKind::eNONE, Value(int32_t{0}),
                         AsmRegister(newRegister()), varName, valueKind == ValueKind::eARG});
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
}

void Resources::addConstValue(const std::string& varName, double number, ValueKind valueKind)
{
    declare({VarType::eCONST, valueKind, Value(number), AsmRegister(-1), varName, true});
}

// ---------------------------------------------------------------- queries

VarType Resources::getVarType(const std::string& varName)
{
    Variable* variable = getVariable(varName);
    if (variable == nullptr) {
        fail(msg::kUnknownVariable, varName);
    }
    return variable->type;
}

void Resources::checkVarReadable(const std::string& varName)
{
    Variable* variable = getVariable(varName);
    if (variable == nullptr || !variable->initialized) {
        fail(msg::kUninitializedVariable, varName);
    }
    if (variable->type == VarType::eSTRING) {
        fail(msg::kCannotReadAs, "string", "var");
    }
}

int Resources::getRegister(const std::string& varName)
{
    Variable* variable = getVariable(varName);
    if (variable == nullptr) {
        fail(msg::kUninitializedVariable, varName);
    }
    return registerOf(*variable);
}

int Resources::registerOf(Variable& variable)
{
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
    Variable* variable = getVariable(varName);
    if (variable == nullptr) {
        fail(msg::kUnknownVariable, varName);
    }
    switch (variable->type) {
    case VarType::eVAR:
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
    case VarType::eWAVE:
        if (requireInit && !variable->initialized) {
            fail(msg::kUninitializedVariable, varName);
        }
        return EvalResultValue{variable->type, variable->valueKind, Value(variable->value.toString()),
                               AsmRegister(-1)};
    default:
        return std::nullopt;
    }
}

Resources::Variable& Resources::requireInitialized(const std::string& varName, bool requireInit)
{
    Variable* variable = getVariable(varName);
    if (variable == nullptr || (requireInit && !variable->initialized)) {
        fail(msg::kUninitializedVariable, varName);
    }
    return *variable;
}

EvalResultValue Resources::getConst(const std::string& varName, bool requireInit)
{
    const Variable& variable = requireInitialized(varName, requireInit);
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
    return {VarType::eWAVE, variable.valueKind, Value(variable.value.toString()), AsmRegister(-1)};
}

// ---------------------------------------------------------------- assignments

template <typename Store>
void Resources::assign(const std::string& varName, VarType type, Store store)
{
    // One walk finds the variable and whether a loop or branch lies on the
    // way; a scope whose look-up adds to the plain one asks its own way.
    bool dependent = false;
    Variable* variable = plainLookup ? findVariable(NameKey(varName), &dependent) : getVariable(varName);
    if (!plainLookup && variable != nullptr) {
        dependent = isLoopOrBranchDependent(varName);
    }
    if (variable == nullptr) {
        fail(msg::kUninitializedVariable, varName);
    }
    if (variable->type != type) {
        fail(msg::kCannotWriteTo, varTypeName(type), varTypeName(variable->type));
    }
    if (dependent) {
        fail(msg::kCannotModifyDependingOnVar, varTypeName(type));
    }
    store(*variable);
    variable->initialized = true;
}

void Resources::setConst(const std::string& varName, double number, ValueKind valueKind,
                         bool allowRedefine)
{
    assign(varName, VarType::eCONST, [&](Variable& variable) {
        if (variable.initialized && !allowRedefine) {
            fail(msg::kModifyConst);
        }
        if (!variable.viaDryRun) {
            variable.value = Value(number);
            variable.valueKind = valueKind;
        }
    });
}

void Resources::setCvar(const std::string& varName, double number, ValueKind valueKind)
{
    assign(varName, VarType::eCVAR, [&](Variable& variable) {
        if (!variable.viaDryRun) {
            variable.value = Value(number);
            variable.valueKind = valueKind;
        }
    });
}

void Resources::setString(const std::string& varName, const std::string& text, ValueKind valueKind)
{
    assign(varName, VarType::eSTRING, [&](Variable& variable) {
        if (!variable.viaDryRun) {
            variable.value = Value(text);
            variable.valueKind = valueKind;
        }
    });
}

void Resources::setWave(const std::string& varName, const std::string& wave, ValueKind valueKind)
{
    assign(varName, VarType::eWAVE, [&](Variable& variable) {
        if (!variable.viaDryRun) {
            variable.value = Value(wave);
            variable.valueKind = valueKind;
        }
    });
}

void Resources::setVarInitialized(const std::string& varName)
{
    Variable* variable = getVariable(varName);
    if (variable == nullptr) {
        fail(msg::kUninitializedVariable, varName);
    }
    if (variable->type != VarType::eVAR) {
        fail(msg::kCannotWriteTo, "var", varTypeName(variable->type));
    }
    variable->initialized = true;
}

// ---------------------------------------------------------------- return slots

const Resources& Resources::functionScope() const
{
    const Resources* scope = this;
    while (!scope->isFunctionScope()) {
        // Whoever owns the parent keeps it alive beyond this lock.
        auto locked = scope->parent.lock();
        if (!locked) {
            fail(msg::kReturnOutsideFunction);
        }
        scope = locked.get();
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

int Resources::getReturnRegister() const
{
    return functionScope().returnRegister.number();
}

void Resources::setReturnValue(const Value& returned)
{
    if (dryRun) {
        return;
    }
    if (!isFunctionScope()) {
        auto locked = parent.lock();
        if (!locked) {
            fail(msg::kReturnOutsideFunction);
        }
        locked->setReturnValue(returned);
    }
    returnValue = returned;
}

void Resources::setReturnRegister(int number)
{
    if (!isFunctionScope()) {
        auto locked = parent.lock();
        if (!locked) {
            fail(msg::kReturnOutsideFunction);
        }
        locked->setReturnRegister(number);
    }
    returnRegister = AsmRegister(number);
}

// ---------------------------------------------------------------- counters

int Resources::newRegister()
{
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
    compileCounters::reset();
}

}  // namespace velora

#pragma once

#include "frontend/AsmRegister.hpp"
#include "frontend/EvalResultValue.hpp"
#include "frontend/Symbol.hpp"
#include "frontend/Value.hpp"
#include "frontend/ValueKind.hpp"
#include "frontend/VarType.hpp"
#include "support/AwgDeviceType.hpp"
#include "support/LargePageAllocator.hpp"
#include "support/LargePageBlock.hpp"
#include "support/PositionIndex.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velora {

class FunctionIndex;
class StaticResources;
struct AWGCompilerConfig;
struct DeviceConstants;

// How control reaches a scope at run time. A scope marked twice stays
// LoopedBranch for good.
enum class ScopeKind : int32_t {
    Plain = 0,
    Loop = 1,
    Branch = 2,
    LoopedBranch = 3,
};

// One scope of the scope tree: the names declared in one block, the user
// functions defined there, and the compile-time return slots of a function
// body. Always owned by a std::shared_ptr; children are owned by their parent,
// which they know only weakly. A block gets a scope only where it can
// declare names (an if condition or an unrolled body of reads and operators
// runs in the enclosing one, codegen/ScopeFreeNodes.hpp); a scope goes when
// its block ends and carries its path name only for the scope dump.
//
// Every failure is a ResourcesException carrying a catalogue message.
class Resources : public std::enable_shared_from_this<Resources> {
public:
    // One declared name. The first four fields mirror EvalResultValue.
    struct Variable {
        Variable() = default;
        Variable(VarType type, ValueKind valueKind, Value value, AsmRegister reg, std::string name,
                 bool initialized = false)
            : type(type),
              valueKind(valueKind),
              value(std::move(value)),
              reg(reg),
              initialized(initialized),
              name(std::move(name))
        {
        }

        VarType type = VarType::eNOTYPE;
        ValueKind valueKind = ValueKind::eNONE;
        Value value;
        // A wave has none: its register's room keeps, as a number below 0,
        // which identity of its wave it holds (waveIdentity).
        AsmRegister reg{-1};
        bool initialized = false;
        // Last, so that the flag fills the room after the register: a long
        // program's scope holds tens of thousands of these.
        std::string name;

        // A wave's EvalResultValue::identity; 0 for a wave declared alone.
        uint32_t waveIdentity() const { return static_cast<uint32_t>(-1 - reg.number()); }
        void setWaveIdentity(uint32_t identity) { reg = AsmRegister(-1 - static_cast<int32_t>(identity)); }

        EvalResultValue asResultValue() const
        {
            if (type == VarType::eWAVE) {
                return {type, valueKind, value, AsmRegister(-1), waveIdentity()};
            }
            return {type, valueKind, value, reg};
        }
    };
    static_assert(sizeof(Variable) <= 64, "a long program's scope holds tens of thousands of names");
    // The names of a long program's global scope fill megabytes: in large
    // pages beyond 128 KiB (LargePageAllocator).
    using Variables = std::vector<Variable, LargePageAllocator<Variable>>;

    struct Function;  // a user function record, see UserFunction.hpp

    Resources(std::string name, std::weak_ptr<Resources> parent);
    virtual ~Resources();

    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    // The innermost declaration on the way to the root, then the predefined
    // names. The pointer stays valid until the next declaration in the
    // declaring scope.
    virtual Variable* getVariable(const std::string& name);

    // Tree
    std::shared_ptr<Resources> createChild(const std::string& suffix);
    // Lets go of a child that nothing will look up again.
    void releaseChild(const std::shared_ptr<Resources>& child);
    void setParent(const std::shared_ptr<Resources>& newParent);
    void setScopeKind(ScopeKind newKind);
    // Makes room for `count` names at once: a scope that learns how many
    // names it will hold grows no vector (whose old and new storage would
    // both be alive while it moves) and no name index.
    void reserveNames(std::size_t count);

    // Declarations; each refuses a name declared in this scope or predefined.
    // Program text declares with kind none; parameters pass arg.
    void addVar(const std::string& name, ValueKind kind = ValueKind::eNONE);
    void addConst(const std::string& name, ValueKind kind = ValueKind::eNONE);
    void addCvar(const std::string& name, ValueKind kind = ValueKind::eNONE);
    void addString(const std::string& name, ValueKind kind = ValueKind::eNONE);
    void addWave(const std::string& name, ValueKind kind = ValueKind::eNONE);
    // Declared with the wave `wave`. Declared in a pass that this scope
    // outlives, the name stays declared when the pass ends, as a var or cvar
    // declared there does, but the pass takes its wave back: it names no
    // wave then (namesNoWave).
    void addWaveValue(const std::string& name, const std::string& wave);
    void addConstValue(const std::string& name, double number, ValueKind kind);
    // The same for a name interned with its hash.
    void addConst(const Symbol& name, ValueKind kind = ValueKind::eNONE);
    void addCvar(const Symbol& name, ValueKind kind = ValueKind::eNONE);

    // Fills the static scope with the names predefined for the compile's AWG
    // kind.
    void addPredefinedConstants(const AWGCompilerConfig& config, const DeviceConstants& constants);
    // The same from the few inputs it reads; configuredSampleRate is NaN when
    // none was given.
    void addPredefinedConstants(AwgDeviceType deviceType, double configuredSampleRate,
                                double deviceSampleRate, int32_t tandemDataShift);

    // Queries
    bool exists(const std::string& name) const;
    bool isDefinedHere(const std::string& name) const;
    bool isLoopOrBranchDependent(const std::string& name) const;
    VarType getVarType(const std::string& name);
    // What reading the name gives, found in one look-up: a var's register
    // (checked to hold a value when checkVar), or the value of a const,
    // cvar, string or wave (checked to be initialized when requireInit);
    // nothing for a name of another kind. Fails as getVarType and the
    // getters do.
    std::optional<EvalResultValue> read(const std::string& name, bool requireInit, bool checkVar);
    // The same for a name interned with its hash, which spares hashing it.
    std::optional<EvalResultValue> read(const Symbol& name, bool requireInit, bool checkVar);
    void checkVarReadable(const std::string& name);
    int getRegister(const std::string& name);
    EvalResultValue getConst(const std::string& name, bool requireInitialized = true);
    EvalResultValue getCvar(const std::string& name, bool requireInitialized = true);
    EvalResultValue getString(const std::string& name, bool requireInitialized = true);
    EvalResultValue getWave(const std::string& name, bool requireInitialized = true);

    // Assignments of compile-time values
    void setConst(const std::string& name, double number, ValueKind kind, bool allowRedefine);
    void setCvar(const std::string& name, double number, ValueKind kind);
    // The same for a name interned with its hash.
    void setConst(const Symbol& name, double number, ValueKind kind, bool allowRedefine);
    void setCvar(const Symbol& name, double number, ValueKind kind);
    void setString(const std::string& name, const std::string& text, ValueKind kind);
    // `identity` tells which of the generator calls that gave the wave the
    // name now stands for (EvalResultValue::identity).
    void setWave(const std::string& name, const std::string& wave, ValueKind kind, uint32_t identity = 0);
    void setVarInitialized(const std::string& name);
    // The same for a name interned with its hash.
    void setVarInitialized(const Symbol& name);

    // Whether a wave read from a name is one that names no wave, its wave
    // taken back by the pass it was declared in (addWaveValue). A parameter
    // not bound yet names none either, but is never taken for one.
    static bool namesNoWave(const EvalResultValue& wave);
    // Hands such a name the wave `wave`, as its declaration would have. A
    // pass that does so takes it back again; nothing else refuses it, as a
    // declaration would not be refused either.
    void giveWave(const std::string& name, const std::string& wave);
    // The same for a name interned with its hash.
    void giveWave(const Symbol& name, const std::string& wave);

    // Return slots of the enclosing function scope
    VarType getReturnType() const;
    Value getReturnValue() const;
    // Unbound while the value waits for the call that binds the function's
    // parameters.
    ValueKind getReturnKind() const;
    // The identity of a returned wave (EvalResultValue::identity).
    uint32_t getReturnIdentity() const;
    int getReturnRegister() const;
    void setReturnValue(const Value& returned, ValueKind kind = ValueKind::eNONE, uint32_t identity = 0);
    void setReturnRegister(int number);

    // User functions (see UserFunction.hpp), found through an index per
    // scope (FunctionIndex) that follows `functions`.
    std::shared_ptr<Function> addFunction(const std::string& functionName,
                                          const std::string& signature, VarType functionReturnType);
    bool hasFunction(const std::string& functionName, const std::string& signature) const;
    std::shared_ptr<Function> findFunction(const std::string& functionName,
                                           const std::string& signature) const;
    std::vector<std::string> getFunctionSignatures(const std::string& functionName) const;
    bool hasMain() const;

    // Per-thread counters and random engine (frontend/CompileCounters.hpp);
    // the global scope resets them.
    static int newRegister();
    static std::string newLabel(const std::string& prefix);
    static std::mt19937_64& randomEngine();

    // Debug dump
    std::string toString() const;
    void printAncestors() const;
    void printScopeTree() const;
    void printChildren() const;

    std::shared_ptr<StaticResources> staticScope;
    std::string name;
    std::weak_ptr<Resources> parent;
    ScopeKind kind = ScopeKind::Plain;
    // Non-notype only in a function scope.
    VarType returnType = VarType::eNOTYPE;
    Value returnValue{int32_t{0}};
    ValueKind returnKind = ValueKind::eNONE;
    uint32_t returnIdentity = 0;
    AsmRegister returnRegister{0};
    // Set by the code generator on the scope a pass whose effects are not
    // kept stands in (DryRunGuard). It decides no effect, the effect journal
    // does: a var read right in this scope is not checked for a value, a
    // return value set from here or below does not pass this scope, and the
    // scope dump marks the scope.
    bool dryRun = false;
    // Kept by the switch generator; this class never reads it.
    bool caseTaken = false;
    // Marks this function scope as the expansion of a call standing in
    // `site` (null when the expansion ends): a store from the body to a name
    // declared outside the function refuses to change it where a loop or a
    // branch lies on the call's way to that name, as it does on its own way.
    void setCallSite(Resources* site)
    {
        callSite_ = site;
        shapeChanged();
    }
    Variables variables;
    std::vector<std::shared_ptr<Function>> functions;
    std::vector<std::shared_ptr<Resources>> children;
    // Whether createChild keeps its children (for the scope dump), which the
    // children inherit. Without it a block's scope goes when the block ends.
    bool keepsChildren = true;

protected:
    // Starts register numbers at 1, labels at 0 and reseeds the random engine.
    static void resetThreadState();

    // A name with its hash, worked out at most once per look-up instead of
    // once per scope on the way to the root.
    struct NameKey {
        explicit NameKey(const std::string& text) : name(text) {}
        NameKey(const std::string& text, std::size_t knownHash) : name(text), hashValue(knownHash), hashed(true) {}
        // Hashed on first use: small scopes are searched without it. The
        // hash is the one interned symbols carry.
        static std::size_t hashOf(const std::string& text) { return std::hash<std::string_view>()(text); }
        std::size_t hash() const
        {
            if (!hashed) {
                hashValue = hashOf(name);
                hashed = true;
            }
            return hashValue;
        }
        const std::string& name;
        mutable std::size_t hashValue = 0;
        mutable bool hashed = false;
    };

    Variable* findHere(const std::string& name);
    const Variable* findHere(const std::string& name) const;
    // Most scopes declare a handful of names or none: comparing them costs
    // less than hashing. The first declaration of a name wins either way.
    Variable* findHere(const NameKey& key)
    {
        if (variables.size() > kScannedNames) {
            return findIndexed(key);
        }
        for (Variable& variable : variables) {
            if (variable.name == key.name) {
                return &variable;
            }
        }
        return nullptr;
    }
    const Variable* findHere(const NameKey& key) const { return const_cast<Resources*>(this)->findHere(key); }
    // The innermost declaration from this scope up, then the predefined
    // names; as getVariable, for a hashed name.
    // `dependent`, when given, tells whether a scope on the way up to the
    // declaring one is a loop or a branch (see isLoopOrBranchDependent);
    // `owner`, when given, receives the declaring scope (null for a
    // predefined name).
    Variable* findVariable(const NameKey& key, bool* dependent = nullptr, Resources** owner = nullptr);
    // The look-up getVariable stands for: the plain one, or the override's.
    Variable* lookUp(const NameKey& key) { return plainLookup ? findVariable(key) : getVariable(key.name); }
    // What the static scope's getVariable gives, for a hashed name.
    static Variable* findPredefined(StaticResources& scope, const NameKey& key);
    bool existsKey(const NameKey& key) const;
    // The parent while it lives. A compile runs on one thread, so a parent
    // that has not expired stays alive while the child asks it.
    Resources* liveParent() const { return parentScope_ != nullptr && !parent.expired() ? parentScope_ : nullptr; }
    // The variable's register, given on first use to a parameter copied
    // into a fresh call scope.
    static int registerOf(Variable& variable);
    // Whether getVariable stands for the plain look-up; a scope that adds to
    // it is asked through getVariable when a look-up passes it.
    bool plainLookup = true;

private:
    // Name look-up must not scan a large scope: generated programs declare
    // tens of thousands of names. The index follows `variables`, which
    // callers may also append to directly, so it catches up on each look-up.
    // Its table comes from, and goes back to, the thread's spare storage.
    static constexpr std::size_t kScannedNames = 16;
    struct SpareNameSlots;
    mutable PositionIndex<SpareNameSlots> nameIndex_;
    mutable std::size_t indexed_ = 0;
    Variable* findIndexed(const NameKey& key);
    void refreshNameIndex() const;
    void indexName(std::size_t position, std::size_t hash) const;
    void clearNameIndex() const;
    Resources* parentScope_ = nullptr;

    // Made when the scope first holds a function; most scopes never do.
    mutable std::unique_ptr<FunctionIndex> functionIndex_;
    // The index, up to date with `functions`; null while there are none.
    FunctionIndex* indexedFunctions() const;

    // A name used deep inside nested blocks would otherwise be looked for in
    // every enclosing scope, so that a program's look-ups grew with the square
    // of its nesting. A scope that declares nothing, is no expanded call's
    // and whose live parent looks up plainly is passed by the walk, which
    // only gathers its branch marks; a shortcut takes a whole run of such
    // scopes in one step: the first scope at or above this one that is not
    // passed, and the marks of the run. Shortcuts hold while the thread's
    // scope epoch stays: it moves when a scope that a shortcut spans gains a
    // name or changes its marks, when a scope a shortcut spans or ends at
    // dies and when a parent changes.
    struct Shortcut {
        Resources* target = nullptr;
        uint64_t epoch = 0;
        bool marked = false;
    };
    Shortcut shortcut_;
    bool spanned_ = false;  // some shortcut spans this scope
    bool endsRun_ = false;  // some shortcut ends at this scope
    bool passedByWalk() const
    {
        return variables.empty() && callSite_ == nullptr && liveParent() != nullptr && parentScope_->plainLookup;
    }
    // The scope a call stands in, while this scope holds the call's
    // expansion (setCallSite).
    Resources* callSite_ = nullptr;
    // The pass whose effects are not kept that made this scope (0: none).
    // A pass needs no undo for a store into a scope it made itself.
    uint64_t madeInPass_ = 0;
    // Whether a call whose scope lies on the way from this scope up to
    // `declaring` stands, on its own way up to `declaring`, in a loop or a
    // branch.
    bool callersDependent(const Resources* declaring) const;
    // Whether a scope from this one up to `declaring` (included) is a loop
    // or a branch, counting the calls on the way as callersDependent does;
    // false when `declaring` is not on the way.
    bool dependsUpTo(const Resources* declaring) const;
    // Whether a store into this scope needs an undo: a pass whose effects
    // are not kept is running, and did not make the scope.
    bool keepsForUndo() const;
    // What a store changes of a name, kept for the undo.
    struct KeptVariable {
        Value value;
        AsmRegister reg;
        ValueKind valueKind;
        bool initialized;
    };
    // Records the undo that puts `kept` back into the variable of `owner`.
    static void recordUndo(Resources& owner, const Variable& variable, KeptVariable kept);
    void giveWaveKey(const NameKey& key, const std::string& wave);
    const Shortcut& shortcut();
    const Shortcut& renewShortcut();
    // A change that may make shortcuts through this scope wrong.
    void shapeChanged()
    {
        if (spanned_) {
            scopesChanged();
        }
    }
    static void scopesChanged() noexcept;

    bool isFunctionScope() const { return returnType != VarType::eNOTYPE; }
    const Resources& functionScope() const;
    void declare(Variable variable);
    // Refuses a name declared here or predefined; gives the name's hash when
    // the check worked it out.
    std::optional<std::size_t> admit(const std::string& name) const;
    std::optional<std::size_t> admit(const NameKey& key) const;
    void append(Variable variable, std::optional<std::size_t> hash);
    template <typename Store>
    void assign(const NameKey& key, VarType type, Store store);
    std::optional<EvalResultValue> readKey(const NameKey& key, bool requireInit, bool checkVar);
    void setConstKey(const NameKey& key, double number, ValueKind kind, bool allowRedefine);
    void setCvarKey(const NameKey& key, double number, ValueKind kind);
    void setVarInitializedKey(const NameKey& key);
    // The variable `key` names, refused unless it is of `type`; `owner` is its
    // scope where the plain look-up found it.
    Variable& variableOfType(const NameKey& key, VarType type, Resources*& owner);
    Variable& requireInitialized(const std::string& name, bool requireInit);
};

}  // namespace velora

#include "frontend/UserFunction.hpp"

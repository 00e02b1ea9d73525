#include "frontend/Expression.hpp"

#include <array>
#include <utility>

namespace velora {

namespace {

constexpr std::array<const char*, 13> kKindNames = {
    "eCOMMAND",  "eFUNCTION", "eFUNCTIONCALL", "eVARIABLE", "eOPERATOR",     "eARRAY", "eARGLIST",
    "eDECLLIST", "ePARAMLIST", "eSTMTLIST",    "eLABEL",    "eVARIABLETYPE", "eVALUE",
};

constexpr std::array<const char*, 17> kCommandNames = {
    "eIF",       "eIFELSE",   "eSWITCH", "eCASE",   "eFOR", "eWHILE", "eDOWHILE", "eREPEAT", "eCONDEXPR",
    "eCONTINUE", "eBREAK",    "eRETURN", "eNEG",    "ePOS", "eINV",   "eNOT",     "eNOCMD",
};

constexpr std::array<const char*, 22> kOperatorSymbols = {
    "+", "-", "*", "/", "%", ">>", "<<", ">", "<", "<=", ">=", "==", "!=", "++", "--", "&", "|", "^", "&&", "||", "=", "",
};

template <std::size_t N>
std::string nameAt(const std::array<const char*, N>& names, int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= N) {
        return {};
    }
    return names[static_cast<std::size_t>(index)];
}

// Moves the children of a node that nobody else owns onto the work list;
// a shared node keeps its subtree for its other owners.
void takeChildren(std::vector<std::shared_ptr<Expression>>& children,
                  std::vector<std::shared_ptr<Expression>>& pending)
{
    for (auto& child : children) {
        if (child) {
            pending.push_back(std::move(child));
        }
    }
    children.clear();
}

std::shared_ptr<Expression> copyWithoutChildren(const Expression& source)
{
    auto copy = std::make_shared<Expression>();
    copy->kind = source.kind;
    copy->mark = source.mark;
    copy->line = source.line;
    copy->number = source.number;
    copy->text = source.text;
    copy->children.resize(source.children.size());
    copy->op = source.op;
    copy->command = source.command;
    copy->varType = source.varType;
    copy->direction = source.direction;
    return copy;
}

}  // namespace

Expression::~Expression()
{
    if (children.empty()) {
        return;
    }
    std::vector<std::shared_ptr<Expression>> pending;
    takeChildren(children, pending);
    while (!pending.empty()) {
        std::shared_ptr<Expression> node = std::move(pending.back());
        pending.pop_back();
        if (node.use_count() == 1) {
            takeChildren(node->children, pending);
        }
        // node is released here with no children left, so its own
        // destructor returns at once.
    }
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

std::shared_ptr<Expression> deepCopyExpression(const std::shared_ptr<Expression>& source)
{
    if (!source) {
        return nullptr;
    }
    // Walks with an explicit work list: function bodies may hold chains far
    // deeper than the call stack allows.
    auto root = copyWithoutChildren(*source);
    std::vector<std::pair<const Expression*, Expression*>> work{{source.get(), root.get()}};
    while (!work.empty()) {
        auto [from, to] = work.back();
        work.pop_back();
        for (std::size_t i = 0; i < from->children.size(); ++i) {
            const auto& child = from->children[i];
            if (child) {
                to->children[i] = copyWithoutChildren(*child);
                work.emplace_back(child.get(), to->children[i].get());
            }
        }
    }
    return root;
}

}  // namespace velora

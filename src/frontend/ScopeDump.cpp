/*
 * Renders scopes as text for debugging. toString writes one scope's header (name, address, kind,
 * and an L mark for a dry-run scope), then its names one per line, tagged by type, then its
 * functions by name and signature. printAncestors climbs through the weak parent links and prints
 * the root first; printChildren walks the owned children depth-first; printScopeTree joins the two
 * walks around this scope.
 */
#include "frontend/Resources.hpp"

#include <iostream>
#include <sstream>

namespace velora {

namespace {

// Plain gives an empty string, so a plain scope's header shows no kind after the address.
const char* kindText(ScopeKind kind)
{
    switch (kind) {
    case ScopeKind::Loop:
        return "Loop";
    case ScopeKind::Branch:
        return "Branch";
    case ScopeKind::LoopedBranch:
        return "LoopedBranch";
    case ScopeKind::Plain:
        break;
    }
    return "";
}

void writeVariable(std::ostream& out, const Resources::Variable& variable)
{
    switch (variable.type) {
    case VarType::eVAR:
        out << "v: " << variable.name << "(Reg: " << variable.reg.number() << ")\n";
        return;
    case VarType::eCONST:
        out << "c: " << variable.name << " -> " << variable.value.toDouble() << "\n";
        return;
    case VarType::eCVAR:
        out << "cv:" << variable.name << " -> " << variable.value.toDouble() << "\n";
        return;
    case VarType::eSTRING:
        out << "s: " << variable.name << " -> " << variable.value.toString() << "\n";
        return;
    case VarType::eWAVE:
        out << "w: " << variable.name << " -> " << variable.value.toString() << "\n";
        return;
    default:
        out << "?: " << variable.name << "\n";
        return;
    }
}

// The predefined constants end with "false"; the dump leaves them out, since
// they are the same for every program of a kind.
std::size_t firstListedVariable(const Resources::Variables& variables)
{
    // Without a "false" entry, as in a scope holding no predefined names, the scan returns 0 and
    // every name is listed.
    for (std::size_t i = 0; i < variables.size(); ++i) {
        if (variables[i].name == "false") {
            return i + 1;
        }
    }
    return 0;
}

}  // namespace

std::string Resources::toString() const
{
    std::ostringstream out;
    out << "scope " << name << " (" << static_cast<const void*>(this) << ", " << kindText(kind);
    if (dryRun) {
        out << " L";
    }
    out << ")\n" << std::string(36, '-') << "\n";
    for (std::size_t i = firstListedVariable(variables); i < variables.size(); ++i) {
        const Variable& variable = variables[i];
        // Parameters in a call scope have no value yet; show them without one.
        if (variable.value.isEmpty() && variable.type != VarType::eVAR) {
            out << "?: " << variable.name << "\n";
            continue;
        }
        writeVariable(out, variable);
    }
    for (const auto& function : functions) {
        out << "f: " << function->name << function->signature << "\n";
    }
    out << "\n";
    return out.str();
}

void Resources::printAncestors() const
{
    // Recursing before printing puts the root first and this scope last.
    if (auto locked = parent.lock()) {
        locked->printAncestors();
    }
    std::cout << toString();
}

void Resources::printChildren() const
{
    // Each child is followed by its whole subtree before the next sibling.
    for (const auto& child : children) {
        std::cout << child->toString();
        child->printChildren();
    }
}

void Resources::printScopeTree() const
{
    // A root scope has no ancestors to print, so it is printed alone before its children.
    if (auto locked = parent.lock()) {
        locked->printAncestors();
    } else {
        std::cout << toString();
    }
    printChildren();
}

}  // namespace velora

#pragma once

#include "CompilerFixture.hpp"

#include "asm/Node.hpp"
#include "asm/NodeType.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace velora::compilertest {

// Compiles through Compiler::compile and looks at the graph nodes that the
// control-flow placeholders left in the final program.
class ControlFlowTest : public CompilerTest {
protected:
    // The instructions from the start label on, without the wave stage's
    // start sync right after it: what the control-flow generators made.
    std::vector<std::string> compile(const std::string& source)
    {
        std::vector<std::string> lines = CompilerTest::compile(source);
        auto start = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("start", 0) == 0 && line.back() == ':';
        });
        if (start == lines.end()) {
            ADD_FAILURE() << "no start label";
            return lines;
        }
        lines.erase(lines.begin(), start);
        if (lines.size() > 1 && lines[1].rfind("st R0, ", 0) == 0) {
            lines.erase(lines.begin() + 1);
        }
        return lines;
    }

    // The nodes of the program's placeholders of one type, in program order.
    std::vector<std::shared_ptr<Node>> nodesOfType(int32_t type)
    {
        std::vector<std::shared_ptr<Node>> found;
        for (const auto& entry : probe().program()) {
            if (entry.node && entry.node->type == type) {
                found.push_back(entry.node);
            }
        }
        return found;
    }

    std::shared_ptr<Node> onlyNodeOfType(int32_t type)
    {
        auto found = nodesOfType(type);
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? nullptr : found.front();
    }

    // The first node of a loop's body that a placeholder of the program
    // carries: the wave planner puts a copy of each setvar of the body in
    // front of it, so that the variable is set in every round.
    std::shared_ptr<Node> bodyStart(const std::shared_ptr<Node>& loop)
    {
        std::shared_ptr<Node> node = loop->loop;
        while (node && node->type == eSETVAR && !isPlaceholderNode(node)) {
            node = node->next;
        }
        return node;
    }

    bool isPlaceholderNode(const std::shared_ptr<Node>& node)
    {
        return std::any_of(probe().program().begin(), probe().program().end(),
                           [&](const Asm& entry) { return entry.node == node; });
    }

    // Every node the planner can reach from the program's load placeholder.
    std::vector<std::shared_ptr<Node>> reachableFromRoot()
    {
        std::vector<std::shared_ptr<Node>> seen;
        auto loads = nodesOfType(eLOAD);
        if (loads.empty()) {
            ADD_FAILURE() << "no load placeholder";
            return seen;
        }
        std::vector<std::shared_ptr<Node>> stack{loads.front()};
        while (!stack.empty()) {
            auto node = stack.back();
            stack.pop_back();
            if (!node) {
                continue;
            }
            seen.push_back(node);
            stack.push_back(node->next);
            stack.insert(stack.end(), node->branches.begin(), node->branches.end());
            stack.push_back(node->loop);
        }
        return seen;
    }

    // How many nodes of a type the planner can reach.
    std::size_t reachableOfType(int32_t type)
    {
        std::size_t count = 0;
        for (const auto& node : reachableFromRoot()) {
            count += node->type == type ? 1 : 0;
        }
        return count;
    }
};

}  // namespace velora::compilertest

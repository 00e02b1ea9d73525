#include "asm/NodeArena.hpp"

#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "support/CancelScope.hpp"
#include "support/LargePages.hpp"
#include "support/ReleaseAfterStop.hpp"
#include "support/ThreadState.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace velora;

// Nodes that the arena's owner outlives are the normal case; these are the
// others. A node given back to storage already freed, or storage never
// freed, is what the sanitiser build reports here.
TEST(NodeArena, NodesOutliveTheirArenaAndTheLastGoesOnAnotherThread)
{
    std::shared_ptr<Node> head;
    std::weak_ptr<Node> tail;
    {
        NodeArena arena;
        head = arena.make(eLOAD, 3, 2);
        head->next = arena.make(ePLAY, 4, 2);
        tail = head->next;
    }
    head->setWave("w", 1);
    EXPECT_EQ(head->asmId, 3);
    EXPECT_EQ(head->wavesPerDev.at(1), "w");
    EXPECT_EQ(tail.lock()->asmId, 4);

    std::thread([node = std::move(head)]() mutable { node.reset(); }).join();
    EXPECT_TRUE(tail.expired());
}

// Far more nodes than the first block holds: the later blocks must hand out
// pieces that neither overlap nor are lost, and a chain through all of
// them goes without recursing.
TEST(NodeArena, ALongProgramsNodesStayApartInEveryBlock)
{
    constexpr int kNodes = 20000;
    NodeArena arena;
    std::vector<std::shared_ptr<Node>> nodes;
    for (int i = 0; i < kNodes; ++i) {
        nodes.push_back(arena.make(eSETVAR, i, 1));
        nodes.back()->setWave(std::to_string(i), 0);
        if (i > 0) {
            nodes[i - 1]->next = nodes.back();
        }
    }
    std::vector<std::uintptr_t> starts;
    for (int i = 0; i < kNodes; ++i) {
        ASSERT_EQ(nodes[i]->asmId, i);
        ASSERT_EQ(nodes[i]->wavesPerDev.at(0), std::to_string(i));
        starts.push_back(reinterpret_cast<std::uintptr_t>(nodes[i].get()));
    }
    std::sort(starts.begin(), starts.end());
    for (std::size_t i = 1; i < starts.size(); ++i) {
        ASSERT_GE(starts[i] - starts[i - 1], sizeof(Node));
    }

    std::weak_ptr<Node> last = nodes.back();
    nodes.resize(1);
    EXPECT_FALSE(last.expired());
    nodes.clear();
    EXPECT_TRUE(last.expired());
}

// A node whose construction throws gives its piece back: the arena stays
// usable and is freed with its last node as before.
TEST(NodeArena, ANodeThatFailsToBeMadeLeavesTheArenaUsable)
{
    NodeArena arena;
    EXPECT_THROW(arena.make(eLOAD, 1, -1), std::length_error);
    const auto node = arena.make(eLOAD, 2, 1);
    EXPECT_EQ(node->asmId, 2);
    EXPECT_EQ(node->wavesPerDev.size(), 1u);
}

// A long program's nodes fill hundreds of megabytes, given back a large
// page's worth at a time, asking between pieces: a stop asked meanwhile
// leaves the rest to the thread's next compile.
TEST(NodeArena, ItsBlocksGoAPieceAtATimeAndAStopLeavesTheRestToTheNextCompile)
{
    struct StopFromSecondPoll : CancelCallback {
        bool poll() override { return ++polls >= 2; }
        int polls = 0;
    };
    std::thread([] {
        auto hook = std::make_shared<StopFromSecondPoll>();
        {
            const CancelScope cancel(hook);
            const StopReleaseScope scope;
            NodeArena arena;
            std::vector<std::shared_ptr<Node>> nodes;
            // Blocks for more than three large pages.
            for (std::size_t made = 0; made * sizeof(Node) < 4 * large_pages::kPageBytes; ++made) {
                nodes.push_back(arena.make(eSETVAR, static_cast<int>(made), 1));
            }
        }
        EXPECT_EQ(hook->polls, 2);
        EXPECT_NE(ThreadState::existing()->firstLeftover, nullptr);
        const StopReleaseScope next;
        EXPECT_EQ(ThreadState::existing()->firstLeftover, nullptr);
    }).join();
}

/*
 * Checks NodeInfoTable, which keys NodeInfo records by shared node pointers. The tests check four
 * things: records keep their addresses while many more are added; the table holds its nodes alive;
 * nullptr is a key of its own; and two tables over the same nodes stay apart. The last test frees
 * a large table inside a CancelScope and a StopReleaseScope, with a cancel hook that asks for a
 * stop part way through. The records left unfreed, and the nodes they hold, go only when the
 * thread's next StopReleaseScope ends.
 */
#include "wavetable/NodeInfoTable.hpp"

#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "support/CancelScope.hpp"
#include "support/ReleaseAfterStop.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace velora;

namespace {
std::shared_ptr<Node> makeNode()
{
    // Each call makes a distinct node, so each one is a new key in the table.
    return std::make_shared<Node>(eSETVAR, 0, 1);
}
}  // namespace

TEST(NodeInfoTable, RecordsStayPutAndFoundWhileManyAreAdded)
{
    NodeInfoTable table;
    std::vector<std::shared_ptr<Node>> nodes;
    const auto first = makeNode();
    NodeInfo& firstInfo = table[first];
    firstInfo.pathCount = 7;
    // Enough records to fill several chunks.
    for (int k = 0; k < 1000; ++k) {
        nodes.push_back(makeNode());
        table[nodes.back()].loopLevel = k;
    }
    EXPECT_EQ(&table[first], &firstInfo);
    EXPECT_EQ(firstInfo.pathCount, 7);
    // 1001 is the first node plus the thousand added in the loop.
    EXPECT_EQ(table.size(), 1001u);
    for (int k = 0; k < 1000; ++k) {
        ASSERT_NE(table.find(nodes[k].get()), nullptr);
        EXPECT_EQ(table.find(nodes[k].get())->loopLevel, k);
    }
}

TEST(NodeInfoTable, KeepsItsNodesAliveAndGivesTheEmptyNodeARecordOfItsOwn)
{
    std::weak_ptr<Node> watched;
    NodeInfoTable table;
    {
        auto node = makeNode();
        watched = node;
        // The local shared_ptr dies at the end of this block, so from here on only the table can
        // keep the node alive.
        table[node].pathCount = 2;
    }
    EXPECT_FALSE(watched.expired());

    // find and count on a missing key add nothing; only operator[] at the next step makes the
    // nullptr record.
    EXPECT_EQ(table.find(nullptr), nullptr);
    EXPECT_EQ(table.count(nullptr), 0u);
    table[nullptr].pathCount = 5;
    EXPECT_EQ(table.count(nullptr), 1u);
    EXPECT_EQ(table.find(nullptr)->pathCount, 5);
    EXPECT_EQ(table.size(), 2u);
}

TEST(NodeInfoTable, TwoTablesOverTheSameNodesKeepTheirOwnRecords)
{
    const auto a = makeNode();
    const auto b = makeNode();
    NodeInfoTable first;
    NodeInfoTable second;
    first[a].pathCount = 1;
    first[b].pathCount = 2;
    // The second table numbers the nodes anew, in the other order.
    second[b].pathCount = 20;
    second[a].pathCount = 10;
    EXPECT_EQ(first[a].pathCount, 1);
    EXPECT_EQ(first[b].pathCount, 2);
    EXPECT_EQ(second[a].pathCount, 10);
    EXPECT_EQ(second[b].pathCount, 20);
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(second.size(), 2u);

    // This node was never put into either table, so neither lookup may find a record for it.
    const auto stranger = makeNode();
    EXPECT_EQ(first.count(stranger), 0u);
    EXPECT_EQ(second.find(stranger.get()), nullptr);
}

// A long program's table is freed a piece at a time, the last records
// first, asking between pieces: a stop asked meanwhile leaves the rest, and
// the nodes they keep alive, to the thread's next compile.
TEST(NodeInfoTable, ALargeTableFreedWhileAStopIsAskedLeavesTheRestToTheNextCompile)
{
    // poll answers false on its first call and true from the second on, so exactly one piece is
    // freed before the stop is seen.
    struct StopFromSecondPoll : CancelCallback {
        bool poll() override { return ++polls >= 2; }
        int polls = 0;
    };
    // Runs on its own thread so the left-over records belong to that thread's compile state, not
    // the test thread's.
    std::thread([] {
        auto hook = std::make_shared<StopFromSecondPoll>();
        std::weak_ptr<Node> first;
        std::weak_ptr<Node> last;
        {
            const CancelScope cancel(hook);
            const StopReleaseScope scope;
            NodeInfoTable table;
            // Four pieces' worth of records, so freeing must pause and poll more than once.
            for (std::size_t i = 0; i < 4 * kFreedPiece; ++i) {
                const auto node = makeNode();
                table[node].loopLevel = static_cast<int32_t>(i);
                (i == 0 ? first : last) = node;
            }
        }
        // Two polls: freeing ended at the first stop answer. The last records went first and are
        // gone, while the first node is still held.
        EXPECT_EQ(hook->polls, 2);
        EXPECT_TRUE(last.expired());
        EXPECT_FALSE(first.expired());
        {
            // The next scope on the same thread releases what the stopped free left behind.
            const StopReleaseScope next;
            EXPECT_TRUE(first.expired());
        }
    }).join();
}

/*
 * Checks that StringTreeJson, built call by call, writes exactly the bytes that
 * boost::property_tree::write_json writes in compact form for the same tree. The tests cover
 * escapes, empty lists and named arrays of nested objects.
 */
#include "support/StringTreeJson.hpp"

#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <sstream>
#include <vector>

namespace velora {
namespace {

namespace pt = boost::property_tree;

// The metadata sections were written with the property-tree writer for
// years; readers of old and new images expect the same bytes.
std::string propertyTreeText(const pt::ptree& tree)
{
    std::ostringstream out;
    // false turns off pretty printing.
    pt::write_json(out, tree, false);
    return out.str();
}

pt::ptree leaf(const std::string& text)
{
    return pt::ptree(text);
}

std::string everyByte()
{
    // All 256 byte values in order, used both as key and as value so that every escape is met.
    std::string text;
    for (int c = 0; c < 256; ++c) {
        text += static_cast<char>(c);
    }
    return text;
}

TEST(StringTreeJson, EscapesEveryByteAsThePropertyTreeWriter)
{
    const std::string bytes = everyByte();
    pt::ptree tree;
    tree.push_back({bytes, leaf(bytes)});
    tree.push_back({"plain", leaf("a/b\\c\"d")});

    StringTreeJson json;
    json.field(bytes, bytes);
    json.field("plain", "a/b\\c\"d");
    // finish takes the builder as an rvalue.
    EXPECT_EQ(std::move(json).finish(), propertyTreeText(tree));
}

TEST(StringTreeJson, NestingAndEmptyListsMatchThePropertyTreeWriter)
{
    EXPECT_EQ(StringTreeJson().finish(), propertyTreeText(pt::ptree()));

    const std::vector<std::string> none;
    const std::vector<std::string> two{"x", "/y"};
    pt::ptree tree;
    // An empty text list must match a tree leaf holding empty text.
    tree.push_back({"none", leaf("")});
    pt::ptree list;
    for (const std::string& text : two) {
        // Array elements are children with empty keys.
        list.push_back({"", leaf(text)});
    }
    tree.push_back({"two", list});
    pt::ptree objects;
    for (int i = 0; i < 3; ++i) {
        pt::ptree entry;
        entry.push_back({"i", leaf(std::to_string(i))});
        entry.push_back({"inner", list});
        objects.push_back({"", entry});
    }
    tree.push_back({"objects", objects});
    tree.push_back({"last", leaf("end")});

    StringTreeJson json;
    json.textList("none", none);
    json.textList("two", two);
    // A named array takes its key first, then openArray; the calls follow the tree's order.
    json.key("objects");
    json.openArray();
    for (int i = 0; i < 3; ++i) {
        json.openObject();
        json.field("i", std::to_string(i));
        json.textList("inner", two);
        json.closeObject();
    }
    json.closeArray();
    json.field("last", "end");
    EXPECT_EQ(std::move(json).finish(), propertyTreeText(tree));
}

}  // namespace
}  // namespace velora

// Trees built in code have no nesting limit: a million levels are copied, compared (in order
// and ignoring it), written, packed, unpacked and freed without running out of call stack.
// Texts keep the reader's limit, in every reader: a kept raw value and a skipped member stop
// where a tree stops.
#include <string>

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/packed_value.hpp"
#include "base/json/record.hpp"

namespace velmar::json {
namespace {

constexpr std::size_t kLevels = 1'000'000;

// `levels` arrays (or single-member objects) around `leaf`, built without recursion.
Value nested(std::size_t levels, bool objects, Value leaf) {
    Value tree = std::move(leaf);
    for (std::size_t level = 0; level < levels; ++level) {
        if (objects) {
            Object holder;
            holder.insert("k", std::move(tree));
            tree = Value(std::move(holder));
        } else {
            Array holder;
            holder.push_back(std::move(tree));
            tree = Value(std::move(holder));
        }
    }
    return tree;
}

std::string nested_text(std::size_t levels, bool objects, std::string_view leaf) {
    std::string text;
    text.reserve(levels * 6 + leaf.size());
    for (std::size_t level = 0; level < levels; ++level) text += objects ? R"({"k":)" : "[";
    text += leaf;
    text.append(levels, objects ? '}' : ']');
    return text;
}

TEST(DeepTree, AMillionLevelsWalkWithoutTheCallStack) {
    for (const bool objects : {false, true}) {
        SCOPED_TRACE(objects ? "objects" : "arrays");
        const Value tree = nested(kLevels, objects, Value("a leaf longer than a node holds"));
        const Value copy = tree;
        EXPECT_TRUE(copy == tree);
        EXPECT_FALSE(copy == nested(kLevels, objects, Value("another leaf, as long as the first")));
        EXPECT_FALSE(copy == nested(kLevels - 1, objects, Value("a leaf longer than a node holds")));
        EXPECT_TRUE(equal_ignoring_order(copy, tree));
        EXPECT_FALSE(equal_ignoring_order(copy, nested(kLevels, objects, Value("another leaf, as long as the first"))));
        const std::string written = write(copy);
        EXPECT_EQ(written, nested_text(kLevels, objects, R"("a leaf longer than a node holds")"));
        const PackedValue packed(copy);
        EXPECT_EQ(write(packed.root()), written);
        const PackedValue packed_again(packed.root());
        EXPECT_TRUE(packed_again.to_value() == tree);
        EXPECT_TRUE(PackedValue(packed) == packed);
    }
}

TEST(DeepTree, ShallowTreesWalkAsBefore) {
    // Across the depth where the walks leave recursion: the same texts at every depth.
    for (const std::size_t levels : {0u, 1u, 63u, 64u, 65u, 200u}) {
        SCOPED_TRACE(levels);
        const Value tree = nested(levels, levels % 2 == 0, Value(levels));
        const std::string text = nested_text(levels, levels % 2 == 0, std::to_string(levels));
        EXPECT_EQ(write(tree), text);
        EXPECT_EQ(Value(tree), tree);
        EXPECT_TRUE(equal_ignoring_order(tree, Value(tree)));
        EXPECT_EQ(equal_ignoring_order(tree, nested(levels, levels % 2 == 0, Value(levels + 1))), false);
        EXPECT_EQ(PackedValue(tree).to_value(), tree);
        EXPECT_EQ(write(PackedValue(tree).root()), text);
    }
    // Pretty output keeps its indentation past the switch.
    const Value tree = nested(70, false, Value(1));
    const std::string pretty = write_pretty(tree);
    EXPECT_NE(pretty.find("\n" + std::string(69 * 2, ' ') + "[\n" + std::string(70 * 2, ' ') + "1\n"), std::string::npos);
}

struct DeepProbe {
    std::string name;
};

constexpr auto json_fields(Tag<DeepProbe>) { return record("DeepProbe", field("name", &DeepProbe::name)); }

TEST(DeepTree, RawValuesAndSkippedMembersStopAtTheReadersLimit) {
    const std::string kStop = "recursion limit exceeded at line 1 column 128";
    EXPECT_EQ(parse(nested_text(128, false, "1")).error().text(), kStop);
    EXPECT_EQ(read<RawJson>(nested_text(128, false, "1")).error().text(), kStop);
    EXPECT_TRUE(read<RawJson>(nested_text(127, false, "1")));
    // A skipped member counts its record's own level: 126 more fit, the 127th stops.
    const auto skipped = [](std::size_t levels) { return R"({"name":"n","zzz":)" + nested_text(levels, false, "1") + "}"; };
    EXPECT_TRUE(read<DeepProbe>(skipped(126)));
    EXPECT_EQ(read<DeepProbe>(skipped(127)).error().text(), parse(skipped(127)).error().text());
    // Far past the limit, every reader stops at the same place and never recurses; a skip that
    // does not count levels walks all of them without the call stack.
    const std::string hostile = nested_text(kLevels, true, "1");
    const std::string stop = parse(hostile).error().text();
    EXPECT_EQ(stop, "recursion limit exceeded at line 1 column 636");  // the 128th "{"
    EXPECT_EQ(read<RawJson>(hostile).error().text(), stop);
    EXPECT_EQ(Document::parse(hostile).error().text(), stop);
    EXPECT_EQ(read<DeepProbe>(skipped(kLevels)).error().text(), parse(skipped(kLevels)).error().text());
    EXPECT_TRUE(read<DeepProbe>(skipped(kLevels), ReadOptions{.limit_skipped_depth = false}));
}

}  // namespace
}  // namespace velmar::json

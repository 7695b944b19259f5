#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "dataview/dataview/model/view_data.hpp"

namespace velmar::dataview {
namespace {

// Rows written as nodes read back the same through the views, past the arrays' first block.
TEST(RowStore, NodesReadBackAsWritten) {
    std::vector<RowNode> groups;
    for (int group = 0; group < 3; ++group) {
        RowNode node{"G" + std::to_string(group), {}, {{"n", double(group)}, {"t", std::string("g")}}, {}};
        node.pivot_cells["2024 / Q1"] = CellMap{{"amt", 1.0 + group}};
        node.pivot_cells["2024 / Q2"] = CellMap{{"amt", std::string("n/a")}, {"qty", 2.0}};
        for (int leaf = 0; leaf < 5000; ++leaf) {  // more nodes and cells than one block holds
            node.children.push_back(RowNode{"L" + std::to_string(leaf % 7), {},
                                            {{"n", leaf + 0.5}, {"t", std::string(leaf % 2 ? "odd" : "even")}}, {}});
        }
        groups.push_back(std::move(node));
    }
    groups.push_back(RowNode{});  // no label, no cells
    const Rows rows(groups);

    ASSERT_EQ(rows.size(), 4u);
    const std::vector<RowNode> back = rows.to_nodes();
    for (std::size_t at = 0; at < groups.size(); ++at) {
        SCOPED_TRACE(at);
        EXPECT_EQ(back[at].label, groups[at].label);
        EXPECT_EQ(back[at].cells, groups[at].cells);
        EXPECT_EQ(back[at].pivot_cells, groups[at].pivot_cells);
        ASSERT_EQ(back[at].children.size(), groups[at].children.size());
        for (std::size_t child = 0; child < groups[at].children.size(); ++child) {
            EXPECT_EQ(back[at].children[child].label, groups[at].children[child].label);
            EXPECT_EQ(back[at].children[child].cells, groups[at].children[child].cells);
        }
    }
    // Each distinct text is kept once: labels, column ids, pivot keys and cell texts.
    EXPECT_LT(rows.store().texts.size(), 30u);

    const RowRef last_leaf = rows[2].children().back();
    EXPECT_EQ(last_leaf.label(), "L1");  // 4999 % 7
    EXPECT_EQ(std::get<double>(last_leaf.cells().at("n")), 4999.5);
    EXPECT_EQ(std::get<std::string_view>(last_leaf.cells().at("t")), "odd");
    EXPECT_EQ(last_leaf.cells().find("absent"), last_leaf.cells().end());
    EXPECT_THROW(last_leaf.cells().at("absent"), std::out_of_range);
    EXPECT_EQ(std::get<double>(rows[1].pivot_cells().at("2024 / Q1").at("amt")), 2.0);
    EXPECT_THROW(rows[1].pivot_cells().at("2025 / Q1"), std::out_of_range);
    EXPECT_TRUE(rows[3].children().empty());
    EXPECT_EQ(rows[3].label(), "");
    EXPECT_TRUE(Rows().empty());
}

// Each distinct text gets one number however long it is and however alike two texts are (the
// same bytes but one, a prefix of another), through the table's growth.
TEST(RowStore, EveryTextIsKeptOnce) {
    std::vector<std::string> texts{""};
    for (std::size_t length = 1; length <= 40; ++length) {
        for (std::size_t changed = 0; changed < length; ++changed) {
            std::string text(length, 'a');
            text[changed] = 'b';
            texts.push_back(text);
        }
        texts.push_back(std::string(length, 'a'));
    }
    for (int number = 0; number < 5000; ++number) texts.push_back("B" + std::to_string(number));
    RowStoreBuilder builder;
    std::vector<std::uint32_t> ids;
    for (const std::string& text : texts) ids.push_back(builder.text(text));
    for (std::size_t at = 0; at < texts.size(); ++at) {
        SCOPED_TRACE(texts[at]);
        EXPECT_EQ(builder.text(texts[at]), ids[at]);      // asked again: the same number
        EXPECT_EQ(builder.text(std::string(texts[at])), ids[at]);  // from other bytes
    }
    const std::shared_ptr<const RowStore> store = builder.finish(0, 0);
    for (std::size_t at = 0; at < texts.size(); ++at) EXPECT_EQ(store->text(ids[at]), texts[at]) << at;
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

}  // namespace
}  // namespace velmar::dataview

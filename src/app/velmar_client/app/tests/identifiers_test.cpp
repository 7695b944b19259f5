// The node palette's data and the identifiers' debug forms.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/velmar_client/app/debug_forms.hpp"
#include "app/velmar_client/app/node_palette.hpp"

using namespace velmar::velmar_client;

TEST(NodePalette, SeventeenKindsWithSharedStyles) {
    const auto palette = bt_node_palette();
    // Asserted rather than expected, because the front, back and index 9 reads below need the
    // entries to be there.
    ASSERT_EQ(palette.size(), 17u);
    EXPECT_EQ(palette.front().key, "Repeat");
    EXPECT_EQ(palette[9].key, "Parallel");
    EXPECT_EQ(palette.back().key, "IncrementCounter");
    for (const NodeKindStyle& kind : palette) {
        EXPECT_EQ(kind.display_name, kind.key);
        EXPECT_EQ(kind.light_fill.a, 1.0f);
    }
    // Gives a copy of the first style with that key; the key has to be one of the palette's.
    const auto find = [&](std::string_view key) {
        return *std::find_if(palette.begin(), palette.end(), [&](const NodeKindStyle& kind) { return kind.key == key; });
    };
    // Compares only the fills and inks of both themes. Key, name and icon are left out, so two
    // kinds can share colours and still differ in icon, as the two publish kinds do below.
    const auto same_colours = [](const NodeKindStyle& a, const NodeKindStyle& b) {
        return a.light_fill == b.light_fill && a.light_ink == b.light_ink && a.dark_fill == b.dark_fill &&
               a.dark_ink == b.dark_ink;
    };
    EXPECT_TRUE(same_colours(find("Condition"), find("Success")));
    EXPECT_TRUE(same_colours(find("PublishEvent"), find("PublishLLMCompleteAsUserInputEvent")));
    EXPECT_NE(find("PublishEvent").icon, find("PublishLLMCompleteAsUserInputEvent").icon);
    EXPECT_EQ(find("MCP").light_ink, (velmar::ui_paint::Rgba{0xbf, 0x36, 0x0c, 1.0f}));
}

TEST(DebugForms, TupleAndRecordForms) {
    // For an id the second argument switches the number to hexadecimal: 255 prints as 255, then as
    // ff.
    EXPECT_EQ(debug_form(RequestId{255}), "RequestId(255)");
    EXPECT_EQ(debug_form(RequestId{255}, true), "RequestId(ff)");
    // Quotes inside a string are escaped in the output, and the line break in the name "Sales\n"
    // below likewise comes out as a backslash and an n.
    EXPECT_EQ(debug_form(PanePath{"root/\"a\""}), "PanePath(\"root/\\\"a\\\"\")");
    EXPECT_EQ(debug_form(DashboardRef{DashboardRef::Doc{DashboardDocId{"d-1"}}}), "Doc(DashboardDocId(\"d-1\"))");
    EXPECT_EQ(debug_form(DashboardRef{DashboardRef::Name{"Sales\n"}}), "Name(\"Sales\\n\")");
    EXPECT_EQ(debug_form(DashboardInfo{std::nullopt, "Q3", true}),
              "DashboardInfo { doc_id: None, name: \"Q3\", selected: true }");
    EXPECT_EQ(debug_form(DashboardInfo{DashboardDocId{"d-1"}, "Q3", false}),
              "DashboardInfo { doc_id: Some(DashboardDocId(\"d-1\")), name: \"Q3\", selected: false }");
    // For a record the same flag changes the layout instead: one field a line, indented by four
    // spaces, with a comma after the last one too.
    EXPECT_EQ(debug_form(DashboardInfo{std::nullopt, "Q3", false}, true),
              "DashboardInfo {\n    doc_id: None,\n    name: \"Q3\",\n    selected: false,\n}");
}

// The Define section's explorer on the built-in catalogue: a navigator row re-roots the canvas,
// and the header and the inspector follow, with the catalogue's preview for the asset.
#include <gtest/gtest.h>

#include "explorer/velmar_explorer/catalogue_view.hpp"
#include "explorer/velmar_explorer/vocabulary.hpp"
#include "explorer/explorer_view/explorer.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::explorer_view {
namespace {

using ui_paint::testing_fonts::fonts;

TEST(CatalogueExplorer, ANavigatorRowReRootsTheCanvasAndTheInspectorFollows) {
    const explorer::ExplorerConfig config = velmar_explorer::capability_explorer_config();
    Explorer explorer(config);
    const Rect bounds{0, 0, 1400, 800};
    const auto frame = [&] {
        explorer.set_bounds(bounds);
        explorer.prepare_frame(fonts(), ui_paint::Theme::light());
    };
    frame();
    ASSERT_TRUE(explorer.adopt(velmar::explorer::PreparedView::build(velmar_explorer::catalogue_model(), config)));
    frame();
    frame();
    while (explorer.take_request()) {
    }

    // The first asset row in view that is not the focus (rows are 24 high from 60 down).
    const auto& rows = explorer.navigator().rows();
    std::optional<std::size_t> row;
    for (std::size_t at = 0; at < rows.size() && at < 20; ++at)
        if (rows[at].item && rows[at].item->id != explorer.focused()) row = at;
    ASSERT_TRUE(row);
    const std::string id = rows[*row].item->id;
    const float y = 60.0f + 24.0f * static_cast<float>(*row) + 12.0f;
    explorer.pointer_down(60, y, fonts());
    explorer.pointer_up(60, y);
    EXPECT_EQ(explorer.focused(), id);
    EXPECT_EQ(explorer.selection(), id);

    const explorer::ExplorerNode* node = explorer.model().node_at(*explorer.model().find_node(id));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(explorer.header_texts().front(), node->title);
    for (int round = 0; round < 40 && (explorer.animate(0.1f) || explorer.canvas().request_pending()); ++round) frame();
    // The installed graph is the new focus's: its request starts with it.
    EXPECT_EQ(explorer.canvas().layout().request->nodes.front().id, id);

    // The host answers the preview request from the catalogue.
    std::optional<LoadPreview> load;
    while (auto request = explorer.take_request())
        if (const auto* preview = std::get_if<LoadPreview>(&*request)) load = *preview;
    ASSERT_TRUE(load);
    EXPECT_EQ(load->id, id);
    explorer.apply_preview(load->id, load->generation,
                           velmar_explorer::catalogue_preview(load->id, config.kind_spec(node->kind).payload));
    ASSERT_TRUE(explorer.inspector().preview());
}

}  // namespace
}  // namespace velmar::explorer_view

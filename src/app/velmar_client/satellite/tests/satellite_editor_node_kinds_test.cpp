// The editor window previews a behaviour-tree template with every kind of the built-in palette,
// the same the Run section's chart draws: a Parallel or a PublishEvent node gets its own look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/velmar_client/satellite/view_editor_window.hpp"
#include "app/velmar_client/studio/sections.hpp"
#include "app/velmar_client/tests/satellite_fixtures.hpp"

namespace velmar::velmar_client {
namespace {

TEST(EditorNodeKinds, TheEditorsChartTakesTheWholePalette) {
    EditorWindow window(satellite_fixtures::fonts(), satellite_fixtures::icons());
    const std::vector<treechart::NodeStyle>& kinds = window.editor().node_kinds();
    const std::vector<treechart::NodeStyle> palette = behaviour_tree_chart_styles();
    ASSERT_EQ(kinds.size(), palette.size());
    for (std::size_t index = 0; index < kinds.size(); ++index) {
        SCOPED_TRACE(palette[index].node_type);
        EXPECT_EQ(kinds[index].node_type, palette[index].node_type);
        EXPECT_EQ(kinds[index].icon, palette[index].icon);
        EXPECT_EQ(kinds[index].light_fill, palette[index].light_fill);
        EXPECT_EQ(kinds[index].dark_stroke, palette[index].dark_stroke);
    }
    for (const char* type : {"Parallel", "PublishEvent", "IncrementCounter"})
        EXPECT_EQ(treechart::style_for(kinds, type).node_type, type) << "a kind past the explorer's first nine";
}

}  // namespace
}  // namespace velmar::velmar_client

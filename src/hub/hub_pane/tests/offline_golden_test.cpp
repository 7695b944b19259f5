// The offline hub as it opens: the seed workspace's rail, the commentary channel with its day
// divider, people's messages, the agent's run card open under its report, and its members.
#include <gtest/gtest.h>

#include "hub/hub/seed.hpp"
#include "hub/hub_pane/pane.hpp"
#include "hub/hub_pane/tests/hub_scene.hpp"
#include "hub/hub_pane/transcript/live_bodies.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::hub_pane {
namespace {

constexpr int kOfflineWidth = 1000, kOfflineHeight = 800;

struct OfflineHub {
    principals::Directory directory;
    hub::Transcript transcript = hub::seed::transcript(directory);
    std::vector<hub::HubChannel> channels = hub::seed::channels();
    std::vector<hub::HubMember> members = hub::seed::members();
    hub::HubState state = hub::seed::state();
    hub::KindTable kinds = hub::seed::item_kinds();
    std::vector<hub::ChannelActivity> activity;

    hub::HubModel model(std::optional<std::uint64_t> selection) const {
        return hub::HubModel::build({transcript, channels, members, members.front(), state, selection, kinds, activity});
    }
};

TEST(OfflineHubGolden, SeedWorkspaceMatchesTheGolden) {
    auto scene = gl_test::GlyphScene::create("offline hub", kOfflineWidth, kOfflineHeight, ui_edit::fonts());
    ASSERT_TRUE(scene) << scene.error();
    const ui_paint::Theme theme = ui_paint::Theme::light();
    OfflineHub hub;
    HubPane pane{testing_hub::sample_config()};
    register_offline_bodies(pane.renderers(), false);
    pane.set_theme(theme, std::make_shared<const markdown::MarkdownStyle>(markdown::MarkdownStyle::from_theme(theme, false)));
    pane.update(hub.model(101));
    const hub::HubModel model = hub.model(101);
    ASSERT_EQ(model.entries.size(), 7u);  // the approval is not shown
    pane.layout({0, 0, kOfflineWidth, kOfflineHeight}, ui_edit::fonts());

    static const ui_icons::IconSet icons = ui_icons::IconSet::build();
    ui_paint::Painter painter;
    ui_paint::Records records;
    ui_paint::PainterSink sink(painter, records, icons, {0, 0}, {0, 0, kOfflineWidth, kOfflineHeight});
    sink.glyph_delegate = &pane.glyphs();
    pane.paint(sink);
    (*scene)->expect_matches_golden(painter, records, theme.clear, "hub_offline_seed.png");
}

}  // namespace
}  // namespace velmar::hub_pane

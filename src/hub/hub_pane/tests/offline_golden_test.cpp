// The offline hub as it opens: the seed workspace's rail, the commentary channel with its day
// divider, people's messages, the agent's run card open under its report, and its members.
#include <gtest/gtest.h>

#include "hub/hub/seed.hpp"
#include "hub/hub_pane/pane.hpp"
#include "hub/hub_pane/tests/hub_scene.hpp"
#include "hub/hub_pane/live_bodies.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::hub_pane {
namespace {

constexpr int kOfflineWidth = 1000, kOfflineHeight = 800;

struct OfflineHub {
    principals::Directory directory;
    hub::Transcript transcript = hub::seed::transcript(directory);
    std::vector<hub::HubChannelEntry> channels = hub::seed::channels();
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
    pane.layout({0, 0, kOfflineWidth, kOfflineHeight}, ui_edit::fonts(), 1.0f);
    pane.tick(1.0f);  // the transcript has followed its end by the time a person looks
    pane.layout({0, 0, kOfflineWidth, kOfflineHeight}, ui_edit::fonts(), 1.0f);

    static const ui_icons::IconSet icons = ui_icons::IconSet::build();
    ui_paint::Painter painter;
    ui_paint::Records records;
    ui_paint::PainterSink sink(painter, records, icons, {0, 0}, {0, 0, kOfflineWidth, kOfflineHeight});
    sink.glyph_delegate = &pane.glyphs();
    pane.paint(sink);
    (*scene)->expect_matches_golden(painter, records, theme.clear, "hub_offline_seed.png");
}

// The run card's header toggles it and reports the change once; the press opens no inspector, and
// the card eases shut.
TEST(OfflineHubPane, RunCardHeaderClosesTheCardAndReportsItOnce) {
    OfflineHub hub;
    HubPane pane{testing_hub::sample_config()};
    register_offline_bodies(pane.renderers(), false);
    const ui_paint::Theme theme = ui_paint::Theme::light();
    pane.set_theme(theme, std::make_shared<const markdown::MarkdownStyle>(markdown::MarkdownStyle::from_theme(theme, false)));
    pane.update(hub.model(101));
    pane.layout({0, 0, kOfflineWidth, kOfflineHeight}, ui_edit::fonts(), 1.0f);
    pane.take_outputs();

    const TranscriptView& view = *pane.transcript();
    float top = pane.transcript_rect().y - view.scroll();
    for (const markdown::MarkdownItem& item : view.items()) {
        if (item.id == 106) break;
        top += item.height + TranscriptView::kGap;
    }
    const ui_paint::Point header{pane.transcript_rect().x + 120, top + 10};
    pane.pointer_pressed(header);
    pane.pointer_released();
    std::vector<hub::change::SetItemExpanded> toggles;
    bool inspected = false;
    for (hub::HubPaneOutput& output : pane.take_outputs()) {
        if (std::holds_alternative<hub::HubPaneOutput::Inspect>(output.value)) inspected = true;
        if (auto* change = std::get_if<hub::HubPaneOutput::Change>(&output.value))
            if (auto* toggle = std::get_if<hub::change::SetItemExpanded>(&change->change)) toggles.push_back(*toggle);
    }
    ASSERT_EQ(toggles.size(), 1u);
    EXPECT_EQ(toggles[0].entry, 106u);
    EXPECT_FALSE(toggles[0].expanded);  // the seed shows it open
    EXPECT_FALSE(inspected);

    // The card closes over a few frames, not at once.
    const std::size_t card = *view.index_of(106);
    const float open = view.items()[card].height;
    const float closed = view.items()[card].body->min_height();
    ASSERT_LT(closed, open);
    pane.tick(0.06f);
    const float midway = view.view().displayed_height(card);
    EXPECT_GT(midway, closed);
    EXPECT_LT(midway, open);
    pane.tick(1.0f);
    EXPECT_FLOAT_EQ(view.view().displayed_height(card), closed);
}

}  // namespace
}  // namespace velmar::hub_pane

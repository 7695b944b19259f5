// The items the sharing dialog opens on, and its sheet's fade in and out.
#include "access/access_pane/share_items.hpp"

#include <gtest/gtest.h>

#include <string>

#include "access/access_pane/share_paint.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::access_pane::share_items_tests {

using access::AccessLevel;
using access::ResourceKind;

// Each builder's result is compared with the values written out beside it. The dashboard stands
// apart: it offers kViewer alone, and its note tells the user how to get a version they can
// change.
TEST(ShareItems, EachKindOffersItsLevelsWordsAndNote) {
    struct Case {
        ShareItem item;
        ResourceKind kind;
        std::string name, kind_label, icon;
        std::vector<AccessLevel> levels;
        std::optional<std::string> editor_label, note;
    };
    const std::vector<AccessLevel> all{AccessLevel::kViewer, AccessLevel::kEditor, AccessLevel::kOwner};
    const Case cases[] = {
        {channel_audience_choices("c-7", "desk"), ResourceKind::channel(), "#desk", "Channel", "hash", all, "Member", std::nullopt},
        {dashboard_audience_choices("1001", "Rates"), ResourceKind::asset("DASHBOARD", access::AssetBody::kVersioned),
         "Rates", "Dashboard", "squares-four", {AccessLevel::kViewer}, std::nullopt, "To change a dashboard, save it as your own."},
        {agent_audience_choices("s-1", "Watcher"), ResourceKind::session(), "Watcher", "Agent", "robot", all, "Operator",
         "Stopping an agent stays with its owners."},
        {view_audience_choices("SKILL", "a-9", "Pricing", "Skill", "sparkle"),
         ResourceKind::asset("SKILL", access::AssetBody::kVersioned), "Pricing", "Skill", "sparkle", all, std::nullopt,
         std::nullopt},
        // Only a schema's key carries its body, so its data channel goes with it.
        {schema_audience_choices("sales", "Sales"), ResourceKind::asset("DATA_SCHEMA", access::AssetBody::kWritable),
         "Sales", "Data schema", "database", all, std::nullopt, "Sharing the schema shares its data channel too."},
    };
    for (const Case& want : cases) {
        SCOPED_TRACE(want.name);
        // The kind is compared together with its asset body, so a schema built as kVersioned
        // instead of kWritable is meant to show up here.
        EXPECT_EQ(want.item.key.kind, want.kind);
        EXPECT_EQ(want.item.name, want.name);
        EXPECT_EQ(want.item.kind_label, want.kind_label);
        EXPECT_EQ(want.item.icon, want.icon);
        EXPECT_EQ(want.item.levels, want.levels);
        EXPECT_EQ(want.item.editor_label, want.editor_label);
        EXPECT_EQ(want.item.description, want.note);
        // Guards the indexing of both options below.
        ASSERT_EQ(want.item.options.size(), 2u);
        EXPECT_EQ(want.item.options[0].title, "Only people and teams added here");
        EXPECT_EQ(want.item.options[0].code, access::GeneralAccess::kPrivate);
        EXPECT_EQ(want.item.options[1].code, access::GeneralAccess::kOrganisation);
    }
    // The "#" belongs to the shown name only: "desk" becomes "#desk", while the id goes into the
    // key unchanged.
    EXPECT_EQ(channel_audience_choices("c-7", "desk").key.id, "c-7");
    EXPECT_EQ(view_audience_choices("SKILL", "a", "n", "Skill", "x").options[1].title,
              "Everyone in the organisation can view \xC2\xB7 editing stays with those added here");
}

// The match is exact, including case, and an empty name falls back like an unknown one.
TEST(ShareItems, UnknownIconNamesDrawTheFolder) {
    EXPECT_EQ(share_icon_name("squares-four"), "squares-four");
    EXPECT_EQ(share_icon_name("Squares-Four"), "folder");
    EXPECT_EQ(share_icon_name(""), "folder");
}

// The backdrop's alpha of the first fill the painter records: 0.45 at rest, scaled by the eased progress.
float share_backdrop_alpha(ShareView& view) {
    test_support::RecordingSink sink;
    ShareDialogPainter painter;
    painter.layout(view, {0, 0, 900, 700}, ui_paint::Theme::light(), ui_paint::testing_fonts::fonts());
    painter.paint(sink, ui_paint::Theme::light(), ui_paint::testing_fonts::fonts(), view, {0, 0, 900, 700});
    const auto fills = sink.of(test_support::PaintOp::Kind::kFillRect);
    // Zero stands both for a fill with no alpha and for no fill at all, so the test below also
    // asks sheet_visible() to know that the dialog is gone.
    return fills.empty() ? 0.0f : fills.front()->colour.a;
}

// The steps share one view and build on each other, so their order and durations matter. Opening
// takes 0.15 s in all: 0.075 s brings the progress to 0.5.
TEST(ShareSheet, FadesInOnOpenAndOutOnClose) {
    ShareView view;
    EXPECT_FALSE(view.sheet_visible());
    view.set_item(dashboard_audience_choices("1001", "Rates"));
    // Setting the item opens the dialog but leaves its progress at zero; only animate() moves it.
    EXPECT_EQ(share_backdrop_alpha(view), 0.0f);  // nothing has moved yet
    ShareView::Motion motion = view.animate(0.075f);  // half of the opening
    EXPECT_TRUE(motion.animating);
    EXPECT_TRUE(motion.repaint);
    EXPECT_NEAR(view.sheet_progress(), 0.5f, 1e-5f);
    // At half progress the easing also gives one half, so the alpha is 0.45 * 0.5 = 0.225.
    EXPECT_NEAR(share_backdrop_alpha(view), 0.225f, 1e-4f);
    motion = view.animate(1.0f);
    // The step of 1.0 s is far longer than the 0.075 s still to go, so this checks the clamp. The
    // comparison is exact because the value must land on the target.
    EXPECT_EQ(view.sheet_progress(), 1.0f);  // never past the target
    EXPECT_FALSE(motion.animating);
    EXPECT_NEAR(share_backdrop_alpha(view), 0.45f, 1e-4f);
    // At rest nothing asks for a frame.
    motion = view.animate(0.016f);
    // One more frame of 0.016 s after the end must ask for neither another frame nor a repaint, or
    // an idle dialog would keep the host drawing.
    EXPECT_FALSE(motion.animating || motion.repaint);

    // Closing takes 0.1 s; the closed dialog still draws while it fades, then draws nothing at all.
    view.close();
    // Half of the closing time. The sheet must still count as visible here, or the host would stop
    // drawing it in the middle of the fade.
    motion = view.animate(0.05f);
    EXPECT_TRUE(motion.animating);
    EXPECT_TRUE(view.sheet_visible());
    EXPECT_GT(share_backdrop_alpha(view), 0.0f);
    view.animate(0.05f);
    // The two steps of 0.05 s add up to the full 0.1 s, which ends the fade.
    EXPECT_FALSE(view.sheet_visible());
    EXPECT_EQ(share_backdrop_alpha(view), 0.0f);
}

}  // namespace velmar::access_pane::share_items_tests

/*
 * Drives a Dock through its public calls and checks the resulting tree, ids, opacities and
 * generation, together with the calls that reach its panels. Each test starts from an empty dock,
 * so ids begin at 1 and expected values can be written out literally. The panels are FakePanel
 * objects: a test holds either an id, to look a panel up again, or a shared PanelLog, to see what
 * became of a panel that was handed back or destroyed. Nothing here advances time, so fades and
 * the maximize animation are seen at their starting values.
 */
#include "ui/docking/dock.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/docking/tests/fake_panel.hpp"

namespace velmar::docking {
namespace {

using testing::FakePanel;
using testing::PanelLog;

class DockTest : public ::testing::Test {
protected:
    // The lambda counts how often the dock asks for a panel, which lets a test show that a refused
    // insert_new made no request. The viewport gives round results: with 8 taken off each edge,
    // 416 x 316 leaves an inner area of 400 x 300, and an even split makes panes 200 wide.
    DockTest()
        : dock_([this](std::uint64_t, const DockStyle&) {
              ++factory_calls_;
              return std::make_unique<FakePanel>();
          }) {
        dock_.set_viewport(Rect{0, 0, 416, 316});
    }

    // Without beside this asks for target 0 with no side, a root insertion that works only while
    // the dock is empty; side is then ignored. A refusal is recorded as a test failure and yields
    // 0, which is no panel's id since numbering starts at 1, and the test carries on.
    PanelId add(std::optional<PanelId> beside = std::nullopt, Side side = Side::kRight) {
        PlaceResult result = dock_.insert(std::make_unique<FakePanel>(), beside.value_or(0), beside ? std::optional(side) : std::nullopt);
        EXPECT_TRUE(result.has_value());
        return result.value_or(0);
    }

    // The id must belong to a FakePanel still in the dock: the cast result is dereferenced
    // unchecked, and panel() gives null for a removed id.
    FakePanel& fake(PanelId id) { return *dynamic_cast<FakePanel*>(dock_.panel(id)); }

    // Declared before dock_, so it is initialised before the dock that holds the counting lambda
    // and is destroyed after it.
    int factory_calls_ = 0;
    Dock dock_;
};

TEST_F(DockTest, InsertPlacesAtTheRootOrBesideALeafAndFadesIn) {
    const PanelId first = add();
    const PanelId second = add(first, Side::kRight);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    EXPECT_EQ(dock_.leaf_ids(), (std::vector<PanelId>{1, 2}));
    EXPECT_EQ(dock_.opacity_of(second), 0.0f);  // fades in from 0
    EXPECT_EQ(dock_.tree_snapshot()->fraction, 0.5f);
    EXPECT_EQ(dock_.generation(), 2u);
}

// A panel that cannot be placed comes back to the caller with everything it holds, never
// destroyed behind the caller's back.
TEST_F(DockTest, InsertGivesBackAPanelItCannotPlace) {
    const PanelId first = add();
    struct Case {
        const char* name;
        PanelId target;
        std::optional<Side> side;
    };
    // Both cases start from a dock with one pane, so the root is taken, and 42 has not been handed
    // out as an id.
    const Case cases[] = {
        {"root of a non-empty dock", 0, std::nullopt},
        {"beside an unknown id", 42, Side::kLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto log = std::make_shared<PanelLog>();
        const std::uint64_t before = dock_.generation();
        PlaceResult result = dock_.insert(std::make_unique<FakePanel>(log, "kept"), c.target, c.side);
        ASSERT_FALSE(result.has_value());
        // The error side of the result owns the refused panel. Its name shows that the same object
        // came back, not a replacement.
        ASSERT_NE(result.error(), nullptr);
        EXPECT_EQ(dynamic_cast<FakePanel&>(*result.error()).name(), "kept");
        EXPECT_FALSE(log->destroyed);
        EXPECT_EQ(dock_.generation(), before);
        EXPECT_EQ(dock_.leaf_ids(), (std::vector<PanelId>{first}));
    }
    EXPECT_FALSE(dock_.insert_new(0, 0, std::nullopt));
    EXPECT_EQ(factory_calls_, 0);  // the factory is not asked for a panel that would not fit
    EXPECT_EQ(dock_.insert_new(0, first, Side::kBottom), PanelId{2});  // refused panels take no id
    EXPECT_EQ(factory_calls_, 1);
}

TEST_F(DockTest, PlaceClampsTheShareFallsBackToLevelZeroAndGivesBack) {
    const PanelId first = add();
    PlaceResult root = dock_.place(std::make_unique<FakePanel>(), Placement{});
    EXPECT_FALSE(root.has_value());  // Root on a non-empty dock: given back
    EXPECT_NE(root.error(), nullptr);
    PlaceResult absent = dock_.place(std::make_unique<FakePanel>(), Placement{Placement::Kind::kBeside, 99, 0, 0.5f, Side::kLeft});
    EXPECT_FALSE(absent.has_value());

    PlaceResult small = dock_.place(std::make_unique<FakePanel>(),
                                    Placement{Placement::Kind::kBeside, first, 5, 0.01f, Side::kLeft});
    ASSERT_TRUE(small.has_value());
    const DockNode shape = *dock_.tree_snapshot();
    // A pane placed on the left becomes a, and fraction is the share of a, so the requested 0.01
    // shows up directly as the lower limit 0.05.
    EXPECT_EQ(shape.a->id, *small);  // level 5 does not exist: placed beside the pane itself
    EXPECT_FLOAT_EQ(shape.fraction, 0.05f);
    // Until its reveal, a placed pane reports full opacity, unlike an inserted one, which starts
    // at 0.
    EXPECT_EQ(dock_.opacity_of(*small), 1.0f);
    EXPECT_EQ(dock_.pending_reveal(), *small);

    // A second placement reveals the first at once.
    PlaceResult next = dock_.place(std::make_unique<FakePanel>(),
                                   Placement{Placement::Kind::kBeside, first, 0, 0.99f, Side::kBottom});
    ASSERT_TRUE(next.has_value());
    // The tree is now [small | [first / next]]. The new pane is below, so it is b, while fraction
    // holds the share of a: 0.99 is cut to 0.95 and the split stores the remaining 0.05.
    EXPECT_FLOAT_EQ(dock_.tree_snapshot()->b->fraction, 1.0f - 0.95f);
    EXPECT_EQ(dock_.pending_reveal(), *next);
    EXPECT_EQ(dock_.opacity_of(*small), 0.0f);  // fading in from 0
}

TEST_F(DockTest, PlaceAtTheRootOfAnEmptyDock) {
    PlaceResult placed = dock_.place(std::make_unique<FakePanel>(), Placement{});
    ASSERT_TRUE(placed.has_value());
    EXPECT_EQ(dock_.leaf_ids(), (std::vector<PanelId>{*placed}));
}

TEST_F(DockTest, SlotOfPutsAPanelBackWhereItWas) {
    // [1 | [2 / 3]]; taking 1 out and placing it back from its slot restores the shape.
    const PanelId one = add();
    const PanelId two = add(one, Side::kRight);
    add(two, Side::kBottom);
    const DockNode before = *dock_.tree_snapshot();

    // The slot names a neighbour and how far to climb from it. With 1 gone the tree is [2 / 3],
    // and level 1 above pane 2 is that whole split, so 1 returns to the left of both. Level 0
    // would give [[1 | 2] / 3] instead.
    const PanelSlot slot = dock_.slot_of(one);
    EXPECT_EQ(slot, (PanelSlot{PanelSlot::Kind::kBeside, Side::kLeft, two, 1, 0.5f}));
    std::unique_ptr<DockPanel> taken = dock_.remove(one);
    ASSERT_TRUE(taken);
    PlaceResult back = dock_.place(std::move(taken), slot.placement());
    ASSERT_TRUE(back.has_value());
    DockNode after = *dock_.tree_snapshot();
    after.a->id = one;  // the panel came back under a new id
    EXPECT_EQ(after, before);

    EXPECT_EQ(dock_.slot_of(77).kind, PanelSlot::Kind::kNone);
    // The factory can return null because insert receives a finished panel and does not call it.
    Dock single([](std::uint64_t, const DockStyle&) { return nullptr; });
    const PanelId only = *single.insert(std::make_unique<FakePanel>(), 0, std::nullopt);
    EXPECT_EQ(single.slot_of(only), (PanelSlot{PanelSlot::Kind::kAtRoot, Side::kLeft, 0, 0, 1.0f}));
}

TEST_F(DockTest, RemoveHandsThePanelBackAndClearsAMaximizeAtOnce) {
    const PanelId one = add();
    auto log = std::make_shared<PanelLog>();
    const PanelId two = *dock_.insert(std::make_unique<FakePanel>(log), one, Side::kRight);
    dock_.toggle_maximize(two);
    EXPECT_EQ(dock_.maximized(), two);

    std::unique_ptr<DockPanel> removed = dock_.remove(two);
    ASSERT_TRUE(removed);
    EXPECT_FALSE(log->destroyed);
    // The exact list shows that removal cancels a running gesture, and that neither the toggle nor
    // the removal sent the panel a set_maximized call.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"cancel_gesture"}));
    EXPECT_FALSE(dock_.maximized());
    EXPECT_FALSE(dock_.maximize_animating());
    EXPECT_EQ(dock_.panel(two), nullptr);
    EXPECT_FALSE(dock_.remove(two));
    EXPECT_EQ(dock_.leaf_ids(), (std::vector<PanelId>{one}));
}

TEST_F(DockTest, MaximizeOnlyForLeavesAndOneAtATime) {
    const PanelId one = add();
    const PanelId two = add(one, Side::kRight);
    dock_.toggle_maximize(9);
    EXPECT_FALSE(dock_.maximized());
    dock_.toggle_maximize(one);
    EXPECT_TRUE(dock_.maximize_animating());
    dock_.toggle_maximize(two);  // another panel while one is maximized: nothing
    EXPECT_EQ(dock_.maximized(), one);
    dock_.toggle_maximize(one);  // flips the target back; the progress is still 0
    EXPECT_FALSE(dock_.maximize_animating());
    // Maximized once more so that the insertion below has something to undo.
    dock_.toggle_maximize(one);
    add(two, Side::kBottom);     // an insertion starts un-maximizing
    EXPECT_FALSE(dock_.maximize_animating());
}

TEST_F(DockTest, HideParkAndUnpark) {
    const PanelId one = add();
    const PanelId two = add(one, Side::kRight);
    const PanelId three = add(two, Side::kBottom);
    EXPECT_TRUE(dock_.hide(one, HideReason::kPark));
    EXPECT_FALSE(dock_.hide(one, HideReason::kPark));  // already hidden
    EXPECT_FALSE(dock_.hide(42, HideReason::kPark));
    EXPECT_TRUE(dock_.hide(two, HideReason::kClose));
    EXPECT_TRUE(dock_.hide(three, HideReason::kPark));
    // The count covers all three hidden entries, including the closing one that stays hidden. That
    // one entry is what the second call below counts again.
    EXPECT_EQ(dock_.unpark_all(), 3u);
    EXPECT_FALSE(dock_.is_hidden(one));
    EXPECT_TRUE(dock_.is_hidden(two));  // closing entries stay
    EXPECT_FALSE(dock_.take_parked());
    EXPECT_EQ(dock_.unpark_all(), 1u);
}

TEST_F(DockTest, HidingThePendingRevealDropsItsOpacityAtOnce) {
    const PanelId one = add();
    const PanelId placed = *dock_.place(std::make_unique<FakePanel>(), Placement{Placement::Kind::kBeside, one, 0, 0.5f, Side::kTop});
    EXPECT_EQ(dock_.opacity_of(placed), 1.0f);
    // The pane is still waiting for its reveal and stands at 1. Hiding it cancels the wait and
    // drops it straight to 0, with no fade to step through.
    EXPECT_TRUE(dock_.hide(placed, HideReason::kClose));
    EXPECT_EQ(dock_.opacity_of(placed), 0.0f);
    EXPECT_FALSE(dock_.pending_reveal());
}

TEST_F(DockTest, SpotlightOnlyOnALeaf) {
    const PanelId one = add();
    dock_.set_spotlight(one);
    EXPECT_EQ(dock_.spotlight(), one);
    // An id that is not a leaf clears the spotlight; it does not leave the previous pane lit.
    dock_.set_spotlight(7);
    EXPECT_FALSE(dock_.spotlight());
}

// The spotlit pane is the one the window sends its keys to: it is told when it gains and loses
// that, once each, and a pane taken out of the dock loses it.
TEST_F(DockTest, TheSpotlitPaneIsToldOfTheKeyFocus) {
    auto first = std::make_shared<PanelLog>(), second = std::make_shared<PanelLog>();
    const PanelId one = dock_.insert(std::make_unique<FakePanel>(first), 0, std::nullopt).value();
    const PanelId two = dock_.insert(std::make_unique<FakePanel>(second), one, Side::kRight).value();
    dock_.set_spotlight(one);
    // Repeating the same id must not log a second "focused".
    dock_.set_spotlight(one);
    dock_.set_spotlight(two);
    EXPECT_EQ(first->calls, (std::vector<std::string>{"focused", "unfocused"}));
    std::unique_ptr<DockPanel> taken = dock_.remove(two);
    // The order counts: the pane loses the key focus first, then has its gesture cancelled, and
    // only then passes to the caller.
    EXPECT_EQ(second->calls, (std::vector<std::string>{"focused", "unfocused", "cancel_gesture"}));
    EXPECT_FALSE(dock_.spotlight());
}

TEST_F(DockTest, RestoreBuildsInLeafOrderAndIdsKeepGrowing) {
    // A lambda, since a layout owns its panels through unique_ptr and can be used for one restore
    // only. It builds [A | [B / C]], and ids are given out in that order.
    auto three = [] {
        return DockLayout::split(Axis::kHorizontal, 0.3f, DockLayout::of(std::make_unique<FakePanel>()),
                                 DockLayout::split(Axis::kVertical, 0.6f, DockLayout::of(std::make_unique<FakePanel>()),
                                                   DockLayout::of(std::make_unique<FakePanel>())));
    };
    EXPECT_EQ(dock_.restore(three()), (std::vector<PanelId>{1, 2, 3}));
    EXPECT_EQ(dock_.opacity_of(2), 1.0f);  // restored panels show at once
    EXPECT_FLOAT_EQ(dock_.tree_snapshot()->b->fraction, 0.6f);
    const std::uint64_t generation = dock_.generation();
    EXPECT_EQ(dock_.restore(three()), (std::vector<PanelId>{4, 5, 6}));
    EXPECT_EQ(dock_.panel(1), nullptr);
    // Replacing three panels with three others is one generation step, not one per panel.
    EXPECT_EQ(dock_.generation(), generation + 1);

    // Restoring no layout empties the dock and still counts as a change.
    EXPECT_TRUE(dock_.restore(std::nullopt).empty());
    EXPECT_TRUE(dock_.is_empty());
    EXPECT_EQ(dock_.generation(), generation + 2);
}

TEST_F(DockTest, LayoutSignatureFollowsPanels) {
    const PanelId one = add();
    const PanelId two = add(one, Side::kRight);
    const auto before = dock_.layout_signature();
    ASSERT_TRUE(before);
    fake(two).own_signature = 5;
    EXPECT_NE(dock_.layout_signature(), before);
    // A single panel without a signature leaves the whole layout without one.
    fake(two).own_signature = std::nullopt;
    EXPECT_FALSE(dock_.layout_signature());
}

TEST_F(DockTest, ForwardingAndBroadcasts) {
    auto log_one = std::make_shared<PanelLog>();
    const PanelId one = *dock_.insert(std::make_unique<FakePanel>(log_one), 0, std::nullopt);
    const PanelId two = add(one, Side::kRight);
    platform::FontSystem text;  // passed through, never read by the dock

    EXPECT_TRUE(dock_.forward_to_panel(one, std::make_unique<FakePanel>(), text).has_value());
    auto payload_log = std::make_shared<PanelLog>();
    auto missed = dock_.forward_to_panel(99, std::make_unique<FakePanel>(payload_log), text);
    // The undelivered payload comes back inside the result, so it lives as long as missed does.
    ASSERT_FALSE(missed.has_value());
    EXPECT_FALSE(payload_log->destroyed);

    dock_.broadcast_component_flag(true);
    dock_.refit_labels(text);
    // The payload sent to 99 left no trace here; only the delivered one and the two broadcasts
    // did.
    EXPECT_EQ(log_one->calls, (std::vector<std::string>{"take_payload", "flag:1", "refit"}));

    EXPECT_FALSE(dock_.any_transient());
    fake(two).transient = true;
    EXPECT_TRUE(dock_.any_transient());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::optional<float> first, second;
        std::optional<float> expected;  // NaN compared by isnan
    };
    // The dock reports the smallest value its panels give, skipping those that give none; a NaN
    // survives only when no number competes with it.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {0.5f, std::nullopt, 0.5f},
        {0.5f, 0.2f, 0.2f},
        {nan, 0.7f, 0.7f},  // a number beats a NaN in either order
        {0.7f, nan, 0.7f},
        {nan, std::nullopt, nan},
    };
    for (const Case& c : cases) {
        fake(one).frame_in = c.first;
        fake(two).frame_in = c.second;
        const std::optional<float> got = dock_.next_frame_in();
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        // NaN compares unequal even to itself, so EXPECT_EQ would fail on a correct answer.
        if (std::isnan(*c.expected)) {
            EXPECT_TRUE(std::isnan(*got));
        } else {
            EXPECT_EQ(*got, *c.expected);
        }
    }
}

TEST_F(DockTest, LayoutUsesPaddedMinimumsAndTheInnerArea) {
    const PanelId one = add();
    const PanelId two = add(one, Side::kRight);
    fake(one).min = Size{0, -3};
    fake(two).min = Size{100, 40};
    const MinSizeTable table = dock_.min_size_table();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].width, 64);  // none reported: the default minimum
    EXPECT_EQ(table[0].height, 64);
    EXPECT_EQ(table[1].width, 116);  // 100 + 2 x pad
    // 40 + 2 x 8 = 56 stays below 64: the default stands in for a missing minimum and is not a
    // floor for reported ones.
    EXPECT_EQ(table[1].height, 56);

    EXPECT_EQ(dock_.inner_area(), (Rect{8, 8, 400, 300}));
    // With nothing maximized the two areas coincide.
    EXPECT_EQ(dock_.effective_area(), dock_.inner_area());
    const auto panes = dock_.panel_rects();
    ASSERT_EQ(panes.size(), 2u);
    EXPECT_EQ(panes[0].rect, (Rect{8, 8, 200, 300}));
    EXPECT_EQ(panes[0].rect.inset(dock_.style().pad).x, 16);  // panels sit 16 from the viewport edge
    EXPECT_EQ(dock_.split_handles().size(), 1u);
    EXPECT_EQ(dock_.drop_regions().size(), 2u);
    // Pane two can be addressed at two levels: the pane itself and the root split around it.
    EXPECT_EQ(dock_.level_rects()[1].levels.size(), 2u);

    // 10 - 2 x 8 would be -6, so both sizes stop at 0 while the origin keeps its offset.
    dock_.set_viewport(Rect{0, 0, 10, 10});
    EXPECT_EQ(dock_.inner_area(), (Rect{8, 8, 0, 0}));
}

}  // namespace
}  // namespace velmar::docking

/*
 * Drives a real dock with fake panels through presses, drags, hovers, keys and ticks, and checks
 * the layout, the answers and the calls the panels received. The fixture owns the dock, a factory
 * for spawned panels and helpers that add panes and find their centres. Time moves only through
 * tick, so a test lets fades and slides settle with a long tick or stops them partway with a short
 * one. Each fake writes to a log held by the test, which can therefore still be read after its
 * panel is destroyed.
 */
#include <gtest/gtest.h>

#include "platform/fonts.hpp"
#include "ui/docking/dock.hpp"
#include "ui/docking/tests/fake_panel.hpp"

namespace velmar::docking {
namespace {

using testing::FakePanel;
using testing::PanelLog;

// The panels here never shape text; an empty font system is enough to pass through.
platform::FontSystem& no_fonts() {
    static platform::FontSystem system;
    return system;
}

// Viewport 416 x 316: the inner area is (8, 8, 400, 300).
class DockInputTest : public ::testing::Test {
protected:
    // The factory runs on_factory_ before it makes the panel, which lets a test change the dock in
    // the middle of a drop.
    DockInputTest()
        : dock_([this](std::uint64_t, const DockStyle&) -> std::unique_ptr<DockPanel> {
              if (on_factory_) on_factory_();
              return std::make_unique<FakePanel>(spawned_log_);
          }) {
        dock_.set_viewport(Rect{0, 0, 416, 316});
    }

    // Without `beside` the pane goes in with no side; the tests use that for the first pane of an
    // empty dock. A failed insertion is recorded and yields the id 0.
    PanelId add(std::optional<PanelId> beside = std::nullopt, Side side = Side::kRight,
                std::shared_ptr<PanelLog> log = std::make_shared<PanelLog>()) {
        PlaceResult result = dock_.insert(std::make_unique<FakePanel>(std::move(log)), beside.value_or(0),
                                          beside ? std::optional(side) : std::nullopt);
        EXPECT_TRUE(result.has_value());
        return result.value_or(0);
    }
    // The id must belong to a panel the dock still holds, since the result of the cast is
    // dereferenced unchecked.
    FakePanel& fake(PanelId id) { return *dynamic_cast<FakePanel*>(dock_.panel(id)); }
    // An unknown id gives an empty rectangle, whose centre is the origin.
    Rect rect_of(PanelId id) {
        for (const PaneRect& pane : dock_.panel_rects())
            if (pane.id == id) return pane.rect;
        return {};
    }
    Point centre(PanelId id) {
        const Rect r = rect_of(id);
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    // Presses a pane whose panel asks to be dragged and moves the pointer to `to`.
    void drag_pane(PanelId id, Point to) {
        fake(id).press_answer = PressResult::kDragPanel;
        const Point from = centre(id);
        // A fatal assertion returns only from this helper, so a test that depends on the lift
        // checks the drag's result itself.
        ASSERT_TRUE(dock_.press(from.x, from.y, 0, fonts_));
        dock_.drag_move(to.x, to.y, fonts_);
    }

    // Members are destroyed in reverse order, so dock_ must stay below the font system, the log
    // and the hook that its factory and panels use.
    platform::FontSystem& fonts_ = no_fonts();
    std::shared_ptr<PanelLog> spawned_log_ = std::make_shared<PanelLog>();
    std::function<void()> on_factory_;
    Dock dock_;
    ui_paint::Records records_;
};

TEST_F(DockInputTest, AClickWithoutTravelLeavesTheTreeAlone) {
    const PanelId a = add();
    add(a, Side::kRight);
    const std::uint64_t generation = dock_.generation();
    fake(a).press_answer = PressResult::kDragPanel;
    const Point at = centre(a);
    dock_.press(at.x, at.y, 0, fonts_);
    // Three units of travel are too few to turn the press into a drag.
    dock_.drag_move(at.x + 3, at.y, fonts_);
    dock_.release(0, fonts_);
    EXPECT_EQ(dock_.generation(), generation);
    // Ids are given out from 1 in the order of insertion.
    EXPECT_EQ(dock_.leaf_ids(), (std::vector<PanelId>{1, 2}));
}

TEST_F(DockInputTest, DraggingAPaneOntoAnothersLeftTriangleDropsItThere) {
    const PanelId a = add();
    const PanelId b = add(a, Side::kRight);
    const Point over_own = centre(b);
    // Ten units are enough to start the drag, but the pointer is still over the dragged pane.
    drag_pane(b, {over_own.x + 10, over_own.y});
    EXPECT_EQ(dock_.drop_target(), std::nullopt) << "never onto its own pane";
    const Rect left_of_a = rect_of(a);
    // `a` starts at x = 8 both before and after the lift, so a point 20 inside that edge at mid
    // height keeps its meaning when `a` grows from 200 to 400 wide.
    dock_.drag_move(left_of_a.x + 20, left_of_a.y + left_of_a.height / 2, fonts_);
    EXPECT_EQ(dock_.drop_target(), (DropTarget{DropTarget::Kind::kEdge, a, 0, Side::kLeft}));
    EXPECT_EQ(dock_.leaf_ids(), (std::vector<PanelId>{a})) << "lifted out of the tree";
    dock_.release(0, fonts_);
    // Dropped on the left side, `b` now comes before `a`.
    EXPECT_EQ(dock_.leaf_ids(), (std::vector<PanelId>{b, a}));
    EXPECT_EQ(dock_.opacity_of(b), 0.0f);  // fades in
}

TEST_F(DockInputTest, LevelStepsWrapOverTheLevelsOfTheRegion) {
    const PanelId a = add();
    const PanelId b = add(a, Side::kRight);
    const PanelId c = add(b, Side::kBottom);
    const PanelId dragged = add(a, Side::kBottom);  // [[a / d] | [b / c]]
    drag_pane(dragged, centre(c));
    ASSERT_TRUE(dock_.is_dragging());
    dock_.add_level_steps(2);
    // A tick of no time takes in the level steps without moving any animation.
    dock_.tick(0.0f);
    // Three levels lie over the centre of `c`: the pane, its column with `b`, and the whole tree.
    // From 0, two steps lead to level 2.
    EXPECT_EQ(dock_.drop_level(), (std::pair<std::uint64_t, std::uint64_t>{2, 2}));
    dock_.add_level_steps(3);
    dock_.tick(0.0f);
    // (2 + 3) % 3 is 2 again: a full round ends where it began.
    EXPECT_EQ(dock_.drop_level(), (std::pair<std::uint64_t, std::uint64_t>{2, 2}));
}

TEST_F(DockInputTest, DiagonalTiesGoToTheHorizontalSides) {
    const PanelId a = add();
    const PanelId b = add(a, Side::kRight);
    const Rect target = rect_of(a);  // 200 x 300; a point 50 left and 50 up of its centre
    drag_pane(b, {target.x + target.width / 2 - 50, target.y + target.height / 2 - 50});
    ASSERT_TRUE(dock_.drop_target());
    // After the lift `a` fills the area, so the tie is measured from its new centre.
    const Rect now = rect_of(a);
    // Both offsets from the centre are 40, so the pointer lies exactly between the left and the
    // top side.
    dock_.drag_move(now.x + now.width / 2 - 40, now.y + now.height / 2 - 40, fonts_);
    EXPECT_EQ(dock_.drop_target()->side, Side::kLeft);
}

TEST_F(DockInputTest, ReleasingOutsideClosesAPaneAndKeepsAForeignCarryAsCargo) {
    const PanelId a = add();
    auto log = std::make_shared<PanelLog>();
    const PanelId b = add(a, Side::kRight, log);
    drag_pane(b, centre(a));  // lifted
    // This point is outside the viewport, so the release has no target. The dock closes a pane of
    // its own in that case.
    dock_.drag_move(-50, -50, fonts_);
    dock_.release(0, fonts_);
    EXPECT_TRUE(log->destroyed);
    EXPECT_EQ(dock_.panel(b), nullptr);

    // A panel carried in from elsewhere is not the dock's to destroy, so the same release keeps it
    // for the host.
    auto carried = std::make_shared<PanelLog>();
    ASSERT_TRUE(dock_.begin_carry(-50, -50, std::make_unique<FakePanel>(carried)).has_value());
    dock_.release(0, fonts_);
    EXPECT_FALSE(carried->destroyed);
    EXPECT_NE(dock_.take_unhomed_cargo(), nullptr);
    // Each piece of cargo is handed out once.
    EXPECT_EQ(dock_.take_unhomed_cargo(), nullptr);
}

TEST_F(DockInputTest, ACancelledDragPutsALiftedPaneBackWhereItSat) {
    const PanelId a = add();
    auto log = std::make_shared<PanelLog>();
    const PanelId b = add(a, Side::kRight, log);
    // A copy of the tree, not a pointer into it, so the drag cannot change what is compared later.
    const DockNode before = *dock_.tree_snapshot();
    const Rect left_of_a = rect_of(a);
    // The pointer is already over the left side of `a`, which lifts `b` out, so the cancel has
    // something to put back.
    drag_pane(b, {left_of_a.x + 20, left_of_a.y + left_of_a.height / 2});
    ASSERT_EQ(dock_.leaf_ids(), (std::vector<PanelId>{a})) << "lifted out of the tree";
    dock_.cancel_gesture(0, fonts_);
    EXPECT_FALSE(log->destroyed);
    EXPECT_FALSE(dock_.gesture_active());
    EXPECT_EQ(*dock_.tree_snapshot(), before) << "same pane, same side, same share";
    // The button is still down when a gesture is cancelled, so its release arrives later and must
    // change nothing.
    dock_.release(0, fonts_);
    EXPECT_EQ(*dock_.tree_snapshot(), before) << "the release after it finds no drag";
}

// A carried panel is never dropped: whatever the dock cannot home waits for the host, and each
// such hand-back says so in one line.
TEST_F(DockInputTest, RestoringWithACarryAndWaitingCargoQueuesBoth) {
    const PanelId a = add();
    auto cargo = std::make_shared<PanelLog>();
    // A carry released outside the dock becomes the cargo that is already waiting when the restore
    // comes.
    ASSERT_TRUE(dock_.begin_carry(-50, -50, std::make_unique<FakePanel>(cargo)).has_value());
    dock_.release(0, fonts_);
    ASSERT_EQ(dock_.unhomed_count(), 1u);

    // A tab torn out of `a` is a live carry while the cargo still waits.
    auto torn = std::make_shared<PanelLog>();
    // The fake gives this panel up on a move after the press, as a pane does when one of its tabs
    // is torn out.
    fake(a).payload_on_move = std::make_unique<FakePanel>(torn);
    const Point at = centre(a);
    dock_.press(at.x, at.y, 0, fonts_);
    dock_.drag_move(at.x, at.y + 40, fonts_);
    ASSERT_TRUE(dock_.is_dragging());

    ::testing::internal::CaptureStderr();
    dock_.restore(std::nullopt);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Two panels are queued, yet only one line may be written.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("[docking] restore with BOTH a live carry and unclaimed cargo"), std::string::npos);
    EXPECT_FALSE(torn->destroyed);
    EXPECT_FALSE(cargo->destroyed);
    // The torn panel joins the queue behind or before the waiting one; the test asks only that
    // both survive and can be taken.
    ASSERT_EQ(dock_.unhomed_count(), 2u);
    EXPECT_EQ(dock_.take_unhomed_cargo().get() != nullptr, true);
    EXPECT_EQ(dock_.take_unhomed_cargo().get() != nullptr, true);
}

TEST_F(DockInputTest, ARestoreWithOnlyACarryTurnsItIntoCargoSilently) {
    const PanelId a = add();
    // Nothing waits as cargo here, so the restore only has to keep the one live carry.
    fake(a).payload_on_move = std::make_unique<FakePanel>();
    const Point at = centre(a);
    dock_.press(at.x, at.y, 0, fonts_);
    dock_.drag_move(at.x, at.y + 40, fonts_);
    ::testing::internal::CaptureStderr();
    dock_.restore(std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(dock_.unhomed_count(), 1u);
    // While cargo waits another carry is refused and handed back whole.
    auto refused = dock_.begin_carry(10, 10, std::make_unique<FakePanel>());
    ASSERT_FALSE(refused.has_value());
    // The error value is the refused panel itself, so its ownership returns to the caller.
    EXPECT_NE(refused.error(), nullptr);
}

TEST_F(DockInputTest, ADropWhoseInsertionFailsHandsThePanelBack) {
    // The host's factory fills the empty dock while the spawned drop is under way, so the root
    // the drop aimed at is taken by the time the new panel arrives.
    dock_.begin_spawn(100, 100);
    dock_.drag_move(120, 120, fonts_);
    // The dock is empty, so the only target is the whole area.
    ASSERT_EQ(dock_.drop_target(), (DropTarget{DropTarget::Kind::kRoot}));
    on_factory_ = [this] {
        on_factory_ = nullptr;
        add();
    };
    ::testing::internal::CaptureStderr();
    dock_.release(0, fonts_);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[docking] a drop found no place for the panel: it waits in take_unhomed_cargo\n");
    // spawned_log_ belongs to the panel the factory made for the drop, not to the pane that took
    // the root.
    EXPECT_FALSE(spawned_log_->destroyed);
    // The one leaf is the pane added during the factory call.
    EXPECT_EQ(dock_.leaf_ids().size(), 1u);
    EXPECT_NE(dock_.take_unhomed_cargo(), nullptr);
}

TEST_F(DockInputTest, DividerDragsRespectTheMinimumsAndDoNothingWhenTooSmall) {
    const PanelId a = add();
    add(a, Side::kRight);
    // Handle centred on x = 208; grab it and pull far left: `a` keeps its 64.
    ASSERT_TRUE(dock_.press(208, 100, 0, fonts_));
    dock_.drag_move(0, 100, fonts_);
    // The inner area is 400 wide and the smallest pane is 64, so the divider stops at 64 / 400 =
    // 0.16 although the pointer went on to 0.
    EXPECT_FLOAT_EQ(dock_.tree_snapshot()->fraction, 64.0f / 400.0f);
    // The point (0, 0) is nowhere near the handle; the answer comes from the running drag.
    EXPECT_EQ(dock_.handle_cursor(0, 0), 0) << "the drag's axis while it lasts";
    dock_.release(0, fonts_);

    dock_.set_viewport(Rect{0, 0, 130, 316});  // 114 wide: less than 64 + 64
    // Read after the resize, so that only the drag could change it.
    const std::uint64_t generation = dock_.generation();
    // The handle has moved with the smaller viewport and is looked up again. Neither side can give
    // way here, so the drag is taken but the split stays as it is.
    const SplitHandle handle = dock_.split_handles().front();
    const float x = handle.handle.x + handle.handle.width / 2;
    ASSERT_TRUE(dock_.press(x, 100, 0, fonts_));
    dock_.drag_move(x + 20, 100, fonts_);
    EXPECT_EQ(dock_.generation(), generation);
}

// The hover's answer: the content's own, else whether the pane it left took its leave move.
TEST_F(DockInputTest, HoverAnswersWithTheContentOrItsLeave) {
    auto log_a = std::make_shared<PanelLog>(), log_b = std::make_shared<PanelLog>();
    const PanelId a = add(std::nullopt, Side::kRight, log_a);
    const PanelId b = add(a, Side::kRight, log_b);
    // Lets the slide and the fades end, so that the centres match visible panes.
    dock_.tick(1.0f);
    const Point gap{-50, -50};  // outside every pane
    struct Case {
        const char* name;
        bool a_answer, a_leave, b_answer;
        Point from, to;
        bool want;
    };
    // The fields after the name are the move answer of `a`, its leave answer, the move answer of
    // `b`, the two pointer positions and the expected result.
    const Case cases[] = {
        {"content takes the move", true, false, false, centre(a), centre(a), true},
        {"content leaves it", false, false, false, centre(a), centre(a), false},
        {"onto a gap, leave taken", false, true, false, centre(a), gap, true},
        {"onto a gap, leave not taken", false, false, false, centre(a), gap, false},
        {"to another pane that declines, leave taken", false, true, false, centre(a), centre(b), true},
        {"to another pane that declines, leave not taken", false, false, false, centre(a), centre(b), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake(a).hover_answer = c.a_answer;
        fake(a).leave_answer = c.a_leave;
        fake(b).hover_answer = c.b_answer;
        // Puts the hover at the starting point. The logs are cleared after it, so they hold only
        // what the second move causes.
        dock_.hover_move(c.from.x, c.from.y, fonts_);
        log_a->calls.clear();
        log_b->calls.clear();
        EXPECT_EQ(dock_.hover_move(c.to.x, c.to.y, fonts_), c.want);
        // Equal x means that the pointer never left `a`, so no leave is expected.
        if (c.from.x != c.to.x) {
            // A gets one move far away before B sees the real position.
            EXPECT_EQ(log_a->calls, (std::vector<std::string>{"unhovered", "leave"}));
        }
        // Ends the hover, so the next case starts with no pane hovered.
        dock_.hover_move(gap.x, gap.y, fonts_);
    }
}

TEST_F(DockInputTest, AHiddenPaneIsHoveredButHearsNoMove) {
    auto log = std::make_shared<PanelLog>();
    const PanelId a = add(std::nullopt, Side::kRight, log);
    add(a, Side::kRight);
    dock_.tick(1.0f);
    // Taken before the pane is hidden.
    const Point at = centre(a);
    dock_.hide(a, HideReason::kPark);
    fake(a).hover_answer = true;
    log->calls.clear();
    // The panel would accept the move, so a false answer shows that the dock did not ask it.
    EXPECT_FALSE(dock_.hover_move(at.x, at.y, fonts_));
    EXPECT_EQ(dock_.hovered(), a);
    EXPECT_EQ(std::count(log->calls.begin(), log->calls.end(), "move"), 0);
}

TEST_F(DockInputTest, EscapeClearsTheHoverWhenThePanelAllowsIt) {
    const PanelId a = add();
    // Escape takes the hover away only if the hovered panel consents.
    fake(a).escape = true;
    const Point at = centre(a);
    dock_.hover_move(at.x, at.y, fonts_);
    ASSERT_EQ(dock_.hovered(), a);
    EXPECT_TRUE(dock_.key(KeyEvent{kKeyEscape}, fonts_));
    EXPECT_EQ(dock_.hovered(), std::nullopt);
}

TEST_F(DockInputTest, CancellingThePointerEndsTheHoveredContentsPointerStateAndTheHover) {
    auto log_a = std::make_shared<PanelLog>(), log_b = std::make_shared<PanelLog>();
    const PanelId a = add(std::nullopt, Side::kRight, log_a);
    const PanelId b = add(a, Side::kRight, log_b);
    EXPECT_FALSE(dock_.cancel_pointer(fonts_)) << "nothing hovered, nothing to cancel";
    const Point at = centre(a);
    dock_.hover_move(at.x, at.y, fonts_);
    // Drops the calls made by the hover itself; the counters below are compared with their values
    // at this point for the same reason.
    log_a->calls.clear(), log_b->calls.clear();
    const int before_a = fake(a).pointer_leaves, before_b = fake(b).pointer_leaves;
    fake(a).leave_answer = true;
    EXPECT_TRUE(dock_.cancel_pointer(fonts_));
    // The leave is heard once, after the panel has been told that it is no longer hovered.
    EXPECT_EQ(fake(a).pointer_leaves, before_a + 1);
    EXPECT_EQ(log_a->calls, (std::vector<std::string>{"unhovered", "leave"}));
    EXPECT_EQ(fake(b).pointer_leaves, before_b) << "only the pane under the pointer hears it";
    EXPECT_TRUE(log_b->calls.empty());
    EXPECT_EQ(dock_.hovered(), std::nullopt);
}

TEST_F(DockInputTest, PressAnswersCloseParkAndMaximize) {
    const PanelId a = add();
    const PanelId b = add(a, Side::kRight);
    const PanelId c = add(b, Side::kBottom);
    dock_.tick(1.0f);
    fake(a).press_answer = PressResult::kClose;
    fake(b).press_answer = PressResult::kPark;
    fake(c).press_answer = PressResult::kToggleMaximize;
    // No tick runs inside the loop, so the closing and the parking pane are still there while the
    // next one is pressed.
    for (PanelId id : {a, b, c}) {
        const Point at = centre(id);
        dock_.press(at.x, at.y, 0, fonts_);
        dock_.release(0, fonts_);
    }
    EXPECT_EQ(dock_.maximized(), c);
    dock_.tick(0.1f);
    // Only 0.1 s has passed, less than the fade takes.
    EXPECT_NE(dock_.panel(a), nullptr) << "a close waits for the fade";
    dock_.tick(0.2f);  // 0.3 s: both faded out
    EXPECT_EQ(dock_.panel(a), nullptr);
    EXPECT_EQ(dock_.take_parked(), b);
    // The parked id is handed out once.
    EXPECT_EQ(dock_.take_parked(), std::nullopt);
    // Maximizing takes 0.44 * 1.3 = 0.572 s, so one second is enough to settle it.
    dock_.tick(1.0f);
    EXPECT_FALSE(dock_.maximize_animating());
}

TEST_F(DockInputTest, MaximizeReversesMidwayAndTellsThePanelOnlyWhenSettled) {
    auto log = std::make_shared<PanelLog>();
    const PanelId a = add(std::nullopt, Side::kRight, log);
    add(a, Side::kRight);
    dock_.tick(1.0f);
    dock_.toggle_maximize(a);
    // 0.2 of 0.572 s is about a third of the zoom, which leaves room to turn back.
    dock_.tick(0.2f);
    ASSERT_TRUE(dock_.maximize_animating());
    const Rect zoomed = dock_.effective_area();
    EXPECT_GT(zoomed.width, 400.0f);
    dock_.toggle_maximize(a);  // back from where it is
    dock_.tick(0.1f);
    EXPECT_LT(dock_.effective_area().width, zoomed.width);
    dock_.tick(1.0f);
    EXPECT_EQ(dock_.maximized(), std::nullopt);
    // The zoom never reached its end, so the panel must not have heard of it.
    EXPECT_EQ(std::count(log->calls.begin(), log->calls.end(), "maximized:1"), 0);
    dock_.toggle_maximize(a);
    dock_.tick(1.0f);
    EXPECT_EQ(std::count(log->calls.begin(), log->calls.end(), "maximized:1"), 1);
    // `a` has half of the 400 wide area. For it to cover 400 the whole layout grows to 800; its
    // height was already full.
    EXPECT_EQ(dock_.effective_area(), (Rect{8, 8, 800, 300})) << "the panel's pane covers the inner area";
}

TEST_F(DockInputTest, SpotlightDimsTheOthersAndClearsAfterFading) {
    const PanelId a = add();
    const PanelId b = add(a, Side::kRight);
    add(b, Side::kBottom);
    dock_.tick(1.0f);
    dock_.set_spotlight(a);
    // Creates the dims at progress 0, so the next tick covers the whole of their 0.25 s.
    dock_.tick(0.0f);
    dock_.tick(0.25f);
    const auto dims = dock_.dim_rects();
    ASSERT_EQ(dims.size(), 2u);
    // Full progress times the default dim strength of 0.6.
    EXPECT_FLOAT_EQ(dims[0].second, 0.6f);
    dock_.set_spotlight(std::nullopt);
    // The dims reach 0 in this tick and are dropped in it too. The last expectation then shows
    // that nothing keeps asking for frames.
    dock_.tick(0.25f);
    dock_.tick(0.0f);
    EXPECT_TRUE(dock_.dim_rects().empty());
    EXPECT_FALSE(dock_.tick(0.0f));
}

}  // namespace
}  // namespace velmar::docking

namespace velmar::docking {
namespace {

TEST_F(DockInputTest, AGrownRightIndicatorSqueezesThePanesIntoTheLeftHalf) {
    const PanelId a = add();
    const PanelId b = add(a, Side::kBottom);
    dock_.tick(1.0f);
    ui_paint::Painter painter;
    dock_.paint(painter, records_, fonts_);
    const Rect whole = rect_of(a);
    // 20 inside the right edge at the middle of the upper pane. Once `a` fills the area the point
    // is 180 right of the centre and 75 above it, so the right side still wins.
    drag_pane(b, {whole.x + whole.width - 20, whole.y + whole.height / 2});
    ASSERT_EQ(dock_.drop_target(), (DropTarget{DropTarget::Kind::kEdge, a, 0, Side::kRight}));
    dock_.tick(1.0f);  // the indicator and the lift's slide have settled
    // Drops the first frame's vertices, so the end of the list belongs to the paint below.
    painter.vertices.clear();
    dock_.paint(painter, records_, fonts_);
    const Rect level = rect_of(a);  // `a` alone now fills the area
    ASSERT_EQ(dock_.last_painted().size(), 1u);
    // A fully grown right indicator leaves `a` the left 200 of 400.
    EXPECT_EQ(dock_.last_painted()[0].rect, (Rect{level.x, level.y, level.width / 2, level.height}));
    // The band is the last shape: the right half, less the inset.
    const auto& corner = painter.vertices[painter.vertices.size() - 6].position;
    // With the area at (8, 8, 400, 300) the band begins at 208, and the inset of 8 puts its corner
    // at (216, 16).
    EXPECT_FLOAT_EQ(corner[0], level.x + level.width / 2 + 8);
    EXPECT_FLOAT_EQ(corner[1], level.y + 8);
}

TEST_F(DockInputTest, APlacedPaneGrowsFromItsEdgeAsAPlaceholderThenFadesIn) {
    const PanelId a = add();
    dock_.tick(1.0f);
    ui_paint::Painter painter;
    dock_.paint(painter, records_, fonts_);
    PlaceResult placed = dock_.place(std::make_unique<FakePanel>(), Placement{Placement::Kind::kBeside, a, 0, 0.5f, Side::kLeft});
    ASSERT_TRUE(placed.has_value());
    dock_.paint(painter, records_, fonts_);
    // The new pane is on the left, so it comes first in the list. Its slide has had no time yet.
    EXPECT_EQ(dock_.last_painted()[0].rect.width, 0.0f) << "grows out of the left edge";
    EXPECT_EQ(dock_.pending_reveal(), *placed);
    // Just short of the slide's 0.44 s.
    dock_.tick(0.43f);
    EXPECT_EQ(dock_.pending_reveal(), *placed) << "a placeholder while the panes slide";
    dock_.tick(0.02f);  // the slide ends; the fade starts in the same tick
    EXPECT_EQ(dock_.pending_reveal(), std::nullopt);
    // The fade gets the whole tick of 0.02 s, not just the part left after the slide: 0.02 / 0.25
    // = 0.08.
    EXPECT_NEAR(dock_.opacity_of(*placed), 0.02f / 0.25f, 1e-5f);
    dock_.tick(0.25f);
    // 0.08 plus a full step would pass 1; the opacity stops exactly there.
    EXPECT_EQ(dock_.opacity_of(*placed), 1.0f);
}

}  // namespace
}  // namespace velmar::docking

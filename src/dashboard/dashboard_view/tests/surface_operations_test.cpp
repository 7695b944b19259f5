// The docked surface's own rules over the dock: keys for the focused pane, drops kept within
// their share, eased flashes, how a drag ends and what its thumbnail marks.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <tuple>

#include "dashboard/dashboard_view/surface/dash_surface.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_view {
namespace {

using docking::PressResult;

// The dock content these tests script: a test sets what the pane will answer before it drives the
// surface. Its defaults are a pane that captures a press, takes no key and keeps its focus.
class OpsPane : public docking::DockPanel {
public:
    // A capture keeps the gesture open after the press, so wants_events stays true until the
    // gesture ends. The drag tests set kDragPanel instead.
    PressResult answer = PressResult::kCapture;
    bool takes_keys = false;
    bool lets_focus_go = false;
    int keys = 0;

    PressResult press(docking::Point, std::uint32_t, const docking::DockStyle&, ui_paint::FontSystem&) override {
        return answer;
    }
    // The comma operator counts the key before answering, so a refused key shows in `keys` as
    // well.
    bool key(const docking::KeyEvent&, ui_paint::FontSystem&) override { return ++keys, takes_keys; }
    bool escape_unhovers() override { return lets_focus_go; }
};

// Two panes side by side, [a | b], over 800 x 600.
struct DockedPair {
    DockSurface surface{[](std::uint64_t, const docking::DockStyle&) { return std::make_unique<OpsPane>(); }};
    PanelId a = 0, b = 0;
    // Shared by reference with the other tests of this binary, not built for each pair.
    ui_paint::FontSystem& fonts = ui_paint::testing_fonts::fonts();

    DockedPair() {
        surface.set_rect({0, 0, 800, 600});
        a = *surface.insert(std::make_unique<OpsPane>(), std::nullopt, docking::Side::kLeft);
        b = *surface.insert(std::make_unique<OpsPane>(), a, docking::Side::kRight);
    }
    OpsPane& pane(PanelId id) { return dynamic_cast<OpsPane&>(*surface.content_of(id)); }
    // An id that is not laid out gives a zero rectangle rather than a failure, so a pane's place
    // is read before a drag lifts it out.
    docking::Rect rect(PanelId id) const {
        for (const docking::PaneRect& pane : surface.panel_rects())
            if (pane.id == id) return pane.rect;
        return {};
    }
    docking::Point centre(PanelId id) const {
        const docking::Rect r = rect(id);
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
};

// Escape blurs only when four things hold: a pane has the focus, its content refused the key, the
// content lets the focus go, and no gesture is running. The third row meets them all; each later
// row breaks at least one and keeps the focus.
TEST(SurfaceOperations, KeysGoToTheFocusedPaneAndAnUntakenEscapeMayReleaseIt) {
    struct Case {
        const char* name;
        // `takes` and `releases` are the answers given to pane a. `gesture` holds a press open in
        // pane b while the key arrives.
        bool focused, takes, escape, releases, gesture;
        // `taken` is what route_to_focus returns. It is true for a key the content used and also
        // for an Escape that only blurred.
        bool taken, still_focused;
    };
    constexpr Case kCases[] = {
        {"no focus: nobody gets the key", false, true, true, true, false, false, false},
        {"the content takes it", true, true, true, true, false, true, true},
        {"an untaken Escape the content lets go blurs", true, false, true, true, false, true, false},
        {"an untaken other key leaves the focus", true, false, false, true, false, false, true},
        {"the content keeps its focus", true, false, true, false, false, false, true},
        {"not while a capture holds the pointer", true, false, true, true, true, false, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        DockedPair two;
        two.pane(two.a).takes_keys = c.takes;
        two.pane(two.a).lets_focus_go = c.releases;
        if (c.focused) two.surface.set_focus(true, two.a);
        // The press lands in b, whose default answer captures it. Focus stays on a, which still
        // hears the key, but the Escape may not blur it until the gesture is over.
        if (c.gesture) {
            const docking::Point at = two.centre(two.b);
            ASSERT_TRUE(two.surface.pointer_pressed(at.x, at.y, two.fonts));
            ASSERT_TRUE(two.surface.wants_events());
        }
        const docking::KeyEvent key{c.escape ? docking::kKeyEscape : 'a', {}, 0};
        EXPECT_EQ(two.surface.route_to_focus(key, two.fonts), c.taken);
        EXPECT_EQ(two.surface.focus().has_value(), c.still_focused);
        // Pane a hears the key once whenever it has the focus, even in the rows where the result
        // is false.
        EXPECT_EQ(two.pane(two.a).keys, c.focused ? 1 : 0);
        EXPECT_EQ(two.pane(two.b).keys, 0) << "the other pane never hears the key";
    }
}

// The share asked for is clamped to 0.05 to 0.95, so neither side of the new split shrinks to
// nothing: 0.01 becomes 0.05, 0.99 becomes 0.95, and 0.3 passes unchanged.
TEST(SurfaceOperations, ADropKeepsItsShareWithinBounds) {
    constexpr std::tuple<float, float> kCases[] = {
        // asked  split fraction of the dropped pane
        {0.01f, 0.05f},
        {0.3f, 0.3f},
        {0.99f, 0.95f},
    };
    for (auto [asked, kept] : kCases) {
        SCOPED_TRACE(testing::Message() << "share " << asked);
        DockedPair two;
        docking::Placement beside{docking::Placement::Kind::kBeside, two.a, 0, asked, docking::Side::kLeft};
        // Null means the surface kept the content; a refused content comes back through the
        // returned pointer.
        ASSERT_EQ(two.surface.accept_drop(std::make_unique<OpsPane>(), beside), nullptr);
        const std::optional<docking::DockNode> tree = two.surface.layout_tree();
        // Dropping to the left of a turns [a | b] into [[new | a] | b], so the share sits on the
        // root's first child. The checks run in this order because each one guards the dereference
        // after it.
        ASSERT_TRUE(tree && !tree->is_leaf() && !tree->a->is_leaf());
        EXPECT_FLOAT_EQ(tree->a->fraction, kept);
    }
}

TEST(SurfaceOperations, OnlyAnEmptySurfaceTakesADropAtItsRoot) {
    // The empty surface holds no pane 42, so the neighbour cannot be found and the drop has to
    // fall back to the root.
    const docking::Placement beside_gone{docking::Placement::Kind::kBeside, 42, 0, 0.5f, docking::Side::kRight};
    for (const docking::Placement& asked : {docking::Placement{}, beside_gone}) {
        SCOPED_TRACE(asked.kind == docking::Placement::Kind::kRoot ? "at the root" : "beside a pane");
        DockSurface empty([](std::uint64_t, const docking::DockStyle&) { return std::make_unique<OpsPane>(); });
        empty.set_rect({0, 0, 400, 300});
        EXPECT_EQ(empty.accept_drop(std::make_unique<OpsPane>(), asked), nullptr) << "an empty surface always accepts";
        EXPECT_EQ(empty.pane_ids().size(), 1u);
        // The same root placement that worked on the empty surface is now refused. Ownership
        // returns to the caller and the pane count stays at one.
        EXPECT_NE(empty.accept_drop(std::make_unique<OpsPane>(), docking::Placement{}), nullptr)
            << "a second root is given back";
        EXPECT_EQ(empty.pane_ids().size(), 1u);
    }
}

// Progress runs from 1 down to 0 over the flash's duration, eased at both ends. With 0.75 s of 1 s
// gone, p = 0.25 is left, and (3 - 0.5) * 0.0625 = 0.15625.
TEST(SurfaceOperations, FlashesReportTheirEasedProgress) {
    constexpr std::tuple<float, float> kCases[] = {
        // elapsed of 1 s  eased progress
        {0.0f, 1.0f},
        {0.25f, 0.84375f},  // (3 - 2p) p^2 at p = 0.75
        {0.5f, 0.5f},
        {0.75f, 0.15625f},
    };
    for (auto [elapsed, eased] : kCases) {
        SCOPED_TRACE(testing::Message() << "after " << elapsed << " s");
        DockedPair two;
        two.surface.flash(two.b, 1.0f);
        // The zero row reads the flash before any update, so it checks that a flash starts at full
        // strength.
        if (elapsed > 0.0f) two.surface.update(elapsed);
        const std::vector<FlashEntry> lit = two.surface.flashes();
        ASSERT_EQ(lit.size(), 1u);
        EXPECT_EQ(lit[0].pane, two.b);
        EXPECT_EQ(lit[0].rect, two.rect(two.b));
        EXPECT_NEAR(lit[0].progress, eased, 1e-5f);
        ASSERT_EQ(two.surface.flash_rects().size(), 1u);
        // flash_rects gives the strength ready to draw, the eased progress times the look's flash
        // strength, while flashes gives the bare progress.
        EXPECT_NEAR(two.surface.flash_rects()[0].strength, eased * two.surface.look().flash_strength, 1e-5f);
    }
}

TEST(SurfaceOperations, EndingAGestureDropsTheDragOnlyOverATarget) {
    enum class Path { kOverA, kOverAThenOff, kUnmoved };
    struct Case {
        const char* name;
        Path path;
        bool end;  // end_gesture, else cancel_gesture
        bool dropped;
    };
    constexpr Case kCases[] = {
        {"end_gesture drops the pane at its target", Path::kOverA, true, true},
        {"cancel_gesture puts it back", Path::kOverA, false, false},
        // Lifted out of the layout over a, then taken off the surface: ending it there must not
        // close the pane.
        {"end_gesture over no target puts it back", Path::kOverAThenOff, true, false},
        {"end_gesture on a drag that has not moved", Path::kUnmoved, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        DockedPair two;
        // Only b offers itself for dragging. The press arms the drag, and b is lifted out once the
        // pointer has moved past a small threshold.
        two.pane(two.b).answer = PressResult::kDragPanel;
        const docking::Point from = two.centre(two.b);
        // Taken while both panes are laid out. When b is lifted, a grows over the whole surface
        // but keeps its left edge, so points measured from this rectangle still lie beside that
        // edge.
        const docking::Rect a = two.rect(two.a);
        ASSERT_TRUE(two.surface.pointer_pressed(from.x, from.y, two.fonts));
        if (c.path == Path::kUnmoved) {
            two.surface.pointer_moved(from.x - 2.0f, from.y, two.fonts);  // inside the threshold
            ASSERT_FALSE(two.surface.is_carrying());
            EXPECT_FALSE(two.surface.finish_drag()) << "nothing is carried before the drag moves";
        } else {
            two.surface.pointer_moved(a.x + 20.0f, a.y + a.height / 2, two.fonts);  // a's left edge
            ASSERT_TRUE(two.surface.is_carrying());
            if (c.path == Path::kOverAThenOff) {
                ASSERT_EQ(two.surface.pane_ids(), std::vector<PanelId>{two.a}) << "b is lifted out";
                // The surface starts at x = 0, so -100 is outside it and the drag points at no
                // slot.
                two.surface.pointer_moved(-100.0f, a.y + a.height / 2, two.fonts);
            }
        }
        if (c.end) two.surface.end_gesture(two.fonts);
        else two.surface.cancel_gesture(two.fonts);
        EXPECT_FALSE(two.surface.wants_events());
        const std::vector<PanelId> order = two.surface.pane_ids();
        // Dropping at a's left edge puts b first, giving {b, a}; a drag put back restores {a, b}.
        // Either way both panes are still there.
        EXPECT_EQ(order, c.dropped ? (std::vector<PanelId>{two.b, two.a}) : (std::vector<PanelId>{two.a, two.b}));
    }
}

TEST(SurfaceOperations, TheThumbnailMarksTheSlotTheDragPointsAt) {
    DockedPair two;
    EXPECT_FALSE(two.surface.minimap()) << "no drag, no thumbnail";
    two.pane(two.b).answer = PressResult::kDragPanel;
    const docking::Point from = two.centre(two.b);
    const docking::Rect a = two.rect(two.a);
    ASSERT_TRUE(two.surface.pointer_pressed(from.x, from.y, two.fonts));
    // The button is never released, so the thumbnail is read in the middle of the drag.
    two.surface.pointer_moved(a.x + 20.0f, a.y + a.height / 2, two.fonts);  // a's left edge
    const std::optional<MinimapView> view = two.surface.minimap();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->targets.size(), 1u);
    // This rectangle is looked up after the lift, so it is a's grown one and not `a` from above.
    EXPECT_EQ(view->targets[0].rect, two.rect(two.a)) << "b is lifted: a fills the surface";
    EXPECT_EQ(view->targets[0].side, docking::Side::kLeft);
}

}  // namespace
}  // namespace velmar::dashboard_view

/*
 * Exercises a whole tab pane without a window: header geometry, overflow, presses and drags, focus
 * and hover forwarding, signatures and painting. The fixture supplies the services a pane needs,
 * among them a tab factory, a style source and a clock moved by hand. Its tabs hold Probe
 * components, which record the pane's calls and whose answers a test can change. Tests aim presses
 * at rectangles read back from the pane, so these must come from the current layout. Animations
 * advance through tick(), while double clicks are timed by the clock.
 */
#include "ui/tabpane/pane/tab_pane.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <tuple>

#include "paint/ui_paint/tests/fonts.hpp"
#include "platform/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::tabpane {
namespace {

using namespace std::chrono_literals;

// A component that says who it is and counts what the pane told it.
class Probe : public Component {
public:
    explicit Probe(std::string instance) : instance_(std::move(instance)) {}
    std::optional<Description> describe() const override { return Description{"probe.v1", instance_}; }
    // Taken from a public field so that a test can clear it and see how the pane treats a
    // component without a signature.
    std::optional<std::uint64_t> signature() const override { return own_signature; }
    void set_hovered(bool on) override { hovered_calls.push_back(on); }
    void set_key_focus(bool on) override { focus_calls.push_back(on); }
    bool is_animating() const override { return false; }
    std::uint64_t held_work() const override { return held; }
    // Paints what only the records carry (a shape record), as a data view's chrome does.
    void paint(Painter&, Records& records, Rect content, FontSystem&) override {
        // The record repeats the content rectangle it was given, which lets a test read back where
        // the pane placed the component. One record per paint also shows how many components were
        // painted.
        records.shapes.push_back(ui_paint::ShapeRecord{.rect = {content.x, content.y, content.width, content.height}});
    }

    std::optional<std::uint64_t> own_signature = 7;
    std::uint64_t held = 0;
    // Every call is logged in order, so a repeated notification shows up as an extra element.
    std::vector<bool> hovered_calls;
    std::vector<bool> focus_calls;

private:
    std::string instance_;
};

class TabPaneTest : public ::testing::Test {
protected:
    TabPaneTest() {
        // The factory captures the fixture, so panes must not outlive it. Numbering starts at 0
        // and rises with each tab made, giving instances new-0, new-1 and so on.
        services_.new_tab = [this](FontSystem&, const TabStyle&) {
            const std::string instance = "new-" + std::to_string(made_++);
            return Tab{"New", std::make_unique<Probe>(instance)};
        };
        services_.style_source = [](const DockStyle& dock) { return TabStyle::derive(dock, tab_size_preset(0, true)); };
        services_.actions = client_header_actions();
        // The pane reads time through this pointer, so a test can let milliseconds pass without
        // sleeping.
        services_.clock = &clock_;
        services_.icons = std::make_shared<test_support::SquareIcons>();
    }

    // Builds a pane 300 high holding one Probe per title, its instance named after the title: "A"
    // becomes "i-A". The leading 0 asks for no factory tabs, so an empty list gives a truly empty
    // pane and the first tab made later is new-0. The selection is put on the first title, and the
    // layout comes last because it needs the tabs and the rectangle.
    std::unique_ptr<TabPane> make_pane(std::vector<std::string> titles, float width = 400.0f) {
        auto pane = std::make_unique<TabPane>(0, services_, true, dock_, fonts_);
        for (const std::string& title : titles)
            pane->add_tab(Tab{title, std::make_unique<Probe>("i-" + title)}, fonts_);
        if (!titles.empty()) pane->select_instance("i-" + titles.front());
        pane->set_rect({0, 0, width, 300});
        pane->layout(services_.style_source(dock_), 1.0f, fonts_);
        return pane;
    }

    // The cast is unchecked and relies on every payload being a Probe, which holds for the tabs of
    // make_pane() and of the factory.
    static Probe& probe(TabPane& pane, std::size_t index) {
        return static_cast<Probe&>(*pane.strip().items[index].payload);
    }

    // Reads the rectangles as they are now, so the point has to be asked for again once tabs have
    // moved.
    docking::Point centre_of_tab(TabPane& pane, std::size_t index) {
        const ui_paint::Rect rect = pane.strip().item_rects()[index];
        return {rect.x + rect.width / 2, rect.y + rect.height / 2};
    }

    platform::FontSystem& fonts_ = ui_paint::testing_fonts::fonts();
    ManualClock clock_;
    DockStyle dock_;
    PaneServices services_;
    int made_ = 0;
};

TEST_F(TabPaneTest, HeaderGeometryOfTheFirstPreset) {
    auto pane = make_pane({"Orders"});
    // 400 less flare 12, small gap 4, button 20, gap 24 and four actions (2 x 5 + 4 x 20).
    EXPECT_FLOAT_EQ(pane->strip_rect().width, 250.0f);
    const std::vector<ui_paint::Rect> actions = pane->action_rects();
    ASSERT_EQ(actions.size(), 4u);
    // The four buttons take 80 and a margin of 5 on either side makes 90. The first starts at 400
    // - 90 + 5 = 315, and the last ends at 315 + 80 = 395.
    EXPECT_FLOAT_EQ(actions[0].x, 400.0f - 90.0f + 5.0f);
    EXPECT_FLOAT_EQ(actions[3].x + actions[3].width, 395.0f);
    for (const ui_paint::Rect& rect : actions) {
        EXPECT_FLOAT_EQ(rect.width, 20.0f);
        EXPECT_FLOAT_EQ(rect.height, 20.0f);
        // A button 20 high centred in a header of 26 leaves 3 above it.
        EXPECT_FLOAT_EQ(rect.y, 3.0f);
    }
    // The narrowest tab keeps three ems of title beside its close mark: 12 + 5 + 16 + 6 + 37.5, rounded up.
    EXPECT_EQ(pane->min_size(dock_), (docking::Size{24 + 12 + 77 + 20 + 4 + 90, 26}));
}

TEST_F(TabPaneTest, SqueezedTabsKeepTheirTitlesReadable) {
    // The header keeps 150 for everything but the tabs. A pane of 400 leaves 250, enough for two
    // minimum tabs of 77, or 154; a pane of 300 leaves 150, which is not. At 200 not even one
    // fits, and the selected tab is shown all the same.
    constexpr std::tuple<float, std::size_t> kCases[] = {
        // pane width  tabs shown (of two; the selected one always shows)
        {400.0f, 2},
        {300.0f, 1},  // the room of two readable tabs is gone: the other goes behind the caret
        {200.0f, 1},
    };
    for (auto [width, shown] : kCases) {
        SCOPED_TRACE(testing::Message() << "width=" << width);
        auto pane = make_pane({"Exposure", "Positions"}, width);
        EXPECT_EQ(pane->hidden_titles().size(), 2u - shown);
        const std::vector<float> widths = pane->tab_widths();
        // Hidden tabs report a width of 0 and are passed over.
        for (float tab : widths)
            if (tab > 0.0f) EXPECT_GE(tab, 77.0f) << "a title narrower than three ems elides to a dot";
    }
}

TEST_F(TabPaneTest, OverflowHidesTheTabsPastTheSelectedOnesRoom) {
    // Titles long enough that every tab wants more than the minimum width.
    auto pane = make_pane({"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf"}, 560.0f);
    // Each entry pairs a tab's id with its title, in strip order. The first tab is selected, so
    // the overflow takes the tabs at the end.
    const std::vector<std::pair<std::uint64_t, std::string>> hidden = pane->hidden_titles();
    ASSERT_EQ(hidden.size(), 2u);
    EXPECT_EQ(hidden[0].second, "Foxtrot");
    EXPECT_EQ(hidden[1].second, "Golf");
    // 560 less the usual 150 is 410, and the caret that appears with hidden tabs takes another 24.
    EXPECT_FLOAT_EQ(pane->strip_rect().width, 386.0f);
    const std::vector<float> widths = pane->tab_widths();
    float sum = 0;
    // Five of the seven tabs are shown. At scale 1 a unit is one device pixel, so a whole pixel
    // width equals its own rounding.
    for (std::size_t index = 0; index < 5; ++index) {
        EXPECT_EQ(widths[index], std::round(widths[index])) << "whole device pixels";
        sum += widths[index];
    }
    EXPECT_LE(sum, 386.0f) << "the shown tabs fit the strip";
    EXPECT_EQ(widths[5], 0.0f);
    EXPECT_FLOAT_EQ(pane->caret_rect().x, pane->plus_rect().x - 24.0f);
}

TEST_F(TabPaneTest, ClosingTheSelectedMiddleTabSelectsTheLastWithoutASlide) {
    auto pane = make_pane({"A", "B", "C"});
    // The first press selects the middle tab. Its close mark can be pressed only once it shows,
    // which is why a long tick with the pointer on the tab comes before the second press.
    pane->press(centre_of_tab(*pane, 1), 0, dock_, fonts_);
    pane->release();
    pane->tick(1.0, centre_of_tab(*pane, 1), dock_);  // the slide ends, the close mark shows
    ASSERT_EQ(pane->selected_index(), 1u);
    const ui_paint::Rect mark = pane->title_and_close_rects(1, fonts_).second;
    pane->press({mark.x + mark.width / 2, mark.y + mark.height / 2}, 0, dock_, fonts_);
    // The close takes effect on the press itself, without a release. C is selected at once, with
    // no slide towards it.
    ASSERT_EQ(pane->tab_count(), 2u);
    EXPECT_EQ(pane->selected_title(), "C");
    EXPECT_FALSE(pane->slide_running());
}

TEST_F(TabPaneTest, EmptyPaneShowsItsTextAndPlusOpensATab) {
    auto pane = make_pane({});
    EXPECT_EQ(pane->empty_label().text(), "no tabs \xE2\x80\x94 press + to add one");
    const ui_paint::Rect plus = pane->plus_rect();
    // The pane opens the tab itself through the factory, and the new tab becomes the selected one.
    EXPECT_EQ(pane->press({plus.x + 2, plus.y + 2}, 0, dock_, fonts_), PressResult::kCapture);
    EXPECT_EQ(pane->tab_count(), 1u);
    EXPECT_EQ(pane->selected_instance(), "new-0");
    // The command names the instance just made. Taking it also clears it, so a second call finds
    // nothing and the owner cannot handle it twice.
    EXPECT_EQ(pane->take_command(), (docking::PendingCommand{"tabpane:new", "new-0"}));
    EXPECT_EQ(pane->take_command(), std::nullopt);
}

TEST_F(TabPaneTest, TearingOffNeedsTwoTabsAndMoreThanEightPixelsOutOfTheHeader) {
    struct Case {
        std::vector<std::string> titles;
        float below;
        bool torn;
    };
    // The limit is exclusive: 9 below the header tears the tab off, exactly 8 does not. A lone tab
    // stays even at 200, since removing it would leave the pane empty.
    const Case cases[] = {{{"A", "B"}, 9.0f, true}, {{"A", "B"}, 8.0f, false}, {{"A"}, 200.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.titles.size() << " tabs, " << c.below << " px below");
        auto pane = make_pane(c.titles);
        const std::size_t last = c.titles.size() - 1;
        pane->press(centre_of_tab(*pane, last), 0, dock_, fonts_);
        // Asked for again after the press, in case the press has changed the layout.
        const docking::Point start = centre_of_tab(*pane, last);
        // This move only starts the drag. It goes 5 down from the middle of a 26 high header and
        // so stays inside it; the distance that tears off is measured by the next move, from the
        // header's bottom edge.
        pane->drag_move({start.x, start.y + 5}, dock_, fonts_);  // past the 3 px threshold
        const float bottom = pane->header_rect().y + pane->header_rect().height;
        DragMoveOutcome out = pane->drag_move({start.x, bottom + c.below}, dock_, fonts_);
        EXPECT_EQ(out.kind == DragMoveOutcome::Kind::kPayload, c.torn);
        // Without a tear-off there is no payload to look into.
        if (!c.torn) continue;
        // The payload is a new pane that owns the dragged tab, while the old pane keeps the rest
        // and selects what is left.
        auto* torn = dynamic_cast<TabPane*>(out.payload.get());
        ASSERT_NE(torn, nullptr);
        EXPECT_EQ(torn->selected_title(), "B");
        EXPECT_EQ(pane->tab_count(), 1u);
        EXPECT_EQ(pane->selected_title(), "A");
    }
}

TEST_F(TabPaneTest, DoubleClickNeedsTwoPressesWithinFourTenths) {
    // The two gaps lie 10 ms on either side of the 400 ms limit.
    for (auto [gap, doubled] : {std::pair{390ms, true}, std::pair{410ms, false}}) {
        auto pane = make_pane({"A", "B"});
        pane->press(centre_of_tab(*pane, 1), 0, dock_, fonts_);
        // Each press is released so that the second one counts as a new click and not as part of a
        // drag.
        pane->release();
        clock_.advance(gap);
        pane->press(centre_of_tab(*pane, 1), 0, dock_, fonts_);
        pane->release();
        EXPECT_EQ(pane->take_double_click().has_value(), doubled) << gap.count() << " ms";
    }
}

TEST_F(TabPaneTest, HoverTellsTheSelectedComponentOnce) {
    auto pane = make_pane({"A"});
    Probe& a = probe(*pane, 0);
    // The pane forwards changes of state, not calls: the second true reaches nobody, and the log
    // holds one true and one false.
    pane->set_hovered(true);
    pane->set_hovered(true);
    pane->set_hovered(false);
    EXPECT_EQ(a.hovered_calls, (std::vector<bool>{true, false}));
}

// The key focus goes to the shown tab alone, and follows a switch of tabs at the next tick.
TEST_F(TabPaneTest, KeyFocusTellsTheShownComponentAndFollowsTheSelection) {
    auto pane = make_pane({"A", "B"});
    pane->select_instance("i-A");
    // No time passes in this tick, but it lets the pane settle on A as the shown tab before focus
    // arrives.
    pane->tick(0.0, {}, dock_);
    Probe& a = probe(*pane, 0);
    Probe& b = probe(*pane, 1);
    pane->set_key_focus(true);
    pane->set_key_focus(true);
    EXPECT_EQ(a.focus_calls, (std::vector<bool>{true}));
    pane->select_instance("i-B");
    // The switch alone tells no component; this tick takes the focus from A and gives it to B.
    pane->tick(0.0, {}, dock_);
    EXPECT_EQ(a.focus_calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(b.focus_calls, (std::vector<bool>{true}));
    // Only the tab shown now is told, so the loss of focus goes to B.
    pane->set_key_focus(false);
    EXPECT_EQ(b.focus_calls, (std::vector<bool>{true, false}));
}

TEST_F(TabPaneTest, SignatureFollowsOrderTitlesAndSelection) {
    auto pane = make_pane({"A", "B"});
    const std::optional<std::uint64_t> first = pane->signature();
    ASSERT_TRUE(first);
    // The tab is found by its instance id, which stays the same when the title changes.
    pane->set_title("i-A", "A2", fonts_);
    const std::optional<std::uint64_t> retitled = pane->signature();
    EXPECT_NE(retitled, first);
    pane->select_instance("i-B");
    EXPECT_NE(pane->signature(), retitled);
    // One component without a signature leaves the whole pane without one. The tab changed here is
    // not the selected one, so unselected tabs count as well.
    probe(*pane, 0).own_signature.reset();
    EXPECT_EQ(pane->signature(), std::nullopt);
}

TEST_F(TabPaneTest, TakingAPaneBackAppendsItsTabsSelectingTheLast) {
    auto pane = make_pane({"C"});
    // The incoming pane is handed over by ownership and had A selected. Its own selection is not
    // kept: the last tab of the joined list, B at index 2, is selected instead.
    pane->take_payload(make_pane({"A", "B"}), dock_, fonts_);
    const docking::TabsInfo info = pane->tabs_info();
    ASSERT_EQ(info.tabs.size(), 3u);
    EXPECT_EQ(info.tabs[0].title, "C");
    EXPECT_EQ(info.tabs[1].title, "A");
    EXPECT_EQ(info.tabs[2].title, "B");
    EXPECT_EQ(info.selected, 2u);
    // Tabs keep their instance ids when they move between panes.
    EXPECT_EQ(info.tabs[2].instance_id, "i-B");
}

TEST_F(TabPaneTest, ConfigureWithoutASelectionLeavesNoCommand) {
    auto pane = make_pane({});
    // In the order given by the client's header actions, configure is the first button and close
    // the last.
    const ui_paint::Rect configure = pane->action_rects()[0];
    pane->press({configure.x + 2, configure.y + 2}, 0, dock_, fonts_);
    // With no tab there is no instance the command could name, so pressing the button leaves
    // nothing to take.
    EXPECT_EQ(pane->take_command(), std::nullopt);
    const ui_paint::Rect close = pane->action_rects()[3];
    EXPECT_EQ(pane->press({close.x + 2, close.y + 2}, 0, dock_, fonts_), PressResult::kClose);
}

TEST_F(TabPaneTest, EmptyHeaderPressDragsThePanel) {
    auto pane = make_pane({"A"});
    // The point is 4 right of the plus and 10 down, on a bare part of the header. Such a press is
    // answered with a drag of the whole panel.
    const ui_paint::Rect plus = pane->plus_rect();
    EXPECT_EQ(pane->press({plus.x + plus.width + 4, 10}, 0, dock_, fonts_), PressResult::kDragPanel);
}

}  // namespace
}  // namespace velmar::tabpane

namespace velmar::tabpane {
namespace {

// Alpha of every vertex the painter holds.
std::vector<float> alphas(const ui_paint::Painter& painter) {
    // The fourth colour component of a vertex is its alpha.
    std::vector<float> found;
    for (const auto& vertex : painter.vertices) found.push_back(vertex.colour[3]);
    return found;
}

// The tests from here on paint the pane and inspect the two outputs separately: triangles land in
// the painter, and labels and shapes in the records.
TEST_F(TabPaneTest, AnEmptyPaneDrawsButtonsAndItsTextInTheMutedColour) {
    auto pane = make_pane({});
    ui_paint::Painter painter;
    ui_paint::Records records;
    auto& labels = records.labels;
    pane->paint(painter, records, {0, 0, 400, 300}, 1.0f, dock_, fonts_);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].label->text(), TabPane::kEmptyText);
    const Rgb muted = pane->style().muted_text_colour;
    // The muted colour is stored as three bytes. They are widened before shifting and packed under
    // an opaque alpha, in the order red, green, blue.
    EXPECT_EQ(labels[0].label->colour, 0xFF000000u | (std::uint32_t{muted[0]} << 16) | (std::uint32_t{muted[1]} << 8) | muted[2]);
    EXPECT_FLOAT_EQ(labels[0].label->x, 16.0f);
    // The text's box starts right below the header, which is 26 high.
    EXPECT_FLOAT_EQ(labels[0].label->y, 26.0f);
    // Only icons ("+" and four actions, two triangles each): the idle buttons have no
    // background and there is no track, tab or caret.
    EXPECT_EQ(painter.vertices.size(), 5u * 6u);
    for (const auto& vertex : painter.vertices) EXPECT_EQ(vertex.size[0], 0.0f) << "icon triangles only";
}

TEST_F(TabPaneTest, AtOpacityZeroShapesVanishWhileTitlesKeepTheirAlpha) {
    auto pane = make_pane({"A", "B"});
    ui_paint::Painter painter;
    ui_paint::Records records;
    auto& labels = records.labels;
    pane->paint(painter, records, {0, 0, 400, 300}, 0.0f, dock_, fonts_);
    // Opacity reaches the shapes through the alpha of their vertices, so at 0 every vertex must
    // have alpha 0.
    for (float alpha : alphas(painter)) EXPECT_EQ(alpha, 0.0f);
    ASSERT_EQ(labels.size(), 2u);
    // The top byte of a packed colour is its alpha, and FF means that the opacity was not applied
    // to the titles.
    for (const ui_paint::LabelRef& title : labels) EXPECT_EQ(title.label->colour >> 24, 0xFFu);
}

TEST_F(TabPaneTest, OnlyTheSelectedTabPaintsAndItsShapeRecordsReachTheWindow) {
    auto pane = make_pane({"A", "B"});
    ui_paint::Painter painter;
    ui_paint::Records records;
    pane->paint(painter, records, {0, 0, 400, 300}, 1.0f, dock_, fonts_);
    // Both tabs hold a Probe and each would add a record when painted, so a single record means
    // that B was left out.
    ASSERT_EQ(records.shapes.size(), 1u);
    const ui_paint::Rect content = pane->content_rect();
    EXPECT_EQ(records.shapes[0].rect.y, content.y);
    EXPECT_EQ(records.shapes[0].rect.height, content.height);
    EXPECT_GT(content.y, 0.0f) << "below the header";
    EXPECT_EQ(records.labels.size(), 2u) << "the two titles";
}

TEST_F(TabPaneTest, TheVeilFadesTheNewTabsContentIn) {
    auto pane = make_pane({"A", "B"});
    ui_paint::Painter painter;
    ui_paint::Records records;
    auto& labels = records.labels;
    pane->paint(painter, records, {0, 0, 400, 300}, 1.0f, dock_, fonts_);
    EXPECT_EQ(pane->dim_records(), std::nullopt);
    // The veil is there at full strength as soon as the tab is selected, before any tick. It
    // covers the content alone: it starts at 26, below the header, and 300 - 26 = 274 high.
    pane->select(pane->strip().items[1].id);
    const std::optional<docking::OverlayRecord> veil = pane->dim_records();
    ASSERT_TRUE(veil);
    EXPECT_FLOAT_EQ(veil->opacity, 1.0f);
    EXPECT_EQ(veil->rect, (docking::Rect{0, 26, 400, 274}));
    // One second outlasts the fade, after which the pane reports no veil at all instead of one
    // with opacity 0.
    pane->tick(1.0, {-1, -1}, dock_);
    EXPECT_EQ(pane->dim_records(), std::nullopt);
}

// The pane's held work is every tab's, the unselected ones' included.
TEST_F(TabPaneTest, HeldWorkAddsUpEveryTab) {
    auto pane = make_pane({"Orders", "Fills", "Risk"});
    EXPECT_EQ(pane->held_work(), 0u);
    // The selected first tab holds nothing, so the total of 0 + 2 + 1 = 3 comes entirely from tabs
    // that are not shown.
    probe(*pane, 1).held = 2;
    probe(*pane, 2).held = 1;
    EXPECT_EQ(pane->held_work(), 3u);
}

}  // namespace
}  // namespace velmar::tabpane

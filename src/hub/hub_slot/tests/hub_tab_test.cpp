// The hub docked as a tab: the kind's factory, the input queue replayed in order at the next paint,
// hovering at once when nothing waits, and the host's theme and text size followed.
#include <gtest/gtest.h>

#include "hub/hub_slot/hub_tab.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/tabpane/registry.hpp"

namespace velmar::hub_slot {
namespace {

using Kind = HubInput::Kind;

std::unique_ptr<tabpane::Component> open_hub_tab(HubSlot slot) {
    tabpane::ComponentRegistry kinds;
    kinds.register_kind(std::string(kHubTabKind), "Hub",
                        hub_component_factory(std::move(slot), std::make_shared<test_support::SquareIcons>()));
    return kinds.create(kHubTabKind, "hub-7", nullptr, tabpane::TabStyle{},
                        ui_paint::testing_fonts::fonts());
}

TEST(HubTab, DocksAsHubV1AndReplaysItsInputInOrder) {
    HubSlot slot = HubSlot::new_mock();
    std::unique_ptr<tabpane::Component> component = open_hub_tab(slot);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->describe(), (tabpane::Description{"hub.v1", "hub-7"}));
    auto& tab = dynamic_cast<HubTab&>(*component);
    tab.set_rect({100, 50, 900, 560});

    // Nothing held and nothing queued: a move hovers at once.
    tab.drag_move({400, 300});
    EXPECT_TRUE(tab.queued().empty());

    EXPECT_TRUE(tab.press_plain({300, 200}));
    EXPECT_TRUE(tab.drag_move({310, 210}));
    EXPECT_TRUE(tab.release());
    tabpane::KeyEvent escape{docking::kKeyEscape, "", 0};
    EXPECT_FALSE(tab.key(escape, ui_paint::testing_fonts::fonts()));  // queued; nothing is open to close
    std::vector<Kind> kinds;
    for (const HubInput& input : tab.queued()) kinds.push_back(input.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::kPress, Kind::kMove, Kind::kRelease, Kind::kKey}));
    EXPECT_FLOAT_EQ(tab.queued()[0].at.x, 200.0f);  // tab-local
    EXPECT_TRUE(tab.needs_redraw());

    ui_paint::Painter painter;
    ui_paint::Records records;
    tab.paint(painter, records, {100, 50, 900, 560}, ui_paint::testing_fonts::fonts());
    EXPECT_TRUE(tab.queued().empty());
    EXPECT_FALSE(tab.needs_redraw());

    // The shell moving asks for a frame.
    slot.start_conversation(AssistantRole::kOrchestrator, 0, false);
    EXPECT_TRUE(tab.needs_redraw());
    EXPECT_TRUE(tab.tick(0.016));
}

// The tab pane tells its tabs when the pointer leaves: a held press hears it in its turn, after
// what is queued; with nothing waiting the pane's hover goes off the view at once.
TEST(HubTab, ThePointerLeavingTakesTheHoverOffTheView) {
    std::unique_ptr<tabpane::Component> component = open_hub_tab(HubSlot::new_mock());
    auto& tab = dynamic_cast<HubTab&>(*component);
    tab.set_rect({100, 50, 900, 560});
    tab.press_plain({300, 200});
    EXPECT_TRUE(component->pointer_leave());
    ASSERT_EQ(tab.queued().size(), 2u);
    EXPECT_EQ(tab.queued()[1].kind, Kind::kMove);
    EXPECT_FLOAT_EQ(tab.queued()[1].at.x, -10000.0f);
    EXPECT_FLOAT_EQ(tab.queued()[1].at.y, -10000.0f);

    tab.release();
    ui_paint::Painter painter;
    ui_paint::Records records;
    tab.paint(painter, records, {100, 50, 900, 560}, ui_paint::testing_fonts::fonts());
    component->pointer_leave();
    EXPECT_TRUE(tab.queued().empty()) << "nothing held: not queued";
}

// With nothing queued a key acts at once: the caret keys move (Shift extends), Ctrl+A selects,
// and an edit replaces the selection.
TEST(HubTab, EditsTheComposerWithTheCaretKeys) {
    std::unique_ptr<tabpane::Component> component = open_hub_tab(HubSlot::new_mock());
    auto& tab = dynamic_cast<HubTab&>(*component);
    tab.set_rect({0, 0, 900, 560});
    ui_paint::Painter painter;
    ui_paint::Records records;
    tab.paint(painter, records, {0, 0, 900, 560}, ui_paint::testing_fonts::fonts());
    const auto key = [&](std::uint32_t code, std::uint32_t modifiers = 0, std::string text = {}) {
        return tab.key(tabpane::KeyEvent{code, std::move(text), modifiers}, ui_paint::testing_fonts::fonts());
    };
    constexpr std::uint32_t kLeft = 0x40000050, kHome = 0x4000004A, kEnd = 0x4000004D, kDelete = 127;
    constexpr std::uint32_t kShift = 0x4, kControl = 0x20;
    EXPECT_FALSE(key(kLeft)) << "an empty composer leaves the arrows to the window";
    EXPECT_FALSE(key(0x40000052)) << "Up too, while no question is open";
    ASSERT_TRUE(key(0, 0, "hello world"));
    EXPECT_TRUE(key(kHome));
    EXPECT_TRUE(key(kDelete));
    EXPECT_TRUE(key(kEnd));
    for (int step = 0; step < 5; ++step) EXPECT_TRUE(key(kLeft, kShift));
    EXPECT_TRUE(key(0, 0, "there"));
    EXPECT_EQ(tab.core().pane().composer_text(), "ello there");
    EXPECT_TRUE(key('a', kControl));
    EXPECT_TRUE(key(0, 0, "x"));
    EXPECT_EQ(tab.core().pane().composer_text(), "x");
}

// What the dock asks of the tab: typed text only while it has the keys, its open popup as the
// transient a press elsewhere closes (none while the tab is still), and a signature that never moves.
TEST(HubTab, AnswersTheDocksQuestionsAboutKeysPopupsAndState) {
    std::unique_ptr<tabpane::Component> component = open_hub_tab(HubSlot::new_mock());
    auto& tab = dynamic_cast<HubTab&>(*component);
    tab.set_rect({0, 0, 900, 560});
    ui_paint::Painter painter;
    ui_paint::Records records;
    tab.paint(painter, records, {0, 0, 900, 560}, ui_paint::testing_fonts::fonts());
    EXPECT_EQ(component->signature(), std::optional<std::uint64_t>(0));
    EXPECT_FALSE(component->takes_text()) << "no keys, no text";
    tab.set_key_focus(true);
    EXPECT_TRUE(component->takes_text());

    ASSERT_TRUE(tab.key(tabpane::KeyEvent{0, "@", 0}, ui_paint::testing_fonts::fonts()));
    tab.paint(painter, records, {0, 0, 900, 560}, ui_paint::testing_fonts::fonts());
    ASSERT_TRUE(tab.core().pane().popup_open()) << "the mention list opens";
    EXPECT_TRUE(component->has_transient());
    component->set_flag(true);
    EXPECT_FALSE(component->has_transient()) << "a still tab has nothing to dismiss";
    EXPECT_FALSE(component->dismiss_transient(0));
    component->set_flag(false);
    EXPECT_TRUE(component->dismiss_transient(0));
    EXPECT_FALSE(tab.core().pane().popup_open());
    EXPECT_FALSE(component->has_transient());
}

// The tab whose pane has the window's keys: the composer takes the focus, and its caret blinks on
// the frame loop's pulse, showing again at once on an edit, until the focus goes elsewhere.
TEST(HubTab, TheTabTheDockSendsKeysToBlinksItsCaret) {
    HubSlot slot = HubSlot::new_mock();
    std::unique_ptr<tabpane::Component> component = open_hub_tab(slot);
    auto& tab = dynamic_cast<HubTab&>(*component);
    tab.set_rect({0, 0, 900, 560});
    ui_paint::Painter painter;
    ui_paint::Records records;
    tab.paint(painter, records, {0, 0, 900, 560}, ui_paint::testing_fonts::fonts());
    EXPECT_FALSE(tab.core().pane().caret_owner());
    tab.tick(0.016);
    EXPECT_FALSE(slot.tab_caret_blinks());

    ManualClock clock;
    tab.set_clock(clock);
    const auto frames = [&](std::chrono::milliseconds span) {
        // Frames of 16 ms whose own steps say nothing of the time between them.
        for (auto passed = std::chrono::milliseconds{0}; passed < span; passed += std::chrono::milliseconds{16}) {
            clock.advance(std::chrono::milliseconds{16});
            tab.tick(0.001);
        }
    };
    tab.set_key_focus(true);
    EXPECT_TRUE(tab.core().pane().caret_owner());
    EXPECT_TRUE(tab.needs_redraw());  // the focus border
    tab.tick(0.016);
    EXPECT_TRUE(slot.tab_caret_blinks());
    EXPECT_TRUE(slot.tab_caret_blinks_in(3)) << "ticked outside a window's step: it counts for every window";
    slot.shell().stepping_window = 7;
    tab.tick(0.016);
    slot.shell().stepping_window.reset();
    EXPECT_TRUE(slot.tab_caret_blinks_in(7));
    EXPECT_FALSE(slot.tab_caret_blinks_in(3)) << "the pulse draws only the window that steps the tab";
    EXPECT_TRUE(tab.caret_shown());
    frames(std::chrono::milliseconds{400});
    EXPECT_TRUE(tab.caret_shown());
    frames(std::chrono::milliseconds{130});
    EXPECT_FALSE(tab.caret_shown());
    clock.advance(std::chrono::milliseconds{520});  // a pulse a little early still flips it
    EXPECT_TRUE(tab.tick(0.001));
    EXPECT_TRUE(tab.caret_shown());
    clock.advance(std::chrono::milliseconds{530});
    tab.tick(0.001);
    ASSERT_FALSE(tab.caret_shown());
    ASSERT_TRUE(tab.key(tabpane::KeyEvent{0, "hi", 0}, ui_paint::testing_fonts::fonts()));
    tab.tick(0.016);
    EXPECT_TRUE(tab.caret_shown());

    tab.set_key_focus(false);
    EXPECT_FALSE(tab.core().pane().caret_owner());
    EXPECT_FALSE(slot.tab_caret_blinks());
    tab.set_key_focus(true);
    component.reset();  // a closed tab stops asking for the pulse
    EXPECT_FALSE(slot.tab_caret_blinks());
}

// The tab with the window's keys: the composer's accent border, the typed text and the caret.
TEST(HubTabGolden, TheTabWithTheKeysShowsItsComposerFocused) {
    constexpr int kWidth = 900, kHeight = 560;
    auto scene = gl_test::GlyphScene::create("hub tab", kWidth, kHeight, ui_edit::fonts());
    ASSERT_TRUE(scene) << scene.error();
    HubTab tab(HubSlot::new_mock(), "hub-g", std::make_shared<const ui_icons::IconSet>(ui_icons::IconSet::build()));
    ManualClock clock;
    tab.set_clock(clock);
    tab.set_rect({0, 0, kWidth, kHeight});
    ui_paint::Painter warm_painter;
    ui_paint::Records warm_records;
    tab.paint(warm_painter, warm_records, {0, 0, kWidth, kHeight}, ui_edit::fonts());
    tab.set_key_focus(true);
    ASSERT_TRUE(tab.key(tabpane::KeyEvent{0, "Morning, desk", 0}, ui_edit::fonts()));
    tab.tick(0.016);
    ASSERT_TRUE(tab.caret_shown());

    ui_paint::Painter painter;
    ui_paint::Records records;
    tab.paint(painter, records, {0, 0, kWidth, kHeight}, ui_edit::fonts());
    (*scene)->expect_matches_golden(painter, records, ui_paint::Theme::light().clear, "hub_tab_focused.png");
}

// Ctrl+C and Ctrl+X hand the composer's selection to the host's clipboard; with nothing
// selected nothing is written.
TEST(HubTab, CopiesAndCutsTheComposersSelectionToTheClipboard) {
    std::vector<std::string> written;
    tabpane::ComponentRegistry kinds;
    kinds.register_kind(std::string(kHubTabKind), "Hub",
                        hub_component_factory(HubSlot::new_mock(), std::make_shared<test_support::SquareIcons>(),
                                        {.write_clipboard = [&written](const std::string& text) {
                                            written.push_back(text);
                                        }}));
    std::unique_ptr<tabpane::Component> component =
        kinds.create(kHubTabKind, "hub-9", nullptr, tabpane::TabStyle{}, ui_paint::testing_fonts::fonts());
    auto& tab = dynamic_cast<HubTab&>(*component);
    tab.set_rect({0, 0, 900, 560});
    ui_paint::Painter painter;
    ui_paint::Records records;
    tab.paint(painter, records, {0, 0, 900, 560}, ui_paint::testing_fonts::fonts());
    const auto key = [&](std::uint32_t code, std::uint32_t modifiers = 0, std::string text = {}) {
        return tab.key(tabpane::KeyEvent{code, std::move(text), modifiers}, ui_paint::testing_fonts::fonts());
    };
    constexpr std::uint32_t kLeft = 0x40000050, kShift = 0x4, kControl = 0x20;
    ASSERT_TRUE(key(0, 0, "send the book"));
    EXPECT_TRUE(key('c', kControl));
    EXPECT_TRUE(written.empty()) << "nothing selected, nothing written";
    for (int step = 0; step < 4; ++step) key(kLeft, kShift);
    EXPECT_TRUE(key('c', kControl));
    EXPECT_EQ(written, (std::vector<std::string>{"book"}));
    EXPECT_EQ(tab.core().pane().composer_text(), "send the book") << "a copy leaves the text";
    EXPECT_TRUE(key('x', kControl));
    EXPECT_EQ(written, (std::vector<std::string>{"book", "book"}));
    EXPECT_EQ(tab.core().pane().composer_text(), "send the ");
}

TEST(HubTab, FollowsTheHostsTextSizeAndThemeAtItsNextTick) {
    HubSlot slot = HubSlot::new_mock();
    std::uint64_t size = 2;
    ui_paint::Theme theme = ui_paint::Theme::light();
    tabpane::ComponentRegistry kinds;
    kinds.register_kind(std::string(kHubTabKind), "Hub",
                        hub_component_factory(slot, std::make_shared<test_support::SquareIcons>(),
                                        {.theme = [&theme] { return theme; }, .text_size = [&size] { return size; }}));
    std::unique_ptr<tabpane::Component> component =
        kinds.create(kHubTabKind, "hub-8", nullptr, tabpane::TabStyle{}, ui_paint::testing_fonts::fonts());
    auto& tab = dynamic_cast<HubTab&>(*component);
    EXPECT_EQ(tab.core().pane().metrics(), hub::HubMetrics::preset(hub::HubTextSize::kLarge)) << "styled as it opens";

    size = 0;
    EXPECT_TRUE(tab.tick(0.016)) << "a restyle asks for a frame";
    EXPECT_EQ(tab.core().pane().metrics(), hub::HubMetrics::preset(hub::HubTextSize::kSmall));

    EXPECT_FALSE(tab.core().dark());
    // A dark ground whose surface is no brighter: the tab's base falls to the panel colour.
    theme.background = {0.02f, 0.02f, 0.03f, 1.0f};
    theme.surface = theme.background;
    theme.panel = {0.003f, 0.003f, 0.004f, 1.0f};
    tab.tick(0.016);
    EXPECT_TRUE(tab.core().dark()) << "a new theme reaches the pane";
}

}  // namespace
}  // namespace velmar::hub_slot

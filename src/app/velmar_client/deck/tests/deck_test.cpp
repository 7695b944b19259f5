// The deck: which pages it lays out and paints, where its input goes, the caret blink, and the
// switch between sections with its snapshot wait and its two motions.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/studio/main_deck.hpp"
#include "app/velmar_client/deck/pages.hpp"
#include "app/velmar_client/tests/deck_page_fake.hpp"
#include "hub/hub_pane/tests/hub_scene.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "platform/event_loop.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::velmar_client {
namespace {

using testing_deck::FakePage;
using testing_deck::PageLog;
using ui_paint::testing_fonts::fonts;

constexpr ui_paint::Rect kDeckArea{60.0f, 0.0f, 1000.0f, 700.0f};  // right of a 60 px rail

std::array<float, 4> deck_rect_values(const ui_paint::Rect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

// A deck with the Hub (1) and the Studio (2) as fake pages, on a clock the test moves.
struct DeckRig {
    double now = 1000.0;
    std::vector<std::string> lines;
    ui_paint::Palette palette = ui_paint::Theme::light_palette();
    PageLog hub_log, studio_log;
    FakePage* hub = nullptr;
    FakePage* studio = nullptr;
    Deck deck;

    explicit DeckRig(bool fade = false)
        : deck([this] { return palette; }, fade, std::make_shared<test_support::SquareIcons>(),
               Deck::Options{[this] { return now; }, [this](std::string_view line) { lines.emplace_back(line); }}) {
        auto hub_page = std::make_unique<FakePage>(hub_log);
        auto studio_page = std::make_unique<FakePage>(studio_log);
        hub = hub_page.get();
        studio = studio_page.get();
        EXPECT_EQ(deck.add_page(std::move(hub_page)), 1u);
        EXPECT_EQ(deck.add_page(std::move(studio_page)), 2u);
        deck.place(kDeckArea, 1.0f, fonts());
    }
    // Leaves the Dashboard through the renderer's snapshot of the window's size.
    void leave_dashboard(std::uint64_t page) {
        ASSERT_TRUE(deck.go_to_section(page));
        (void)deck.frame(fonts());
        ASSERT_TRUE(deck.take_snapshot_request());
        deck.snapshot_reported(1060, 700);
    }
    void settle() {
        now += 1000.0;
        deck.tick(0.016f);
    }
    void show(std::uint64_t page) {
        if (deck.current() == 0) leave_dashboard(page);
        else deck.go_to_section(page);
        settle();
        (void)deck.frame(fonts());
    }
};

using DeckLayers = std::vector<std::tuple<std::uint64_t, float, float>>;
DeckLayers deck_start_layers(const DeckMotion& motion) {
    DeckLayers out;
    for (const DeckLayer& layer : motion.entries) out.emplace_back(layer.card_id, layer.offset, layer.opacity);
    return out;
}
DeckLayers deck_layers_now(const DeckMotion& motion, double t) {
    DeckLayers out;
    for (const auto& card : deck_layers_at(motion, t)) out.emplace_back(card.card_id, card.offset, card.opacity);
    return out;
}

TEST(Deck, OnTheDashboardItTakesNothingAndMakesNoFrame) {
    DeckRig rig;
    platform::Event key{.kind = platform::EventKind::kKey, .flag = true, .text = "A"};
    rig.hub->takes_keys = true;
    EXPECT_FALSE(rig.deck.frame(fonts()));
    EXPECT_FALSE(rig.deck.press(300, 300, fonts()));
    EXPECT_FALSE(rig.deck.wheel(300, 300, 1.0f, 0, fonts()));
    EXPECT_FALSE(rig.deck.key(key, fonts()));
    EXPECT_FALSE(rig.deck.pointer_move(300, 300, fonts()));
    EXPECT_EQ(rig.deck.header_extent(), 0.0f);
    EXPECT_EQ(rig.hub_log.layouts, 0);  // pages out of view are not laid out
}

TEST(Deck, LeavingTheDashboardWaitsForTheSnapshotThenSlides) {
    DeckRig rig;
    ASSERT_TRUE(rig.deck.go_to_section(1));
    EXPECT_EQ(rig.deck.current(), 0u);
    EXPECT_EQ(rig.deck.pending(), 1u);
    rig.deck.tick(0.016f);
    EXPECT_TRUE(rig.deck.wants_frame());  // frames keep coming until the report
    EXPECT_TRUE(rig.deck.take_snapshot_request());
    EXPECT_FALSE(rig.deck.take_snapshot_request());  // a request in flight is not repeated

    rig.deck.snapshot_reported(1060, 700);
    ASSERT_TRUE(rig.deck.motion());
    EXPECT_EQ(rig.deck.current(), 1u);
    EXPECT_EQ(deck_start_layers(*rig.deck.motion()), (DeckLayers{{0, 0.0f, 1.0f}, {1, 1000.0f, 1.0f}}));
    const auto frame = rig.deck.frame(fonts());
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->cards.size(), 2u);
    EXPECT_EQ(frame->cards[0].page, 0u);  // the snapshot's card, at the window's logical size
    EXPECT_EQ(deck_rect_values(frame->cards[0].rect), (std::array<float, 4>{0, 0, 1060, 700}));
    EXPECT_FALSE(frame->cards[0].record);
    EXPECT_EQ(deck_rect_values(frame->cards[1].rect), deck_rect_values(kDeckArea));
    EXPECT_TRUE(frame->cards[1].record);

    rig.now += 319.0;
    rig.deck.tick(0.016f);
    EXPECT_TRUE(rig.deck.motion());
    rig.now += 1.0;
    rig.deck.tick(0.016f);
    EXPECT_FALSE(rig.deck.motion());
    EXPECT_TRUE(rig.deck.dirty());
}

TEST(Deck, TheDashboardItemBeforeTheReportCancelsTheWait) {
    DeckRig rig;
    rig.deck.go_to_section(2);
    ASSERT_TRUE(rig.deck.take_snapshot_request());
    rig.deck.go_to_section(0);
    EXPECT_FALSE(rig.deck.pending());
    EXPECT_FALSE(rig.deck.snapshot_wanted());
    rig.deck.snapshot_reported(1060, 700);  // the request already sent still reports
    EXPECT_EQ(rig.deck.current(), 0u);
    EXPECT_FALSE(rig.deck.motion());
}

TEST(Deck, ASnapshotThatNeverComesSwitchesAfterHalfASecondWithOneLine) {
    DeckRig rig;
    rig.deck.go_to_section(1);
    ASSERT_TRUE(rig.deck.take_snapshot_request());
    rig.now += 300.0;
    rig.deck.go_to_section(2);  // a new target keeps the first wait's start
    rig.now += 199.0;
    rig.deck.tick(0.016f);
    EXPECT_EQ(rig.deck.current(), 0u);
    rig.now += 1.0;
    rig.deck.tick(0.016f);
    EXPECT_EQ(rig.deck.current(), 2u);
    EXPECT_FALSE(rig.deck.motion());
    EXPECT_FALSE(rig.deck.pending());
    ASSERT_EQ(rig.lines.size(), 1u);
    EXPECT_TRUE(rig.lines[0].starts_with("[deck] ")) << rig.lines[0];
    rig.deck.tick(0.016f);
    EXPECT_EQ(rig.lines.size(), 1u);

    rig.deck.snapshot_reported(1060, 700);  // late: only its size is kept
    EXPECT_EQ(rig.deck.current(), 2u);
    EXPECT_FALSE(rig.deck.motion());
    rig.deck.go_to_section(0);  // and it serves the way back
    EXPECT_TRUE(rig.deck.motion());
}

TEST(Deck, SwitchesBetweenPagesByMotion) {
    struct Case {
        bool fade;
        std::uint64_t from, to;
        DeckLayers start, end;
        double duration;
    };
    const Case kCases[] = {
        // Push: the higher page enters from the right a whole width away; both stay opaque.
        {false, 1, 2, {{1, 0, 1}, {2, 1000, 1}}, {{2, 0, 1}}, 320.0},
        {false, 2, 1, {{2, 0, 1}, {1, -1000, 1}}, {{1, 0, 1}}, 320.0},
        // Slide-fade: 48 px and transparent; the leaving page drops out once it is clear.
        {true, 1, 2, {{1, 0, 1}, {2, 48, 0}}, {{2, 0, 1}}, 260.0},
        {true, 2, 1, {{2, 0, 1}, {1, -48, 0}}, {{1, 0, 1}}, 260.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << (c.fade ? "fade " : "push ") << c.from << "->" << c.to);
        DeckRig rig(c.fade);
        rig.show(c.from);
        rig.deck.go_to_section(c.to);
        ASSERT_TRUE(rig.deck.motion());
        const DeckMotion motion = *rig.deck.motion();
        EXPECT_EQ(deck_start_layers(motion), c.start);
        EXPECT_EQ(motion.blend.duration_ms, c.duration);
        EXPECT_EQ(deck_layers_now(motion, rig.now + c.duration), c.end);
        const DeckLayers halfway = deck_layers_now(motion, rig.now + c.duration / 2);
        ASSERT_EQ(halfway.size(), 2u);
        if (c.fade) {
            EXPECT_FLOAT_EQ(std::get<2>(halfway[0]), 0.5f);
        } else {
            EXPECT_FLOAT_EQ(std::abs(std::get<1>(halfway[0])), 500.0f);
        }
    }
}

TEST(Deck, ANewTargetHalfwayStartsFromWherePagesStand) {
    DeckRig rig;
    rig.show(1);
    rig.deck.go_to_section(2);
    rig.now += 160.0;  // halfway: smootherstep(0.5) = 0.5
    rig.deck.go_to_section(0);
    ASSERT_TRUE(rig.deck.motion());
    EXPECT_EQ(deck_start_layers(*rig.deck.motion()), (DeckLayers{{1, -500, 1}, {2, 500, 1}, {0, -1000, 1}}));
    EXPECT_EQ(rig.deck.motion()->blend.start_ms, rig.now);
    EXPECT_EQ(rig.deck.current(), 0u);
    // Header room during a switch is the widest of the pages involved.
    rig.hub->extent = 120.0f;
    rig.studio->extent = 200.0f;
    EXPECT_EQ(rig.deck.header_extent(), 260.0f);
}

TEST(Deck, AfterAResizeTheDashboardComesBackAtOnceAndTheNextLeaveWaitsAgain) {
    DeckRig rig;
    rig.show(1);
    rig.deck.place({60, 0, 1200, 700}, 1.0f, fonts());
    rig.deck.go_to_section(0);
    EXPECT_EQ(rig.deck.current(), 0u);
    EXPECT_FALSE(rig.deck.motion());
    rig.deck.go_to_section(1);
    EXPECT_EQ(rig.deck.pending(), 1u);
    EXPECT_TRUE(rig.deck.take_snapshot_request());
}

TEST(Deck, RoutesPointerAndKeysToTheShownPage) {
    DeckRig rig;
    rig.show(1);
    // A captured press hears its release where the page last saw the pointer.
    EXPECT_TRUE(rig.deck.press(100, 50, fonts()));
    rig.deck.pointer_move(1500, 60, fonts());
    EXPECT_TRUE(rig.deck.release(fonts()));
    EXPECT_FALSE(rig.deck.release(fonts()));
    EXPECT_EQ(rig.hub_log.calls, (std::vector<std::string>{"press 40,50", "move 1440,60", "release 1440,60"}));
    // Leaving the deck uncaptured tells the page once.
    rig.deck.pointer_move(100, 50, fonts());
    rig.deck.pointer_move(10, 50, fonts());
    rig.deck.pointer_move(5, 50, fonts());
    EXPECT_EQ(rig.hub_log.leaves, 1);
    // A header hit counts only within the top bar.
    rig.deck.set_header(HeaderMetrics{{48, 0, 16, 22, 0}}, fonts());
    EXPECT_TRUE(rig.deck.header_hit(100, 47));
    EXPECT_FALSE(rig.deck.header_hit(100, 48));
    // During a switch presses and the wheel are swallowed; keys are held for the page being slid
    // to when it has a field to take them, never given to the one left behind, and go to the
    // viewer otherwise.
    rig.hub->takes_keys = true;
    rig.deck.go_to_section(2);
    rig.hub_log.calls.clear();
    EXPECT_TRUE(rig.deck.press(100, 50, fonts()));
    EXPECT_TRUE(rig.deck.wheel(100, 50, 3.0f, 0, fonts()));
    EXPECT_FALSE(rig.deck.key(platform::Event{.kind = platform::EventKind::kKey, .text = "A"}, fonts()));
    rig.studio->text_field = true;
    EXPECT_TRUE(rig.deck.key(platform::Event{.kind = platform::EventKind::kKey, .text = "A"}, fonts()));
    EXPECT_TRUE(rig.hub_log.keys.empty());
    EXPECT_FALSE(rig.deck.press(10, 50, fonts()));  // left of the deck: the rail's
    EXPECT_TRUE(rig.hub_log.calls.empty());
    EXPECT_TRUE(rig.studio_log.calls.empty());
    // An open pop-up of the shown page takes a press on the rail too, so it can close.
    rig.settle();
    rig.studio->popup = true;
    EXPECT_TRUE(rig.deck.press(10, 50, fonts()));
    EXPECT_EQ(rig.studio_log.calls, (std::vector<std::string>{"press -50,50"}));
}

// A letter typed right after a rail pick, while the switch waits for the dashboards' snapshot or
// slides, belongs to the field of the section picked; with no field there it is the viewer's.
TEST(Deck, KeysTypedBeforeTheSectionIsAtRestGoToItsField) {
    DeckRig rig;
    rig.hub->text_field = true;  // its character comes as text; the key itself must not act
    const auto key = [](std::string name) { return platform::Event{.kind = platform::EventKind::kKey, .flag = true, .text = name}; };
    const auto text = [](std::string typed) { return platform::Event{.kind = platform::EventKind::kText, .text = typed}; };
    ASSERT_TRUE(rig.deck.go_to_section(1));
    ASSERT_TRUE(rig.deck.pending().has_value());
    EXPECT_TRUE(rig.deck.key(key("T"), fonts())) << "waiting for the snapshot";
    EXPECT_TRUE(rig.deck.key(text("t"), fonts()));
    EXPECT_FALSE(rig.deck.key(key("F12"), fonts())) << "F12 puts the deck away whatever is typed";
    EXPECT_FALSE(rig.deck.key(platform::Event{.kind = platform::EventKind::kKey, .flag = true, .modifiers = platform::kModControl,
                                              .text = "T"},
                              fonts()))
        << "a Ctrl chord is the window's, as over a field at rest";
    (void)rig.deck.frame(fonts());
    ASSERT_TRUE(rig.deck.take_snapshot_request());
    rig.deck.snapshot_reported(1060, 700);
    ASSERT_TRUE(rig.deck.switching());
    EXPECT_TRUE(rig.deck.key(key("M"), fonts())) << "sliding";
    EXPECT_TRUE(rig.deck.key(text("m"), fonts()));
    (void)rig.deck.frame(fonts());
    EXPECT_TRUE(rig.hub_log.keys.empty()) << "the page hears nothing before it is at rest and has caught up with its model";
    // At rest the page has its tick, then its frame hands it what was held, in order.
    rig.settle();
    EXPECT_TRUE(rig.deck.wants_frame());
    (void)rig.deck.frame(fonts());
    EXPECT_EQ(rig.hub_log.keys, (std::vector<std::string>{"T", "t", "M", "m"}));
    EXPECT_TRUE(rig.deck.key(key("V"), fonts()));
    EXPECT_EQ(rig.hub_log.keys.back(), "V");

    // Back to the dashboards before the next section is at rest: what was typed for it goes.
    ASSERT_TRUE(rig.deck.go_to_section(2));
    rig.studio->text_field = true;
    EXPECT_TRUE(rig.deck.key(text("x"), fonts()));
    rig.deck.go_to_section(0);
    EXPECT_FALSE(rig.deck.key(key("T"), fonts()));
    rig.settle();
    (void)rig.deck.frame(fonts());
    EXPECT_TRUE(rig.studio_log.keys.empty());
}

TEST(Deck, RepaintsAPageOnlyWhenSomethingShownChanged) {
    DeckRig rig;
    rig.show(1);
    const int layouts = rig.hub_log.layouts;
    const int paints = rig.hub_log.paints;
    (void)rig.deck.frame(fonts());
    EXPECT_EQ(rig.hub_log.paints, paints);  // clean and unchanged: the retained record stands

    rig.hub->changed = true;
    auto held = rig.deck.frame(fonts());  // the renderer keeps this frame's record
    EXPECT_EQ(rig.hub_log.paints, paints + 1);
    EXPECT_EQ(rig.hub_log.overlays, rig.hub_log.paints);

    // A new theme repaints through the look key without a new layout; the held record is not
    // written, the page gets another.
    rig.palette.slots[14] = {0x15, 0x19, 0x1E, 1.0f};
    rig.deck.place(kDeckArea, 1.0f, fonts());
    auto after = rig.deck.frame(fonts());
    EXPECT_EQ(rig.hub_log.paints, paints + 2);
    EXPECT_EQ(rig.hub_log.layouts, layouts);
    ASSERT_TRUE(held && after);
    EXPECT_NE(held->cards[0].record, after->cards[0].record);
    EXPECT_EQ(after->cards[0].record->generation, held->cards[0].record->generation + 1);

    // Once the renderer lets go, repaints reuse storage: steady frames allocate none.
    held.reset();
    after.reset();
    (void)rig.deck.take_fresh_allocations();
    for (int frame = 0; frame < 3; ++frame) {
        rig.hub->changed = true;
        (void)rig.deck.frame(fonts());
    }
    EXPECT_EQ(rig.deck.take_fresh_allocations(), 0u);

    // The scale alone re-lays out and repaints.
    rig.deck.place(kDeckArea, 2.0f, fonts());
    (void)rig.deck.frame(fonts());
    EXPECT_EQ(rig.hub_log.layouts, layouts + 1);
    EXPECT_EQ(rig.hub_log.paints, paints + 6);
    EXPECT_EQ(rig.studio_log.paints, 0);  // never in view
}

TEST(Deck, ReducedMotionJumpsToTheEnd) {
    DeckRig rig;
    rig.deck.set_reduced_motion(true);
    rig.deck.go_to_section(1);  // no wait for a snapshot that only a slide would show
    EXPECT_EQ(rig.deck.current(), 1u);
    EXPECT_FALSE(rig.deck.pending());
    EXPECT_FALSE(rig.deck.take_snapshot_request());
    rig.deck.go_to_section(2);
    EXPECT_EQ(rig.deck.current(), 2u);
    EXPECT_FALSE(rig.deck.motion());

    // Switched on while a switch runs or waits, it ends it where it was going.
    DeckRig running;
    running.show(1);
    running.deck.go_to_section(2);
    ASSERT_TRUE(running.deck.motion());
    LookCell look;
    look.reduced_motion = true;
    running.deck.apply_look(look);
    EXPECT_FALSE(running.deck.motion());
    EXPECT_EQ(running.deck.current(), 2u);

    DeckRig waiting;
    waiting.deck.go_to_section(2);
    waiting.deck.set_reduced_motion(true);
    EXPECT_EQ(waiting.deck.current(), 2u);
    EXPECT_FALSE(waiting.deck.pending());
}

TEST(DeckMotionMode, OnlyExactlyFadeSelectsSlideFade) {
    const std::pair<std::optional<std::string_view>, bool> kCases[] = {
        {"fade", true}, {"Fade", false}, {" fade", false}, {"fade ", false}, {"push", false}, {"", false},
        {std::nullopt, false},
    };
    for (const auto& [value, fade] : kCases) EXPECT_EQ(deck_motion_is_fade(value), fade) << value.value_or("<unset>");
    EXPECT_EQ(deck_motion_banner(false),
              "[deck] switch motion: push (DASH_DECK_MOTION=fade for the alternative; [M] cycles)");
    EXPECT_EQ(deck_motion_banner(true),
              "[deck] switch motion: slide-fade (DASH_DECK_MOTION=fade for the alternative; [M] cycles)");

    EXPECT_TRUE(is_deck_motion_key("M", 0));
    EXPECT_TRUE(is_deck_motion_key("M", platform::kModControl));
    EXPECT_FALSE(is_deck_motion_key("M", platform::kModControl | platform::kModAlt));
    EXPECT_FALSE(is_deck_motion_key("N", 0));

    std::vector<std::string> said;
    const MainDeck built = build_main_deck([] { return ui_paint::Theme::light_palette(); },
                                           hub_slot::HubSlot::new_mock(), std::make_shared<test_support::SquareIcons>(), "fade",
                                           Deck::Options{{}, [&](std::string_view line) { said.emplace_back(line); }});
    EXPECT_TRUE(built.deck->slide_fade());
    EXPECT_EQ(built.motion_line, deck_motion_banner(true));
    EXPECT_TRUE(said.empty()) << "the caller writes the motion line";
    EXPECT_EQ(built.hub_index, 1u);
    EXPECT_EQ(built.studio_index, 2u);
    EXPECT_EQ(&built.deck->page(1), built.hub);

    // A flip takes the next switch; the running one keeps its mode.
    DeckRig rig;
    rig.show(1);
    rig.deck.go_to_section(2);
    EXPECT_EQ(rig.deck.toggle_motion(), "[deck] switch motion: slide-fade");
    EXPECT_FALSE(rig.deck.motion()->fade);
    rig.settle();
    rig.deck.go_to_section(1);
    EXPECT_TRUE(rig.deck.motion()->fade);
    EXPECT_EQ(rig.deck.toggle_motion(), "[deck] switch motion: push");
}

TEST(DeckHubPage, ForwardsTypingToTheComposerAndRepaintsOnlyAfterAChange) {
    HubHost page([] { return ui_paint::Theme::light_palette(); }, hub_slot::HubSlot::new_mock());
    page.layout(900, 560, HeaderMetrics{{48, 0, 16, 22, 0}}, fonts());
    test_support::RecordingSink sink;
    page.paint(sink, {0, 0, 900, 560}, 1.0f, fonts());
    EXPECT_FALSE(page.needs_paint());

    const auto key = [](std::string name, bool pressed = true) {
        return platform::Event{.kind = platform::EventKind::kKey, .flag = pressed, .text = std::move(name)};
    };
    EXPECT_TRUE(page.key(platform::Event{.kind = platform::EventKind::kText, .text = "ok!"}, fonts()));
    EXPECT_TRUE(page.key(key("Backspace"), fonts()));
    EXPECT_FALSE(page.key(key("Backspace", false), fonts()));  // releases are not keys to the composer
    EXPECT_FALSE(page.key(key("F5"), fonts()));
    EXPECT_EQ(page.pane().composer_text(), "ok");
    EXPECT_TRUE(page.needs_paint());
}

// The deck lays a page out again whenever it is unsure; the same bounds twice must not cost a
// layout and a repaint, while new fonts must still reach the pane.
TEST(DeckHubPage, LaysOutAgainOnlyForNewBoundsOrAfterARestyle) {
    HubHost page([] { return ui_paint::Theme::light_palette(); }, hub_slot::HubSlot::new_mock());
    const HeaderMetrics header{{48, 0, 16, 22, 0}};
    EXPECT_TRUE(page.layout(900, 560, header, fonts()));
    test_support::RecordingSink sink;
    page.paint(sink, {0, 0, 900, 560}, 1.0f, fonts());
    EXPECT_FALSE(page.layout(900, 560, header, fonts()));
    EXPECT_FALSE(page.needs_paint());
    EXPECT_TRUE(page.layout(900, 560, HeaderMetrics{{40, 0, 16, 22, 0}}, fonts())) << "a new header is new bounds";
    EXPECT_TRUE(page.layout(900, 600, HeaderMetrics{{40, 0, 16, 22, 0}}, fonts()));
    page.restyle(fonts());
    EXPECT_TRUE(page.layout(900, 600, HeaderMetrics{{40, 0, 16, 22, 0}}, fonts())) << "new fonts shape the pane again";
}

// The page's composer takes the editing keys the hub's other hosts take: moves with and without
// Shift, Delete, Ctrl+A, Ctrl+C and Ctrl+X to the clipboard; an Escape it has no use for is not
// taken, so the window still hears it.
TEST(DeckHubPage, EditsTheComposerWithTheEditingKeys) {
    HubHost page([] { return ui_paint::Theme::light_palette(); }, hub_slot::HubSlot::new_mock());
    std::vector<std::string> clipboard;
    page.set_clipboard_writer([&](const std::string& text) { clipboard.push_back(text); });
    page.layout(900, 560, HeaderMetrics{{48, 0, 16, 22, 0}}, fonts());
    const auto key = [&](std::string name, std::uint32_t modifiers = 0) {
        return page.key(platform::Event{.kind = platform::EventKind::kKey, .flag = true, .modifiers = modifiers,
                                        .text = std::move(name)},
                        fonts());
    };
    ASSERT_TRUE(page.key(platform::Event{.kind = platform::EventKind::kText, .text = "hello world"}, fonts()));

    EXPECT_TRUE(key("Home"));
    EXPECT_TRUE(key("Delete"));
    EXPECT_EQ(page.pane().composer_text(), "ello world");
    EXPECT_TRUE(key("End"));
    for (int step = 0; step < 5; ++step) EXPECT_TRUE(key("Left", platform::kModShift));
    EXPECT_TRUE(key("C", platform::kModControl));
    EXPECT_TRUE(key("X", platform::kModControl));
    EXPECT_EQ(clipboard, (std::vector<std::string>{"world", "world"}));
    EXPECT_EQ(page.pane().composer_text(), "ello ");
    EXPECT_TRUE(key("A", platform::kModControl));
    EXPECT_TRUE(key("Backspace"));
    EXPECT_EQ(page.pane().composer_text(), "");

    EXPECT_FALSE(key("Escape")) << "nothing in the pane wants it";
    EXPECT_TRUE(page.caret_focus().has_value()) << "the composer holds the keyboard: its caret blinks";
    test_support::RecordingSink sink;
    page.paint(sink, {0, 0, 900, 560}, 1.0f, fonts());
    page.set_caret(false);
    EXPECT_TRUE(page.needs_paint()) << "a blink repaints the page";
    EXPECT_FALSE(key("B", platform::kModControl)) << "Ctrl+B is the window's";
}

}  // namespace
}  // namespace velmar::velmar_client

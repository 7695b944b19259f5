// The stage's keyboard vocabulary against a recording stage: which layer takes a key, the
// modifier rules of the shortcut table, the persistence actions and their lines.
#include <gtest/gtest.h>

#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/tests/deck_page_fake.hpp"
#include "app/velmar_client/tests/windows_fakes.hpp"
#include "app/velmar_client/viewer/stage_keys.hpp"
#include "paint/ui_paint/theme.hpp"
#include "tests/support/paint/recording_sink.hpp"

using namespace velmar::velmar_client;
using namespace velmar::velmar_client::window_fakes;
using velmar::ui_shell_gfx::RunnerEvent;
using velmar::ui_shell_gfx::RunnerKind;

namespace {

// The masks are distinct single bits, so cases join them with | and one check tests for Alt with
// &.
constexpr std::uint32_t kShift = 0x4, kCtrl = 0x20, kAlt = 0x100;

// Stands in for the stage. Actions append a line to calls in the order they arrive, so a test can
// check both what ran and what did not. The toggle setters write to state without logging, so
// their effect has to be read from state.
class StageKeysFake final : public StageControls {
public:
    std::size_t panel_count() const override { return 3; }
    // Ids start at 10 so that an id can't be mistaken for an index: index 1 gives id 11 and title
    // "Panel 1".
    ViewerPanel panel(std::size_t index) const override { return {10 + index, "Panel " + std::to_string(index)}; }
    std::optional<std::size_t> selected() const override { return chosen; }
    void select(std::size_t index) override { chosen = index, calls.push_back("select " + std::to_string(index)); }
    bool flat() const override { return is_flat; }
    // The selection is copied to left before the exchange clears it. With chosen at 2, left
    // becomes 2 and the call returns true. Called again, it returns false and left keeps its 2.
    bool escape_selected() override {
        calls.push_back("escape");
        if (chosen) left = chosen;
        return std::exchange(chosen, std::nullopt).has_value();
    }
    // Hands back the index that escape_selected saved, which is how a later Escape finds its way
    // into the same panel.
    std::optional<std::size_t> escape_target_index() const override { return left; }
    void step_flat(int step) override { calls.push_back("flat " + std::to_string(step)); }
    void step_ring(std::size_t to) override { calls.push_back("ring " + std::to_string(to)); }
    void step_vertical(int step) override { calls.push_back("vertical " + std::to_string(step)); }
    void go_home() override { calls.push_back("home"); }
    void cycle_focus(int step) override { calls.push_back("focus " + std::to_string(step)); }
    bool escape_target() const override { return spotlight; }
    // Clearing spotlight matters as much as the log entry: while it stays lit, escape_target keeps
    // returning true and the next Escape would be spent on it again.
    void dismiss_all() override { spotlight = false, calls.push_back("dismiss"); }
    // Logs even when no drag is running, so "finish" in calls means the stage was asked, not that
    // a drag ended. It returns true only for the call that ends one.
    bool finish_input() override {
        calls.push_back("finish");
        return std::exchange(dragging, false);
    }
    // The text is logged whether or not the panel accepts it; takes_paste decides only the answer.
    bool route_paste(const std::string& text) override {
        calls.push_back("paste " + text);
        return takes_paste;
    }
    Toggles toggles() const override { return state; }
    void set_auto_rotate(bool on) override { state.auto_rotate = on; }
    void set_curve(bool on) override { state.curve = on; }
    void set_grid(bool on) override { state.grid = on; }
    void set_labels(bool on) override { state.labels = on; }
    void set_pane_overlay_on(bool on) override { state.pane_overlay_on = on; }
    void set_deep_zoom(bool on) override { state.deep_zoom = on; }

    std::optional<std::size_t> chosen, left;
    bool is_flat = false, spotlight = false, takes_paste = false, dragging = false;
    Toggles state;
    std::vector<std::string> calls;
};

// Stands in for the dialog. Confirm and cancel only log and leave shown alone, so a test can send
// more keys after either and has to close the prompt itself.
class StageKeysPrompt final : public PromptKeys {
public:
    bool open() const override { return shown; }
    bool has_field() const override { return true; }
    void confirm() override { calls.push_back("confirm"); }
    void cancel() override { calls.push_back("cancel"); }
    void paste(std::string_view text) override { calls.push_back("paste " + std::string(text)); }
    // The direction is logged as its enum number, so the expected strings depend on the order of
    // MoveDirection: Left with Shift reads "move 0 extend".
    void move(MoveDirection direction, bool extend) override {
        calls.push_back("move " + std::to_string(static_cast<int>(direction)) + (extend ? " extend" : ""));
    }
    void backspace() override { calls.push_back("backspace"); }
    void delete_forward() override { calls.push_back("delete"); }
    void select_all() override { calls.push_back("select all"); }
    void move_word(bool forward, bool extend) override {
        calls.push_back(std::string("word ") + (forward ? "right" : "left") + (extend ? " extend" : ""));
    }
    std::optional<std::string> copy() override {
        calls.push_back("copy");
        return selection;
    }
    // Returns the selection but leaves it in place, so a cut here differs from a copy only in its
    // log entry.
    std::optional<std::string> cut() override {
        calls.push_back("cut");
        return selection;
    }
    std::optional<std::string> selection = std::string("sel");
    bool shown = false;
    std::vector<std::string> calls;
};

// Joins the window fixture, which supplies the app and its written lines, with the fakes a key can
// reach. Stage, prompt, browser and key state live as long as the fixture, so a run of send calls
// acts as one session.
struct StageKeysFixture : WindowsFixture {
    StageKeysFake stage;
    StageKeysPrompt prompt;
    StageKeyState state;
    FakeBrowser browser;
    // Read at the moment of a paste. An empty optional stands for a clipboard with nothing to
    // paste.
    std::optional<std::string> clipboard = std::string("pasted");
    std::vector<std::string> asked;  // gallery, browser, tour
    std::vector<bool> deck_shows;   // what F12 asked of the main window's deck
    // While this is null, F12 and V change the fixture's own state, even for a key sent to window
    // 1.
    StageKeyState* main_state = nullptr;  // set when keys come from another window than the main one

    // An open browser takes the main window's keys ahead of the shortcuts, so tests start with it
    // closed and open it where they need it.
    StageKeysFixture() { browser.open = false; }
    // Delivers one event to stage_key. The context is rebuilt for each call, so a test may change
    // main_state between keys and the next one sees it. window is an index into app.windows, with
    // 0 for the main one.
    void send(const RunnerEvent& event, std::uint32_t modifiers = 0, std::size_t window = 0) {
        StageKeyContext context{app, window, stage, state};
        context.main_state = main_state;
        context.prompt = &prompt;
        context.docked_browser = &browser;
        context.read_clipboard = [this] { return clipboard; };
        // The window index goes into the log, so a test can tell which window the request came
        // from, as in "browser 0".
        context.toggle_gallery = [this](std::size_t at) { asked.push_back("gallery " + std::to_string(at)); };
        context.toggle_browser = [this](std::size_t at) { asked.push_back("browser " + std::to_string(at)); };
        context.start_tour = [this] { asked.push_back("tour"); };
        context.show_deck = [this](bool shown) { deck_shows.push_back(shown); };
        stage_key(context, event, modifiers);
    }
};

}  // namespace

TEST(StageKeys, CtrlSFilesASaveOnlyWhenItCan) {
    // The three flags set up the conditions a save depends on. Each refused row after the AltGr
    // one breaks exactly one of them and keeps plain Ctrl.
    struct Case {
        const char* label;
        std::uint32_t modifiers;
        bool selected, host, pending;
        bool saved;
    };
    const Case cases[] = {
        {"ctrl", kCtrl, true, true, false, true},
        {"ctrl shift", kCtrl | kShift, true, true, false, true},
        {"ctrl alt (AltGr) is no command", kCtrl | kAlt, true, true, false, false},
        {"nothing selected", kCtrl, false, true, false, false},
        {"no persistence host", kCtrl, true, false, false, false},
        {"an action pending", kCtrl, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StageKeysFixture f;
        if (c.host) f.with_host();
        if (c.selected) f.stage.chosen = 1;
        // The occupying request is a kHome on purpose: its kind differs from a save, so a save
        // that overwrote it would show up.
        if (c.pending) f.app.pending_persist_request = PersistRequest{PersistRequest::Kind::kHome};
        f.send(key("S"), c.modifiers);
        // A filled slot alone proves nothing, since the pending row starts with one. Only the kind
        // tells a new save from the old request.
        const bool filed = f.app.pending_persist_request && f.app.pending_persist_request->kind == PersistRequest::Kind::kSave;
        EXPECT_EQ(filed, c.saved);
        if (filed) {
            // Index 1 was chosen, so the request must carry that panel's id, 10 + 1, and not the
            // index.
            EXPECT_EQ(f.app.pending_persist_request->panel_id, 11u);
            EXPECT_EQ(f.app.pending_persist_request->title, "Panel 1");
        }
        // AltGr+S is a character, not a command: it writes nothing either.
        const bool refused = !c.saved && (c.modifiers & kAlt) == 0;
        // The same line is expected for all three refusals, including the missing host and the
        // pending action, though a panel is selected in those two.
        EXPECT_EQ(f.lines, refused ? std::vector<std::string>{"[persist] nothing selected to save"} : std::vector<std::string>{});
    }
}

// Both keys file into pending_persist_request, and a filled slot is never overwritten. The test
// empties it by hand between the two.
TEST(StageKeys, AdoptAndSwitchUserUseTheOneSlot) {
    StageKeysFixture f;
    f.with_host();
    f.root->hold({10, 11, 12});
    // This is a panel id, not an index. The stage fake has nothing chosen here, so the 12 expected
    // below can only come from the window's own viewer.
    f.root->selected = 12;
    f.root->is_docked = true;
    f.send(key("A"));
    ASSERT_TRUE(f.app.pending_persist_request);
    EXPECT_EQ(f.app.pending_persist_request->kind, PersistRequest::Kind::kAdoptDividers);
    EXPECT_EQ(f.app.pending_persist_request->panel_id, 12u);
    f.send(key("U"));  // the slot is taken: U waits
    EXPECT_EQ(f.app.pending_persist_request->kind, PersistRequest::Kind::kAdoptDividers);
    f.app.pending_persist_request.reset();
    f.send(key("U"));
    EXPECT_EQ(f.app.pending_persist_request->kind, PersistRequest::Kind::kSwitchUser);
    // Covers the U that had to wait as well: it is dropped without a message.
    EXPECT_TRUE(f.lines.empty());
}

TEST(StageKeys, CtrlBDocksTheBrowserInTheMainWindowOnlyAndBTogglesTheDrawer) {
    // docked counts the dock requests that reached the host, and asked holds the drawer requests.
    // Checking both shows that a refused Ctrl+B does not fall back to toggling the drawer.
    struct Case {
        const char* label;
        std::uint32_t modifiers;
        std::size_t window;
        bool host;
        int docked;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"ctrl+b in the main window", kCtrl, 0, true, 1, {}},
        {"ctrl+b in a dashboard window", kCtrl, 1, true, 0, {}},
        {"ctrl+b without a persistence host", kCtrl, 0, false, 0, {}},
        {"b", 0, 0, true, 0, {"browser 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StageKeysFixture f;
        f.add_window(9, {5});
        // Stays null in the row without a host. The count is then skipped, and only the empty
        // asked list is checked.
        FakeHost* host = c.host ? &f.with_host() : nullptr;
        f.send(key("B"), c.modifiers, c.window);
        if (host) EXPECT_EQ(host->docked_browsers, c.docked);
        EXPECT_EQ(f.asked, c.asked);
    }
}

TEST(StageKeys, ViewTogglesAndTheirLines) {
    StageKeysFixture f;
    for (const char* name : {"G", "G", "L", "L", "Z", "Z", "C", "I", "Space"}) f.send(key(name));
    EXPECT_EQ(f.lines, (std::vector<std::string>{
                           "[viewer] arrangement: 2D grid (camera locked; G returns to the cylinder)",
                           "[viewer] arrangement: cylinder",
                           "[viewer] preview labels off (hover close cell still available)",
                           "[viewer] preview labels ON",
                           "[viewer] deep zoom ON (closer clamp; nearest panel re-rasters denser on settle)",
                           "[viewer] deep zoom off",
                       }));
    EXPECT_EQ(f.stage.state, (StageControls::Toggles{.auto_rotate = true, .curve = false, .grid = false, .labels = true,
                                                     .pane_overlay_on = true, .deep_zoom = false}));
    // Space in the grid leaves auto-rotate alone; Ctrl+G is no shortcut.
    f.stage.state.grid = true;
    // Auto-rotate is already on from the Space above, so a flip here would turn it off and fail
    // the check.
    f.send(key("Space"));
    f.send(key("G"), kCtrl);
    EXPECT_TRUE(f.stage.state.auto_rotate);
    EXPECT_TRUE(f.stage.state.grid);
    // Ctrl with the grave accent holds the pane overlay until the key is let go.
    f.stage.state.pane_overlay_on = false;
    f.send(key("`"), kCtrl);
    EXPECT_TRUE(f.stage.state.pane_overlay_on);
    // The release is built by hand with flag false. It carries no modifiers, so the overlay must
    // also drop when Ctrl was let go before the accent key.
    f.send(RunnerEvent{.kind = RunnerKind::kKey, .flag = false, .text = "`"});
    EXPECT_FALSE(f.stage.state.pane_overlay_on);
}

// Ten keys go in and eight calls come out: plain Right on the ring and plain Tab leave no trace.
TEST(StageKeys, NavigationKeys) {
    StageKeysFixture f;
    f.stage.chosen = 0;
    // From index 0 a step left would be -1. The target is held at 0, and the stage is still asked
    // to go there.
    f.send(key("Left"), kCtrl);   // on the ring: never below the first
    // The fake's step_ring does not move chosen, so this step also counts from 0 and asks for 1.
    f.send(key("Right"), kCtrl);
    f.send(key("Right"));         // without Ctrl nothing on the ring
    // In the flat arrangement the arrows work without Ctrl and pass a direction instead of a
    // target index. Up is +1 and Down is -1.
    f.stage.is_flat = true;
    f.send(key("Left"));
    f.send(key("Up"));
    f.send(key("Down"));
    f.send(key("Home"));
    f.send(key("Tab"), kCtrl | kAlt);  // Ctrl+Tab counts with Alt too
    f.send(key("Tab"), kCtrl | kShift);
    f.send(key("Tab"));
    EXPECT_EQ(f.stage.calls, (std::vector<std::string>{"ring 0", "ring 1", "flat -1", "vertical 1", "vertical -1", "home",
                                                       "focus 1", "focus -1"}));
}

// One key walks down a list of things to leave, and each press stops at the first that applies.
// The order is spotlight, drag, panel, and then back into the panel last left.
TEST(StageKeys, EscapeTogglesBetweenAPanelAndTheOverview) {
    StageKeysFixture f;
    f.stage.spotlight = true;
    f.stage.dragging = true;
    f.stage.chosen = 2;
    f.send(key("Escape"));  // a lit spotlight goes first, nothing else
    f.send(key("Escape"));  // then the drag in progress ends, the panel stays
    f.send(key("Escape"));  // out of the panel
    f.send(key("Escape"));  // back into the same one
    // The third press logs "finish" and goes on, because no drag was left to end. The fourth has
    // no "escape" entry: with nothing selected, the stage is not asked to leave a panel.
    EXPECT_EQ(f.stage.calls,
              (std::vector<std::string>{"dismiss", "finish", "finish", "escape", "finish", "select 2"}));
    EXPECT_EQ(f.stage.chosen, 2u);
}

TEST(StageKeys, ThePromptAndTheDockedBrowserTakeEveryKeyFirst) {
    StageKeysFixture f;
    f.with_host();
    f.stage.chosen = 0;
    f.prompt.shown = true;
    f.send(key("S"), kCtrl);  // no save while the dialog is up
    // A letter reaches the window as a key event and as typed text. The prompt takes only the
    // text, so this press logs nothing, and it must not open the gallery behind the dialog either.
    f.send(key("Y"));
    f.send(typed("y"));
    f.send(key("Left"), kShift);
    f.send(key("A"), kCtrl);
    f.send(key("Return"));
    f.send(key("Escape"));
    // Seven events give five entries, since Ctrl+S and the Y key press are swallowed. Typed text
    // enters the field by way of paste.
    EXPECT_EQ(f.prompt.calls, (std::vector<std::string>{"paste y", "move 0 extend", "select all", "confirm", "cancel"}));
    EXPECT_FALSE(f.app.pending_persist_request);
    EXPECT_TRUE(f.asked.empty());

    f.prompt.shown = false;
    f.browser.open = true;
    f.send(key("Y"));
    f.send(typed("q"));
    f.send(key("Escape"));  // nothing left to dismiss: the drawer closes
    // As with the prompt, the Y press itself is swallowed and only typed text is logged. Escape is
    // offered to the browser before the drawer closes.
    EXPECT_EQ(f.browser.calls, (std::vector<std::string>{"type q", "escape"}));
    EXPECT_FALSE(f.browser.open);
    EXPECT_TRUE(f.asked.empty());
    // With the drawer open in the main window, the same keys in a secondary window reach its shortcuts.
    f.add_window(2, {5});
    f.browser.open = true;
    // The typed text does nothing on the stage. Only the key press after it rearranges the panels,
    // which is why a single line is expected below.
    f.send(typed("g"), 0, 1);
    f.send(key("G"), 0, 1);
    EXPECT_EQ(f.browser.calls, (std::vector<std::string>{"type q", "escape"}));
    EXPECT_EQ(f.lines, std::vector<std::string>{"[viewer] arrangement: 2D grid (camera locked; G returns to the cylinder)"});
}

TEST(StageKeys, PasteGoesToThePanelOnceAndRepeatsFallThrough) {
    StageKeysFixture f;
    f.stage.takes_paste = true;
    f.send(key("V"), kCtrl);
    // The second argument marks the event as a repeat. Without that distinction, holding the keys
    // would paste the text again and again.
    f.send(key("V", true), kCtrl);  // held: the repeat is an ordinary key
    EXPECT_EQ(f.stage.calls, (std::vector<std::string>{"paste pasted"}));
    // Nothing to paste: the key skips the panel and reaches the table, where Ctrl+V is nothing.
    f.clipboard.reset();
    f.send(key("V"), kCtrl);
    // The panel would still accept a paste, so an unchanged count shows that it was never offered
    // one.
    EXPECT_EQ(f.stage.calls.size(), 1u);
    // Plain V flips vsync.
    f.send(key("V"));
    EXPECT_FALSE(f.state.vsync);
}

// Without a root driver a key must not even ask for a repaint. Once there is one, a key that does
// nothing else can still repaint its window.
TEST(StageKeys, NothingBeforeInit) {
    StageKeysFixture f;
    f.app.root_driver.reset();
    f.send(key("G"));
    f.send(key("Y"));
    EXPECT_TRUE(f.lines.empty());
    EXPECT_TRUE(f.asked.empty());
    EXPECT_TRUE(f.app.windows.front().redraw.empty());
}

TEST(StageKeys, TheHomeChipFilesTheWayHomeIntoAnEmptySlotOnly) {
    struct Case {
        const char* label;
        // An empty optional leaves the slot free; otherwise it is filled with a request of this
        // kind before the click.
        std::optional<PersistRequest::Kind> pending;
        std::size_t window;
        PersistRequest::Kind after;
        std::vector<std::string> lines;
    };
    using Kind = PersistRequest::Kind;
    const Case cases[] = {
        {"an empty slot", std::nullopt, 0, Kind::kHome, {}},
        {"from a secondary window", std::nullopt, 1, Kind::kHome, {}},
        {"a save pending", Kind::kSave, 0, Kind::kSave,
         {"[persist] an action is already pending -- the way home waits for it (click again)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StageKeysFixture f;
        f.with_host();
        f.add_window(2, {5});
        if (c.pending) f.app.pending_persist_request = PersistRequest{*c.pending};
        home_chip_clicked(f.app, c.window);
        // An assertion, because the next check reads through the optional. The slot must be filled
        // in each row, by the click or by the earlier request.
        ASSERT_TRUE(f.app.pending_persist_request);
        EXPECT_EQ(f.app.pending_persist_request->kind, c.after);
        EXPECT_EQ(f.lines, c.lines);
        // The window clicked in and the main window repaint either way.
        EXPECT_FALSE(f.app.windows[c.window].redraw.empty());
        EXPECT_FALSE(f.app.windows[0].redraw.empty());
    }
}

// A section of the deck covers the dashboards: the ring's keys wait, the other letters act.
TEST(StageKeys, OverASectionTheRingsKeysWaitAndTheOtherLettersAct) {
    // acts says whether the key may leave any trace at all; which trace it is does not matter
    // here.
    struct Case {
        const char* label;
        const char* key;
        std::uint32_t modifiers;
        bool acts;
    };
    const Case cases[] = {
        {"Left would flip a dashboard", "Left", 0, false},
        {"Escape would leave a dashboard", "Escape", 0, false},
        {"G would rearrange the ring", "G", 0, false},
        {"Space would spin it", "Space", 0, false},
        {"Ctrl+Tab would cycle the panes", "Tab", kCtrl, false},
        {"B opens the browser", "B", 0, true},
        {"Y opens the gallery", "Y", 0, true},
        {"P starts the tour", "P", 0, true},
        {"M switches the deck's motion", "M", 0, true},
        {"F12 puts the deck away", "F12", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StageKeysFixture f;
        f.with_host();
        testing_deck::PageLog log;
        auto deck = std::make_unique<Deck>([] { return velmar::ui_paint::Theme::light_palette(); }, false,
                                           std::make_shared<velmar::test_support::SquareIcons>());
        deck->add_page(std::make_unique<testing_deck::FakePage>(log));
        deck->set_reduced_motion(true);
        // Stops the row if the section does not come up, since the keys would then be tested
        // against the uncovered dashboards.
        ASSERT_TRUE(deck->go_to_section(1));
        f.app.windows.front().deck = std::move(deck);
        // With a panel chosen and the flat arrangement on, Left and Escape would have something to
        // do. A key that slipped past the section would then show up in the stage's calls.
        f.stage.chosen = 1;
        f.stage.is_flat = true;
        f.send(key(c.key), c.modifiers);
        // Gathers the places where a key can leave a trace: callbacks, stage calls, toggles, lines
        // and the slot. Repaints are left out, because a key that has no other effect may still
        // cause one.
        const bool acted = !f.asked.empty() || !f.stage.calls.empty() || !(f.stage.state == StageControls::Toggles{}) ||
                           !f.lines.empty() ||
                           !f.deck_shows.empty() || f.app.pending_persist_request.has_value();
        EXPECT_EQ(acted, c.acts);
    }
}

TEST(StageKeys, TheDeckKeysActOnTheMainWindowsDeck) {
    // deck_shows holds the values passed to show_deck. The deck counts as shown at the start, so
    // one F12 asks for false.
    struct Case {
        const char* label;
        const char* key;
        std::uint32_t modifiers;
        std::size_t window;
        std::vector<bool> deck_shows;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"F12 puts the deck away", "F12", 0, 0, {false}, {}},
        {"F12 from a secondary window flips the main one", "F12", 0, 1, {false}, {}},
        {"F12 with Ctrl", "F12", kCtrl, 0, {false}, {}},
        {"M the deck's motion", "M", 0, 0, {}, {"[deck] switch motion: slide-fade"}},
        {"Ctrl+M as well", "M", kCtrl, 0, {}, {"[deck] switch motion: slide-fade"}},
        {"M in a secondary window", "M", 0, 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StageKeysFixture f;
        f.app.windows.front().deck = std::make_unique<Deck>([] { return velmar::ui_paint::Theme::light_palette(); }, false,
                                                            std::make_shared<velmar::test_support::SquareIcons>());
        f.add_window(2, {5});
        f.send(key(c.key), c.modifiers, c.window);
        EXPECT_EQ(f.deck_shows, c.deck_shows);
        // The flag and the callback must agree: it turns false exactly in the rows where show_deck
        // was called.
        EXPECT_EQ(f.state.deck_shown, c.deck_shows.empty());
        EXPECT_EQ(f.lines, c.lines);
        EXPECT_FALSE(f.app.windows[c.window].redraw.empty());
        // The string_view makes this compare text. Two plain char pointers would compare
        // addresses.
        if (c.key == std::string_view("F12")) EXPECT_FALSE(f.app.windows.front().redraw.empty()) << "the main window repaints";
    }
    // Without a deck F12 only repaints the main window.
    StageKeysFixture bare;
    // With no deck there is nothing to flip, so deck_shown has to stay true and show_deck must not
    // be called.
    bare.app.windows.front().deck.reset();
    bare.add_window(2, {5});
    bare.send(key("F12"), 0, 1);
    EXPECT_TRUE(bare.deck_shows.empty());
    EXPECT_TRUE(bare.state.deck_shown);
    EXPECT_FALSE(bare.app.windows.front().redraw.empty());
}

TEST(StageKeys, ASecondaryWindowsKeyTable) {
    using Kind = PersistRequest::Kind;
    // There is no label here; the trace names a row by its key and modifiers. An empty filed means
    // that the slot must stay empty.
    struct Case {
        const char* key;
        std::uint32_t modifiers;
        std::optional<Kind> filed;     // into the App's one slot, for the selected panel
        std::vector<std::string> asked;  // never the gallery or the drawer from here
        std::vector<bool> deck_shows;    // the main window's deck
        bool main_repaints;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"F12", 0, {}, {}, {false}, true, {}},
        {"S", kCtrl, Kind::kSave, {}, {}, true, {}},
        {"S", kCtrl | kShift, Kind::kSave, {}, {}, true, {}},
        {"A", 0, Kind::kAdoptDividers, {}, {}, true, {}},
        {"U", 0, Kind::kSwitchUser, {}, {}, true, {}},
        {"P", 0, {}, {"tour"}, {}, true, {}},
        {"Y", 0, {}, {}, {}, false, {}},
        {"B", 0, {}, {}, {}, false, {}},
        {"B", kCtrl, {}, {}, {}, false, {}},
        {"M", 0, {}, {}, {}, false, {}},
        {"M", kCtrl, {}, {}, {}, false, {}},
        {"L", 0, {}, {}, {}, false, {"[viewer] preview labels off (hover close cell still available)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " modifiers " << c.modifiers);
        StageKeysFixture f;
        StageKeyState main;
        // Keeps the main window's state apart from the fixture's, which now plays the secondary
        // window's copy. A key that changes the wrong one is caught by checking both.
        f.main_state = &main;
        f.app.windows.front().deck = std::make_unique<Deck>([] { return velmar::ui_paint::Theme::light_palette(); }, false,
                                                            std::make_shared<velmar::test_support::SquareIcons>());
        FakeHost& host = f.with_host();
        // The window holds panel 10, the same id the stage fake gives for index 0. Save and adopt
        // must therefore both name panel 10, whether they ask the stage or the window's viewer.
        FakeViewer& second = f.add_window(2, {10});
        second.selected = 10;  // shown docked, as the stage's own selection
        second.is_docked = true;
        f.browser.open = true;  // the main window's drawer takes none of another window's keys
        f.stage.chosen = 0;
        f.send(key(c.key), c.modifiers, 1);
        EXPECT_EQ(f.app.pending_persist_request ? std::optional(f.app.pending_persist_request->kind) : std::nullopt,
                  c.filed);
        // Switching the user concerns no single panel, so no id is checked for it.
        if (c.filed && *c.filed != Kind::kSwitchUser) {
            EXPECT_EQ(f.app.pending_persist_request->panel_id, 10u);
        }
        EXPECT_EQ(f.asked, c.asked);
        EXPECT_EQ(f.deck_shows, c.deck_shows);
        EXPECT_EQ(main.deck_shown, c.deck_shows.empty()) << "F12 flips the main window's flag";
        EXPECT_TRUE(f.state.deck_shown) << "the window's own copy stays as it was";
        // Keys that touch shared things, such as the slot, the tour or the deck, must repaint the
        // main window too. The others must leave it alone: L changes only the window it was
        // pressed in.
        EXPECT_EQ(f.app.windows.front().redraw.empty(), !c.main_repaints);
        // Holds for the keys that do nothing here as well, such as Y and B.
        EXPECT_FALSE(f.app.windows[1].redraw.empty());
        EXPECT_EQ(f.lines, c.lines);
        // The host is present in each row, so a zero for Ctrl+B comes from the window it was
        // pressed in and not from a missing host.
        EXPECT_EQ(host.docked_browsers, 0);
        EXPECT_TRUE(f.browser.calls.empty());
    }
    // V flips the App's vsync, kept with the main window.
    StageKeysFixture f;
    StageKeyState main;
    f.main_state = &main;
    f.add_window(2, {5});
    f.stage.chosen = 1;
    f.send(key("V"), 0, 1);
    // Escape with a panel chosen follows V, and the checks below expect vsync to be as V left it
    // in both copies.
    f.send(key("Escape"), 0, 1);
    EXPECT_FALSE(main.vsync);
    // The flip must land in main alone. The secondary window's own copy keeps its starting value.
    EXPECT_TRUE(f.state.vsync);
}

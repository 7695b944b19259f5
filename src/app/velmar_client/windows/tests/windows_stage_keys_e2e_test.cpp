// The stage's keyboard vocabulary end to end: the real client on SDL's offscreen driver gets SDL
// key and text events pushed into its queue, one step at a time, and each step waits for the
// state (or the line) its keys should cause: Ctrl+S with nothing selected, the view toggles with
// their lines, the pane overlay letting go with the focus, the theme, the deck's motion and F12,
// the gallery on Y (seven sample dashboards, nine versions, the sample dialog taking typed
// text), Escape unwinding the dialog and the drawer, B opening and closing the browser, Ctrl+V
// pasting into a docked dashboard's data view, the arrows flipping between docked dashboards, A
// adopting its dividers, and Escape stepping out of a docked dashboard and back in.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/dvtab/dv_tab.hpp"
#include "app/velmar_client/dvtab/tab_service.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/windows/root_input.hpp"
#include "dashboard/dashboard_browser/browser.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;

namespace {

// The window is opened at this size and the script works out its targets from it, such as the
// window's middle at (400, 250), so a change here moves both together.
constexpr int kVocabWidth = 800, kVocabHeight = 500;

// A point of the window's drag area (the rail's top corner while nothing is docked), away from the
// resize edges.
std::pair<int, int> vocab_drag_point(const dashboard_view::Stage& stage) {
    // Takes the first hit, row by row from the top. Starting 10 pixels in keeps the point off the
    // resize edges, where a press would begin a resize instead of a move.
    for (int y = 10; y < 80; y += 2)
        for (int x = 10; x < kVocabWidth - 10; x += 2)
            if (stage.window_drag_area_at(static_cast<float>(x), static_cast<float>(y))) return {x, y};
    // This marks the test as failed without ending it, so a point still has to be returned; (400,
    // 20) lets the run go on to its step or its time limit.
    ADD_FAILURE() << "no drag area in the window's top strip";
    return {kVocabWidth / 2, 20};
}

// Feeds the script one step at a time from drive() and reports through the three references,
// because the test hands the driver over to the run and cannot ask it afterwards.
class VocabDriver final : public offscreen_client::ForwardingClient {
public:
    // The three results are written while the client runs, so they have to outlive the driver. The
    // time limit starts counting here and includes the client's own start-up.
    VocabDriver(std::unique_ptr<ClientApp> client, std::vector<std::string>& lines, std::string& stuck, bool& gallery_seen)
        : ForwardingClient(std::move(client)), lines_(lines), stuck_(stuck), gallery_seen_(gallery_seen),
          started_(std::chrono::steady_clock::now()) {}

private:
    // Compares whole lines. The list is never cleared, so a line from an earlier step still
    // counts; a step that repeats a line has to ask for a higher count.
    bool said(const std::string& line, std::size_t times = 1) const {
        return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line)) >= times;
    }

    // Fills the script once. Each step has a name, an action that pushes events and a condition
    // that is asked until it holds. The steps build on each other: most leave a state that the
    // next one starts from, so moving or dropping one changes what the later ones find.
    void build_script() {
        App& app = client_->app();
        // The dereferences here are unguarded because drive() calls this only after it has found
        // the window, its viewer and the root input.
        RootViewer& viewer = *dynamic_cast<RootViewer*>(windows_of(app).front().viewer.get());
        RootInput& input = *client_->root_input();
        dashboard_view::Stage& stage = viewer.stage();
        // Returns the action for one key press. The code and the modifiers are copied into it,
        // since it runs long after this function has returned.
        const auto key = [](SDL_Keycode code, Uint16 mod = KMOD_NONE) {
            return [code, mod](std::uint32_t window) { offscreen_client::push_key_tap(window, code, mod); };
        };
        // Read before the first step, as the theme step compares with the theme the client started
        // in: from theme 2 the next one is 0.
        const std::uint64_t theme = viewer.theme();
        script_.steps = {
            {"Ctrl+S with nothing selected", key(SDLK_s, KMOD_LCTRL),
             [this] { return said("[persist] nothing selected to save"); }},
            {"Space turns the ring", key(SDLK_SPACE), [&stage] { return stage.viewer().auto_rotate; }},
            {"Space again stops it", key(SDLK_SPACE), [&stage] { return !stage.viewer().auto_rotate; }},
            {"C flattens the curve", key(SDLK_c), [&stage] { return !stage.viewer().curve_on; }},
            {"G lays out the grid", key(SDLK_g),
             [this, &viewer] {
                 // The state and the line are both required, so a toggle that works silently or
                 // one that only talks keeps the step waiting.
                 return viewer.grid() && said("[viewer] arrangement: 2D grid (camera locked; G returns to the cylinder)");
             }},
            {"G back to the cylinder", key(SDLK_g),
             [this, &viewer] { return !viewer.grid() && said("[viewer] arrangement: cylinder"); }},
            {"Z deep zoom", key(SDLK_z),
             [this, &stage] {
                 // Waits for the flag and for its line; the step after it needs the zoom on, or
                 // its press would not turn it off.
                 return stage.viewer().deep_zoom &&
                        said("[viewer] deep zoom ON (closer clamp; nearest panel re-rasters denser on settle)");
             }},
            {"Z again", key(SDLK_z), [this, &stage] { return !stage.viewer().deep_zoom && said("[viewer] deep zoom off"); }},
            {"L the labels", key(SDLK_l),
             [this, &stage] {
                 // The labels start switched on, so the first press has to take them away and the
                 // second brings them back.
                 return !stage.name_labels && said("[viewer] preview labels off (hover close cell still available)");
             }},
            {"L again", key(SDLK_l), [this, &stage] { return stage.name_labels && said("[viewer] preview labels ON"); }},
            {"I the pane overlay", key(SDLK_i), [&viewer] { return viewer.pane_overlay_on(); }},
            {"I again", key(SDLK_i), [&viewer] { return !viewer.pane_overlay_on(); }},
            {"I once more", key(SDLK_i), [&viewer] { return viewer.pane_overlay_on(); }},
            {"losing the focus lets the overlay go",
             [](std::uint32_t window) { offscreen_client::push_focus_lost(window); },
             [&viewer] { return !viewer.pane_overlay_on(); }},
            {"T the next theme", key(SDLK_t), [&viewer, theme] { return viewer.theme() == (theme + 1) % 3; }},
            {"the pointer on the left edge offers a resize",
             [](std::uint32_t window) { offscreen_client::push_motion(window, 2, kVocabHeight / 2); },
             [&input] { return input.window_edge() == WindowDrag{true, -1, 0}; }},
            {"back inside it offers none",
             [](std::uint32_t window) { offscreen_client::push_motion(window, kVocabWidth / 2, kVocabHeight / 2); },
             [&input] { return !input.window_edge().has_value(); }},
            {"V turns vsync off", key(SDLK_v), [&input] { return !input.keys().vsync; }},
            {"V turns it on again", key(SDLK_v), [&input] { return input.keys().vsync; }},
            {"M the deck's motion", key(SDLK_m), [this] { return said("[deck] switch motion: slide-fade"); }},
            // A hidden deck leaves the viewer: it is neither drawn nor given the pointer.
            {"F12 hides the deck", key(SDLK_F12),
             [&input, &viewer] { return !input.keys().deck_shown && viewer.deck() == nullptr; }},
            {"F12 brings it back", key(SDLK_F12),
             [&input, &viewer, &app] { return input.keys().deck_shown && viewer.deck() == root_deck(app); }},
            {"Y opens the gallery", key(SDLK_y),
             [this, &input] {
                 // The gallery and its dialog have to be up before the drawer's content is judged.
                 if (!input.gallery().on() || !input.prompt().open()) return false;
                 // Seven sample dashboards, "g-1" selected with its nine versions: the odd ones by
                 // Tamsorin, the even ones by Ilvarde.
                 const auto& versions = browser_->versions().rows();
                 // The content is recorded and not made a condition: wrong samples then fail the
                 // test with a message of their own instead of holding the step until the time
                 // limit.
                 gallery_seen_ = browser_->is_open() && browser_->rows().size() == 7 && browser_->selected() == "g-1" &&
                                 versions.size() == 9 &&
                                 std::ranges::all_of(versions, [](const auto& row) {
                                     return row.author == (row.number % 2 == 0 ? "Ilvarde" : "Tamsorin");
                                 });
                 // The step ends on the line, and the content above is judged afresh on each check
                 // until then.
                 return said("[gallery] ON: sample dialog over the sample drawer -- [T] cycles themes; actions are "
                             "inert; [Y]/Esc exits");
             }},
            {"typing goes into the dialog's field, shortcuts included",
             [](std::uint32_t window) {
                 // End puts the caret behind the text already in the field, so the letter is
                 // appended. SDL reports typing as a key event and a text event, and both are
                 // pushed: the key could set off the shortcut, the text is what fills the field.
                 offscreen_client::push_key_tap(window, SDLK_END);
                 offscreen_client::push_key_tap(window, SDLK_g);
                 offscreen_client::push_text(window, "g");
             },
             [this, &input] {
                 // The field is tested before its text is read, since the prompt need not have
                 // one.
                 const auto& field = input.prompt().prompt().input();
                 // The two counts together demand exactly one such line, the one from the earlier
                 // return to the cylinder.
                 return field && field->text() == "Sample nameg" && said("[viewer] arrangement: cylinder", 1) &&
                        !said("[viewer] arrangement: cylinder", 2);
             }},
            {"Escape cancels the dialog", key(SDLK_ESCAPE),
             [&input] { return !input.prompt().open() && input.gallery().on(); }},
            {"Escape folds the drawer's versions", key(SDLK_ESCAPE),
             [this, &input] { return input.gallery().on() && !browser_->versions_open(); }},
            {"Escape closes the drawer and the gallery ends", key(SDLK_ESCAPE),
             [this, &input] { return !input.gallery().on() && !browser_->is_open(); }},
            {"Y turns it on again in one press", key(SDLK_y), [&input] { return input.gallery().on(); }},
            {"Y over the dialog is a letter of its field",
             [](std::uint32_t window) {
                 // Y is also the key that ends the gallery, so with the dialog open it has to land
                 // in the field and nowhere else.
                 offscreen_client::push_key_tap(window, SDLK_END);
                 offscreen_client::push_key_tap(window, SDLK_y);
                 offscreen_client::push_text(window, "y");
             },
             [&input] {
                 const auto& field = input.prompt().prompt().input();
                 // The text is "Sample namey" and not "Sample namegy": reopening the gallery gives
                 // the dialog a fresh field without the letter typed the first time.
                 return input.gallery().on() && field && field->text() == "Sample namey";
             }},
            {"Escape answers the dialog", key(SDLK_ESCAPE), [&input] { return !input.prompt().open() && input.gallery().on(); }},
            {"Y turns it off", key(SDLK_y),
             [this, &input] { return !input.gallery().on() && !input.prompt().open() && !browser_->is_open(); }},
            {"B opens the dashboards browser", key(SDLK_b), [this] { return browser_->is_open(); }},
            {"B closes it", key(SDLK_b), [this] { return !browser_->is_open(); }},
            {"a click docks the front dashboard",
             [](std::uint32_t window) {
                 // The middle of the stage below the 48-pixel top bar: x is 400 and y is 48 + 452
                 // / 2 = 274.
                 offscreen_client::push_left_click(window, kVocabWidth / 2, 48 + (kVocabHeight - 48) / 2);
             },
             [this, &stage] {
                 // The click only starts the zoom. The steps that follow press inside the page, so
                 // the script waits until it lies flat.
                 if (!stage.is_flat()) return false;
                 // Remembers which dashboard was docked; the flips to the right and back to the
                 // left are measured against it.
                 docked_ = stage.viewer().selected;
                 return true;
             }},
            // A press in the docked page gives its pane the keys; hovering alone gives none.
            {"a press in the first table gives its pane the keys",
             [&stage](std::uint32_t window) {
                 // A quarter of the way across the area right of the rail, so the press stays in
                 // the left half of the page whatever the rail's width: a rail of 40 would give 40
                 // + 760 / 4 = 230.
                 const float rail = stage.viewer().metrics.rail_width;
                 offscreen_client::push_left_click(window, static_cast<int>(rail + (kVocabWidth - rail) / 4), 160);
             },
             [&stage] { return stage.is_flat() && focused_pane(stage).has_value(); }},
            {"Ctrl+V pastes the clipboard into the docked view's filter",
             [](std::uint32_t window) {
                 // The clipboard is filled in the same action, ahead of the key, so the paste
                 // cannot find older content.
                 SDL_SetClipboardText("zq");
                 offscreen_client::push_key_tap(window, SDLK_v, KMOD_LCTRL);
             },
             [&stage] { return flat_filter(stage) == "zq"; }},
            {"Escape clears it", key(SDLK_ESCAPE), [&stage] { return stage.is_flat() && flat_filter(stage).empty(); }},
            {"Right flips to the next dashboard: the pane has no use for it",
             [](std::uint32_t window) {
                 // Moves the pointer up to the top strip first, off the table that was pressed
                 // before, and then sends the arrow.
                 offscreen_client::push_motion(window, kVocabWidth / 2, 20);
                 offscreen_client::push_key_tap(window, SDLK_RIGHT);
             },
             [this, &stage] { return stage.is_flat() && stage.viewer().selected && stage.viewer().selected != docked_; }},
            {"Left flips back", key(SDLK_LEFT),
             [this, &stage] { return stage.is_flat() && stage.viewer().selected == docked_; }},
            {"Escape puts the pane's spotlight out", key(SDLK_ESCAPE),
             [&stage] { return stage.is_flat() && !focused_pane(stage).has_value(); }},
            // With no table holding the keys (it would filter by the letter) A is the window's.
            // The host answers on standard error, which the test reads at the end.
            {"A files the adoption of the docked dashboard's dividers", key(SDLK_a),
             [&app] { return !pending_persist_request_of(app); }},
            {"Escape steps out", key(SDLK_ESCAPE), [&stage] { return !stage.viewer().selected.has_value(); }},
            {"Escape steps back into the same dashboard", key(SDLK_ESCAPE), [&stage] { return stage.is_flat(); }},
            {"Home goes back to the ring", key(SDLK_HOME), [&stage] { return !stage.viewer().selected.has_value(); }},
            // Without the system's hit test (the offscreen driver has none) the window hears every
            // press on its drag area: one is remembered, the second of a double press uses it up.
            {"a press on the title strip starts a move and is remembered",
             [&stage](std::uint32_t window) {
                 // The point is looked up when the step runs and not when the script is built,
                 // because the drag area depends on whether a dashboard is docked.
                 const auto [x, y] = vocab_drag_point(stage);
                 offscreen_client::push_left_click(window, x, y);
             },
             [&input] { return input.title_press().has_value(); }},
            {"a double press flips maximised and uses the record up",
             [&stage](std::uint32_t window) {
                 // The stage has not changed since the first press, so the same search gives the
                 // same point and the two presses can count as a double one.
                 const auto [x, y] = vocab_drag_point(stage);
                 offscreen_client::push_left_click(window, x, y);
             },
             [&input] { return !input.title_press().has_value(); }},
            {"the rail's Settings button opens the pop-over",
             [&stage](std::uint32_t window) {
                 // The button is found through the current rail layout, and this step relies on
                 // Settings being the last item. The reference points into the local layout, so it
                 // is good only within this action.
                 const dashboard_view::RailLayout rail = stage.chrome().rail_layout(stage.chrome_view(1.0f));
                 const dashboard_view::Rect& settings = rail.items.back();
                 offscreen_client::push_left_click(window, static_cast<int>(settings.x + settings.width / 2),
                                                   static_cast<int>(settings.y + settings.height / 2));
             },
             [&viewer] {
                 // Settled: a press aimed while the pop-over still slides lands where it no longer is.
                 const Settings& settings = viewer.settings_popover().settings();
                 // Open alone is not enough: the button needs a rectangle with some width, and
                 // that rectangle must have stopped moving, because the next step aims at its
                 // middle.
                 return settings.is_open() && settings.teams_button().rect.width > 0 && !viewer.settings_popover().moving();
             }},
            {"its Teams & people… shows the teams window",
             [&viewer](std::uint32_t window) {
                 // The rectangle is read at the moment of the press, after the previous step has
                 // waited for the pop-over to settle.
                 const ui_paint::Rect teams = viewer.settings_popover().settings().teams_button().rect;
                 offscreen_client::push_left_click(window, static_cast<int>(teams.x + teams.width / 2),
                                                   static_cast<int>(teams.y + teams.height / 2));
             },
             [&app, &viewer] {
                 // A tool window can be on record while still hidden, so the record is tested
                 // first and its shown flag after it.
                 const auto& teams = satellites_of(app)[kTeamsWindowSlot];
                 // Gone for good: a press while it fades out is its outside click, not the rail's.
                 return !viewer.settings_popover().settings().is_open() && !viewer.settings_popover().moving() && teams &&
                        teams->shown;
             }},
            {"the rail's Hub button takes the deck to the hub",
             [&stage](std::uint32_t window) {
                 // The layout is asked for again, as the rail is laid out from the stage's present
                 // state.
                 const dashboard_view::RailLayout rail = stage.chrome().rail_layout(stage.chrome_view(1.0f));
                 const auto& entries = stage.chrome().rail_entries;
                 // Looks the button up by its label, so its place among the entries may change.
                 // The position found is used for the items, which therefore have to be in the
                 // same order as the entries.
                 const auto at = std::ranges::find(entries, std::string("Hub"), &dashboard_view::RailEntry::label);
                 // Without a Hub entry the index would equal the number of entries, and the
                 // checked access throws if there is no item at that place.
                 const dashboard_view::Rect& hub = rail.items.at(static_cast<std::size_t>(at - entries.begin()));
                 offscreen_client::push_left_click(window, static_cast<int>(hub.x + hub.width / 2),
                                                   static_cast<int>(hub.y + hub.height / 2));
             },
             [&app] {
                 const Deck* deck = root_deck(app);
                 // Page 1 counts as reached while the switch is still under way as well as once it
                 // has ended, so the step does not depend on catching the motion.
                 return deck && (deck->pending() == 1u || deck->current() == 1u);
             }},
        };
    }

    // Each call either waits, by returning, or lets the script advance. The order of the checks
    // matters: the app is touched only once the client is initialised, and the script is built
    // only once everything it dereferences is there.
    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        if (!capturing_) {
            // Takes over the app's output once, before any waiting for the ring, so early lines
            // are collected too. The view is copied into a string, as it need not outlive the
            // call.
            say_of(app) = [this](std::string_view line) { lines_.emplace_back(line); };
            capturing_ = true;
        }
        // Ends the run from inside, so the test can name the step that hung instead of just
        // failing to finish.
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            stuck_ = script_.current("the ring");
            done_ = true;
            return;
        }
        // The window, its viewer and its id need not all be there at once; while one is missing
        // the call simply returns and the next one looks again.
        if (windows_of(app).empty() || !windows_of(app).front().viewer || windows_of(app).front().window_id == 0) return;
        auto* viewer = dynamic_cast<RootViewer*>(windows_of(app).front().viewer.get());
        // Two dashboards are the least the script can work with, since flipping right has to reach
        // another one than the docked one.
        if (!viewer || !client_->root_input() || frames_ < 3 || viewer->panel_count() < 2) return;
        // An empty list of steps means that the script has not been built yet, so this runs once.
        if (script_.steps.empty()) {
            browser_ = client_->root_input()->browser();
            // Most of the later steps look at the browser. Without one the run ends at once with a
            // reason, and does not wait for the time limit.
            if (!browser_) {
                stuck_ = "no dashboard browser on the mock arm";
                done_ = true;
                return;
            }
            build_script();
        }
        // The id is read anew on each call and narrowed to 32 bits, the width of the window ids in
        // SDL's events.
        const auto window = static_cast<std::uint32_t>(windows_of(app).front().window_id);
        // True comes back when the last step has been met, and done_ then makes later calls return
        // at once.
        if (script_.advance(window)) done_ = true;
    }

    // The docked dashboard's pane that holds the keys.
    static std::optional<docking::PanelId> focused_pane(dashboard_view::Stage& stage) {
        // The selection is an index into the panels. With nothing selected, or an index past the
        // end, the answer is the same as for a page without a focused pane.
        if (!stage.viewer().selected || *stage.viewer().selected >= stage.panels().size()) return std::nullopt;
        return stage.panels()[*stage.viewer().selected].surface->focus();
    }
    // The filter text of the docked dashboard's data views (the first one set), empty for none.
    static std::string flat_filter(dashboard_view::Stage& stage) {
        std::string text;
        if (!stage.viewer().selected) return text;
        // The tabs are visited panel by panel without an index, so the docked dashboard is
        // recognised by its id.
        const std::uint64_t docked = stage.panels()[*stage.viewer().selected].id;
        for_each_dashboard_tab(stage.panels(), [&](dashboard_view::Panel& panel, std::string_view, DvTab& tab) {
            // Once a filter with text has been found, later tabs no longer overwrite it; empty
            // filters are passed over.
            if (panel.id == docked && text.empty()) text = tab.pane().filter().text;
        });
        // Empty can mean no filter or nothing docked, which is why the step that clears the filter
        // also asks for the page to lie flat.
        return text;
    }

    // These three belong to the test and are read there after the run.
    std::vector<std::string>& lines_;
    std::string& stuck_;
    bool& gallery_seen_;
    // Index of the dashboard docked by the click, empty until that step is met.
    std::optional<std::size_t> docked_;
    std::chrono::steady_clock::time_point started_;
    offscreen_client::ScriptRun script_;
    // Not owned: it comes from the client's root input, and drive() sets it before the script that
    // reads it is built.
    const dashboard_browser::Browser* browser_ = nullptr;
    bool capturing_ = false;
};

// The browser open beside the ring: in its own window it leaves the main window's pointer to the
// stage; as a sheet in the main window (the gallery's drawer) it keeps only what lies on the sheet.
class BrowserBesideRingDriver final : public offscreen_client::ForwardingClient {
public:
    // Both results belong to the test. leaked is kept apart from stuck, so a hover that should not
    // happen does not look like a step that hung.
    BrowserBesideRingDriver(std::unique_ptr<ClientApp> client, std::string& stuck, bool& leaked)
        : ForwardingClient(std::move(client)), stuck_(stuck), leaked_(leaked), started_(std::chrono::steady_clock::now()) {}

private:
    // Has to match the size the test opens the window with, since the sheet's layout and all the
    // points are worked out from it.
    static constexpr int kWidth = 1920, kHeight = 1080;
    // The middle of the stage below the 48-pixel top bar, (960, 564), where the front panel
    // stands.
    static constexpr int kFrontX = kWidth / 2, kFrontY = 48 + (kHeight - 48) / 2;

    // First goes through the browser in its own window, then through the same browser as a sheet.
    // The first half has to end with the browser closed and the ring undocked, or the gallery
    // would open over another scene.
    void build_script(RootViewer& viewer) {
        dashboard_view::Stage& stage = viewer.stage();
        RootInput& input = *client_->root_input();
        // The port tells whether the browser has a window of its own, while browser_ tells whether
        // it is open; the steps need both to tell the two forms apart.
        BrowserPort& port = *viewer.browser();
        const auto key = [](SDL_Keycode code) {
            return [code](std::uint32_t window) { offscreen_client::push_key_tap(window, code); };
        };
        const auto move_to = [](int x, int y) {
            return [x, y](std::uint32_t window) { offscreen_client::push_motion(window, x, y); };
        };
        // Used as a condition by itself and inside other ones. Those take a copy, because this
        // local is gone by the time the script runs.
        const auto hovered = [&stage] { return stage.hovered_panel.has_value(); };
        // Where the sheet stands once it has opened, and points of the ring under it and beside it.
        const auto find_points = [this, &stage] {
            // Lays the sheet out for the whole window to learn where it stands.
            const ui_paint::Rect sheet = browser_->layout({0.0f, 0.0f, kWidth, kHeight}).frame;
            const auto on_sheet = [&](int x, int y) {
                // The border counts as part of the sheet, so a point chosen as beside it never
                // lies on its edge.
                return x >= sheet.x && x <= sheet.x + sheet.width && y >= sheet.y && y <= sheet.y + sheet.height;
            };
            // The search runs again on each check of its step, and points found while the sheet or
            // the ring was still moving must not survive into the next try.
            under_.reset();
            beside_.reset();
            // An 8-pixel grid over the stage, starting right of the rail and 60 pixels from the
            // top and the bottom.
            for (int y = 60; y < kHeight - 60; y += 8)
                for (int x = static_cast<int>(stage.viewer().metrics.rail_width) + 8; x < kWidth - 8; x += 8) {
                    // Points that hit no panel are of no use to either group, as hovering there
                    // would prove nothing.
                    if (!stage.hit_panel(static_cast<float>(x), static_cast<float>(y))) continue;
                    // Keeps the first panel point of each group: one covered by the sheet and one
                    // next to it.
                    auto& slot = on_sheet(x, y) ? under_ : beside_;
                    if (!slot) slot = std::pair{x, y};
                }
            // The step is not met until both points exist, so the later steps may dereference them
            // without asking.
            return under_ && beside_;
        };
        script_.steps = {
            {"the pointer off the panels", move_to(4, kHeight / 2), [hovered] { return !hovered(); }},
            {"B opens the browser in its own window", key(SDLK_b),
             [this, &port] { return browser_->is_open() && port.windowed(); }},
            {"a movement over the front panel hovers it", move_to(kFrontX, kFrontY), hovered},
            {"a wheel turn brings the camera nearer",
             [this, &stage](std::uint32_t window) {
                 // The distance is noted just before the wheel is turned, so the condition
                 // measures this turn alone and not an earlier camera movement.
                 distance_ = stage.viewer().distance;
                 offscreen_client::push_wheel(window, 1);
             },
             [this, &stage] { return stage.viewer().distance != distance_; }},
            {"a press on the front panel is the stage's",
             [](std::uint32_t window) { offscreen_client::push_left_button(window, true, kFrontX, kFrontY); },
             [&stage] { return stage.pointer_down && stage.pointer_phase != 3; }},
            {"its release as well",
             [](std::uint32_t window) { offscreen_client::push_left_button(window, false, kFrontX, kFrontY); },
             [&stage] { return !stage.pointer_down; }},
            {"Escape back to the ring", key(SDLK_ESCAPE), [&stage] { return !stage.viewer().selected && !stage.is_flat(); }},
            {"B closes it", key(SDLK_b), [this] { return !browser_->is_open(); }},
            {"the pointer off the panels again", move_to(4, kHeight / 2), [hovered] { return !hovered(); }},
            // The gallery shows its drawer, the browser, as a sheet in the main window.
            {"Y opens the gallery", key(SDLK_y), [&input] { return input.gallery().on() && input.prompt().open(); }},
            {"Escape cancels its dialog and leaves the sheet", key(SDLK_ESCAPE),
             [this, &input, &port, find_points] {
                 // Called ahead of the return so that it is not skipped when an earlier part of
                 // the condition is false. The points kept are those of the last check, when the
                 // sheet was fully out.
                 const bool found = find_points();
                 return !input.prompt().open() && input.gallery().on() && browser_->is_open() && !port.windowed() &&
                        browser_->sheet_fraction() >= 1.0f && found;
             }},
            {"a movement on the sheet over a panel reaches only the sheet",
             [this](std::uint32_t window) { offscreen_client::push_motion(window, under_->first, under_->second); },
             [this, hovered] {
                 // Here nothing should happen, so there is no state to wait for. The step watches
                 // for 21 checks and then passes, or ends at once when a panel is hovered; the
                 // leak is recorded and the script goes on.
                 if (hovered()) leaked_ = true;
                 return ++waited_ > 20 || leaked_;
             }},
            {"a movement beside the sheet hovers the panel there",
             [this](std::uint32_t window) { offscreen_client::push_motion(window, beside_->first, beside_->second); },
             hovered},
            {"a wheel turn beside it brings the camera nearer",
             [this, &stage](std::uint32_t window) {
                 // The pointer still stands beside the sheet from the step before, so this turn of
                 // the wheel belongs to the stage.
                 distance_ = stage.viewer().distance;
                 offscreen_client::push_wheel(window, 1);
             },
             [this, &stage] { return stage.viewer().distance != distance_; }},
            {"a press beside it is the stage's",
             [this](std::uint32_t window) {
                 // Pressed where the pointer already is, on a panel that the sheet does not cover.
                 offscreen_client::push_left_button(window, true, beside_->first, beside_->second);
             },
             [&stage] { return stage.pointer_down && stage.pointer_phase != 3; }},
            {"its release leaves the sheet open",
             [this](std::uint32_t window) {
                 offscreen_client::push_left_button(window, false, beside_->first, beside_->second);
             },
             [this, &stage] { return !stage.pointer_down && browser_->is_open(); }},
        };
    }

    // Waits in the same way as the vocabulary driver but collects no lines. The time limit is
    // checked ahead of the window checks, so a client whose ring never appears ends the run too.
    void drive() override {
        App& app = client_->app();
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            stuck_ = script_.current("the ring");
            done_ = true;
            return;
        }
        if (windows_of(app).empty() || !windows_of(app).front().viewer || windows_of(app).front().window_id == 0) return;
        auto* viewer = dynamic_cast<RootViewer*>(windows_of(app).front().viewer.get());
        if (!viewer || !client_->root_input() || frames_ < 3 || viewer->panel_count() < 2) return;
        if (script_.steps.empty()) {
            browser_ = client_->root_input()->browser();
            // Both are needed: the script reads the browser's state through one, and build_script
            // dereferences the other without a check.
            if (!browser_ || !viewer->browser()) {
                stuck_ = "no dashboard browser on the mock arm";
                done_ = true;
                return;
            }
            build_script(*viewer);
        }
        const auto window = static_cast<std::uint32_t>(windows_of(app).front().window_id);
        if (script_.advance(window)) done_ = true;
    }

    std::string& stuck_;
    bool& leaked_;
    std::chrono::steady_clock::time_point started_;
    offscreen_client::ScriptRun script_;
    const dashboard_browser::Browser* browser_ = nullptr;
    // Camera distance noted by the latest wheel step.
    float distance_ = 0.0f;
    // Counts the checks of the one step that waits for nothing to happen; since no other step uses
    // it, it is never reset.
    int waited_ = 0;
    // A ring point under the sheet and one beside it, both set once the step that opens the sheet
    // has been met.
    std::optional<std::pair<int, int>> under_, beside_;
};

}  // namespace

TEST(StageKeysEndToEnd, TheBrowserLeavesTheMainWindowsPointerOutsideItToTheStage) {
    std::string stuck;
    bool leaked = false;
    // The size repeats the driver's kWidth and kHeight; if they differed, the points would be
    // computed for another window than the one opened.
    const auto ran = offscreen_client::run_offscreen_client(
        "browser beside the ring e2e", 1920, 1080, "velmar-browser-ring-e2e-", true, [&](std::unique_ptr<ClientApp> client) {
            // The driver writes into the locals above, which is sound because the run is over
            // before they are read.
            return std::make_unique<BrowserBesideRingDriver>(std::move(client), stuck, leaked);
        });
    ASSERT_TRUE(ran) << ran.error();
    // Comes before the check of the leak, because a run that hung earlier never tried the movement
    // on the sheet and would leave leaked false for no good reason.
    ASSERT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    EXPECT_FALSE(leaked) << "a movement on the sheet hovered the panel under it";
}

TEST(StageKeysEndToEnd, TheKeyboardVocabularyDrivesTheStage) {
    std::vector<std::string> lines;
    std::string stuck;
    bool gallery_seen = false;
    // The persistence host answers on standard error and not through the app's lines, so the
    // answer to A can be read only from here.
    testing::internal::CaptureStderr();
    const auto ran = offscreen_client::run_offscreen_client(
        "vocabulary e2e", kVocabWidth, kVocabHeight, "velmar-vocab-e2e-", true, [&](std::unique_ptr<ClientApp> client) {
            return std::make_unique<VocabDriver>(std::move(client), lines, stuck, gallery_seen);
        });
    // Fetched before the first assertion that can leave the test, so the capture is closed on each
    // path after the run.
    const std::string host_said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ran) << ran.error();
    std::string said;
    // Joins what the client said into one text, which is printed when a step hung and shows how
    // far the run came.
    for (const std::string& line : lines) said += line + "\n";
    ASSERT_TRUE(stuck.empty()) << "stuck at: " << stuck << "\n" << said;
    EXPECT_TRUE(gallery_seen) << "the gallery's drawer did not show its sample content";
    // Either answer will do: whether there are divider positions to adopt is not what is tested,
    // only that the key's request got to the host and was answered.
    EXPECT_TRUE(host_said.find("[persist] adopted your divider positions into '") != std::string::npos ||
                host_said.find("' has no personal divider positions to adopt") != std::string::npos)
        << "A reached the persistence host";
    // The gallery's line was written once for each time it was turned on, none for turning off.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("[gallery] ON"); }), 2);
}

// The stage's keyboard vocabulary end to end: the real client on SDL's offscreen driver gets SDL
// key and text events pushed into its queue, one step at a time, and each step waits for the
// state (or the line) its keys should cause: Ctrl+S with nothing selected, the view toggles with
// their lines, the theme, the deck's motion and F12, the gallery on Y (seven sample dashboards,
// nine versions, the sample dialog taking typed text), Escape unwinding the dialog and the drawer,
// and Escape stepping out of a docked dashboard and back in.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/deck/main_deck.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/windows/root_input.hpp"
#include "dashboard/dashboard_browser/browser.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;

namespace {

// Serves both the client's window size and the click position worked out in the script, so the two
// stay in step.
constexpr int kVocabWidth = 800, kVocabHeight = 500;

// Pushes the text half of a keystroke. A key event pushed by hand brings no text event with it, so
// a step that types has to send both. SDL_strlcpy cuts text that is longer than the event's fixed
// array and still ends it with a zero.
void push_vocab_text(std::uint32_t window, const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = window;
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    SDL_PushEvent(&event);
}

// What one step sends and what it waits for before the next one.
struct VocabStep {
    // Reported as the place where the run got stuck if the step never reaches its state.
    const char* name;
    // Called once per step, with the id of the front window.
    std::function<void(std::uint32_t window)> send;
    // Polled on each later drive() call until it holds, so it must bear being run many times over.
    std::function<bool()> reached;
};

// Wraps the client and plays the script from drive(), one step after another. The script's
// closures hold `this` and references into the client, so they are good only while both stay where
// they are.
class VocabDriver final : public offscreen_client::ForwardingClient {
public:
    VocabDriver(std::unique_ptr<ClientApp> client, std::vector<std::string>& lines, std::string& stuck, bool& gallery_seen)
        : ForwardingClient(std::move(client)), lines_(lines), stuck_(stuck), gallery_seen_(gallery_seen),
          started_(std::chrono::steady_clock::now()) {}

private:
    // Compares whole lines and counts from the start of the capture, not from the current step. A
    // line already written by an earlier step therefore satisfies a later wait at once, unless a
    // higher `times` is asked for.
    bool said(const std::string& line, std::size_t times = 1) const {
        return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line)) >= times;
    }

    // Must run after drive() has checked the window, its viewer and the root input, because the
    // casts and pointers here are followed without a test. The steps depend on their order: each
    // toggle's second press starts from the state that the first one waited for.
    void build_script() {
        App& app = client_->app();
        RootViewer& viewer = *dynamic_cast<RootViewer*>(app.windows.front().viewer.get());
        RootInput& input = *client_->root_input();
        dashboard_view::Stage& stage = viewer.stage();
        // Returns a sender that keeps the key and modifier by value, as it runs long after this
        // call has ended.
        const auto key = [](SDL_Keycode code, Uint16 mod = KMOD_NONE) {
            return [code, mod](std::uint32_t window) { offscreen_client::push_key_tap(window, code, mod); };
        };
        // Read before any key is sent, so the theme step can compare with the starting point: from
        // theme 2 the expected next one is (2 + 1) % 3 = 0.
        const std::uint64_t theme = viewer.theme();
        script_ = {
            {"Ctrl+S with nothing selected", key(SDLK_s, KMOD_LCTRL),
             [this] { return said("[persist] nothing selected to save"); }},
            {"Space turns the ring", key(SDLK_SPACE), [&stage] { return stage.viewer().auto_rotate; }},
            {"Space again stops it", key(SDLK_SPACE), [&stage] { return !stage.viewer().auto_rotate; }},
            {"C flattens the curve", key(SDLK_c), [&stage] { return !stage.viewer().curve_on; }},
            {"G lays out the grid", key(SDLK_g),
             [this, &viewer] {
                 // Asks for the state and the line together, so neither a silent switch nor a line
                 // without the switch is enough.
                 return viewer.grid() && said("[viewer] arrangement: 2D grid (camera locked; G returns to the cylinder)");
             }},
            {"G back to the cylinder", key(SDLK_g),
             [this, &viewer] { return !viewer.grid() && said("[viewer] arrangement: cylinder"); }},
            {"Z deep zoom", key(SDLK_z),
             [this, &stage] {
                 return stage.viewer().deep_zoom &&
                        said("[viewer] deep zoom ON (closer clamp; nearest panel re-rasters denser on settle)");
             }},
            {"Z again", key(SDLK_z), [this, &stage] { return !stage.viewer().deep_zoom && said("[viewer] deep zoom off"); }},
            {"L the labels", key(SDLK_l), [this] { return said("[viewer] preview labels off (hover close cell still available)"); }},
            {"I the path overlay", key(SDLK_i), [&viewer] { return viewer.path_overlay(); }},
            {"I again", key(SDLK_i), [&viewer] { return !viewer.path_overlay(); }},
            {"T the next theme", key(SDLK_t), [&viewer, theme] { return viewer.theme() == (theme + 1) % 3; }},
            {"M the deck's motion", key(SDLK_m), [this] { return said("[deck] switch motion: slide-fade"); }},
            {"F12 the deck", key(SDLK_F12), [&input] { return !input.keys().deck_shown; }},
            {"Y opens the gallery", key(SDLK_y),
             [this, &input] {
                 // The sample content is looked at only once the gallery and its dialog are both
                 // up; until then the step just keeps waiting.
                 if (!input.gallery().on() || !input.prompt().open()) return false;
                 // Seven sample dashboards, "g-1" selected with its nine versions, the even ones by Ilvarde.
                 const auto& versions = browser_->versions().rows();
                 // Recorded instead of waited for: wrong content lets the script go on and fails
                 // the test's own expectation at the end. Each poll overwrites the value, so the
                 // one taken when the line appears is the one that counts.
                 gallery_seen_ = browser_->is_open() && browser_->rows().size() == 7 && browser_->selected() == "g-1" &&
                                 versions.size() == 9 &&
                                 std::ranges::all_of(versions, [](const auto& row) {
                                     // Equality of the two conditions checks both directions:
                                     // version 4 must be by Ilvarde, and version 5 must not be.
                                     return (row.author == "Ilvarde") == (row.number % 2 == 0);
                                 });
                 return said("[gallery] ON: sample dialog over the sample drawer -- [T] cycles themes; actions are "
                             "inert; [Y]/Esc exits");
             }},
            {"typing goes into the dialog's field, shortcuts included",
             [](std::uint32_t window) {
                 // End goes first so that the typed letter lands after the existing text, which
                 // gives "Sample nameg". The G tap is sent along with its text, as a real keyboard
                 // would, because G is also a stage shortcut.
                 offscreen_client::push_key_tap(window, SDLK_END);
                 offscreen_client::push_key_tap(window, SDLK_g);
                 push_vocab_text(window, "g");
             },
             [this, &input] {
                 const auto& field = input.prompt().prompt().input();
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
            {"Y turns it off", key(SDLK_y),
             [this, &input] { return !input.gallery().on() && !input.prompt().open() && !browser_->is_open(); }},
            {"a click docks the front dashboard",
             [](std::uint32_t window) {
                 // For the 800 by 500 window this is x = 400 and y = 48 + 452 / 2 = 274, the
                 // middle of the area below the top 48 pixels.
                 offscreen_client::push_left_click(window, kVocabWidth / 2, 48 + (kVocabHeight - 48) / 2);
             },
             [&stage] { return stage.is_flat(); }},
            {"Escape steps out", key(SDLK_ESCAPE), [&stage] { return !stage.viewer().selected.has_value(); }},
            {"Escape steps back into the same dashboard", key(SDLK_ESCAPE), [&stage] { return stage.is_flat(); }},
            {"Home goes back to the ring", key(SDLK_HOME), [&stage] { return !stage.viewer().selected.has_value(); }},
        };
    }

    // Never blocks: a call returns while something is still missing and otherwise sends at most
    // one step, which leaves the client free to handle the pushed events between calls.
    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        // Hooked up once, ahead of the window checks below, so lines written while the ring is
        // still coming up are kept too.
        if (!capturing_) {
            app.say = [this](std::string_view line) { lines_.emplace_back(line); };
            capturing_ = true;
        }
        // One limit of 60 seconds for the whole run, counted from construction. With the script
        // not yet built, both `step_` and its size are 0, so the place reported is the ring
        // itself.
        if (std::chrono::steady_clock::now() - started_ > 60s) {
            stuck_ = step_ < script_.size() ? script_[step_].name : "the ring";
            done_ = true;
            return;
        }
        // An SDL window id of 0 is not a valid window, so events could not be addressed yet.
        if (app.windows.empty() || !app.windows.front().viewer || app.windows.front().window_id == 0) return;
        auto* viewer = dynamic_cast<RootViewer*>(app.windows.front().viewer.get());
        if (!viewer || !client_->root_input() || frames_ < 3 || viewer->panel_count() < 2) return;
        if (script_.empty()) {
            // Without a browser the gallery steps could not be judged, so the run ends here with a
            // reason instead of using up the time limit.
            browser_ = client_->root_input()->browser();
            if (!browser_) {
                stuck_ = "no dashboard browser on the mock arm";
                done_ = true;
                return;
            }
            build_script();
        }
        const auto window = static_cast<std::uint32_t>(app.windows.front().window_id);
        // A step takes at least two calls: one sends, a later one checks. The call that finds the
        // state reached also sends the next step, unless it was the last; then the run ends with
        // `stuck_` still empty, which the test reads as success.
        if (sent_) {
            if (!script_[step_].reached()) return;
            sent_ = false;
            if (++step_ == script_.size()) {
                done_ = true;
                return;
            }
        }
        script_[step_].send(window);
        sent_ = true;
    }

    // The results live in the test body, because the driver itself is handed over to the runner.
    std::vector<std::string>& lines_;
    std::string& stuck_;
    bool& gallery_seen_;
    std::chrono::steady_clock::time_point started_;
    std::vector<VocabStep> script_;
    // Borrowed from the root input, and set before the script that reads it is built.
    const dashboard_browser::Browser* browser_ = nullptr;
    std::size_t step_ = 0;
    bool sent_ = false, capturing_ = false;
};

}  // namespace

// Checks in order of cause: first that the client ran, then that no step got stuck, and only then
// what the steps saw. A run stuck before the gallery would leave `gallery_seen` false as well, so
// that check comes after.
TEST(StageKeysEndToEnd, TheKeyboardVocabularyDrivesTheStage) {
    std::vector<std::string> lines;
    std::string stuck;
    bool gallery_seen = false;
    const auto ran = offscreen_client::run_offscreen_client(
        "vocabulary e2e", kVocabWidth, kVocabHeight, "velmar-vocab-e2e-", true, [&](std::unique_ptr<ClientApp> client) {
            return std::make_unique<VocabDriver>(std::move(client), lines, stuck, gallery_seen);
        });
    ASSERT_TRUE(ran) << ran.error();
    // The captured lines are joined so that a stuck step is reported together with what the client
    // had said up to then.
    std::string said;
    for (const std::string& line : lines) said += line + "\n";
    ASSERT_TRUE(stuck.empty()) << "stuck at: " << stuck << "\n" << said;
    EXPECT_TRUE(gallery_seen) << "the gallery's drawer did not show its sample content";
    // The gallery's line was written once for each time it was turned on, none for turning off.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("[gallery] ON"); }), 2);
}

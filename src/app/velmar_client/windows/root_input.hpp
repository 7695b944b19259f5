#pragma once
// The root window's own input and overlays: keys go through the stage's vocabulary
// (stage_keys.hpp); a press on the window's edges resizes it; the rest of the pointer goes to the
// open prompt, else to the docked browser while it is open, else to the viewer. It also keeps
// the main window's prompt and the widget gallery, and paints the prompt over the stage. Frame
// thread only.
//
//   RootInput input(viewer, browser, fonts);
//   input.handle(app, 0, event, services);  // each event of the root window
//   input.pump(app);                        // each pump
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/velmar_client/windows/gallery.hpp"
#include "app/velmar_client/app/input_dispatch.hpp"
#include "app/velmar_client/shared/overlay_sheet.hpp"
#include "app/velmar_client/viewer/root_layers.hpp"
#include "app/velmar_client/viewer/root_stage.hpp"

namespace velmar::velmar_client {

class RootBrowser;
class RootViewer;

class RootInput {
public:
    // `browser` is the in-scene dashboard browser, absent on arms that list none.
    // The viewer's stage keeps this input's prompt and browser as its layers: the App lets the
    // viewer go before the input.
    RootInput(RootViewer& viewer, RootBrowser* browser, std::shared_ptr<ui_paint::FontSystem> fonts);
    RootInput(const RootInput&) = delete;
    RootInput& operator=(const RootInput&) = delete;

    // One event of dashboard window `index`; only the root window's are taken here.
    void handle(App& app, std::size_t index, const ui_shell_gfx::RunnerEvent& event, const InputServices& services);
    // A key or typed text of dashboard window `index` (not the main one) through the same
    // vocabulary, after that window's content had it: its own stage, prompt and Escape memory;
    // the App's vsync and the main window's deck, whose flags are kept here.
    void window_key(App& app, std::size_t index, StageControls& stage, StageKeyState& keys, PromptKeys* prompt,
                    const ui_shell_gfx::RunnerEvent& event, const InputServices& services);
    void toggle_gallery(App& app, std::size_t window);
    // Opens the dashboard browser when it is closed and closes it when open, in its own window
    // when it has one; false without a browser or for any window but the main one (0).
    bool toggle_browser(App& app, std::size_t window);
    // Counts a key press of the root window before anything over the stage takes it; the pump
    // logs the count ("[ui] key n=...").
    void note_key(const ui_shell_gfx::RunnerEvent& event);
    // The gallery's pump step; true when it changed anything. The rail follows the assistant's
    // coming, and a change of what the window shows is logged ("[ui] section=... layers=...");
    // `menu_open`: a menu or room of the window's card host stands over the stage ("menu"); a
    // docked data view's own actions menu is "table-menu".
    bool pump(App& app, bool menu_open = false);
    // The prompt's open and close motion; true while it runs.
    bool advance(float dt) { return prompt_.tick(dt); }
    // What is painted over the stage beside the browser; empty while nothing shows.
    OverlayRecorder overlay();
    // What the stage's prompt layer paints this frame (the prompt, the persistence dialog).
    void set_prompt_painting(OverlayRecorder painting) { prompt_layer_.set_painting(std::move(painting)); }

    // The window's cursor: a resize arrow on the window's edges, else what the stage wishes;
    // the window hears only of changes.
    void sync_cursor(App& app);
    // The edge the pointer last rested on (none inside the window or while it is maximised).
    const std::optional<WindowDrag>& window_edge() const noexcept { return edge_; }

    // The last single press on the title strip; the system's hit test keeps it too, since the
    // presses it takes never reach the window.
    std::optional<Click>& title_press() { return title_press_; }

    Gallery& gallery() { return gallery_; }
    const dashboard_browser::Browser* browser() { return browser_of(); }
    RootPrompt& prompt() { return prompt_; }
    StageKeyState& keys() { return keys_; }
    RootStage& stage() { return stage_; }

private:
    dashboard_browser::Browser* browser_of();
    // What a key of any dashboard window reaches through the main window: the clipboard, vsync,
    // the tour and the main window's deck.
    StageKeyContext key_context(App& app, std::size_t index, StageControls& stage, StageKeyState& keys,
                                const InputServices& services);
    // A left press on the title strip: a move, or the second of a double press flipping
    // maximised. True when it was one.
    bool title_press_taken(App& app, const ui_shell_gfx::RunnerEvent& event);
    // True when the prompt or the docked browser took the pointer event.
    bool overlay_pointer(App& app, const ui_shell_gfx::RunnerEvent& event);

    RootViewer& viewer_;
    RootBrowser* browser_;
    RootStage stage_;
    RootPrompt prompt_;
    Gallery gallery_;
    StageKeyState keys_;
    ui_paint::Rect host_{};  // the window in logical pixels, from the last pointer event
    ui_paint::Rect stage_host_{};  // the stage the prompt and the sheet were last drawn over
    std::optional<WindowDrag> edge_;
    std::optional<Click> title_press_;
    std::optional<CursorShape> cursor_set_;
    std::string shown_;       // the last "[ui]" line logged
    std::string rail_shown_;  // the rail's places logged last
    std::string ring_shown_;  // the ring's line logged last
    // What the ring's line was last made from: the labels, their texts' serial and the line's head.
    struct RingLineKey {
        const void* labels = nullptr;
        std::uint64_t serial = 0;
        std::string head;
        bool operator==(const RingLineKey&) const = default;
    };
    RingLineKey ring_key_;
    std::string look_shown_;
    std::string motion_shown_;  // the stage's and the deck's motion logged last  // the theme, motion and vsync line logged last
    std::string sheet_shown_;  // the focused data view's sheet line logged last
    std::string tabs_shown_;   // the docked page's tab strips logged last
    std::string tables_shown_;  // the docked page's tables line logged last
    std::uint64_t keys_seen_ = 0, keys_logged_ = 0;  // key presses the window took, and logged
    std::string last_key_;
    bool swallow_text_ = false;  // the text of the key that just opened a layer is dropped
    // The prompt and the browser as the stage's own layers (its cursor and window-drag answers).
    PromptLayer prompt_layer_{prompt_, stage_host_};
    std::optional<BrowserLayer> browser_layer_;
};

}  // namespace velmar::velmar_client

/*
 * Takes a runner event with the id of the window it came from, finds that window's role and slot,
 * and hands the event to the main-window path or to one of three handlers for the tool windows.
 * The tool handlers keep the last pointer position in the slot's record, pass the event to the
 * pane or the browser, and then add redraw reasons. Showing, hiding and focusing are only queued
 * as window requests, while a slot's `shown` flag changes at once, so later calls see the wanted
 * state. An open prompt in the main window is checked before any tool handler runs and holds back
 * most of their events. Clipboard, clock and similar outside calls come through InputServices, and
 * each entry is tested before it is called here.
 */
#include "app/velmar_client/app/input_dispatch.hpp"

#include <cassert>
#include <chrono>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/root_driver.hpp"
#include "app/velmar_client/app/window_request.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/windows/carry.hpp"
#include "app/velmar_client/app/keys.hpp"
#include "base/clock.hpp"
#include "platform/system.hpp"

namespace velmar::velmar_client {

namespace {

using ui_shell_gfx::RunnerEvent;
using ui_shell_gfx::RunnerKind;

// An empty slot or a window that is not wanted on screen is passed over, so callers need not check
// either.
void redraw(App& app, std::size_t slot) {
    auto& record = satellites_of(app)[slot];
    if (record && record->shown) record->redraw.emplace_back("input");
}

// The front entry of the window list is the main window; with an empty list nothing happens.
void redraw_root(App& app) {
    if (!windows_of(app).empty()) windows_of(app).front().redraw.emplace_back("input");
}

// Edge kinds 0 to 3 in the order the panes number them.
std::optional<CursorShape> edge_cursor(std::uint8_t kind) {
    switch (kind) {
    case 0: return CursorShape::kEwResize;
    case 1: return CursorShape::kNsResize;
    case 2: return CursorShape::kNwseResize;
    case 3: return CursorShape::kNeswResize;
    // Kinds from 4 up are no edges; the empty result lets tool_cursor go on to the role's own
    // dividers.
    default: return std::nullopt;
    }
}

// Edges come first and look the same in every role; only kinds from 4 up depend on the role. Kind
// 5, for instance, gives the row cursor in the inspector, the column cursor in the editor and the
// plain arrow in an assistant.
CursorShape tool_cursor(WindowRole role, std::optional<std::uint8_t> kind) {
    if (!kind) return CursorShape::kDefault;
    if (auto edge = edge_cursor(*kind)) return *edge;
    switch (role) {
    case WindowRole::kAssistant0:
    case WindowRole::kAssistant1: return CursorShape::kDefault;
    case WindowRole::kInspector:
        return *kind == 4 ? CursorShape::kColResize : *kind == 5 ? CursorShape::kRowResize : CursorShape::kDefault;
    default: return CursorShape::kColResize;  // the editor's and the teams table's column dividers
    }
}

// Line mode gives the line count; pixel mode the physical distance over `per_step` pixels (the
// runner's pixels are logical and negated).
float wheel_delta(const RunnerEvent& event, float scale, float per_step) {
    // The flag marks line mode. In pixel mode a logical y of -60 at scale 2 with 40 per step gives
    // 60 * 2 / 40 = 3 steps, the same as a line-mode y of 3.
    return event.flag ? event.y : -event.y * scale / per_step;
}

// Brings typed text and key presses to one KeyEvent form, so the handlers can share a branch for
// both; an empty result means there is nothing to act on.
std::optional<KeyEvent> key_of(const RunnerEvent& event) {
    if (event.kind == RunnerKind::kText) return typed_key(event.text);
    if (event.kind != RunnerKind::kKey || !event.flag) return std::nullopt;  // releases do nothing
    return key_event_from_name(event.text, event.flag, event.repeat);
}

struct Flags {
    bool shift = false, control = false;
};
// Events carry no modifiers; they are read from the root driver. Without one both flags read
// false, so tool_event may call this before it has checked for a driver.
Flags flags_of(const App& app) {
    if (!root_driver_of(app)) return {};
    return {shift_held(root_driver_of(app)->modifiers), control_only(root_driver_of(app)->modifiers)};
}

// The modal prompt of the root window holds the tool windows: true when the event is consumed.
bool modal_gate(App& app, SatelliteSlot& record, const RunnerEvent& event) {
    // With no main window, no viewer or no open prompt nothing is held, and the event goes on to
    // its handler.
    if (windows_of(app).empty() || !windows_of(app).front().viewer || !windows_of(app).front().viewer->prompt_open()) return false;
    switch (event.kind) {
    case RunnerKind::kPointerMoved:
        // The pane does not hear of the move, but the position is kept: a press after the prompt
        // has closed, with no move before it, still lands where the pointer is.
        record.frame.pointer_x = event.x;
        record.frame.pointer_y = event.y;
        return true;
    case RunnerKind::kPointerLeft:
    // These two go through, so a hover can be cleared and the pane told that the focus is gone
    // even while the prompt is open.
    case RunnerKind::kFocusLost: return false;
    // A press held by the prompt has already queued the focus request, so its release is swallowed
    // without queueing another.
    case RunnerKind::kReleased: return true;
    case RunnerKind::kPressed:
    case RunnerKind::kWheel:
    case RunnerKind::kKey:
    case RunnerKind::kText: {
        // Trying to act in a tool window brings the user back to the question: the main window is
        // asked to take the focus and is redrawn.
        WindowRequest focus;
        focus.op = WindowOp::kFocus;
        focus.window = windows_of(app).front().window_id;
        window_requests_of(app).push_back(std::move(focus));
        redraw_root(app);
        return true;
    }
    // Kinds not named above, such as the pointer entering, are held as well.
    default: return true;
    }
}

// Called straight after a press, which is where the pane or the browser decides whether a window
// drag begins. With no window in the slot the drag is dropped.
void start_drag(SatelliteSlot& record, std::optional<WindowDrag> drag) {
    if (drag && record.window) record.window->begin_drag(*drag);
}

// Runs after the events in which a pane may ask to be shown, a release or a key; the slot passed
// on is that of the asking pane itself.
void take_show(App& app, ToolPanePort& pane, std::size_t slot, const InputServices& services) {
    if (pane.take_show_request() && services.show_tool_window) services.show_tool_window(slot);
}

// The browser belongs to the main window's viewer rather than to a tool pane. Without a root
// driver, a main window, its viewer or the browser, every event is dropped, a focus loss included.
void browser_event(App& app, SatelliteSlot& record, const RunnerEvent& event, const InputServices& services) {
    if (!root_driver_of(app) || windows_of(app).empty() || !windows_of(app).front().viewer) return;
    BrowserPort* browser = windows_of(app).front().viewer->browser();
    if (!browser) return;
    const float scale = record.window ? record.window->scale() : 1.0f;
    // The target the browser was last drawn into: a resize the renderer has not taken yet
    // must not move the rows under the pointer.
    const auto [width, height] = services.target_size ? services.target_size(record.window_id)
                                 : record.window      ? record.window->inner_size()
                                                      : std::pair<std::uint32_t, std::uint32_t>{0, 0};
    // The size is in physical pixels and the pointer in logical ones, so the bounds are brought to
    // logical: a target of 1200 by 800 at scale 2 gives 600 by 400. With neither the service nor a
    // window the bounds are empty.
    const FrameRect bounds{0, 0, width / scale, height / scale};
    // Read before the switch, so these hold the position of the last recorded move; presses,
    // releases and wheel turns are handled there and not at the event's own x and y.
    const float x = record.frame.pointer_x, y = record.frame.pointer_y;
    // The browser must already be closed when this runs: sync_browser_window reads is_open() again
    // and would leave the window shown if it were still open.
    const auto close_browser = [&] {
        if (persist_host_of(app)) persist_host_of(app)->set_browser_open(false);
        sync_browser_window(app);
    };
    switch (event.kind) {
    case RunnerKind::kPointerMoved: {
        record.frame.pointer_x = event.x;
        record.frame.pointer_y = event.y;
        const bool changed = browser->hover(event.x, event.y, bounds);
        if (record.window) record.window->set_cursor(browser->cursor(event.x, event.y));
        if (changed) redraw(app, kBrowserSlot);
        break;
    }
    case RunnerKind::kPointerLeft:
    case RunnerKind::kFocusLost:
        // Only a lost focus ends the press. When the pointer merely leaves with the button down,
        // the press stays, and the release still reaches it.
        if (event.kind == RunnerKind::kFocusLost) browser->end_press();
        browser->clear_hover();
        redraw(app, kBrowserSlot);
        break;
    case RunnerKind::kPressed:
        if (event.button != 0) break;
        browser->press(x, y);
        start_drag(record, browser->take_drag());
        redraw(app, kBrowserSlot);
        break;
    case RunnerKind::kReleased:
        if (event.button != 0) break;
        browser->release(x, y);
        // A click may have closed the browser, for which the release is the first moment to look;
        // the host's open state and the window then follow.
        if (!browser->is_open()) close_browser();
        redraw(app, kBrowserSlot);
        redraw_root(app);
        break;
    case RunnerKind::kWheel:
        if (browser->wheel(x, y, wheel_delta(event, scale, 40.0f))) redraw(app, kBrowserSlot);
        break;
    case RunnerKind::kKey:
    case RunnerKind::kText: {
        const auto key = key_of(event);
        if (!key) break;
        const Flags flags = flags_of(app);
        // A character's text, the blank's too, comes as its own event: its key event must not
        // type it a second time.
        const bool typed = !key->named || key->is(NamedKey::kSpace);
        // For the letter a, the key event stops here and the text event types it. With control
        // held the key event goes on as a possible shortcut, and named keys other than the blank
        // go on in either case.
        if (event.kind == RunnerKind::kKey && typed && !flags.control) break;
        // A true result means the key asks for the browser to close. It is marked closed first,
        // because close_browser relies on that.
        if (browser_key(*browser, *key, flags.shift, flags.control)) {
            browser->set_open(false);
            close_browser();
        }
        redraw(app, kBrowserSlot);
        redraw_root(app);
        break;
    }
    default: break;
    }
}

// Slots 1 and 2 are the two assistant windows. Both get a reason whichever one took the event, and
// redraw passes over a hidden one.
void redraw_assistants(App& app) {
    redraw(app, 1);
    redraw(app, 2);
}

void assistant_event(App& app, std::size_t slot, SatelliteSlot& record, ToolPanePort& pane, const RunnerEvent& event,
                     const InputServices& services) {
    const float x = record.frame.pointer_x, y = record.frame.pointer_y;
    // Read before and after the pane acts; the main window is redrawn only when the two differ.
    // Without the service both reads give 0, so the main window is left alone.
    const auto revision = [&] { return services.hub_revision ? services.hub_revision() : 0; };
    switch (event.kind) {
    case RunnerKind::kPointerMoved: {
        record.frame.pointer_x = event.x;
        record.frame.pointer_y = event.y;
        if (!root_driver_of(app)) break;
        const bool wanted = pane.pointer_moved(event.x, event.y);
        if (record.window) record.window->set_cursor(tool_cursor(WindowRole::kAssistant0, pane.cursor_kind(event.x, event.y)));
        if (wanted) redraw(app, slot);
        break;
    }
    case RunnerKind::kPointerLeft:
        pane.pointer_left();
        redraw_assistants(app);
        break;
    case RunnerKind::kFocusLost:
        pane.focus_lost();
        redraw_assistants(app);
        break;
    case RunnerKind::kPressed:
        if (event.button != 0 || !root_driver_of(app)) break;
        pane.press(x, y, false);
        start_drag(record, pane.take_drag());
        redraw(app, slot);
        break;
    case RunnerKind::kReleased: {
        if (event.button != 0) break;
        const std::uint64_t before = revision();
        // The pane gets the time of the release in milliseconds, or 0 when no clock is given.
        pane.release(x, y, services.now_ms ? services.now_ms() : 0);
        take_show(app, pane, slot, services);
        redraw_assistants(app);
        if (revision() != before) redraw_root(app);
        break;
    }
    case RunnerKind::kWheel: {
        const float scale = record.window ? record.window->scale() : 1.0f;
        if (pane.wheel(x, y, wheel_delta(event, scale, 48.0f), false, false)) redraw_assistants(app);
        break;
    }
    case RunnerKind::kKey:
    case RunnerKind::kText: {
        if (!root_driver_of(app)) break;
        const auto key = key_of(event);
        if (!key) break;
        const std::uint64_t before = revision();
        const Modifiers modifiers = root_driver_of(app)->modifiers;
        const Flags flags = flags_of(app);
        // Paste reads the clipboard itself; the translator never sees it.
        const bool paste = (modifiers & 0x20u) && !(modifiers & 0x100u) && !key->repeat && key->is_char('v');
        // A held key pastes once: its repeats fail the test above and go to the translator like
        // other keys. When the clipboard yields no text the pane gets no key at all, but the
        // redraw below still happens.
        if (paste) {
            auto text = services.read_clipboard ? services.read_clipboard() : std::nullopt;
            if (text) {
                PaneKey typed;
                typed.kind = PaneKey::Kind::kText;
                typed.text = std::move(*text);
                pane.pane_key(typed);
            }
        } else if (auto command = pane_key(*key, flags.shift, flags.control)) {
            pane.pane_key(*command);
        }
        take_show(app, pane, slot, services);
        redraw_assistants(app);
        if (revision() != before) redraw_root(app);
        break;
    }
    default: break;
    }
}

// The inspector, the editor and the teams window share their shape; the differences are named.
void tool_event(App& app, WindowRole role, SatelliteSlot& record, ToolPanePort& pane, const RunnerEvent& event,
                const InputServices& services) {
    const std::size_t slot = tool_slot(role);
    const float x = record.frame.pointer_x, y = record.frame.pointer_y;
    // Without a root driver the inspector still takes moves and presses, and both it and the
    // editor take releases; the teams window takes none of these. Keys need the driver in every
    // role, since their modifiers come from it.
    const bool driver = root_driver_of(app).has_value();
    const Flags flags = flags_of(app);
    switch (event.kind) {
    case RunnerKind::kPointerMoved: {
        record.frame.pointer_x = event.x;
        record.frame.pointer_y = event.y;
        // Tested after the position is stored, so the record stays right even for a pane that may
        // not act on the move yet.
        if (!driver && role != WindowRole::kInspector) break;
        const bool wanted = pane.pointer_moved(event.x, event.y);
        if (record.window) record.window->set_cursor(tool_cursor(role, pane.cursor_kind(event.x, event.y)));
        if (wanted) redraw(app, slot);
        break;
    }
    case RunnerKind::kPointerEntered:
        pane.pointer_entered();
        redraw(app, slot);
        break;
    case RunnerKind::kPointerLeft:
        pane.pointer_left();
        redraw(app, slot);
        break;
    case RunnerKind::kFocusLost:
        pane.focus_lost();
        redraw(app, slot);
        break;
    case RunnerKind::kPressed:
        // The inspector's data view opens its actions menu on a secondary press.
        if (event.button == 1 && role == WindowRole::kInspector) {
            if (pane.secondary_press(x, y)) redraw(app, slot);
            break;
        }
        if (event.button != 0 || (!driver && role != WindowRole::kInspector)) break;
        // Shift reaches the press only in the editor; the other panes are told it is not held.
        pane.press(x, y, role == WindowRole::kEditor && flags.shift);
        start_drag(record, pane.take_drag());
        redraw(app, slot);
        break;
    case RunnerKind::kReleased:
        if (event.button != 0 || (!driver && role == WindowRole::kTeams)) break;
        pane.release(x, y, services.now_ms ? services.now_ms() : 0);
        if (role == WindowRole::kEditor) {
            // Drained after the pane has handled the release, so whatever this release made the
            // editor ask for is taken within the same event.
            if (services.drain_asset_editor_asks) services.drain_asset_editor_asks();
        } else {
            // A menu pick may have copied the inspector's view.
            if (auto copied = pane.take_clipboard_text(); copied && services.write_clipboard)
                services.write_clipboard(*copied);
            take_show(app, pane, slot, services);
        }
        redraw(app, slot);
        break;
    case RunnerKind::kWheel: {
        const float scale = record.window ? record.window->scale() : 1.0f;
        const bool control = role == WindowRole::kInspector && flags.control;
        // The inspector gets both flags with the wheel, the editor only shift, and the teams
        // window neither.
        const bool shift = role != WindowRole::kTeams && flags.shift;
        if (pane.wheel(x, y, wheel_delta(event, scale, 48.0f), control, shift)) redraw(app, slot);
        break;
    }
    case RunnerKind::kKey:
    case RunnerKind::kText: {
        if (!driver) break;
        const auto key = key_of(event);
        if (!key) break;
        if (role == WindowRole::kEditor) {
            // A character's text, the blank's too, comes as its own event and is inserted from there.
            if (event.kind == RunnerKind::kKey && types_text(*key, root_driver_of(app)->modifiers)) break;
            // Unlike the assistants' branch, which reads the clipboard itself, this one hands the
            // reader to the translator. A key that translates to no command changes nothing in the
            // pane, yet the steps below still run.
            if (auto command = editor_key(*key, flags.shift, flags.control, services.read_clipboard))
                pane.editor_key(*command);
            // Comes after the command, so text that this very key put up for copying reaches the
            // clipboard at once.
            if (auto copied = pane.take_clipboard_text(); copied && services.write_clipboard)
                services.write_clipboard(*copied);
            if (services.drain_asset_editor_asks) services.drain_asset_editor_asks();
        } else if (role == WindowRole::kTeams) {
            if (auto command = form_key(*key, flags.control)) pane.form_key(*command);
            take_show(app, pane, slot, services);
        } else {
            if (auto command = pane_key(*key, flags.shift, flags.control)) pane.pane_key(*command);
            take_show(app, pane, slot, services);
        }
        redraw(app, slot);
        break;
    }
    default: break;
    }
}

}  // namespace

// The result indexes both the satellite slots and the tool panes, which share one numbering. A
// role without a case of its own, kDashboard among them, falls to the teams slot, so callers must
// deal with main windows first, as dispatch_input does.
std::size_t tool_slot(WindowRole role) {
    switch (role) {
    case WindowRole::kBrowser: return kBrowserSlot;
    case WindowRole::kAssistant0: return 1;
    case WindowRole::kAssistant1: return 2;
    case WindowRole::kInspector: return kEventSlot;
    case WindowRole::kEditor: return kEditorSlot;
    default: return kTeamsWindowSlot;
    }
}

// Searches the main windows first, then the six tool slots. The index has a meaning only with
// kDashboard; a tool role carries 0, and its slot is found through tool_slot.
std::optional<WindowRef> viewer_for_window(const App& app, std::uint64_t window) {
    for (std::size_t index = 0; index < windows_of(app).size(); ++index)
        if (windows_of(app)[index].window_id == window) return WindowRef{WindowRole::kDashboard, index};
    constexpr WindowRole kRoles[] = {WindowRole::kBrowser,   WindowRole::kAssistant0, WindowRole::kAssistant1,
                                     WindowRole::kInspector, WindowRole::kEditor,     WindowRole::kTeams};
    for (WindowRole role : kRoles) {
        const auto& record = satellites_of(app)[tool_slot(role)];
        if (record && record->window_id == window) return WindowRef{role, 0};
    }
    return std::nullopt;
}

void show_tool_window(App& app, std::size_t slot) {
    auto& record = satellites_of(app)[slot];
    if (!record) return;
    // Set even when the window is not made yet: from here on redraw accepts reasons for the slot,
    // and a repeated sync does not start the showing again.
    record->shown = true;
    // A window not made yet keeps the reason for its first frame, which shows it.
    if (record->window_id == 0) {
        record->redraw.emplace_back("show");
        return;
    }
    WindowRequest show;
    show.op = WindowOp::kShow;
    show.window = record->window_id;
    window_requests_of(app).push_back(std::move(show));
}

// A second call finds `shown` already false and returns, so sync_tool_window can call it on each
// pass without piling up hide requests.
void hide_tool_window(App& app, std::size_t slot) {
    auto& record = satellites_of(app)[slot];
    if (!record || !record->shown) return;
    record->shown = false;
    if (record->window_id == 0) return;  // not made yet: it arrives hidden
    WindowRequest hide;
    hide.op = WindowOp::kHide;
    hide.window = record->window_id;
    window_requests_of(app).push_back(std::move(hide));
}

// Compares what is wanted with `shown` and queues only the change, so repeating a call with
// `focus` false adds no further show or hide request. `focus` matters only for a window that is
// already shown: one that was hidden takes the show path and returns before the raise.
void sync_tool_window(App& app, std::size_t slot, bool wanted, bool focus, bool windowed) {
    auto& record = satellites_of(app)[slot];
    if (!record) return;
    // A feature shown inside the main window keeps no window of its own.
    if (!windowed) {
        hide_tool_window(app, slot);
        return;
    }
    // The question is not to be answered behind a tool window; after the hand-back the user may
    // go to the tool window again without being pulled back.
    if (record->shown && record->window_id != 0 && main_prompt_open_of(app) && !focus_handed_back_of(app)) {
        // Marks the hand-back as done, so the next sync with the prompt still open skips this
        // block. The function does not return here; an unwanted window is still hidden below.
        focus_handed_back_of(app) = true;
        DashboardWindow& root = windows_of(app).front();
        WindowRequest back;
        back.op = WindowOp::kFocus;
        back.window = root.window_id;
        window_requests_of(app).push_back(std::move(back));
        root.redraw.emplace_back("show");
    }
    if (!wanted) {
        hide_tool_window(app, slot);
        return;
    }
    if (!record->shown) {
        show_tool_window(app, slot);
        return;
    }
    // An id of 0 means the window is not made yet, and a focus request would have nothing to name.
    if (!focus || record->window_id == 0) return;
    WindowRequest raise;
    raise.op = WindowOp::kFocus;
    raise.window = record->window_id;
    window_requests_of(app).push_back(std::move(raise));
    record->redraw.emplace_back("show");
}

// The wanted state is not passed in but read from the content: the browser's from the main
// window's viewer, any other slot's from content_open() of its pane. So a pane has to be opened or
// closed before this is called. A slot past the end of the panes, or one without a pane, is left
// alone.
void sync_satellite(App& app, std::size_t slot, bool focus) {
    if (slot == kBrowserSlot) {
        sync_browser_window(app);
        return;
    }
    const ToolPanePort* content = slot < tool_panes_of(app).size() ? tool_panes_of(app)[slot].get() : nullptr;
    if (!content) return;
    sync_tool_window(app, slot, content->content_open(), focus);
}

// The browser can also be shown inside the main window; windowed() is then false and its own
// window is hidden even while the browser is open. The focus is not asked for on this path.
void sync_browser_window(App& app) {
    assert(!windows_of(app).empty() && "the main window exists from start-up to exit");
    ViewerPort* viewer = windows_of(app).front().viewer.get();
    const BrowserPort* browser = viewer ? viewer->browser() : nullptr;
    if (!browser) return;
    sync_tool_window(app, kBrowserSlot, browser->is_open(), false, browser->windowed());
}

// Assistants count from 0 here, so index 0 is slot 1 and index 1 is slot 2; higher numbers are
// ignored.
void show_satellite(App& app, std::size_t index) {
    if (index < 2) sync_satellite(app, 1 + index, false);
}

void show_inspector_window(App& app, bool focus) { sync_satellite(app, kEventSlot, focus); }

void show_teams_window(App& app, bool focus) { sync_satellite(app, kTeamsWindowSlot, focus); }

// Fills in the clipboard, the clock and the showing of tool windows; the other entries stay as
// constructed.
InputServices system_input_services(App& app) {
    InputServices services;
    services.read_clipboard = [] { return platform::clipboard_text(); };
    services.write_clipboard = [](const std::string& text) { platform::set_clipboard_text(text); };
    services.now_ms = [] { return epoch_millis(std::chrono::system_clock::now()); };
    // Holds the App by reference, so the services must not outlive it. Going through
    // sync_satellite means that a pane's window is shown only if its content is open.
    services.show_tool_window = [&app](std::size_t slot) { sync_satellite(app, slot, false); };
    return services;
}

// `index` must name an existing main window, as it is used unchecked; dispatch_input gets it from
// viewer_for_window.
void handle_input(App& app, std::size_t index, const RunnerEvent& event, const InputServices& services) {
    if (event.kind == RunnerKind::kFocused) return;
    // A torn-out pane opens beside the pointer: the window keeps where it last was.
    if (event.kind == RunnerKind::kPointerMoved) {
        windows_of(app)[index].state.pointer_x = event.x;
        windows_of(app)[index].state.pointer_y = event.y;
    }
    // A pane carried between windows takes the pointer first; a drag of the window's own
    // dashboard that leaves the window is lifted into a carry after the window saw the move.
    const bool carrying = carry_of(app).has_value();
    // `carrying` is read before this call, so the last step goes by whether a carry was under way
    // when the event arrived. The result is the window that is to see the event, which need not be
    // `index`; when it is empty, no window sees it.
    const std::optional<std::size_t> routed = carry_route(app, index, event);
    // This is the window the event arrived at, not the routed one: focus loss and resizing concern
    // the window they happened to.
    DashboardWindow& state = windows_of(app)[index];
    // The held pane overlay lets go with the focus: its key's release goes to another window.
    if (routed && event.kind == RunnerKind::kFocusLost && state.viewer) {
        state.viewer->set_pane_overlay_on(false);
        state.redraw.emplace_back("input");
    }
    // The system may maximize or restore the window itself (a double click on its frame, a
    // keyboard shortcut): the chrome shows the button that undoes what it is now.
    if (event.kind == RunnerKind::kLogicalResize && state.viewer && state.window) {
        state.viewer->set_caption_toggled(state.window->maximised());
        state.redraw.emplace_back("input");
    }
    if (routed && services.handle_input) services.handle_input(*routed, event);
    // Has to follow the handler above, since the window's own drag must have seen this move before
    // it can be lifted into a carry.
    if (!carrying && event.kind == RunnerKind::kPointerMoved) carry_move(app, index);
}

// The way in for every event. One whose window id is held by no main window or slot is dropped.
void dispatch_input(App& app, std::uint64_t window, const RunnerEvent& event, const InputServices& services) {
    const auto found = viewer_for_window(app, window);
    if (!found) return;
    if (found->role == WindowRole::kDashboard) {
        handle_input(app, found->index, event, services);
        return;
    }
    const std::size_t slot = tool_slot(found->role);
    // The id was just found in this slot's record, so the slot is filled and may be dereferenced.
    SatelliteSlot& record = *satellites_of(app)[slot];
    ToolPanePort* pane = tool_panes_of(app)[slot].get();
    const bool browser = found->role == WindowRole::kBrowser;
    const bool has_browser = !windows_of(app).empty() && windows_of(app).front().viewer && windows_of(app).front().viewer->browser();
    // The browser's slot can do without a pane, as its content comes from the main window's
    // viewer. The other roles need one, because their handlers take it by reference.
    if (browser ? !has_browser : !pane) return;
    // Dealt with ahead of modal_gate, which would swallow it while the prompt is open. The window
    // is redrawn only if the pane says the focus changed something.
    if (event.kind == RunnerKind::kFocused) {
        if (pane && pane->focus_gained()) redraw(app, slot);
        return;
    }
    if (modal_gate(app, record, event)) return;
    switch (found->role) {
    case WindowRole::kBrowser: browser_event(app, record, event, services); break;
    case WindowRole::kAssistant0:
    case WindowRole::kAssistant1: assistant_event(app, slot, record, *pane, event, services); break;
    default: tool_event(app, found->role, record, *pane, event, services); break;
    }
}

}  // namespace velmar::velmar_client

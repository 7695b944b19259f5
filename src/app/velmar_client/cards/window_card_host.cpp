/*
 * Puts cards to work in dashboard windows other than the first: `input` filters events before the
 * stage sees them, `serve` applies what those events asked for, and `hand_layers` and
 * `take_layers` bracket the building of a frame. Input goes to the topmost layer first, from the
 * prompt through the host's menus and a configure sheet to a tab's actions menu, and painting
 * stacks the same layers from the bottom up. `input` also records the press position and window
 * area that later serving and layout read. `WindowCardHosts` keeps one such object per window id,
 * and the closing function sorts tab asks by window and queues the failures as notices there.
 */
#include "app/velmar_client/cards/window_card_host.hpp"

#include <algorithm>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/root_driver.hpp"
#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/dvtab/dv_tab.hpp"
#include "app/velmar_client/dvtab/window_sheet.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/shared/overlay_sheet.hpp"
#include "app/velmar_client/viewer/stage_keys.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::velmar_client {

namespace {

using ui_shell_gfx::RunnerEvent;
using ui_shell_gfx::RunnerKind;

constexpr std::uint32_t kPrimary = 0, kSecondary = 1;

// Null covers three cases alike: an index past the end, an empty viewer slot and a viewer of
// another type, so callers need one test only.
RootViewer* viewer_of(App& app, std::size_t index) {
    return index < windows_of(app).size() ? dynamic_cast<RootViewer*>(windows_of(app)[index].viewer.get()) : nullptr;
}

DvHost* host_of(App& app, std::size_t index) {
    return index < windows_of(app).size() ? dynamic_cast<DvHost*>(windows_of(app)[index].hosted.get()) : nullptr;
}

const DvHost* host_of(const App& app, std::size_t index) {
    return index < windows_of(app).size() ? dynamic_cast<const DvHost*>(windows_of(app)[index].hosted.get()) : nullptr;
}

}  // namespace

// `fonts` is copied into `fonts_` before `prompt_` takes the moved pointer; this relies on
// `fonts_` being declared ahead of `prompt_` in the class.
WindowCardHost::WindowCardHost(std::shared_ptr<ui_paint::FontSystem> fonts,
                               std::shared_ptr<const ui_paint::IconSource> icons)
    : fonts_(fonts), icons_(std::move(icons)), prompt_(std::move(fonts)) {}

// True means the prompt swallowed the event, even when it did nothing with it: a secondary press
// or a wheel turn must not reach the stage under a modal prompt.
bool WindowCardHost::prompt_pointer(const RunnerEvent& event) {
    const bool primary = event.button == kPrimary;
    switch (event.kind) {
        case RunnerKind::kPointerMoved: prompt_.hover(stage_area_, event.x, event.y); return true;
        case RunnerKind::kPressed:
            if (primary) prompt_.press(stage_area_, event.x, event.y);
            return true;
        case RunnerKind::kReleased:
            if (primary) prompt_.release(stage_area_, event.x, event.y);
            return true;
        case RunnerKind::kWheel: return true;
        default: return false;
    }
}

std::optional<bool> WindowCardHost::input(App& app, std::size_t index, const RunnerEvent& event,
                                          const WindowCardServices& services) {
    // Index 0 is turned away here, so the main window's events pass through untouched.
    RootViewer* viewer = index > 0 ? viewer_of(app, index) : nullptr;
    if (!viewer) return std::nullopt;
    float scale = 1.0f;
    if (const std::shared_ptr<WindowHandle>& window = windows_of(app)[index].window) {
        const auto [width, height] = window->inner_size();
        // A scale of zero or less counts as 1, which keeps the divisions below defined. A 3000 by
        // 2000 window at scale 2 gives an `area_` of 1500 by 1000. Without a window handle `area_`
        // keeps its earlier value.
        scale = window->scale() > 0.0f ? window->scale() : 1.0f;
        area_ = {0.0f, 0.0f, width / scale, height / scale};
    }
    const dashboard_view::SurfaceRect& shown = viewer->stage().stage_rect();
    stage_area_ = {shown.x, shown.y, shown.width, shown.height};
    // The prompt is modal over the whole window: its keys are the prompt's table.
    if (prompt_.open()) {
        if (event.kind == RunnerKind::kKey || event.kind == RunnerKind::kText) {
            // The prompt's keys run through the same `stage_key` as the stage's, with
            // `context.prompt` set. The result is true whatever the key did, so no key leaks to
            // the stage while the prompt is open.
            RootStage stage(*viewer);
            StageKeyContext context{app, index, stage, keys_};
            context.prompt = &prompt_;
            stage_key(context, event, root_driver_of(app) ? root_driver_of(app)->modifiers : event.modifiers);
            return true;
        }
        if (prompt_pointer(event)) return true;
        return std::nullopt;
    }
    DvHost* host = host_of(app, index);
    if (!host) return std::nullopt;
    // Recorded before any menu can take the press, because `serve` opens a header command's menu
    // at this point and the secondary press below opens the workspace menu there.
    if (event.kind == RunnerKind::kPressed) press_ = ui_core::Point{event.x, event.y};
    // With a card menu open, a secondary press is kept from the menu, so that
    // `dashboard_right_press` can close it and open another with the same press.
    const bool menu_waits = menu_waits_for_right_press(*host, event);
    // The test is whether there is a value, not whether it is true: a held false means the event
    // was consumed but nothing shown changed.
    if (const std::optional<bool> taken = menu_waits ? std::nullopt : card_host_input(*host, event, area_, scale)) {
        // A row picked on release (Configure…, a tab's swap) is served at the next pump: wake it.
        if (event.kind == RunnerKind::kReleased && *taken && waker_of(app))
            waker_of(app).post(static_cast<std::uint32_t>(ui_shell_gfx::UserWake::kPump));
        return taken;
    }
    // A data view's configure sheet stands over the whole window while it is open.
    dashboard_view::Stage& stage = viewer->stage();
    if (const std::optional<bool> taken = window_sheet_input(stage.panels(), stage.advance_scale(), event)) {
        // The cursor is set on pointer moves only; other events the sheet takes leave it as it is.
        if (const auto shape = window_sheet_cursor(viewer->stage().panels());
            shape && event.kind == RunnerKind::kPointerMoved && windows_of(app)[index].window)
            windows_of(app)[index].window->set_cursor(*shape);
        return taken;
    }
    // So does a docked data view's actions menu, which reaches over the tab's neighbours.
    if (const std::optional<bool> taken = window_menu_input(viewer->stage(), event)) {
        if (event.kind == RunnerKind::kPointerMoved && windows_of(app)[index].window)
            windows_of(app)[index].window->set_cursor(CursorShape::kDefault);
        if (event.kind == RunnerKind::kReleased && waker_of(app))
            waker_of(app).post(static_cast<std::uint32_t>(ui_shell_gfx::UserWake::kPump));
        return taken;
    }
    // Past the layers, a secondary press is the one event still handled here; everything else goes
    // on to the stage.
    if (event.kind != RunnerKind::kPressed || event.button != kSecondary) return std::nullopt;
    // The window's secondary press keeps the main window's order; it asks for the repaint itself.
    dashboard_right_press(app, index, *viewer, host, area_, event, [&] {
        (void)velmar_client::open_workspace_menu(app, index, *host, services.persist, press_, services.say);
    });
    // The press is consumed, so the stage must not see it again; false because any redraw was
    // already queued on the window.
    return false;
}

bool WindowCardHost::serve(App& app, std::size_t index, const WindowCardServices& services) {
    RootViewer* viewer = index > 0 ? viewer_of(app, index) : nullptr;
    if (!viewer || !fonts_) return false;
    DashboardWindow& state = windows_of(app)[index];
    // The later steps that return a change are called before `|| changed`, so each runs even when
    // an earlier one already reported a change. Swapping the operands would skip them.
    bool changed = false;
    if (DvHost* host = host_of(app, index)) {
        changed = pump_card_host(*host, viewer->stage(), press_, notices_);
        if (const std::optional<ui_core::Point> asked = host->take_workspace_ask())
            changed = velmar_client::open_workspace_menu(app, index, *host, services.persist, *asked, services.say) || changed;
    }
    // The rename shares `prompt_` with the notices and is served first, so a notice finds the
    // prompt taken if a rename has just opened it. While a rename is open for this window, the
    // prompt's outcome is left to it.
    changed = renames_.serve(state.window_id, viewer->stage(), prompt_, *fonts_) || changed;
    if (renames_.take_renamed() && waker_of(app)) waker_of(app).post(static_cast<std::uint32_t>(ui_shell_gfx::UserWake::kPump));
    if (!notices_.empty()) {
        // Each line is logged, while the prompt can show just one: of three queued notices, all
        // three are said and the third is shown.
        for (const std::string& line : notices_)
            if (services.say) services.say("[cards] " + line);
        // The prompt shows the newest notice while it asks nothing else.
        if (!prompt_.open()) {
            ui_frames::PromptSpec spec;
            spec.title = "Dashboard";
            spec.message = notices_.back();
            spec.buttons.push_back(ui_frames::DialogButton::primary("OK"));
            prompt_.open_dialog(std::move(spec));
            changed = true;
        }
        notices_.clear();
    }
    // A notice's answer has nothing to act on; it only closes the prompt.
    if (!renames_.open() || renames_.open()->window != state.window_id)
        if (prompt_.take_outcome()) changed = true;
    if (changed) state.redraw.emplace_back("input");
    return changed;
}

// Decides whether `hand_layers` installs anything. It asks `visible()` where `input` asks
// `open()`, so painting and input follow separate states of the prompt.
bool WindowCardHost::showing(const App& app, std::size_t index) const {
    const DvHost* host = host_of(app, index);
    return prompt_.visible() || (host && host->animating()) || configured_tab(app, index) != nullptr ||
           menu_tab(app, index) != nullptr;
}

DvTab* WindowCardHost::menu_tab(const App& app, std::size_t index) const {
    if (index == 0 || index >= windows_of(app).size()) return nullptr;
    auto* viewer = dynamic_cast<RootViewer*>(windows_of(app)[index].viewer.get());
    return viewer ? window_menu_tab(viewer->stage()) : nullptr;
}

DvTab* WindowCardHost::configured_tab(const App& app, std::size_t index) const {
    if (index == 0 || index >= windows_of(app).size()) return nullptr;
    auto* viewer = dynamic_cast<RootViewer*>(windows_of(app)[index].viewer.get());
    return viewer ? window_sheet_tab(viewer->stage().panels()) : nullptr;
}

bool WindowCardHost::advance(float dt) { return prompt_.tick(dt); }

void WindowCardHost::hand_layers(App& app, std::size_t index, float scale) {
    RootViewer* viewer = viewer_of(app, index);
    if (!viewer) return;
    // With nothing to show, or no fonts to draw with, the layers are cleared rather than left as
    // they were.
    if (!fonts_ || !showing(app, index)) return take_layers(app, index);
    DvHost* host = host_of(app, index);
    const ui_paint::Theme* theme = &viewer->stage().chrome().palette();
    OverlayRecorder menu;
    if (host && host->animating()) {
        // Layout uses the area measured by the last `input`, while the painters get theirs from
        // the stage when it draws.
        host->layout(area_, *theme, scale, *fonts_);
        menu = [this, host, theme](ui_paint::PainterSink& sink, const ui_paint::Rect& area) {
            host->paint(sink, *theme, *fonts_, area);
            host->paint_overlays(sink, *theme, *fonts_, area);
        };
    }
    // A data view's actions menu lies over its dashboard's panes, under the window's own menus.
    if (DvTab* menu_owner = menu_tab(app, index))
        menu = [menu_owner, above = std::move(menu)](ui_paint::PainterSink& sink, const ui_paint::Rect& area) {
            // Painted first so that `above` covers it. The capture moves the earlier painter out
            // of `menu` before the assignment replaces it, which nests that painter instead of
            // losing it.
            menu_owner->paint_menu(sink);
            if (above) above(sink, area);
        };
    // A data view's configure sheet lies over the stage, under the menus and the prompt.
    if (DvTab* configured = configured_tab(app, index))
        menu = [this, configured, above = std::move(menu)](ui_paint::PainterSink& sink, const ui_paint::Rect& area) {
            // With everything open, the order from the bottom is sheet, tab menu, host menus, and
            // then the prompt in its own layer.
            configured->paint_sheet(sink, area, *fonts_);
            if (above) above(sink, area);
        };
    OverlayRecorder prompt;
    if (prompt_.visible())
        prompt = [this](ui_paint::PainterSink& sink, const ui_paint::Rect& area) {
            prompt_.paint(sink, area, ui_paint::Theme::light());
        };
    // Both layers are set even when empty, so a menu or prompt that has gone does not stay from an
    // earlier call.
    viewer->set_overlay_rooms(std::move(menu), {});
    viewer->set_prompt_painting(std::move(prompt));
}

// The painters hold plain pointers to this object, the host, the tabs and the theme, so they must
// be dropped before any of those can go away.
void WindowCardHost::take_layers(App& app, std::size_t index) {
    if (RootViewer* viewer = viewer_of(app, index)) {
        viewer->set_overlay_rooms({}, {});
        viewer->set_prompt_painting({});
    }
}

WindowCardHosts::WindowCardHosts(std::shared_ptr<ui_paint::FontSystem> fonts,
                                 std::shared_ptr<const ui_paint::IconSource> icons)
    : fonts_(std::move(fonts)), icons_(std::move(icons)) {}

WindowCardHosts::~WindowCardHosts() = default;

WindowCardHost& WindowCardHosts::at(App& app, std::size_t index) {
    DashboardWindow& state = windows_of(app).at(index);
    // Keyed by window id because an index can come to mean another window once one closes. The
    // returned reference holds until `prune` drops the entry.
    std::unique_ptr<WindowCardHost>& slot = hosts_[state.window_id];
    if (slot) return *slot;
    slot = std::make_unique<WindowCardHost>(fonts_, icons_);
    // The pump sets the clocks once a minute: a window born in between starts from the main
    // window's, so its top bar does not wait for the next minute to show them.
    auto* own = dynamic_cast<RootViewer*>(state.viewer.get());
    auto* root = dynamic_cast<RootViewer*>(windows_of(app).front().viewer.get());
    // The main window is skipped, as it would only copy from itself. Clocks and status are filled
    // in only where the new window has none.
    if (own && root && own != root) {
        dashboard_view::Chrome& chrome = own->stage().chrome();
        const dashboard_view::Chrome& main = root->stage().chrome();
        if (chrome.market_clocks.empty()) own->stage().set_market_clocks(main.market_clocks);
        if (!chrome.status_line && chrome.set_status(main.status_line)) own->stage().mark_chrome_dirty();
    }
    return *slot;
}

// Unlike `at`, a miss gives null and makes no host.
WindowCardHost* WindowCardHosts::find(std::uint64_t window_id) {
    const auto found = hosts_.find(window_id);
    return found == hosts_.end() ? nullptr : found->second.get();
}

void WindowCardHosts::prune(const App& app) {
    std::erase_if(hosts_, [&](const auto& entry) {
        // The search starts after the main window, with a guard because stepping past the start of
        // an empty list is undefined. With windows 7, 9 and 12 and hosts for 9 and 11, the host
        // for 11 is erased.
        return std::none_of(windows_of(app).begin() + (windows_of(app).empty() ? 0 : 1), windows_of(app).end(),
                            [&](const DashboardWindow& window) { return window.window_id == entry.first; });
    });
}

void serve_windows_tab_asks(App& app, std::span<DashboardTabAsk> asks, WindowCardHosts& hosts,
                            const TabAskServices& services, std::vector<std::string>& main_notices) {
    // Sized once up front and not resized, since `windows` keeps pointers to its elements. Slot 0
    // stays empty because the main window writes to `main_notices`.
    std::vector<std::vector<std::string>> notices(windows_of(app).size());
    std::vector<TabAskWindow> windows;
    for (std::size_t index = 0; index < windows_of(app).size(); ++index) {
        RootViewer* viewer = viewer_of(app, index);
        // A window without a usable viewer still gets an entry, with no panels, so positions here
        // keep matching the window indices.
        windows.push_back({viewer ? std::span(viewer->stage().panels()) : std::span<dashboard_view::Panel>{},
                           host_of(app, index), index == 0 ? &main_notices : &notices[index]});
    }
    // This moves the asks out of the span, so the caller must not read them afterwards.
    serve_tab_asks_by_window(asks, windows, services);
    for (std::size_t index = 1; index < notices.size(); ++index) {
        if (notices[index].empty()) continue;
        hosts.at(app, index).add_notices(std::move(notices[index]));
        windows_of(app)[index].redraw.emplace_back("damage");  // its frame's tail shows them
    }
}

}  // namespace velmar::velmar_client

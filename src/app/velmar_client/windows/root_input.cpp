#include "app/velmar_client/windows/root_input.hpp"

#include "app/velmar_client/app/input_dispatch.hpp"

#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/app/root_driver.hpp"
#include "app/velmar_client/control/control_pump.hpp"
#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/persist/root_browser.hpp"
#include "app/velmar_client/viewer/root_stage.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/windows/carry.hpp"
#include "base/log.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::velmar_client {

namespace {

constexpr std::string_view kRootInputLog = "velmar_client::ui";

using ui_shell_gfx::RunnerEvent;
using ui_shell_gfx::RunnerKind;

}  // namespace

RootInput::RootInput(RootViewer& viewer, RootBrowser* browser, std::shared_ptr<ui_paint::FontSystem> fonts)
    : viewer_(viewer), browser_(browser), stage_(viewer), prompt_(std::move(fonts)) {
    if (browser_) browser_layer_.emplace(*browser_, stage_host_, viewer_);
    dashboard_view::StageLayers layers = viewer_.stage().layers();
    layers.prompt = &prompt_layer_;
    layers.browser = browser_layer_ ? &*browser_layer_ : nullptr;
    viewer_.stage().set_layers(layers);
}

dashboard_browser::Browser* RootInput::browser_of() { return browser_ ? &browser_->browser() : nullptr; }

void RootInput::toggle_gallery(App& app, std::size_t window) { gallery_.toggle(app, window, browser_of(), prompt_); }

bool RootInput::toggle_browser(App& app, std::size_t window) {
    // The browser layer is the main window's; the B key elsewhere has nothing to flip.
    if (window != 0 || !browser_) return false;
    browser_->set_open(!browser_->is_open());
    if (persist_host_of(app)) persist_host_of(app)->set_browser_open(browser_->is_open());
    sync_browser_window(app);
    return true;
}

OverlayRecorder RootInput::overlay() {
    if (!prompt_.visible()) return {};
    return [this](ui_paint::PainterSink& sink, const ui_paint::Rect& host) {
        if (DialogTexts* texts = prompt_.texts()) viewer_.paint_dialog(prompt_.prompt(), *texts, sink, host, prompt_.fonts());
    };
}

bool RootInput::overlay_pointer(App&, const RunnerEvent& event) {
    const bool left = event.button == 0;
    if (prompt_.open()) {
        switch (event.kind) {
        case RunnerKind::kPointerMoved: prompt_.hover(stage_host_, event.x, event.y); return true;
        case RunnerKind::kPressed: return left ? prompt_.press(stage_host_, event.x, event.y) : true;
        case RunnerKind::kReleased:
            if (left) prompt_.release(stage_host_, event.x, event.y);
            return true;
        case RunnerKind::kWheel: return true;
        default: return false;
        }
    }
    // The sheet's own primary presses, movements and wheel go through the stage's layers, which
    // leave what falls outside the sheet to the stage; the other buttons stop on the sheet.
    if (left || !browser_ || !browser_->is_open() || browser_->windowed() || !browser_->browser().visible()) return false;
    if (event.kind != RunnerKind::kPressed && event.kind != RunnerKind::kReleased) return false;
    const ui_paint::Rect sheet = browser_->browser().layout(stage_host_).frame;
    return event.x >= sheet.x && event.x <= sheet.x + sheet.width && event.y >= sheet.y && event.y <= sheet.y + sheet.height;
}

void RootInput::handle(App& app, std::size_t index, const RunnerEvent& event, const InputServices& services) {
    if (index != 0) return;  // the client hands other dashboard windows' events to their own viewers
    if (!windows_of(app).empty() && windows_of(app).front().window) {
        const auto [width, height] = windows_of(app).front().window->inner_size();
        const float scale = windows_of(app).front().window->scale();
        host_ = {0.0f, 0.0f, width / scale, height / scale};
    }
    const dashboard_view::SurfaceRect& stage = viewer_.stage().stage_rect();
    stage_host_ = {stage.x, stage.y, stage.width, stage.height};
    // The borderless window resizes from its edges: a press there starts the system's resize.
    const std::shared_ptr<WindowHandle>& window = windows_of(app).front().window;
    if (event.kind == RunnerKind::kPointerMoved)
        edge_ = window && !window->maximised() ? window_edge_at(event.x, event.y, host_.width, host_.height)
                                               : std::nullopt;
    if (event.kind == RunnerKind::kPointerLeft) edge_.reset();
    if (event.kind == RunnerKind::kPressed && event.button == 0 && edge_ && window && !window->maximised()) {
        window->begin_drag(*edge_);
        return;
    }
    if (event.kind == RunnerKind::kPressed && event.button == 0 && title_press_taken(app, event)) return;
    if (event.kind == RunnerKind::kText && std::exchange(swallow_text_, false)) return;
    swallow_text_ = false;
    if (event.kind == RunnerKind::kKey || event.kind == RunnerKind::kText) {
        // The settings pop-over is modal under the prompt: it takes what it uses and nothing under
        // it hears a key.
        if (viewer_.settings_popover().shown() && !prompt_.open()) {
            if (viewer_.handle_input(event)) windows_of(app).front().redraw.emplace_back("input");
            return;
        }
        // The prompt (the gallery's too) and the browser sheet come next, through the stage's
        // vocabulary; only with neither open do a shown section's page, then the docked
        // dashboard's focused data view, take their keys.
        const bool layer_open = prompt_.open() || gallery_.on() || (browser_ && browser_->is_open() && !browser_->windowed());
        if (!layer_open && (viewer_.deck_key(event) || viewer_.forward_to_flat_view(event))) {
            windows_of(app).front().redraw.emplace_back("input");
            return;
        }
        StageKeyContext context = key_context(app, index, stage_, keys_, services);
        context.prompt = &prompt_;
        context.docked_browser = browser_ && !browser_->windowed() ? browser_ : nullptr;
        context.toggle_gallery = [this, &app](std::size_t window) { toggle_gallery(app, window); };
        context.toggle_browser = [this, &app](std::size_t window) { toggle_browser(app, window); };
        context.gallery_on = gallery_.on();
        stage_key(context, event, root_driver_of(app) ? root_driver_of(app)->modifiers : event.modifiers);
        // A key that opened a layer (Y the gallery, B the browser sheet) does not type its letter into it.
        const bool opened = prompt_.open() || gallery_.on() || (browser_ && browser_->is_open() && !browser_->windowed());
        swallow_text_ = event.kind == RunnerKind::kKey && event.flag && !layer_open && opened;
        return;
    }
    if (overlay_pointer(app, event)) {
        windows_of(app).front().redraw.emplace_back("input");
        return;
    }
    // A button event carries no modifiers of its own: a press goes on with the keys held now
    // (Shift and Ctrl widen a selection of rows).
    RunnerEvent held = event;
    if (held.kind == RunnerKind::kPressed && root_driver_of(app)) held.modifiers = root_driver_of(app)->modifiers;
    const bool sheet_open = browser_ && browser_->is_open() && !browser_->windowed();
    if (viewer_.handle_input(held)) windows_of(app).front().redraw.emplace_back("input");
    // The sheet's close button shuts it on release.
    if (sheet_open && event.kind == RunnerKind::kReleased && !browser_->is_open() && persist_host_of(app))
        persist_host_of(app)->set_browser_open(false);
    if (viewer_.take_home_click()) home_chip_clicked(app, index);
}

void RootInput::note_key(const RunnerEvent& event) {
    if (event.kind != RunnerKind::kKey || !event.flag || event.repeat) return;
    ++keys_seen_;
    last_key_ = event.text;
}

bool RootInput::pump(App& app, bool menu_open) {
    const bool changed = gallery_.pump(app, browser_of(), prompt_);
    // The rail offers the AI section while the deck does and the first assistant's pane stands.
    const bool deck_offers_ai = windows_of(app).empty() || !windows_of(app).front().deck || windows_of(app).front().deck->ai_enabled();
    viewer_.set_rail(deck_offers_ai && satellites_of(app)[1] && tool_panes_of(app)[1]);
    const RootViewer::Shown shown = viewer_.shown();
    std::string layers;
    const auto add = [&layers](std::string_view name) {
        if (!layers.empty()) layers += '+';
        layers += name;
    };
    if (gallery_.on()) add("gallery");
    if (prompt_.open()) add("prompt");
    if (browser_ && browser_->is_open()) add(browser_->windowed() ? "browser-window" : "browser");
    if (viewer_.settings_popover().shown()) add("settings");
    if (menu_open) add("menu");
    if (shown.table_menu) add("table-menu");
    std::string filters;
    for (const std::string& text : shown.filters) filters += fmt::format("{}'{}'", filters.empty() ? "" : ",", text);
    std::string line = fmt::format("[ui] section={}{} docked='{}' focus={} layers={} filter={}", shown.section,
                                   shown.switching ? " switching" : "", shown.docked, shown.focus.empty() ? "none" : shown.focus,
                                   layers.empty() ? "none" : layers, filters.empty() ? "none" : filters);
    if (line != shown_) {
        log::debug(kRootInputLog, "{}", line);
        shown_ = std::move(line);
    }
    // Every key the window took, after what it changed: a run that pressed a key which changes
    // nothing knows, from this line, that the keys before it have all been handled.
    if (keys_seen_ != keys_logged_) {
        log::debug(kRootInputLog, "[ui] key n={} last='{}'", keys_seen_, last_key_);
        keys_logged_ = keys_seen_;
    }
    if (!shown.tables.empty() && shown.tables != tables_shown_) log::debug(kRootInputLog, "[ui] tables{}", shown.tables);
    tables_shown_ = shown.tables;
    if (!shown.sheet.empty() && shown.sheet != sheet_shown_) log::debug(kRootInputLog, "[ui] sheet {}", shown.sheet);
    sheet_shown_ = shown.sheet;
    if (!shown.tabs.empty() && shown.tabs != tabs_shown_) log::debug(kRootInputLog, "[ui] tabs{}", shown.tabs);
    tabs_shown_ = shown.tabs;
    // Where the rail's entries stand (their centres, logical pixels), once a layout is known.
    if (log::enabled(log::Level::kDebug, kRootInputLog)) {
        // The window's own toggles and the shown page's field, which typed letters must not cross.
        const Deck* deck = root_deck(app);
        const std::uint64_t theme = !windows_of(app).empty() && windows_of(app).front().viewer ? windows_of(app).front().viewer->theme() : 0;
        // Then the look cell and the layout, which a restored workspace sets before the first frame.
        const LookCell* cell = look_of(app).get();
        std::string look = fmt::format("[ui] look theme={} motion={} vsync={} field='{}' size={} font={} reduced={} grid={}",
                                       theme, deck ? deck->motion_name() : "none", keys_.vsync ? "on" : "off",
                                       deck ? deck->field_text() : std::string(), cell ? cell->ui_size : 1,
                                       cell ? cell->font : 0, cell && cell->reduced_motion ? "on" : "off",
                                       viewer_.grid() ? "on" : "off");
        if (look != look_shown_) {
            log::debug(kRootInputLog, "{}", look);
            look_shown_ = std::move(look);
        }
        // Whether the stage (the ring, its cuts, the docked page) and the deck still move: a run
        // waits for "still" rather than for a guessed time.
        std::string motion = fmt::format("[ui] motion stage={} deck={}", viewer_.busy() ? "moving" : "still",
                                         viewer_.deck_busy() ? "moving" : "still");
        if (motion != motion_shown_) {
            log::debug(kRootInputLog, "{}", motion);
            motion_shown_ = std::move(motion);
        }
        const dashboard_view::Chrome& chrome = viewer_.stage().chrome();
        const dashboard_view::RailLayout rail = viewer_.stage().rail_layout();
        std::string places;
        for (std::size_t index = 0; index < rail.items.size() && index < chrome.rail_entries.size(); ++index) {
            const dashboard_view::Rect& item = rail.items[index];
            if (chrome.rail_entries[index].label.empty() || item.width <= 0.0f) continue;
            places += fmt::format(" {}@{},{}", chrome.rail_entries[index].label, static_cast<int>(item.x + item.width / 2),
                                  static_cast<int>(item.y + item.height / 2));
        }
        if (!places.empty() && places != rail_shown_) {
            log::debug(kRootInputLog, "[ui] rail{}", places);
            rail_shown_ = std::move(places);
        }
        // The ring: how many panels stand on it, the hovered one, and where its close cell
        // answers a press (the centre of its pill's close cell), once it does.
        const dashboard_view::Stage& stage = viewer_.stage();
        std::string ring = fmt::format("[ui] ring panels={} hovered=", stage.panels().size());
        const std::optional<std::size_t> hovered = stage.hovered_panel;
        if (hovered && *hovered < stage.panels().size()) {
            const dashboard::LabelPlacement at = stage.label_geometry(stage.camera(), *hovered, 1.0f);
            const float x = at.badge_left + at.badge_side / 2.0f, y = at.badge_top + at.badge_side / 2.0f;
            const bool answers = at.visible && stage.label_close_hit(x, y, 1.0f).has_value();
            ring += fmt::format("'{}' close@", stage.panels()[*hovered].caption);
            ring += answers ? fmt::format("{},{}", static_cast<int>(x), static_cast<int>(y)) : std::string("none");
        } else {
            ring += "none";
        }
        // The labels the ring draws under its panels, as the renderer gets them. A ring of
        // thousands makes a line of hundreds of kilobytes: it is made again only when its head
        // changed or a label may have a new text.
        const dashboard_view::PreviewLabels& labels = stage.preview_labels();
        RingLineKey key{&labels, labels.texts_serial(), ring};
        if (key != ring_key_) {
            ring += " labels=";
            for (std::size_t index = 0; index < labels.size(); ++index) {
                if (index > 0) ring += '|';
                ring += '\'';
                ring += labels[index].label.text();
                ring += '\'';
            }
            if (ring != ring_shown_) {
                log::debug(kRootInputLog, "{}", ring);
                ring_shown_ = std::move(ring);
            }
            ring_key_ = std::move(key);
        }
    }
    return changed;
}

StageKeyContext RootInput::key_context(App& app, std::size_t index, StageControls& stage, StageKeyState& keys,
                                       const InputServices& services) {
    StageKeyContext context{app, index, stage, keys};
    context.read_clipboard = services.read_clipboard;
    context.write_clipboard = services.write_clipboard;
    context.set_vsync = services.set_vsync;
    context.start_tour = [&app] { control_of(app)->host.start_tour(); };
    // A hidden deck is detached from the viewer: neither drawn nor in the way of the pointer.
    context.show_deck = [this, &app](bool shown) { viewer_.attach_deck(shown ? root_deck(app) : nullptr); };
    context.step_vertical = [&app, index](int step) {
        const std::size_t target = carry_target_window(app, index);
        if (target >= windows_of(app).size()) return;
        auto* viewer = dynamic_cast<RootViewer*>(windows_of(app)[target].viewer.get());
        if (!viewer) return;
        RootStage(*viewer).step_vertical(step);
        windows_of(app)[target].redraw.emplace_back("input");
    };
    return context;
}

void RootInput::window_key(App& app, std::size_t index, StageControls& stage, StageKeyState& keys, PromptKeys* prompt,
                           const RunnerEvent& event, const InputServices& services) {
    if (index == 0) return;
    StageKeyContext context = key_context(app, index, stage, keys, services);
    context.main_state = &keys_;
    context.prompt = prompt;
    stage_key(context, event, root_driver_of(app) ? root_driver_of(app)->modifiers : event.modifiers);
}

bool RootInput::title_press_taken(App& app, const RunnerEvent& event) {
    DashboardWindow& root = windows_of(app).front();
    if (!root.window || prompt_.open() || !viewer_.window_drag_area_at(event.x, event.y)) {
        // A press anywhere else ends the double press under way.
        title_press_.reset();
        return false;
    }
    // Where the system runs the move itself (the hit test), only the second press of a double
    // one gets here, and the record the hit test kept makes it one.
    if (velmar_client::title_press(title_press_, std::chrono::steady_clock::now(), event.x, event.y) ==
        TitlePress::kToggleMaximised) {
        const bool maximised = !root.window->maximised();
        root.window->set_maximised(maximised);
        viewer_.set_caption_toggled(maximised);
    } else {
        root.window->begin_drag(WindowDrag{});
    }
    root.redraw.emplace_back("input");
    return true;
}

void RootInput::sync_cursor(App& app) {
    const std::shared_ptr<WindowHandle>& window = windows_of(app).empty() ? nullptr : windows_of(app).front().window;
    if (!window) return;
    const CursorShape wish = edge_ ? edge_cursor(*edge_) : viewer_.cursor_wish();
    if (cursor_set_ == wish) return;
    cursor_set_ = wish;
    window->set_cursor(wish);
}

}  // namespace velmar::velmar_client

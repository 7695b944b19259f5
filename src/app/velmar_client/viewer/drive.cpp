#include "app/velmar_client/viewer/drive.hpp"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "app/velmar_client/persist/host_step.hpp"
#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/persist/requests.hpp"
#include "app/velmar_client/persist/root_browser.hpp"
#include "app/velmar_client/shared/clipboard.hpp"
#include "app/velmar_client/viewer/root_stage.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/app/keys.hpp"
#include "base/log.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "dataview/velmar_dataview/arm/data_service.hpp"
#include "platform/fonts.hpp"
#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::velmar_client {

namespace shell = ui_shell_gfx;

namespace {

// The key event as the translators read it; none for a release, and for a character key whose
// typed text follows as its own event.
std::optional<KeyEvent> key_of(const shell::RunnerEvent& event, Modifiers modifiers) {
    if (event.kind == shell::RunnerKind::kText) return typed_key(event.text);
    if (event.kind != shell::RunnerKind::kKey || !event.flag) return std::nullopt;
    KeyEvent key = key_event_from_name(event.text, event.flag, event.repeat);
    if (!key.named && !control_only(modifiers)) return std::nullopt;
    return key;
}

}  // namespace

PersistDrive::PersistDrive(PersistHost& host, RootViewer& viewer, RootBrowser* browser,
                           std::shared_ptr<platform::FontSystem> fonts, std::function<void(std::string_view)> say)
    : host_(host), viewer_(viewer), browser_(browser), fonts_(std::move(fonts)), say_(std::move(say)),
      live_(viewer.stage(), *fonts_) {}

PersistDrive::~PersistDrive() = default;

void PersistDrive::exchange_with(std::unique_ptr<velmar_dataview::DataServiceArm> arm, bool in_process) {
    exchange_.reset();
    data_arm_ = std::move(arm);
    if (data_arm_) exchange_.emplace(*data_arm_, in_process, say_);
    if (exchange_) exchange_->set_feed_host(feed_.get());
    if (exchange_ && tab_work_) exchange_->set_tab_work(tab_work_);
}

void PersistDrive::exchange_with(velmar_dataview::DataServiceArm& arm, bool in_process) {
    exchange_.reset();
    data_arm_.reset();
    exchange_.emplace(arm, in_process, say_);
    exchange_->set_feed_host(feed_.get());
    if (tab_work_) exchange_->set_tab_work(tab_work_);
}

void PersistDrive::use_tab_work(std::shared_ptr<TabWork> work) {
    tab_work_ = std::move(work);
    if (exchange_) exchange_->set_tab_work(tab_work_);
}

void PersistDrive::feed_with(std::unique_ptr<dataview_feed::FeedHost> feed) {
    feed_ = std::move(feed);
    if (exchange_) exchange_->set_feed_host(feed_.get());
}

bool PersistDrive::exchange_data(PersistTurn& turn) {
    // The dashboard the user looks at is served first: the root window's selected one while it
    // is docked (selected_index names none on the overview), and every dashboard of the windows of
    // their own, which are all on screen.
    std::vector<PanelId> shown;
    const std::vector<dashboard_view::Panel>& root = viewer_.stage().panels();
    if (const std::optional<std::size_t> selected = viewer_.selected_index(); selected && *selected < root.size())
        shown.push_back(root[*selected].id);
    // Every stage's surfaces, the root window's first: a dashboard popped out into a window of its
    // own asks for its data there (a tab left out of the exchange would wait for ever, and its lane
    // would be retired under it).
    std::vector<std::vector<dashboard_view::StageSurface>> stages{viewer_.stage().surfaces()};
    for (const auto& [stage, frame] : live_.satellite_stages()) {
        if (!stage) continue;
        for (const dashboard_view::Panel& panel : stage->panels()) shown.push_back(panel.id);
        stages.push_back(stage->surfaces());
    }
    // The browser's previews are live dashboards too: their tabs are served with the panels', their
    // surfaces lent as panels for the exchange (a preview tab left waiting would spin for ever).
    std::vector<ExchangeWindow> windows;
    std::vector<dashboard_view::GhostRecord*> lenders;
    for (const std::vector<dashboard_view::StageSurface>& surfaces : stages) {
        ExchangeWindow& window = windows.emplace_back();
        for (const dashboard_view::StageSurface& entry : surfaces) {
            if (entry.panel) window.push_back(entry.panel);
            else if (entry.surface()) lenders.push_back(&*entry.slot->record);
        }
    }
    std::vector<dashboard_view::Panel> previews;
    previews.reserve(lenders.size());
    for (dashboard_view::GhostRecord* record : lenders)
        previews.push_back(dashboard_view::Panel{.surface = std::move(record->surface), .dirty = false});
    if (!previews.empty()) {
        ExchangeWindow& lent = windows.emplace_back();
        for (dashboard_view::Panel& preview : previews) lent.push_back(&preview);
    }
    ExchangeStep step = exchange_->exchange(windows, !drag_under_way_, shown);
    for (std::size_t at = 0; at < lenders.size(); ++at) {
        lenders[at]->surface = std::move(previews[at].surface);
        // Data that landed shows in the next record of the preview.
        if (previews[at].dirty) lenders[at]->stale = true;
    }
    host_.set_data_pending(step.pending);
    // What the served tabs took may have moved their panels' revisions: the walk reads those.
    for (const PanelId panel : step.served) host_.note_panel_active(panel);
    rows_owed_ = step.rows_owed;
    turn.tab_asks = std::move(step.asks);
    return step.changed;
}

void PersistDrive::deliver_people(std::unique_ptr<identity::MockUsers> source, DemoUsers* people) {
    delivery_.emplace(std::move(source), people);
}

PersistTurn PersistDrive::step(std::optional<PersistRequest>& pending, bool dialog_gate_open, bool browser_ours,
                               float scale, const WindowSyncSteps& windows) {
    PersistTurn turn;
    if (delivery_) {
        const DeliveryStep people = delivery_->step(host_.signed_in_user(), scale);
        if (people.new_directory) {
            host_.set_directory();
            ++people_revision_;
            turn.new_directory = true;
        }
        turn.redraw = turn.redraw || people.delivered;
        turn.people_delivered = people.delivered;
        people_busy_ = people.busy;
    }
    // The root window's close request reached the host between pumps.
    if (host_.take_quit_request()) raise_quit(pending);
    run_persist_request(host_, std::exchange(pending, std::nullopt), live_.stage(viewer_.grid()), say_);

    const std::size_t placed_before = viewer_.panel_count();
    const HostStep step =
        step_persist_host(host_, viewer_, exchange_ ? std::function<bool()>([&] { return exchange_data(turn); }) : nullptr);
    // Dashboards the tick restored came on stage through the viewer's door.
    if (viewer_.panel_count() != placed_before || step.exchanged) turn.redraw = true;
    turn.exchanged = step.exchanged;
    // The windows' hosted data views follow what the tick and the exchange changed.
    if (windows.hosted_views) windows.hosted_views(turn);
    for (RootViewer::WindowBound& bound : viewer_.take_window_bound()) {
        // The frame is in physical pixels; a new window is asked for in logical ones.
        const float unscale = scale > 0.0f ? 1.0f / scale : 1.0f;
        OpenRequest open;
        open.pane = std::move(bound.panel);
        open.title = std::move(bound.caption);
        open.own_window = true;
        open.x = bound.frame.x;
        open.y = bound.frame.y;
        open.width = bound.frame.w * unscale;
        open.height = bound.frame.h * unscale;
        turn.own_windows.push_back(std::move(open));
    }
    if (!step.closed.empty()) {
        turn.closed = step.closed;
        turn.redraw = true;
    }
    // The answer the user gave since the last pump goes back before the next question is shown.
    if (dialog_gate_open && dialog_.deliver(host_)) turn.redraw = true;
    answer_due_ = false;

    if (browser_ && browser_ours) {
        BrowserSyncResult moved = sync_.step(host_, browser_->browser(), people());
        for (PanelId panel : moved.focus) {
            if (viewer_.select_by_id(panel)) turn.redraw = true;
            else turn.focus_elsewhere.push_back(panel);
        }
        turn.redraw = turn.redraw || moved.requests;
        turn.damage = moved.rows;
        turn.browser_requests = moved.requests;
        if (moved.rows) turn.listed = std::move(moved.listed);
        // The loaded dashboard is recorded beside the ring under the key its row's image names.
        viewer_.keep_previews(moved.previews);
        if (moved.preview) {
            viewer_.install_preview(moved.preview->placement, moved.preview->key_hash);
            // The build is timed from the host's start to the primed panel.
            ui_shell::perf_mark("preview build, us",
                                static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                               std::chrono::steady_clock::now() - moved.preview->started)
                                                               .count()));
            // Its tabs ask for their data at the next exchange: the host owes that pump.
            if (exchange_) {
                host_.set_data_pending(true);
                rows_owed_ = true;
            }
            turn.damage = true;
        }
    }
    if (browser_) {
        told_open_ = browser_->browser().is_open();
        told_pick_ = told_open_ ? browser_->browser().wanted_preview() : decltype(told_pick_){};
    }
    // A visit the user confirmed runs at the next pump, unless something else is pending.
    if (auto visit = host_.take_visit_request(); visit && !pending)
        pending = PersistRequest{.kind = PersistRequest::Kind::kVisit, .user_id = visit->first, .display_name = visit->second};

    // The satellites follow the host as it was before its flow step.
    if (windows.satellites) windows.satellites();
    // A home, switch or visit flow that has drained is carried out: the dashboards on the ring
    // leave, and the ones it restores arrive as their loads land.
    if (host_.finish_flow()) {
        clear_panels();
        turn.redraw = true;
        turn.flow_finished = true;
    }
    if (windows.reload) windows.reload();
    turn.exit = quit_flow_done(host_, say_);
    // The next question, asked by this drain's request, browser or flow. One about to show over
    // the window ends the drag or the pop-up in progress first.
    show_next_host_dialog(host_, dialog_gate_open);
    if (host_.open_dialog() && !dialog_.prompt().is_open()) viewer_.route_input();
    if (dialog_.sync(host_, *fonts_)) turn.redraw = true;
    if (windows.root) windows.root();
    mark_host_busy(host_);
    return turn;
}

void PersistDrive::log_shown(std::string_view window) {
    constexpr std::string_view kShownLog = "velmar_client::ui";
    if (!log::enabled(log::Level::kDebug, kShownLog)) return;
    if (browser_) {
        std::string line = browser_->shown_line();
        if (!line.empty() && line != shown_browser_) log::debug(kShownLog, "{}", line);
        shown_browser_ = std::move(line);
    }
    const ui_frames::Prompt& prompt = dialog_.prompt();
    std::string line;
    if (prompt.is_open() && prompt.spec() && dialog_stage_.width > 0.0f) {
        line = fmt::format("[ui] dialog title='{}' buttons=", prompt.spec()->title);
        const ui_frames::PromptLayout placed = prompt.layout(dialog_stage_);
        for (std::size_t index = 0; index < placed.buttons.size() && index < prompt.spec()->buttons.size(); ++index) {
            const ui_paint::Rect& rect = placed.buttons[index];
            line += fmt::format("{}'{}'@{},{}", index == 0 ? "" : " ", prompt.spec()->buttons[index].label,
                                static_cast<int>(rect.x + rect.width / 2), static_cast<int>(rect.y + rect.height / 2));
        }
        line += fmt::format(" in={}", window);
        // Whether its field holds the keyboard, and so shows the caret.
        if (prompt.input()) line += fmt::format(" keyboard={}", prompt.focused() ? "yes" : "no");
    }
    if (!line.empty() && line != shown_dialog_) log::debug(kShownLog, "{}", line);
    shown_dialog_ = std::move(line);
}

void PersistDrive::clear_panels() {
    viewer_.escape_selected(fonts_);
    // Bounded by the count it starts from: a panel that refuses to leave must not hold the pump.
    for (std::size_t left = viewer_.panel_count(); left > 0 && viewer_.panel_count() > 0; --left)
        viewer_.take_panel(0);
}

bool PersistDrive::input(const shell::RunnerEvent& event, Modifiers modifiers, float width, float height) {
    if (!dialog_.prompt().is_open()) return false;
    return input(event, modifiers, ui_paint::Rect{0.0f, 0.0f, width, height});
}

bool PersistDrive::input(const shell::RunnerEvent& event, Modifiers modifiers, const ui_paint::Rect& area) {
    if (!dialog_.prompt().is_open()) return false;
    return dialog_input(event, modifiers, area);
}

bool PersistDrive::dialog_input(const shell::RunnerEvent& event, Modifiers modifiers, const ui_paint::Rect& stage) {
    ui_frames::Prompt& prompt = dialog_.prompt();
    platform::FontSystem& fonts = *fonts_;
    switch (event.kind) {
        case shell::RunnerKind::kPointerMoved: prompt.hover(stage, {event.x, event.y}); break;
        // The pointer left or the focus went: the question forgets its hover and press, and says
        // whether that changed what it shows (the window under it forgets its own as well).
        case shell::RunnerKind::kPointerLeft:
        case shell::RunnerKind::kFocusLost: return prompt.forget_pointer();
        case shell::RunnerKind::kPressed:
            if (event.button == 0) prompt.press(stage, {event.x, event.y}, fonts);
            break;
        case shell::RunnerKind::kReleased:
            if (event.button == 0) prompt.release(stage, {event.x, event.y});
            answer_due_ = true;
            break;
        case shell::RunnerKind::kKey:
        case shell::RunnerKind::kText: {
            const std::optional<KeyEvent> key = key_of(event, modifiers);
            if (!key) break;
            if (key->is(NamedKey::kEnter) || key->is(NamedKey::kEscape)) answer_due_ = true;
            if (event.kind == shell::RunnerKind::kText) {
                prompt.paste(event.text, fonts);
                break;
            }
            PromptEditor editor(prompt, fonts);
            prompt_key(editor, *key, shift_held(modifiers), control_only(modifiers),
                       {[] { return clipboard_get_text(); },
                        [](const std::string& text) { (void)clipboard_put_text(text); }});
            break;
        }
        default: break;
    }
    return true;  // the question is modal: the stage under it takes nothing
}

bool PersistDrive::advance(float dt) { return dialog_.prompt().tick(dt); }

bool PersistDrive::dialog_visible() const { return dialog_.prompt().window.progress > 0.0f; }

void PersistDrive::paint_dialog(ui_paint::PaintSink& sink, const ui_paint::Rect& stage, float scale) {
    dialog_stage_ = stage;
    dialog_.prompt().scale = scale;
    if (DialogTexts* texts = dialog_.texts()) viewer_.paint_dialog(dialog_.prompt(), *texts, sink, stage, *fonts_);
}

bool PersistDrive::busy() const {
    return host_.is_busy() || host_.open_dialog().has_value() || wants_pump() || people_busy_ || preview_pending();
}

void PersistDrive::note_browser_preview() {
    if (browser_) viewer_.stage().set_browser_preview(shown_preview(browser_->browser()));
}

bool PersistDrive::preview_pending() const {
    // The stage sees the browser's preview as it was handed last; a pump may have changed it since.
    if (!browser_) return false;
    viewer_.stage().set_browser_preview(shown_preview(browser_->browser()));
    return viewer_.stage().browser_has_pending();
}


bool PersistDrive::wants_pump() const {
    // An answer to the question, and what the browser's buttons asked for, are the host's at once.
    // People's answers on their way bring the pump back by their own deadline.
    if (answer_due_) return true;
    if (!browser_) return false;
    const dashboard_browser::Browser& browser = browser_->browser();
    return browser.is_open() != told_open_ || (browser.is_open() && browser.wanted_preview() != told_pick_) ||
           !browser.commands().empty();
}

}  // namespace velmar::velmar_client

#include "app/velmar_client/dvtab/pane_sheet.hpp"

#include <algorithm>
#include <chrono>
#include <variant>
#include <vector>

#include "app/velmar_client/shared/pipeline_jobs.hpp"
#include "base/log.hpp"
#include "platform/system.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "ui/table/paint/table_palette.hpp"
#include "ui/table_model/paths.hpp"
#include "ui/ui_edit/text_field.hpp"

namespace velmar::velmar_client {

namespace {

constexpr std::string_view kPaneSheetLog = "velmar_client::dvtab";

// Ctrl with the arrows moves by words.
std::optional<ui_edit::Motion> caret_motion(std::uint32_t key, bool control) {
    switch (key) {
        case kKeyLeft: return control ? ui_edit::Motion::PreviousWord : ui_edit::Motion::Left;
        case kKeyRight: return control ? ui_edit::Motion::NextWord : ui_edit::Motion::Right;
        case kKeyHome: return ui_edit::Motion::Home;
        case kKeyEnd: return ui_edit::Motion::End;
        default: return std::nullopt;
    }
}

// The filter strip's editing keys.
std::optional<table::FilterKey> filter_key(const docking::KeyEvent& event) {
    if (event.key == kKeyA && (event.modifiers & kKeyControl) != 0) return table::FilterKey::kSelectAll;
    switch (event.key) {
        case kKeyBackspace: return table::FilterKey::kBackspace;
        case kKeyDelete: return table::FilterKey::kDelete;
        case kKeyLeft: return table::FilterKey::kLeft;
        case kKeyRight: return table::FilterKey::kRight;
        case kKeyHome: return table::FilterKey::kHome;
        case kKeyEnd: return table::FilterKey::kEnd;
        default: return std::nullopt;
    }
}

// The sheets that bound their room's dialog, some since let go of by their room (another view
// took the dialog, or the window's host closed it): a short list, pruned as it is read.
// Frame thread only, like the sheets.
std::vector<const PaneSheet*>& bound_sheets() {
    static std::vector<const PaneSheet*> sheets;
    return sheets;
}

}  // namespace

std::optional<docking::KeyEvent> dock_key_from_name(std::string_view name, std::uint32_t modifiers) {
    static constexpr std::pair<std::string_view, std::uint32_t> kNames[] = {
        {"Escape", docking::kKeyEscape}, {"Return", kKeyReturn}, {"Backspace", kKeyBackspace},
        {"Delete", kKeyDelete},          {"Left", kKeyLeft},     {"Right", kKeyRight},
        {"Home", kKeyHome},              {"End", kKeyEnd},       {"A", kKeyA},
        {"Up", kKeyUp},                  {"Down", kKeyDown},     {"C", 'c'},
        {"X", 'x'},                      {"V", 'v'},
    };
    for (const auto& [known, code] : kNames) {
        if (name != known) continue;
        // C, X and V reach a tab only as Ctrl+C, Ctrl+X and Ctrl+V (copy, cut and paste); a plain
        // C stays the window's.
        if ((code == 'c' || code == 'x' || code == 'v') && (modifiers & kKeyControl) == 0) return std::nullopt;
        return docking::KeyEvent{code, {}, modifiers};
    }
    return std::nullopt;
}

PaneSheet::PaneSheet(std::string label, std::shared_ptr<ui_shell::WorkerPool> pool)
    : label_(std::move(label)), pool_(std::move(pool)) {}

// The tab goes: a dialog still open on its view closes with it, and the requests it still had
// for that view's fields are dropped unanswered. In a window's room the dialog only lets go of
// the view: the host, which bound it to the tab, finds the tab gone and closes it.
PaneSheet::~PaneSheet() {
    std::erase(bound_sheets(), this);
    configure::DialogHost* bound = host();
    if (!bound) return;
    if (room_->hosted) {
        room_->bound = nullptr;
        return;
    }
    if (bound->dialog().is_open())
        log::info(kPaneSheetLog, "[dvhost] '{}' went while its dialog was open -- closing", label_);
    unbind();
    (void)bound->dialog().take_requests();
}

void PaneSheet::use_room(std::shared_ptr<SheetRoom> room) {
    if (!room || room == room_ || shown()) return;
    unbind();
    room_ = std::move(room);
}

configure::DialogHost* PaneSheet::bind(ui_paint::FontSystem& fonts, const dataview_feed::FeedAdapter& adapter) {
    if (room_->bound && room_->bound != this && room_->host && room_->host->dialog().is_open()) {
        log::info(kPaneSheetLog, "[dvtab] '{}': Configure waits: the window's dialog edits another view", label_);
        return nullptr;
    }
    if (!room_->host) room_->host = std::make_unique<configure::DialogHost>(fonts, pool_, label_);
    ever_bound_ = true;
    if (room_->bound != this) {
        room_->bound = this;
        room_->host->set_label(label_);
        offered_revision_.reset();  // the dialog may hold another view's feed choices
    }
    if (std::ranges::find(bound_sheets(), this) == bound_sheets().end()) bound_sheets().push_back(this);
    // The previews are pipeline jobs keyed by the tab's own job key, like its builds.
    room_->host->set_preview_submit(chart_preview_key(adapter.request_key()), submit_chart_preview_job);
    return room_->host.get();
}

// The view goes (or moves to another window's room): a dialog still editing it closes, inner
// editors first, and lets go of it.
void PaneSheet::unbind() {
    configure::DialogHost* bound = host();
    if (!bound) return;
    for (int step = 0; step < 16 && bound->dialog().is_open(); ++step) bound->dialog().escape();
    room_->bound = nullptr;
}

// --- Input -----------------------------------------------------------------------------------

bool PaneSheet::press(dataview_pane::DataViewPane& pane, ui_paint::Point at, bool secondary, bool modifier,
                      ui_paint::FontSystem&) {
    pointer_ = at;
    sheet_press_ = open();
    if (sheet_press_) {
        // The sheet is modal: a press beside it still belongs to it, never to the pane below.
        if (!secondary) host()->dialog().press(at);
        return true;
    }
    // The clipboard is read once as the menu opens, never while it stays open.
    if (secondary) return pane.open_actions_menu(at.x, at.y, paste_probe_ && paste_probe_());
    press_modifier_ = modifier;
    pane.on_press(at.x, at.y, modifier);
    return true;
}

PaneSheet::Outcome PaneSheet::release(dataview_pane::DataViewPane& pane, dataview_feed::FeedAdapter& adapter,
                                      ui_paint::FontSystem& fonts) {
    Outcome out;
    if (!pointer_) return out;
    const ui_paint::Point at = *pointer_;
    if (std::exchange(sheet_press_, false)) {
        if (!open()) return out;
        out = apply(host()->dialog().release(at), pane, adapter);
        out.changed = true;
        return out;
    }
    const dataview_pane::DataViewPane::Release released = pane.on_release(at.x, at.y);
    out.changed = true;
    if (released.action) route(*released.action, pane, adapter, fonts, out);
    // A click on a column header sorts the view by that column's label (the leaf of its path).
    if (const auto* header = released.table ? std::get_if<table::HeaderClicked>(&*released.table) : nullptr) {
        const std::string_view path = header->column;
        const std::size_t cut = path.rfind(table::kPathSeparator);
        const std::uint64_t before = adapter.generation();
        adapter.sort_by_header(cut == std::string_view::npos ? path : path.substr(cut + 1), press_modifier_);
        // A feed card folds the sort into its presentation and builds again; an own view asks anew.
        out.submitted = adapter.generation() != before || !adapter.data_outbox().empty();
    }
    return out;
}

bool PaneSheet::move(dataview_pane::DataViewPane& pane, ui_paint::Point at) {
    pointer_ = at;
    if (open()) return host()->dialog().pointer_move(at);
    return pane.pointer_move(at.x, at.y);
}

bool PaneSheet::leave(dataview_pane::DataViewPane& pane) {
    pointer_.reset();
    if (open()) return host()->dialog().pointer_left();
    pane.cancel_gesture();
    return true;
}

bool PaneSheet::wheel(dataview_pane::DataViewPane& pane, ui_paint::Point at, float notches, bool zoom) {
    if (open()) {
        host()->dialog().wheel(at, notches);
        return true;
    }
    if (zoom) return pane.zoom_by(notches);
    // A notch moves three of the table's rows; a wheel turned away from the user scrolls up.
    const table::Table* table = pane.shown_table();
    const float row = table ? table->settings.row_height : 26.0f;
    return pane.on_wheel(-3.0f * row * notches, false);
}

bool PaneSheet::wheel_sideways(dataview_pane::DataViewPane& pane, ui_paint::Point, float lines) {
    if (open()) return false;
    // A line moves as far as three rows do, so both directions scroll at one pace.
    const table::Table* table = pane.shown_table();
    const float row = table ? table->settings.row_height : 26.0f;
    return pane.on_wheel(3.0f * row * lines, true);
}

PaneSheet::Outcome PaneSheet::key(dataview_pane::DataViewPane& pane, dataview_feed::FeedAdapter& adapter,
                                  const docking::KeyEvent& event) {
    Outcome out;
    if (open()) {
        configure::ConfigureDialog& dialog = host()->dialog();
        const bool control = (event.modifiers & kKeyControl) != 0;
        out.changed = true;
        if (!event.text.empty()) {
            if (dialog.wants_text()) dialog.insert_text(event.text);
        } else if (event.key == docking::kKeyEscape) {
            dialog.escape();
        } else if (event.key == kKeyReturn) {
            out = apply(dialog.enter(), pane, adapter);
            out.changed = true;
        } else if (event.key == kKeyBackspace) {
            if (dialog.wants_text()) dialog.backspace();
        } else if (event.key == kKeyDelete) {
            dialog.delete_key();
        } else if (event.key == kKeyA && control) {
            out.changed = dialog.select_all();
        } else if ((event.key == 'c' || event.key == 'x') && control) {
            const std::optional<std::string> text = event.key == 'c' ? dialog.copy_selection() : dialog.cut_selection();
            if (text) platform::set_clipboard_text(*text);
            out.changed = text.has_value();
        } else if (event.key == 'v' && control) {
            const std::optional<std::string> text = dialog.wants_text() ? platform::clipboard_text() : std::nullopt;
            if (text) dialog.insert_text(ui_edit::without_line_breaks(*text));
            out.changed = text.has_value();
        } else if (const std::optional<ui_edit::Motion> motion = caret_motion(event.key, control)) {
            out.changed = dialog.move_caret(*motion, (event.modifiers & kKeyShift) != 0);
        } else {
            out.changed = false;
        }
        return out;
    }
    // The filter row weighs typing against the pointer's hover on one clock: the pane's.
    const std::uint64_t now_ms = pane.input_clock_ms();
    if (!event.text.empty()) {
        out.changed = pane.filter_text(event.text, now_ms);
    } else if (event.key == docking::kKeyEscape) {
        out.changed = pane.on_escape();
    } else if (const std::optional<table::FilterKey> key = filter_key(event)) {
        out.changed = pane.filter_key(*key, now_ms);
    }
    return out;
}

// --- Outcomes --------------------------------------------------------------------------------

void PaneSheet::route(const dataview_pane::PaneAction& action, dataview_pane::DataViewPane& pane,
                      dataview_feed::FeedAdapter& adapter, ui_paint::FontSystem& fonts, Outcome& out) {
    using Kind = dataview_pane::PaneAction::Kind;
    log::debug(kPaneSheetLog, "[dvtab] '{}': {}", label_, dataview_pane::debug_text(action));
    switch (action.kind) {
        case Kind::kConfigure: open_configure(pane, adapter, fonts); return;
        case Kind::kShowChanges: adapter.set_show_changes(action.show_changes); return;
        // The pane asked its table for the fit already.
        case Kind::kFitColumns: return;
        default: out.action = action; return;
    }
}

void PaneSheet::open_configure(dataview_pane::DataViewPane& pane, dataview_feed::FeedAdapter& adapter,
                               ui_paint::FontSystem& fonts, bool follow) {
    configure::DialogHost* dialog = bind(fonts, adapter);
    if (!dialog) return;
    offer_feeds();
    if (source_of_) {
        dialog->open_on(pane, adapter, source_of_(follow));
        return;
    }
    configure_model::SourceRecord source = configure::source_record_of(adapter);
    if (follow && !source.address) source.unpicked |= 1u;
    dialog->open_on(pane, adapter, std::move(source));
}

PaneSheet::Outcome PaneSheet::apply(configure::ConfigureOutcome done, dataview_pane::DataViewPane& pane,
                                    dataview_feed::FeedAdapter& adapter) {
    Outcome out;
    // Cancel and Revert end inside the sheet: only Submit, Publish and Open feed come out.
    if (done.empty()) return out;
    auto* submit = std::get_if<configure_model::Outcome::Submit>(&done.outcome.form);
    if (submit && room_->hosted) {
        out.submit = DialogSubmit{std::move(submit->spec), std::move(submit->address), std::move(submit->presentation),
                                  std::move(done.table_options)};
        return out;
    }
    out.submitted = submit != nullptr;
    if (submit && apply_spec_ && !submit->address && !adapter.following()) {
        if (done.table_options) pane.set_table_options(*done.table_options);
        apply_spec_(std::move(submit->spec));
        return out;
    }
    out.request = host()->apply(std::move(done), pane, adapter);
    return out;
}

void PaneSheet::apply_submit(DialogSubmit submit, dataview_pane::DataViewPane& pane,
                             dataview_feed::FeedAdapter& adapter) {
    if (apply_spec_ && !submit.feed && !adapter.following()) {
        if (submit.table_options) pane.set_table_options(*submit.table_options);
        apply_spec_(std::move(submit.spec));
        return;
    }
    // Only a dialog that was opened hands out a Submit, so the room has its host.
    if (!room_->host) return;
    configure::ConfigureOutcome done;
    done.outcome.form = configure_model::Outcome::Submit{std::move(submit.spec), std::move(submit.feed),
                                                         std::move(submit.presentation)};
    done.table_options = std::move(submit.table_options);
    room_->host->set_label(label_);
    (void)room_->host->apply(std::move(done), pane, adapter);
}

// --- Frame -----------------------------------------------------------------------------------

bool PaneSheet::any_shown() {
    std::erase_if(bound_sheets(), [](const PaneSheet* sheet) { return sheet->room_->bound != sheet; });
    return std::ranges::any_of(bound_sheets(), [](const PaneSheet* sheet) { return sheet->shown(); });
}

bool PaneSheet::any_open() {
    std::erase_if(bound_sheets(), [](const PaneSheet* sheet) { return sheet->room_->bound != sheet; });
    return std::ranges::any_of(bound_sheets(), [](const PaneSheet* sheet) { return sheet->open(); });
}

bool PaneSheet::tick(float dt) { return host() && host()->dialog().tick(dt); }

void PaneSheet::pump(dataview_feed::FeedAdapter& adapter) {
    if (!host()) return;
    offer_feeds();
    if (!room_->hosted) host()->pump(adapter);
}

bool PaneSheet::exchange_owed() {
    const bool now_open = open();
    const bool turned = std::exchange(open_seen_, now_open) != now_open;
    if (!now_open && !turned) return false;  // most tabs, every pump: their room is not read
    if (!room_->hosted) return false;
    if (turned) return true;
    const configure::DialogHost* bound = host();
    return bound && bound->dialog().is_open() &&
           (!bound->dialog().model().requests().empty() || bound->dialog().model().preview_pending());
}

bool PaneSheet::offer_feeds() {
    if (!host() || !catalogue_ || offered_revision_ == catalogue_->revision()) return false;
    offered_revision_ = catalogue_->revision();
    host()->dialog().feeds_changed(catalogue_->choices());
    return true;
}

void PaneSheet::retheme() {
    if (room_->host) room_->host->dialog().retheme();
}

void PaneSheet::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const ui_paint::Rect& area, float pixel_scale,
                      ui_paint::FontSystem& fonts) {
    if (!shown()) return;
    // The sheet learns of a theme change from the theme it is painted with.
    const PaintedTheme painted{theme.clear, theme.text_word};
    if (painted_theme_ && *painted_theme_ != painted) retheme();
    painted_theme_ = painted;
    configure::ConfigureDialog& dialog = host()->dialog();
    dialog.set_pixel_scale(pixel_scale);
    dialog.layout(area, fonts);
    dialog.paint_sheet(sink, theme);
    dialog.paint_overlays(sink, theme);
}

}  // namespace velmar::velmar_client

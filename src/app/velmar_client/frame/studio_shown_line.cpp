/*
 * Describes in single text lines what the Studio, the hub transcript and the share room show, and
 * writes them to the debug log as they change. Controls appear as name@x,y with the centre of
 * their rectangle, and free text is escaped so that it stays within its quotes. Each line builder
 * returns an empty string when its view is not showing. StudioShownLog::log calls all three
 * builders and compares each line with the last one it kept.
 */
#include "app/velmar_client/frame/studio_shown_line.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "agentdata/sql_pane/pane.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "base/log.hpp"
#include "app/velmar_client/deck/pages.hpp"
#include "app/velmar_client/studio/main_deck.hpp"
#include "app/velmar_client/frame/studio_handover.hpp"
#include "app/velmar_client/studio/define_section.hpp"
#include "app/velmar_client/studio/studio_host.hpp"
#include "app/velmar_client/studio/sections.hpp"
#include "app/velmar_client/satellite/view_editor_window.hpp"
#include "app/velmar_client/cards/card_hosting.hpp"
#include "app/velmar_client/slots/share_room.hpp"
#include "feeds/wire_pane/wire_pane.hpp"
#include "hub/hub_pane/pane.hpp"
#include "hub/hub_pane/transcript_view.hpp"
#include "explorer/explorer_view/explorer.hpp"

namespace velmar::velmar_client {

namespace {

// One line a field: a line break or a quote in the editor's text would end the field early.
std::string shown_field(std::string_view text) {
    std::string out;
    // The backslash is escaped too, so a typed backslash followed by n stays distinct from a real
    // line break: the first becomes \\n and the second \n. A quote becomes \'.
    for (const char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\'' || c == '\\') out += {'\\', c};
        else out += c;
    }
    return out;
}

std::string_view shown_focus(sql_pane::PaneFocus focus) {
    switch (focus) {
        case sql_pane::PaneFocus::kEditor: return "editor";
        case sql_pane::PaneFocus::kResultTable: return "results";
        case sql_pane::PaneFocus::kResultFilter: return "filter";
        case sql_pane::PaneFocus::kRelationFilter: return "relations";
        case sql_pane::PaneFocus::kNone: break;
    }
    // Reached for kNone and for a value outside the enumerators.
    return "none";
}

// An empty rectangle means the control is not laid out and gives "none". Otherwise the centre is
// shifted by the origin and cut to whole numbers: origin 100,40 with a rectangle at 10,20 sized 80
// by 25 gives 150,72, from 150 and 72.5. Callers whose rectangles are already in window
// coordinates pass an empty origin.
std::string shown_centre(const ui_paint::Rect& rect, ui_paint::Point origin) {
    if (rect.width <= 0.0f || rect.height <= 0.0f) return "none";
    return fmt::format("{},{}", static_cast<int>(origin.x + rect.x + rect.width / 2),
                       static_cast<int>(origin.y + rect.y + rect.height / 2));
}

// A template's editor: the switch's mode and its buttons, the chart's nodes, a point on the text's
// first line and the status line's parse error, in the editor window's coordinates.
std::string template_shown(EditorWindow& window) {
    asset_editor::AssetEditor& editor = window.editor();
    const editor_panes::AgentDocView* view = editor.template_view();
    // Without a template view there is no mode switch or chart to read, so the fields below are
    // left out.
    if (view == nullptr) return " template=none";
    const ui_frames::EditPreview& mode_switch = view->mode_switch;
    // A mode other than Edit or Split prints as "preview".
    const std::string_view mode = mode_switch.mode() == ui_frames::EditPreviewMode::Edit    ? "edit"
                                  : mode_switch.mode() == ui_frames::EditPreviewMode::Split ? "split"
                                                                                             : "preview";
    const explorer::ExplorerMetrics& m = window.metrics();
    const std::optional<ui_paint::Rect> text = editor.editor_area(window.host(), m);
    // A strip 4 wide at the start of the first line, so its centre falls just inside the text.
    // With text at 50,30, padding 8 and line height 20, the strip starts at 58,38 and its centre
    // is 60,48. Without a text area the rectangle is empty and prints "none".
    const ui_paint::Rect first_line =
        text ? ui_paint::Rect{text->x + m.padding, text->y + m.padding, 4.0f, m.line_height} : ui_paint::Rect{};
    // error='' stands for no parse error.
    return fmt::format(" template={} nodes={} edit@{} split@{} preview@{} text@{} error='{}'", mode,
                       view->preview_chart.nodes().size(), shown_centre(mode_switch.edit_button.rect, {}),
                       shown_centre(mode_switch.split_button.rect, {}), shown_centre(mode_switch.preview_button.rect, {}),
                       shown_centre(first_line, {}), shown_field(editor.parse_error().value_or(std::string())));
}

}  // namespace

std::string studio_shown_line(App& app) {
    Deck* deck = root_deck(app);
    const std::optional<std::uint64_t> section = studio_section(app);
    // A deck in the middle of a switch, or showing another page, gives an empty line, so the
    // Studio is described only while it is the settled page.
    if (!deck || !section || deck->switching() || deck->current() != *section) return {};
    // The static_cast is valid because studio_section picked this page by a successful
    // dynamic_cast to StudioHost.
    auto& host = static_cast<StudioHost&>(deck->page(*section));
    const ui_paint::Point origin = deck->page_origin();
    // The host must be built before studio() is asked for.
    if (!host.built()) return {};
    Studio& studio = host.studio();
    // The tabs are written for every section; the branches below add the part of the current one
    // and return.
    std::string line = "[ui] studio";
    for (const StudioTab& tab : studio.tabs())
        line += fmt::format(" {}@{}", tab.label.text(), shown_centre(tab.button.rect, origin));
    if (studio.current() == StudioSection::kWire) {
        // The New Subscription button, and the create form with the views it offers.
        const wire_pane::WirePane& pane = studio.wire().pane;
        const wire_pane::WireForm& form = pane.form();
        // An open form that is not a subscription form is reported as "signal".
        const std::string_view kind = !form.is_open() ? "none"
                                      : form.kind() == wire_pane::FormKind::kSubscription ? "subscription"
                                                                                           : "signal";
        line += fmt::format(" | wire subscribe@{} form={} views={}", shown_centre(pane.subscription_button(), origin),
                            kind, form.views().size());
        // The first listed feed, the row menu's items with its "Cancel…", and an open confirmation.
        std::string items;
        // Ids are joined with "+", so items a and b read a+b. They are shown below only while the
        // menu is open, since the item list alone does not say so.
        for (const ui_core::MenuItem& item : pane.menu().items) items += (items.empty() ? "" : "+") + item.id;
        const auto& confirm = pane.confirmation();
        // A missing first row or cancel item becomes an empty rectangle through value_or, which
        // shown_centre prints as "none".
        line += fmt::format(" first@{} menu={} cancel@{} confirm={} selected={}", shown_centre(pane.row_rect(0).value_or(ui_paint::Rect{}), origin),
                            pane.menu().open && !items.empty() ? items : "none",
                            shown_centre(pane.menu_item_rect("cancel").value_or(ui_paint::Rect{}), origin),
                            !confirm ? "none"
                            : confirm->kind == wire_pane::PendingConfirm::Kind::kPublishNow ? "publish"
                                                                                             : "cancel",
                            pane.selected() ? shown_field(*pane.selected()) : std::string("none"));
        return line;
    }
    if (studio.current() == StudioSection::kDefine) {
        // The explorer's filter: its centre and width, whether it holds the keys, and its text.
        const explorer_view::Navigator& navigator = studio.define().explorer().navigator();
        // The two ends of the selection in the filter's text, printed as from-to.
        const auto [from, to] = navigator.filter_selection();
        line += fmt::format(" | define filter@{} width={} focus={} text='{}' selected={}-{}",
                            shown_centre(navigator.filter_rect(), origin), static_cast<int>(navigator.filter_rect().width),
                            navigator.filter_focused() ? "filter" : "none", shown_field(navigator.filter()), from, to);
        // The inspector's Edit or View button, and the asset editor's window with its sideways and downward scroll.
        const explorer_view::Explorer& explorer = studio.define().explorer();
        const auto action = explorer.inspector().action_button_rect(explorer.metrics());
        // The editor's slot is found by its SatelliteKind value. An empty slot, or a pane of
        // another type, gives a null window.
        auto* window = dynamic_cast<EditorWindow*>(tool_panes_of(app)[static_cast<std::size_t>(SatelliteKind::kEditor)].get());
        // `editing` implies that window is not null, so every read of the window below is guarded
        // by it.
        const bool editing = window != nullptr && window->editor().is_open();
        // Without an open editor the caret prints as 0:0 and the offsets as 0, so the fields stay
        // in place for whoever reads the line.
        const auto [caret_line, caret_column] =
            editing ? window->editor().body().cursor_line_column() : std::pair<std::uint64_t, std::uint64_t>{0, 0};
        line += fmt::format(" asset@{} action@{} editor={} hoff={} voff={} title='{}' pick='{}' first='{}' caret={}:{}",
                            shown_centre(navigator.first_asset_rect().value_or(ui_paint::Rect{}), origin),
                            shown_centre(action.value_or(ui_paint::Rect{}), origin),
                            editing ? "open" : "none", editing ? static_cast<int>(window->editor().horizontal_offset()) : 0,
                            editing ? static_cast<int>(window->editor().scroll_offset()) : 0,
                            editing ? shown_field(window->editor().title()) : std::string(),
                            shown_field(explorer.selection().value_or(std::string())),
                            shown_field(navigator.first_asset_label()), caret_line, caret_column);
        // The explorer's open menu: its item ids, and the row it was opened on.
        std::string menu_items;
        for (const ui_core::MenuItem& item : explorer.menu().items) menu_items += (menu_items.empty() ? "" : ",") + item.id;
        // menu_context may be empty or hold another kind of menu; in both cases row is null and
        // on='' is printed.
        const auto* row = explorer.menu_context() ? std::get_if<explorer_view::AssetRowMenu>(&*explorer.menu_context()) : nullptr;
        line += fmt::format(" rowmenu={} on='{}'", explorer.menu().open && !menu_items.empty() ? menu_items : "none",
                            shown_field(row ? row->id : std::string()));
        // Appended last because it is present only with an open editor; the fields before it keep
        // their order either way.
        if (editing) line += template_shown(*window);
        return line;
    }
    if (studio.current() == StudioSection::kRun) {
        // The agents the list holds, and the list itself once a frame laid it out.
        const agents_pane::AgentsPane& pane = studio.run().pane;
        std::string agents;
        for (const agents_pane::AgentRecord& record : pane.records()) agents += (agents.empty() ? "" : "+") + record.session_id;
        // The list's rectangle has the table library's own type, so its four numbers are repacked
        // below for shown_centre.
        const table::RectF list = pane.agent_list().rect;
        line += fmt::format(" | run agents={} list@{}", agents.empty() ? "none" : agents,
                            shown_centre({list.x, list.y, list.width, list.height}, origin));
        return line;
    }
    // A section without a branch of its own ends with just the tabs.
    if (studio.current() != StudioSection::kData) return line;
    sql_pane::SqlPane& pane = studio.data().pane;
    // The first shown row, under the result table's header.
    const ui_paint::Rect table = pane.table_rect();
    const table::TableSettings& settings = pane.result_table().settings;
    // The row starts below the header: a table at y 200 with a header of 24 and rows of 20 puts
    // the first row at 224 and its centre at 234.
    const ui_paint::Rect first_row{table.x, table.y + settings.header_row_height, table.width, settings.row_height};
    // The row dock's divider (its x) and the dock's width, while the dock stands beside the rows.
    const ui_paint::Rect dock = pane.dock_rect();
    // The divider is aimed at one unit left of the dock: origin 100 and dock x 600 give 699. The
    // second number is a width, so no origin is added to it.
    const std::string docked =
        dock.width > 0.0f ? fmt::format("{},{}", static_cast<int>(origin.x + dock.x - 1.0f), static_cast<int>(dock.width)) : "none";
    // The row positions depend on table_shown(), because first_row is computed from the settings
    // even when no table is on screen.
    line += fmt::format(" | sql tab={} focus={} editor@{} rows@{} first@{} delete@{} dock={} status='{}' filter='{}' text='{}' gen={}",
                        pane.current_tab() ? std::to_string(*pane.current_tab()) : "none", shown_focus(pane.focus()),
                        shown_centre(pane.control_rect(sql_pane::Control::kEditor), origin),
                        pane.table_shown() ? shown_centre(pane.table_rect(), origin) : "none",
                        pane.table_shown() ? shown_centre(first_row, origin) : "none",
                        shown_centre(pane.control_rect(sql_pane::Control::kDeleteRows), origin), docked,
                        shown_field(pane.status_text()),
                        shown_field(pane.result_filter_text()), shown_field(pane.editor_text()), pane.synced_generation());
    // The query tabs (their ids and centres, in the strip's order), the "+" after them, the rows
    // the result shows now (after its filter) and the filter strip's field the keys go to (none while
    // the strip is closed).
    std::string chips;
    for (const sql_pane::TabChip& chip : pane.tab_chips())
        chips += fmt::format("{}{}@{}", chips.empty() ? "" : "+", chip.id, shown_centre(chip.rect, origin));
    // The current tab's close mark (live once the pointer rested on the tab), the caret of the
    // tabs that did not fit with their count, and the first entry of an open menu.
    const sql_pane::TabChip* current = nullptr;
    // The current tab is recognised by its close mark having a width. Should several chips have
    // one, the last is used; with none, close@ prints "none".
    for (const sql_pane::TabChip& chip : pane.tab_chips())
        if (chip.close.width > 0.0f) current = &chip;
    // The caret has a position to report only when some titles did not fit in the strip.
    const bool caret = !pane.tab_strip().hidden_titles().empty();
    line += fmt::format(" strip={} close@{} closemark={} caret@{} hidden={} menu@{}", pane.tab_strip().animating() ? "moving" : "still",
                        current ? shown_centre(current->close, origin) : std::string("none"),
                        pane.tab_close_live() ? "live" : "idle",
                        caret ? shown_centre(pane.tab_strip().caret_rect(), origin) : std::string("none"),
                        pane.tab_strip().hidden_titles().size(),
                        pane.menu_open() && !pane.menu_items().empty() ? shown_centre(pane.menu_item_rect(0), origin)
                                                                        : std::string("none"));
    // The delete label is built from the selection count, so picked and deletes agree within a
    // line.
    line += fmt::format(" chips={} newtab@{} shown={} filterbox@{} picked={} deletes='{}'", chips.empty() ? "none" : chips,
                        shown_centre(pane.control_rect(sql_pane::Control::kNewTab), origin),
                        pane.table_shown() ? pane.shown_row_count() : 0,
                        shown_centre(pane.control_rect(sql_pane::Control::kFilter), origin), pane.selected_rows().size(),
                        shown_field(sql_pane::delete_rows_label(pane.selected_rows().size())));
    // The row dock's first value in view: where it stands and which of the record's values it is.
    const std::vector<ui_paint::Rect>& values = pane.dock_field_rects();
    // A height of 0 marks a value out of view. The index counts those as well: heights 0, 0, 18
    // give value=2. With no value in view the line says value=-1.
    const auto first_value = std::ranges::find_if(values, [](const ui_paint::Rect& value) { return value.height > 0.0f; });
    line += first_value == values.end()
                ? std::string(" values@none value=-1")
                : fmt::format(" values@{} value={}", shown_centre(*first_value, origin), first_value - values.begin());
    return line;
}

std::string hub_shown_line(App& app) {
    Deck* deck = root_deck(app);
    // Page 0 is the dashboards and has no page object to fetch, and the upper bound is checked
    // before deck->page() is called.
    if (!deck || deck->switching() || deck->current() == 0 || deck->current() > deck->page_count()) return {};
    auto* hub = dynamic_cast<HubHost*>(&deck->page(deck->current()));
    if (!hub) return {};
    const hub_pane::TranscriptView* transcript = hub->pane().transcript();
    if (!transcript) return {};
    // The events whose id shows in full: a press there opens the Event window.
    const ui_paint::Point origin = deck->page_origin();
    std::string line = "[ui] hub ids";
    // A transcript without links still gives the bare "[ui] hub ids", which differs from the empty
    // line that stands for no transcript.
    for (const auto& [item, rect] : transcript->id_links()) line += fmt::format(" {}@{}", item, shown_centre(rect, origin));
    return line;
}

std::string share_shown_line(App& app) {
    const ShareRoom* room = share_room_of(app);
    if (!room || !room->view().is_open()) return {};
    const access_pane::ShareView& view = room->view();
    std::string rows, levels, toggles;
    // rows= lists every row's key, while the positions below cover only the cells now visible, so
    // a row scrolled out of view has a key but no position.
    for (const access_pane::ShareRow& row : view.rows()) rows += (rows.empty() ? "" : ",") + row.key;
    for (const access_pane::VisibleCell& cell : view.list().visible_cells()) {
        // A cell carries the index of its row in view.rows(), which supplies the key and says
        // whether the row has a level cell or a toggle.
        const access_pane::ShareRow& row = view.rows()[cell.row];
        if (row.level_cell) levels += fmt::format(" {}@{}", row.key, shown_centre(cell.level_cell, {}));
        if (row.toggle) toggles += fmt::format(" {}@{}", row.key, shown_centre(cell.toggle, {}));
    }
    // Each entry in levels and toggles brings its own leading space, so the format string has none
    // before them.
    return fmt::format("[ui] share rows={} menu={} done@{} levels{} | toggles{}", rows.empty() ? "none" : rows,
                       view.level_menu() ? "open" : "none", shown_centre(room->hits().done, {}), levels, toggles);
}

void StudioShownLog::log(App& app) {
    constexpr std::string_view kUiLog = "velmar_client::ui";
    // The level is checked before the lines are built, so that work is skipped when debug logging
    // is off.
    if (!log::enabled(log::Level::kDebug, kUiLog)) return;
    // An empty line is neither logged nor kept. Leaving the Studio and coming back to the same
    // state therefore writes nothing new.
    if (std::string line = studio_shown_line(app); !line.empty() && line != last_) {
        log::debug(kUiLog, "{}", line);
        last_ = std::move(line);
    }
    if (std::string line = hub_shown_line(app); !line.empty() && line != last_hub_) {
        log::debug(kUiLog, "{}", line);
        last_hub_ = std::move(line);
    }
    // Here an empty line does count as a change, so that closing the share room is logged. Storing
    // the empty line keeps "share closed" from repeating on each later call, and makes reopening
    // the same room log its line again.
    if (std::string line = share_shown_line(app); line != last_share_) {
        if (!line.empty()) log::debug(kUiLog, "{}", line);
        else log::debug(kUiLog, "[ui] share closed");
        last_share_ = std::move(line);
    }
}

}  // namespace velmar::velmar_client

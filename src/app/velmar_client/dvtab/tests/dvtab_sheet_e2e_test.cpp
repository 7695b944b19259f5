// The configure sheet end to end: the real client on SDL's offscreen driver opens the first
// dashboard flat; a right click on the data view opens its actions menu, a Ctrl+wheel over it zooms
// the view under it and Escape closes it; a
// click on the more button opens the "Configure view" sheet over the whole window, whose field
// catalogue the flat view answers and whose Source offers the feeds the wire slot lists, and a
// click on its Cancel closes it again without touching the view. A second run opens the sheet by
// the actions menu's "Configure…", carries a field over the Fields tab's selected list (a gap opens
// where it would land and closes when it is let go off the list), takes a field out of the view
// there and submits: the pane shows the view without it. A third points the view at a feed on the Data tab:
// it follows the feed and shows the rows of its fire. A fourth turns on "Show leaf rows" by its caption
// on the Data tab and submits: the view is asked for with its leaf rows. All four run in a
// 1280 x 800 window.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <string>

#include "app/velmar_client/dvtab/dv_tab.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/feed_catalogue.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;
namespace shell = velmar::ui_shell_gfx;

namespace {

struct SheetRunSeen {
    bool timed_out = false;
    bool flat = false;
    bool sheet_opened = false;
    bool sheet_centred_on_window = false;
    bool sheet_wider_than_pane = false;
    bool sheet_closed = false;
    bool menu_opened = false, menu_closed = false;
    float zoom_before = 0.0f, zoom_under_menu = 0.0f;
    bool menu_open_after_zoom = false;
    bool catalogue_loaded = false;
    std::size_t feed_channels = 0, feed_entries = 0, listed_entries = 0;
    bool feeds_as_listed = false;
    int step_at_timeout = -1;
    std::uint64_t view_changes_before = 0, view_changes_after = 0;
    std::optional<dataview::DataViewSpec> spec_before, spec_after;
};

// The pane's rectangles are its tab's own; the tab stands at `origin` in the window. The open
// sheet's are the window's already.
ui_paint::Rect in_window(ui_paint::Rect local, ui_paint::Point origin) {
    return {local.x + origin.x, local.y + origin.y, local.width, local.height};
}

// Whether the sheet's frame is centred on the window (within a pixel).
bool centred_on(const configure::ConfigureDialog& dialog, float width, float height) {
    const ui_paint::Rect frame = dialog.sheet().frame_rect({0.0f, 0.0f, width, height}).frame;
    const float dx = frame.x + frame.width / 2.0f - width / 2.0f, dy = frame.y + frame.height / 2.0f - height / 2.0f;
    return dx * dx + dy * dy <= 1.0f && frame.x >= 0.0f && frame.y >= 0.0f;
}

void push_sheet_right_click(std::uint32_t window, ui_paint::Rect target) {
    for (bool down : {true, false})
        offscreen_client::push_button(window, SDL_BUTTON_RIGHT, down, static_cast<int>(target.x + target.width / 2.0f),
                                      static_cast<int>(target.y + target.height / 2.0f));
}

void push_sheet_click(std::uint32_t window, ui_paint::Rect target) {
    offscreen_client::push_left_click(window, static_cast<int>(target.x + target.width / 2.0f),
                                      static_cast<int>(target.y + target.height / 2.0f));
}

// The first data-view tab of the docked dashboard that its pane shows, once built. Always the
// first, never the first built: the views finish their first builds in any order, and a step
// that aimed at one view must read the next state from that view, not from one built since.
const DvTab* data_view_tab(dashboard_view::Stage& stage, ui_paint::Point& origin) {
    dashboard_view::Panel& flat = stage.panels()[*stage.viewer().selected];
    for (const docking::PanelId id : flat.surface->pane_ids()) {
        auto* pane = dynamic_cast<tabpane::TabPane*>(flat.surface->content_of(id));
        const std::optional<std::string> shown = pane ? pane->selected_instance() : std::nullopt;
        if (!shown) continue;
        const DvTab* found = nullptr;
        pane->visit_components([&](std::string_view instance, tabpane::Component& component) {
            if (instance == *shown) found = dynamic_cast<DvTab*>(&component);
        });
        if (!found) continue;
        // Laid out in the window (the docked page drew it last), not at the ring's origin.
        if (!found->pane().current_build() || pane->content_rect().x <= 60.0f) return nullptr;
        origin = {pane->content_rect().x, pane->content_rect().y};
        return found;
    }
    return nullptr;
}

// Steps: wait for the ring, dock the first dashboard flat, click the more button once the pane
// is laid out, click Cancel once the sheet stands open, end when it closed.
class SheetDriver final : public offscreen_client::ForwardingClient {
public:
    SheetDriver(std::unique_ptr<ClientApp> client, SheetRunSeen& seen) : ForwardingClient(std::move(client)), seen_(seen) {
        started_ = std::chrono::steady_clock::now();
    }

private:
    enum class Step { kRing, kFlat, kMenu, kMenuZoom, kMenuClosed, kConfigure, kCancel };

    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        if (out_of_time(seen_, step_, started_, 110s)) return;
        if (windows_of(app).empty()) return;
        DashboardWindow& root = windows_of(app).front();
        // The loop draws only when asked: every step wants the next frame.
        root.redraw.emplace_back("deadline");
        auto* viewer = dynamic_cast<RootViewer*>(root.viewer.get());
        if (!viewer || viewer->panel_count() == 0 || frames_ < 10) return;
        dashboard_view::Stage& stage = viewer->stage();
        const auto window = static_cast<std::uint32_t>(root.window_id);

        if (step_ == Step::kRing) {
            stage.select_panel(0);
            // Docked at once: the run is about the pane, not the zoom's motion.
            stage.viewer().zoom().blend.duration_ms = 0.0;
            step_ = Step::kFlat;
            return;
        }
        if (!stage.is_flat() || !stage.viewer().selected) return;
        seen_.flat = true;
        ui_paint::Point origin{};
        const DvTab* tab = data_view_tab(stage, origin);
        if (!tab) return;
        const dataview_pane::DataViewPane& pane = tab->pane();
        const PaneSheet& sheet = tab->sheet();
        switch (step_) {
            case Step::kFlat: {
                const ui_paint::Rect table = in_window(pane.table_rect(), origin);
                if (table.width <= 0.0f) return;
                // The pointer over the table first, so that keys reach this view.
                const ui_paint::Rect spot{table.x + 40.0f, table.y + 40.0f, 2.0f, 2.0f};
                offscreen_client::push_motion(window, static_cast<int>(spot.x), static_cast<int>(spot.y));
                push_sheet_right_click(window, spot);
                step_ = Step::kMenu;
                return;
            }
            case Step::kMenu:
                // Asked once: the press aims at the table where the docked page drew it.
                if (!pane.actions_menu().open) return;
                seen_.menu_opened = true;
                seen_.zoom_before = pane.zoom();
                // The wheel reads the held modifiers from the keyboard state, as a held Ctrl sets it.
                SDL_SetModState(KMOD_LCTRL);
                offscreen_client::push_wheel(window, 1);
                step_ = Step::kMenuZoom;
                return;
            case Step::kMenuZoom:
                if (pane.zoom() == seen_.zoom_before) return;
                SDL_SetModState(KMOD_NONE);
                seen_.zoom_under_menu = pane.zoom();
                seen_.menu_open_after_zoom = pane.actions_menu().open;
                offscreen_client::push_key_tap(window, SDLK_ESCAPE);
                step_ = Step::kMenuClosed;
                return;
            case Step::kMenuClosed: {
                if (pane.actions_menu().open) return;
                seen_.menu_closed = true;
                const ui_paint::Rect more = in_window(pane.more_button_rect(), origin);
                if (more.width <= 0.0f || more.x < 0.0f) return;
                seen_.view_changes_before = pane.view_change_count();
                if (pane.current_build()) seen_.spec_before = pane.current_build()->spec;
                push_sheet_click(window, more);
                step_ = Step::kConfigure;
                return;
            }
            case Step::kConfigure: {
                const configure::ConfigureDialog* dialog = sheet.dialog();
                if (!dialog || !dialog->is_open() || dialog->sheet().progress < 1.0f) return;
                if (!dialog->fields_panel().model().loaded()) return;
                seen_.catalogue_loaded = true;
                const configure_model::FeedCatalogue& feeds = dialog->model().catalogue();
                seen_.feed_channels = feeds.channels.size();
                seen_.feed_entries = feeds.entries.size();
                seen_.listed_entries = feed_catalogue_of(app)->choices().entries.size();
                seen_.feeds_as_listed = feeds == feed_catalogue_of(app)->choices();
                const ui_paint::Rect cancel = dialog->cancel_button().rect;
                if (cancel.width <= 0.0f) return;
                seen_.sheet_opened = true;
                seen_.sheet_centred_on_window = centred_on(*dialog, 1280.0f, 800.0f);
                seen_.sheet_wider_than_pane = dialog->sheet().frame_rect({0, 0, 1280, 800}).frame.width > pane.rect.width;
                push_sheet_click(window, cancel);
                step_ = Step::kCancel;
                return;
            }
            case Step::kCancel:
                if (sheet.open()) return;
                seen_.sheet_closed = true;
                seen_.view_changes_after = pane.view_change_count();
                if (pane.current_build()) seen_.spec_after = pane.current_build()->spec;
                done_ = true;
                return;
            case Step::kRing: return;
        }
    }

    SheetRunSeen& seen_;
    Step step_ = Step::kRing;
    std::chrono::steady_clock::time_point started_;
};


// A person's edit, end to end: a right click on the view and the menu's "Configure…" open the
// sheet, the Fields tab's remove button takes the view's first column out of the draft, Submit
// closes the sheet, and the pane shows a view without that column. Over the whole window the
// Fields tab keeps its selected list beside the available one.
struct EditRunSeen {
    bool timed_out = false;
    int step_at_timeout = -1;
    bool menu_opened = false, fields_tab = false, removed_from_draft = false, sheet_closed = false, view_changed = false;
    bool gap_opened = false, gap_closed = false;
    float selected_list_width = 0.0f;
    bool still_listed = true;
    std::string removed_id;
    std::optional<dataview::DataViewSpec> spec_before, spec_after;
};

bool lists_field(const dataview::DataViewSpec& spec, std::string_view id) {
    for (const auto* list : {&spec.row_groupings, &spec.column_groupings, &spec.columns, &spec.pivot_columns})
        for (const dataview::FieldSpec& field : *list)
            if (field.id == id) return true;
    return false;
}

class EditDriver final : public offscreen_client::ForwardingClient {
public:
    EditDriver(std::unique_ptr<ClientApp> client, EditRunSeen& seen) : ForwardingClient(std::move(client)), seen_(seen) {
        started_ = std::chrono::steady_clock::now();
    }

private:
    enum class Step { kRing, kFlat, kMenu, kConfigure, kFieldsTab, kCarried, kOffTheList, kHover, kRemoved, kSubmitted };

    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        if (out_of_time(seen_, step_, started_, 110s)) return;
        if (windows_of(app).empty()) return;
        DashboardWindow& root = windows_of(app).front();
        root.redraw.emplace_back("deadline");
        auto* viewer = dynamic_cast<RootViewer*>(root.viewer.get());
        if (!viewer || viewer->panel_count() == 0 || frames_ < 10) return;
        dashboard_view::Stage& stage = viewer->stage();
        const auto window = static_cast<std::uint32_t>(root.window_id);

        if (step_ == Step::kRing) {
            stage.select_panel(0);
            stage.viewer().zoom().blend.duration_ms = 0.0;
            step_ = Step::kFlat;
            return;
        }
        if (!stage.is_flat() || !stage.viewer().selected) return;
        ui_paint::Point origin{};
        const DvTab* tab = data_view_tab(stage, origin);
        if (!tab) return;
        const dataview_pane::DataViewPane& pane = tab->pane();
        const PaneSheet& sheet = tab->sheet();
        const configure::ConfigureDialog* dialog = sheet.dialog();
        switch (step_) {
            case Step::kFlat: {
                const ui_paint::Rect table = in_window(pane.table_rect(), origin);
                if (table.width <= 0.0f) return;
                seen_.spec_before = pane.current_build()->spec;
                const ui_paint::Rect spot{table.x + 40.0f, table.y + 40.0f, 2.0f, 2.0f};
                offscreen_client::push_motion(window, static_cast<int>(spot.x), static_cast<int>(spot.y));
                push_sheet_right_click(window, spot);
                step_ = Step::kMenu;
                return;
            }
            case Step::kMenu: {
                if (!pane.actions_menu().open) return;
                seen_.menu_opened = true;
                const std::vector<ui_core::MenuItem>& items = pane.actions_menu().items;
                for (std::size_t index = 0; index < items.size(); ++index) {
                    if (items[index].id != "configure") continue;
                    const ui_paint::Rect entry = in_window(pane.menu_entry_rect(index), origin);
                    if (entry.width <= 0.0f) return;
                    offscreen_client::push_motion(window, static_cast<int>(entry.x + entry.width / 2.0f),
                                                  static_cast<int>(entry.y + entry.height / 2.0f));
                    push_sheet_click(window, entry);
                    step_ = Step::kConfigure;
                }
                return;
            }
            case Step::kConfigure: {
                if (!dialog || !dialog->is_open() || dialog->sheet().progress < 1.0f) return;
                if (!dialog->fields_panel().model().loaded()) return;
                push_sheet_click(window, dialog->tab_buttons()[1].rect);
                step_ = Step::kFieldsTab;
                return;
            }
            case Step::kFieldsTab: {
                if (!dialog || dialog->active_tab() != configure_model::Tab::kFields) return;
                seen_.fields_tab = true;
                const configure::FieldsPanel& fields = dialog->fields_panel();
                for (const dataview::DraftSection& section : fields.model().sections()) {
                    if (section.list != dataview::FieldList::kColumns || section.entries.size() < 2) continue;
                    const ui_paint::Rect row = fields.selected_row_rect(section.list, 0);
                    if (row.width <= 0.0f) return;
                    seen_.selected_list_width = row.width;
                    seen_.removed_id = section.entries.front().id;
                    const ui_paint::Rect second = fields.selected_row_rect(section.list, 1);
                    if (second.width <= 0.0f) return;
                    // The first entry pressed and carried up into its own upper half: the gap
                    // opens at the top of the section, so the second entry moves one row down.
                    second_top_ = second.y;
                    row_height_ = second.height;
                    carry_x_ = static_cast<int>(row.x + row.width / 2.0f);
                    const int middle = static_cast<int>(row.y + row.height / 2.0f);
                    offscreen_client::push_motion(window, carry_x_, middle);
                    offscreen_client::push_left_button(window, true, carry_x_, middle);
                    offscreen_client::push_motion(window, carry_x_, static_cast<int>(row.y + 3.0f));
                    step_ = Step::kCarried;
                }
                return;
            }
            case Step::kCarried: {
                const configure::FieldsPanel& fields = dialog->fields_panel();
                if (fields.selected_row_rect(dataview::FieldList::kColumns, 1).y < second_top_ + row_height_ - 0.5f) return;
                seen_.gap_opened = true;
                offscreen_client::push_motion(window, carry_x_, static_cast<int>(fields.selected_rect().y - 6.0f));
                step_ = Step::kOffTheList;
                return;
            }
            case Step::kOffTheList: {
                // Off the list the gap closes; let go there, the drag places nothing.
                const configure::FieldsPanel& fields = dialog->fields_panel();
                if (fields.selected_row_rect(dataview::FieldList::kColumns, 1).y > second_top_ + 0.5f) return;
                seen_.gap_closed = true;
                offscreen_client::push_left_button(window, false, carry_x_, static_cast<int>(fields.selected_rect().y - 6.0f));
                const ui_paint::Rect row = fields.selected_row_rect(dataview::FieldList::kColumns, 0);
                offscreen_client::push_motion(window, static_cast<int>(row.x + row.width / 2.0f),
                                              static_cast<int>(row.y + row.height / 2.0f));
                step_ = Step::kHover;
                return;
            }
            case Step::kHover: {
                const ui_paint::Rect remove = dialog->fields_panel().remove_button();
                if (remove.width <= 0.0f) return;
                push_sheet_click(window, remove);
                step_ = Step::kRemoved;
                return;
            }
            case Step::kRemoved: {
                seen_.still_listed = false;
                for (const dataview::DraftSection& section : dialog->fields_panel().model().sections())
                    for (const dataview::SectionEntry& entry : section.entries)
                        if (entry.id == seen_.removed_id) seen_.still_listed = true;
                if (seen_.still_listed) return;
                if (!dialog->can_submit()) return;
                seen_.removed_from_draft = true;
                push_sheet_click(window, dialog->submit_button().rect);
                step_ = Step::kSubmitted;
                return;
            }
            case Step::kSubmitted:
                if (sheet.open()) return;
                seen_.sheet_closed = true;
                if (!pane.current_build() || lists_field(pane.current_build()->spec, seen_.removed_id)) return;
                seen_.view_changed = true;
                seen_.spec_after = pane.current_build()->spec;
                done_ = true;
                return;
            case Step::kRing: return;
        }
    }

    EditRunSeen& seen_;
    Step step_ = Step::kRing;
    float second_top_ = 0.0f, row_height_ = 0.0f;
    int carry_x_ = 0;
    std::chrono::steady_clock::time_point started_;
};

// A person points a view at a feed: on the sheet's Data tab "A feed" shows the first channel's
// topics, a click picks one, Submit closes the sheet, and the view follows the feed on the offline
// wire feed and shows the rows of its fire.
struct FeedRunSeen {
    bool timed_out = false;
    int step_at_timeout = -1;
    bool feed_mode = false, topic_picked = false, sheet_closed = false, fed = false;
    std::optional<dataview::FeedAddress> picked;
    std::optional<dataview::FeedAddress> followed;
    std::string footer;  // the sheet's footer line once the topic is picked
    std::uint64_t rows = 0;
};

class FeedDriver final : public offscreen_client::ForwardingClient {
public:
    FeedDriver(std::unique_ptr<ClientApp> client, FeedRunSeen& seen) : ForwardingClient(std::move(client)), seen_(seen) {
        started_ = std::chrono::steady_clock::now();
    }

private:
    enum class Step { kRing, kFlat, kConfigure, kFeedMode, kTopic, kSubmitted };

    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        if (out_of_time(seen_, step_, started_, 110s)) return;
        if (windows_of(app).empty()) return;
        DashboardWindow& root = windows_of(app).front();
        root.redraw.emplace_back("deadline");
        auto* viewer = dynamic_cast<RootViewer*>(root.viewer.get());
        if (!viewer || viewer->panel_count() == 0 || frames_ < 10) return;
        dashboard_view::Stage& stage = viewer->stage();
        const auto window = static_cast<std::uint32_t>(root.window_id);

        if (step_ == Step::kRing) {
            stage.select_panel(0);
            stage.viewer().zoom().blend.duration_ms = 0.0;
            step_ = Step::kFlat;
            return;
        }
        if (!stage.is_flat() || !stage.viewer().selected) return;
        ui_paint::Point origin{};
        const DvTab* tab = data_view_tab(stage, origin);
        if (!tab) return;
        const dataview_pane::DataViewPane& pane = tab->pane();
        const PaneSheet& sheet = tab->sheet();
        const configure::ConfigureDialog* dialog = sheet.dialog();
        switch (step_) {
            case Step::kFlat: {
                const ui_paint::Rect more = in_window(pane.more_button_rect(), origin);
                if (more.width <= 0.0f || more.x < 0.0f) return;
                push_sheet_click(window, more);
                step_ = Step::kConfigure;
                return;
            }
            case Step::kConfigure: {
                if (!dialog || !dialog->is_open() || dialog->sheet().progress < 1.0f) return;
                if (dialog->model().catalogue().entries.empty()) return;
                push_sheet_click(window, dialog->source_section().segments().segment_rect(1));
                step_ = Step::kFeedMode;
                return;
            }
            case Step::kFeedMode: {
                const configure::SourceSection& source = dialog->source_section();
                if (source.mode() != configure_model::SourceMode::kAFeed) return;
                seen_.feed_mode = true;
                for (const configure::TopicRow& row : source.rows()) {
                    if (row.ended || row.button.rect.width <= 0.0f) continue;
                    seen_.picked = row.address;
                    push_sheet_click(window, row.button.rect);
                    step_ = Step::kTopic;
                    return;
                }
                return;
            }
            case Step::kTopic: {
                const dataview::FeedAddress* chosen = configure_model::chosen_address(dialog->model().source_choice());
                if (!chosen || *chosen != *seen_.picked) return;
                if (!dialog->can_submit()) return;
                seen_.topic_picked = true;
                // The footer line is rebuilt with the sheet's labels at its next layout.
                seen_.footer = dialog->footer_status().text;
                if (!dialog->footer_status().notice && ++footer_waits_ < 30) return;
                push_sheet_click(window, dialog->submit_button().rect);
                step_ = Step::kSubmitted;
                return;
            }
            case Step::kSubmitted: {
                if (sheet.open()) return;
                seen_.sheet_closed = true;
                const FeedCardInfo info = tab->feed_card_info();
                if (!tab->fed() || !info.feed_spec || pane.row_count() == 0) return;
                seen_.fed = true;
                seen_.followed = info.address;
                seen_.rows = pane.row_count();
                done_ = true;
                return;
            }
            case Step::kRing: return;
        }
    }

    FeedRunSeen& seen_;
    int footer_waits_ = 0;
    Step step_ = Step::kRing;
    std::chrono::steady_clock::time_point started_;
};

// A person turns on "Show leaf rows" on the sheet's Data tab by clicking its caption, not its box,
// and submits: the view is asked for again with its leaf rows. The run also reads the tab's top
// block as the window lays it out: the name across the tab, the type box under it with Load
// Defaults and the switches on its row.
struct LeafRunSeen {
    bool timed_out = false;
    int step_at_timeout = -1;
    bool types_arrived = false, toggled = false, sheet_closed = false, rebuilt = false;
    bool leaves_before = false, leaves_after = false;
    float tab_width = 0.0f, name_width = 0.0f, type_width = 0.0f, defaults_offset = 0.0f;
    float name_y = 0.0f, type_y = 0.0f, switch_y = 0.0f;
    std::string waiting;  // what the step under way waits for
};

class LeafRowsDriver final : public offscreen_client::ForwardingClient {
public:
    LeafRowsDriver(std::unique_ptr<ClientApp> client, LeafRunSeen& seen) : ForwardingClient(std::move(client)), seen_(seen) {
        started_ = std::chrono::steady_clock::now();
    }

private:
    enum class Step { kRing, kFlat, kConfigure, kToggled, kSubmitted };

    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        if (out_of_time(seen_, step_, started_, 110s)) return;
        if (windows_of(app).empty()) return;
        DashboardWindow& root = windows_of(app).front();
        root.redraw.emplace_back("deadline");
        auto* viewer = dynamic_cast<RootViewer*>(root.viewer.get());
        if (!viewer || viewer->panel_count() == 0 || frames_ < 10) return;
        dashboard_view::Stage& stage = viewer->stage();
        const auto window = static_cast<std::uint32_t>(root.window_id);

        if (step_ == Step::kRing) {
            stage.select_panel(0);
            stage.viewer().zoom().blend.duration_ms = 0.0;
            step_ = Step::kFlat;
            return;
        }
        if (!stage.is_flat() || !stage.viewer().selected) return;
        ui_paint::Point origin{};
        const DvTab* tab = data_view_tab(stage, origin);
        if (!tab) return;
        const dataview_pane::DataViewPane& pane = tab->pane();
        const PaneSheet& sheet = tab->sheet();
        const configure::ConfigureDialog* dialog = sheet.dialog();
        switch (step_) {
            case Step::kFlat: {
                const ui_paint::Rect more = in_window(pane.more_button_rect(), origin);
                if (more.width <= 0.0f || more.x < 0.0f || !pane.current_build()) return;
                seen_.leaves_before = pane.current_build()->spec.include_leaves;
                push_sheet_click(window, more);
                step_ = Step::kConfigure;
                return;
            }
            case Step::kConfigure: {
                seen_.waiting = !dialog || !dialog->is_open() ? "the sheet to open" : "the sheet to stand open";
                if (!dialog || !dialog->is_open() || dialog->sheet().progress < 1.0f) return;
                const configure::DataTab& data = dialog->data_tab();
                // The switches are laid out once the types are in and the labels are shaped.
                seen_.waiting = "the types (type box: '" +
                                (data.type_value() ? std::string(data.type_value()->text()) : std::string()) + "')";
                if (!data.type_value() || data.type_value()->text() == configure::kLoadingTypes) return;
                seen_.waiting = "the switches to be laid out";
                if (data.leaf_rows().button.rect.width <= 13.0f) return;
                seen_.types_arrived = true;
                seen_.tab_width = data.rect.width;
                seen_.name_width = data.name_rect().width;
                seen_.type_width = data.type_rect().width;
                seen_.defaults_offset = data.load_defaults().rect.x - data.rect.x;
                seen_.name_y = data.name_rect().y;
                seen_.type_y = data.type_rect().y;
                seen_.switch_y = data.leaf_rows().button.rect.y;
                // On the caption, well past the box.
                const ui_paint::Rect band = data.leaf_rows().button.rect;
                offscreen_client::push_left_click(window, static_cast<int>(band.x + band.width - 8.0f),
                                                  static_cast<int>(band.y + band.height / 2.0f));
                step_ = Step::kToggled;
                return;
            }
            case Step::kToggled: {
                if (!dialog || dialog->model().draft().include_leaves == seen_.leaves_before) return;
                seen_.toggled = true;
                if (!dialog->can_submit()) return;
                push_sheet_click(window, dialog->submit_button().rect);
                step_ = Step::kSubmitted;
                return;
            }
            case Step::kSubmitted: {
                if (sheet.open()) return;
                seen_.sheet_closed = true;
                if (!pane.current_build() || pane.current_build()->spec.include_leaves == seen_.leaves_before) return;
                seen_.rebuilt = true;
                seen_.leaves_after = pane.current_build()->spec.include_leaves;
                done_ = true;
                return;
            }
            case Step::kRing: return;
        }
    }

    LeafRunSeen& seen_;
    Step step_ = Step::kRing;
    std::chrono::steady_clock::time_point started_;
};

}  // namespace

TEST(ConfigureSheetEndToEnd, MoreButtonOpensTheSheetOverTheWindowAndCancelClosesIt) {
    SheetRunSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "configure sheet e2e", 1280, 800, "velmar-sheet-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<SheetDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_FALSE(seen.timed_out) << "flat " << seen.flat << ", menu " << seen.menu_opened << seen.menu_closed
                                 << ", sheet opened " << seen.sheet_opened << ", stuck at step " << seen.step_at_timeout;
    EXPECT_TRUE(seen.menu_opened);
    // Ctrl+wheel over the open menu zooms the view one step and leaves the menu open.
    EXPECT_NEAR(seen.zoom_under_menu, seen.zoom_before * 1.1f, 0.01f);
    EXPECT_TRUE(seen.menu_open_after_zoom);
    EXPECT_TRUE(seen.menu_closed) << "Escape reaches the flat view's pane";
    EXPECT_TRUE(seen.catalogue_loaded) << "the sheet's look-ups are answered";
    // The offline wire lists published views: the Source offers them, not "No channels are listed yet."
    EXPECT_GT(seen.feed_channels, 0u);
    EXPECT_GT(seen.feed_entries, 0u);
    EXPECT_TRUE(seen.feeds_as_listed) << seen.feed_entries << " offered, " << seen.listed_entries << " listed";
    EXPECT_TRUE(seen.sheet_opened);
    EXPECT_TRUE(seen.sheet_centred_on_window) << "the sheet stands over the window, not the pane";
    EXPECT_TRUE(seen.sheet_wider_than_pane);
    EXPECT_TRUE(seen.sheet_closed);
    // Cancel leaves the view as it was.
    EXPECT_EQ(seen.view_changes_after, seen.view_changes_before);
    ASSERT_TRUE(seen.spec_before);
    EXPECT_EQ(seen.spec_after, seen.spec_before);
}

TEST(ConfigureSheetEndToEnd, TheMenusConfigureOpensTheSheetAndAFieldRemovedThereLeavesTheShownView) {
    EditRunSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "configure edit e2e", 1280, 800, "velmar-sheet-edit-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<EditDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_FALSE(seen.timed_out) << "menu " << seen.menu_opened << ", fields tab " << seen.fields_tab << ", gap opened "
                                 << seen.gap_opened << ", gap closed " << seen.gap_closed << ", removed " << seen.removed_from_draft
                                 << ", closed " << seen.sheet_closed << ", still listed " << seen.still_listed
                                 << " (" << seen.removed_id << "), stuck at step " << seen.step_at_timeout;
    EXPECT_TRUE(seen.gap_opened && seen.gap_closed);
    ASSERT_TRUE(seen.spec_before && seen.spec_after);
    EXPECT_TRUE(lists_field(*seen.spec_before, seen.removed_id)) << seen.removed_id;
    EXPECT_FALSE(lists_field(*seen.spec_after, seen.removed_id));
    EXPECT_EQ(seen.spec_after->columns.size() + 1, seen.spec_before->columns.size());
    // The selected list has room for its rows' labels (in a pane-sized sheet it was a pixel wide).
    EXPECT_GT(seen.selected_list_width, 150.0f);
}

TEST(ConfigureSheetEndToEnd, AViewPointedAtAFeedFollowsItAndShowsItsFire) {
    FeedRunSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "configure feed e2e", 1280, 800, "velmar-sheet-feed-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<FeedDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_FALSE(seen.timed_out) << "feed mode " << seen.feed_mode << ", topic " << seen.topic_picked << ", closed "
                                 << seen.sheet_closed << ", stuck at step " << seen.step_at_timeout;
    ASSERT_TRUE(seen.picked && seen.followed);
    EXPECT_EQ(*seen.followed, *seen.picked);
    EXPECT_TRUE(seen.footer.starts_with("\u21c4 Submit adopts feed ")) << seen.footer;
    EXPECT_GT(seen.rows, 0u) << "the fire's rows are shown";
}

TEST(ConfigureSheetEndToEnd, TheDataTabsLeafRowsCaptionTurnsThemOnAndSubmitAsksForThem) {
    LeafRunSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "configure leaf rows e2e", 1280, 800, "velmar-sheet-leaf-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<LeafRowsDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_FALSE(seen.timed_out) << "types " << seen.types_arrived << ", toggled " << seen.toggled << ", closed "
                                 << seen.sheet_closed << ", rebuilt " << seen.rebuilt << ", stuck at step "
                                 << seen.step_at_timeout << " waiting for " << seen.waiting;
    EXPECT_EQ(seen.leaves_after, !seen.leaves_before);
    // The top block as the window lays it out.
    EXPECT_FLOAT_EQ(seen.name_width, seen.tab_width) << "the name runs across the tab";
    EXPECT_FLOAT_EQ(seen.type_width, 200.0f);
    EXPECT_FLOAT_EQ(seen.defaults_offset, 216.0f);
    EXPECT_GT(seen.type_y, seen.name_y) << "the type sits under the name";
    EXPECT_GT(seen.switch_y, seen.type_y) << "the switches stand on the type row";
}

// The configure sheet's state, the host's calls and its input routing.
#include "dataview/configure/configure_dialog.hpp"

#include <algorithm>
#include <cmath>

#include "base/ease.hpp"
#include "dataview/dataview_pane/pane.hpp"
#include "dataview/field_lists/paint_helpers.hpp"

namespace velmar::configure {

namespace {

// The position in this list is the tab's number: layout compares the active tab with the button
// index and release casts that index back to Tab, so a new order here needs the same order in the
// enum.
constexpr std::array<std::string_view, 4> kTabNames{"Data", "Fields", "Charts", "Table"};
constexpr std::array<std::string_view, 3> kFooterNames{"Cancel", "Revert", "Submit"};
constexpr std::string_view kCloseGlyph = "\xE2\x9C\x95";  // U+2715

}  // namespace

ConfigureDialog::ConfigureDialog(FontSystem& fonts, ui_dates::CivilDate today)
    : fonts_(fonts),
      sheet_(ui_frames::FloatWindow::new_centered("Configure view", kWidth, kHeight)),
      source_(fonts),
      fields_(fonts),
      data_(fonts, today),
      charts_(fonts),
      inspector_(fonts) {
    sheet_.min_size = {kMinWidth, kMinHeight};
    sheet_.content_inset = 0.0f;  // the sheet keeps its own margins around the rail and the page
}

void ConfigureDialog::set_follow_texts(std::string notice, std::string link) {
    // The link has to be read here, before the next line moves it into the model.
    source_.set_link_caption(link);
    model_.set_follow_texts(std::move(notice), std::move(link));
    relabel_ = true;
}

void ConfigureDialog::open(const dataview::DataViewSpec& spec) {
    // The host's table options are used up by one opening: the exchange leaves defaults behind, so
    // the next opening starts from those unless new ones are set. The baseline copy is what Revert
    // restores, because these options are not part of the model's draft.
    table_options_ = baseline_table_options_ = std::exchange(incoming_table_options, TableOptions{});
    model_.open(spec);
    source_.close_channel_list();
    source_.pointer_left();
    roles_menu_.open = false;
    roles_menu_.closed_by_press = false;
    clear_buttons();
    sheet_.open();
    // Forgetting the last adopted source makes sync_tabs hand the Source row its view again, even
    // when it equals the one from the previous opening.
    adopted_.reset();
    fields_.cancel_drag();
    fields_.take_search_focus();
    table_.close_lists();
    // This has to come before sync_tabs, whose inspector refresh looks up the selected field in
    // this catalogue.
    if (model_.follows_feed() && !feed_fields_.empty()) fields_.set_fields(feed_fields_);
    sync_tabs();
}

void ConfigureDialog::feeds_changed(configure_model::FeedCatalogue catalogue) {
    // The model gets the catalogue first, since the Source row takes it over by move on the next
    // line.
    model_.feeds_changed(catalogue);
    if (source_.set_catalogue(std::move(catalogue))) relabel_ = true;
}

// Takes in an answer from the host. The model sees it first; then the field catalogue, the roles
// menu and the tabs are brought up to date, and filter values are delivered last, when the
// inspector already has its current subject.
void ConfigureDialog::on_reply(configure_model::DialogReply reply) {
    const auto* fields = std::get_if<configure_model::DialogReply::Fields>(&reply.form);
    // Decided before the reply is moved into the model, because the pointer looks into that reply
    // and must not be read afterwards. Comparing data types keeps a late answer for a type the
    // user has since left from replacing the field list.
    const bool catalogue = fields && model_.is_open() && fields->data_type == model_.draft().data.type;
    model_.on_reply(std::move(reply));
    if (catalogue) fields_.set_fields(model_.fields());
    if (auto roles = model_.take_roles_menu()) open_roles_menu(*roles);
    sync_tabs();
    route_value_replies();
}

// Empties the model's queue of value replies into the inspector's filter pop-over. Each reply
// carries its field along, and a form other than these three is passed over.
void ConfigureDialog::route_value_replies() {
    using configure_model::DialogReply;
    for (DialogReply& reply : model_.take_value_replies()) {
        FilterPopover& popover = inspector_.popover();
        if (auto* local = std::get_if<DialogReply::LocalValues>(&reply.form)) {
            popover.take_current_values(local->field, std::move(local->values));
        } else if (auto* all = std::get_if<DialogReply::Values>(&reply.form)) {
            popover.take_all_values(all->field, std::move(all->values));
        } else if (auto* failed = std::get_if<DialogReply::ValuesFailed>(&reply.form)) {
            popover.fail_all_values(failed->field, std::move(failed->message));
        }
    }
}

// Rebuilds the inspector from the model and from the selection held by the fields tab. It must run
// after anything that changes either one, so sync_tabs ends with it and the pointer handlers call
// it again after selecting.
void ConfigureDialog::refresh_inspector() {
    inspector_.set_read_only(model_.follows_feed());
    inspector_.set_note_text(model_.follow_notice());
    inspector_.set_link_text(model_.follow_link());
    const auto& selected = fields_.model().selected();
    // The selection is only an id, and the draft may no longer hold an entry for it. In that case
    // the inspector is left without a subject instead of showing a stale one.
    const auto place = selected ? model_.draft().find_entry(*selected) : std::nullopt;
    if (!place) {
        inspector_.set_subject(std::nullopt);
        return;
    }
    inspector_.set_subject(configure_model::inspector_subject(model_.draft(), place->list, place->index,
                                                              fields_.catalogue_field(*selected)));
}

// Turns what the inspector reports into a new draft or a request to the model. Entries are looked
// up by id each time, and a report about an entry that is gone is ignored. Only release passes a
// slot, because press and the typing calls have no outcome to return to the host.
void ConfigureDialog::apply_inspector(InspectorOutcome outcome, ConfigureOutcome* slot) {
    const dataview::ConfigDraft& draft = model_.draft();
    if (auto* edit = std::get_if<InspectorOutcome::FieldEdited>(&outcome.form)) {
        const auto place = draft.find_entry(edit->field.id);
        if (!place) return;
        model_.set_draft(draft.replace_entry(place->list, place->index, std::move(edit->field)));
        sync_tabs();
    } else if (auto* move = std::get_if<InspectorOutcome::Place>(&outcome.form)) {
        const auto place = draft.find_entry(move->id);
        if (!place) return;
        // The target index is the current length of the receiving list, which asks for the place
        // after its last entry: with three entries there, the moved one goes to index 3.
        model_.set_draft(draft.move_entry(place->list, place->index, move->placement, draft.list(move->placement).size()));
        sync_tabs();
    } else if (auto* opened = std::get_if<InspectorOutcome::FilterOpened>(&outcome.form)) {
        model_.ask_values(opened->id, false);
    } else if (auto* values = std::get_if<InspectorOutcome::RequestValues>(&outcome.form)) {
        model_.ask_values(values->id, true);
    } else if (std::holds_alternative<InspectorOutcome::OpenFeed>(outcome.form) && model_.follows_feed()) {
        Outcome opened = model_.open_followed_feed();
        // The sheet closes only when the model really produced an outcome; otherwise the link
        // leaves the dialog as it was.
        if (!opened.empty() && slot) {
            slot->outcome = std::move(opened);
            close_sheet();
        }
    }
}

// Pushes the model's state into every tab after a change. Handlers edit the draft and then call
// this, rather than updating single tabs, so that all of them show the same draft. It also flags
// the labels and the footer status for the next layout.
void ConfigureDialog::sync_tabs() {
    const configure_model::SourceView view = model_.source_view();
    // This runs after every edit, so the Source row is given its view only when that view differs
    // from the one it already adopted.
    if (view != adopted_) {
        source_.adopt_source(SourceInput{view.chosen, view.previous, view.notice, view.follows});
        adopted_ = view;
    }
    fields_.set_feed_mode(model_.follows_feed() ? FieldsMode::kFollowedFeed : FieldsMode::kOwn);
    // The fields tab must hold the new draft before refresh_inspector runs below, since that reads
    // the tab's selection.
    fields_.load_spec(model_.draft());
    data_.set_catalogue(PropertyCatalogue::of(model_));
    data_.adopt_draft(model_);
    charts_.sync(model_.draft());
    sync_preview();
    table_.set_columns(table_columns_);
    table_.sync_settings(table_options_);
    // Over a live feed a chosen level 2 becomes {kLevel, 2}, and no chosen level becomes
    // {kAsDelivered, 0}. Without a feed the default value is passed on.
    ExpandValue expand;  // offered only over a live feed
    if (model_.follows_feed())
        expand = model_.expand_to() ? ExpandValue{ExpandValue::Kind::kLevel, *model_.expand_to()}
                                    : ExpandValue{ExpandValue::Kind::kAsDelivered, 0};
    table_.set_expand(expand);
    strip_.set_entries(model_.draft().shaping_chips());
    refresh_inspector();
    relabel_ = true;
}

// Focusing a chip moves only the selection and leaves the draft alone, so there is no sync here;
// release refreshes the inspector afterwards. Removing a chip replaces its field with a copy that
// lacks that part.
void ConfigureDialog::apply_strip(const StripEvent& event) {
    if (const auto* focus = std::get_if<StripEvent::FocusField>(&event.form)) {
        fields_.select_entry(focus->list, focus->index);
        return;
    }
    const auto* remove = std::get_if<StripEvent::RemoveShaping>(&event.form);
    if (!remove) return;
    const dataview::ConfigDraft& draft = model_.draft();
    const auto place = draft.find_entry(remove->id);
    if (!place) return;
    const dataview::FieldSpec& field = draft.list(place->list)[place->index];
    model_.set_draft(draft.replace_entry(place->list, place->index, field.without_chip(remove->part)));
    sync_tabs();
}

// Applies one change from the table tab. The look of the table is kept in table_options_, and only
// the expand level goes to the model, which is why Revert has to restore both places.
void ConfigureDialog::apply_table(const std::optional<TablePaneEvent>& event) {
    if (!event) return;
    using Setting = TablePaneEvent::Setting;
    switch (event->setting) {
        case Setting::kRowShading: table_options_.zebra = event->on; break;
        case Setting::kRowLines: table_options_.row_lines = event->on; break;
        case Setting::kColumnLines: table_options_.column_lines = event->on; break;
        case Setting::kFit: table_options_.fit_tree_column = event->on; break;
        case Setting::kFrozen: table_options_.frozen_columns = event->frozen; break;
        case Setting::kExpand:
            if (event->expand.kind == ExpandValue::Kind::kNotAvailable) break;
            // A level is stored as a number, while delivery as sent is stored as no level at all,
            // the same mapping sync_tabs reads back.
            model_.set_expand_to(event->expand.kind == ExpandValue::Kind::kLevel ? std::optional(event->expand.level)
                                                                                  : std::nullopt);
            break;
    }
    sync_tabs();
}

void ConfigureDialog::on_preview_built(configure_model::PreviewResult result) {
    model_.on_preview_built(std::move(result));
    sync_preview();
}

// Shows the preview's progress on the charts tab and hands over a finished chart. It is called on
// every sync as well as when a result arrives, so it has to be harmless to repeat.
void ConfigureDialog::sync_preview() {
    using configure_model::PreviewStatus;
    switch (model_.preview_status()) {
        case PreviewStatus::kWaiting: charts_.set_execute_state(ExecuteState::kExecuting); break;
        case PreviewStatus::kFailed: charts_.set_execute_state(ExecuteState::kFailed, model_.preview_failure()); break;
        default: charts_.set_execute_state(ExecuteState::kIdle); break;
    }
    // The serial number marks a chart as taken, so each preview is adopted once however often this
    // runs. Whatever the charts tab gives back in exchange goes to the model to be retired.
    if (model_.preview_status() == PreviewStatus::kShown && model_.preview_chart() &&
        model_.preview_serial() != adopted_preview_) {
        adopted_preview_ = model_.preview_serial();
        model_.retire_chart(charts_.adopt_execution(*model_.preview_chart()));
    }
}

void ConfigureDialog::apply_chart(const std::optional<dataview::ChartSpec>& chart) {
    if (!chart) return;
    model_.set_draft(model_.draft().with_chart(dataview::ChartCarry(*chart)));
    sync_tabs();
}

// The data tab queues its actions instead of returning them, so calls that may edit it are
// followed by this drain. A batch is applied in order and synced once; an empty queue costs no
// sync.
void ConfigureDialog::drain_data_actions() {
    std::vector<DataTabAction> actions = data_.take_actions();
    if (actions.empty()) return;
    for (DataTabAction& action : actions) model_.apply_data_action(std::move(action));
    sync_tabs();
}

void ConfigureDialog::apply_fields(const FieldsOutcome& outcome) {
    if (outcome.empty()) return;
    // The outcome is applied with the help of the tab's own model, so this must happen before
    // sync_tabs loads the new draft into that tab.
    model_.set_draft(configure_model::apply_fields_outcome(model_.draft(), outcome, fields_.model()));
    sync_tabs();
}

// The common way out for Cancel, Escape, the close button and a finished submit. Closing the model
// makes the input handlers return early from now on, even while the sheet is still animating.
// Menu, list and drag are ended too, so none of them outlives the sheet.
void ConfigureDialog::close_sheet() {
    model_.close();
    roles_menu_.open = false;
    roles_menu_.hovered.reset();
    source_.close_channel_list();
    fields_.cancel_drag();
    sheet_.close();
}

void ConfigureDialog::clear_buttons() {
    for (ui_core::Button& button : tab_buttons_) button.hovered = button.pressed = false;
    for (ui_core::Button& button : footer_) button.hovered = button.pressed = false;
}

// A row is the text line plus 8, but at least 24 high: a line of 20 gives 28, while a line of 14
// would give 22 and is raised to 24. Drawing and hit testing must use the same metrics.
ui_core::MenuMetrics ConfigureDialog::roles_metrics() const {
    return {std::max(look_.body_line + 8.0f, 24.0f), 8.0f, 6.0f, roles_width_};
}

// Builds the roles menu and opens it just under the data tab's load-defaults anchor. A role
// without a name is listed under its id.
void ConfigureDialog::open_roles_menu(const std::vector<velmar_dataview::RoleSpecDto>& roles) {
    std::vector<ui_core::MenuItem> items;
    role_labels_.clear();
    float widest = 0.0f;
    for (const velmar_dataview::RoleSpecDto& role : roles) {
        const std::string id = role.id.value_or("");
        const std::string name = role.name.value_or(id);
        items.push_back(ui_core::MenuItem{id, name, {}, true});
        role_labels_.emplace_back(name, look_.body_font, look_.body_line, fonts_);
        // Measured at 600 so that a name stays whole however the menu draws it.
        widest = std::max(widest, std::ceil(ui_paint::text_width_semibold(name, look_.body_font, look_.body_line, fonts_)));
    }
    // Widths are rounded up and never fall below 120: a widest name of 140.3 gives 141, one of
    // 87.2 still gives 120.
    roles_width_ = std::max(widest, 120.0f);
    const Rect anchor = data_.load_defaults_anchor();
    roles_menu_.open_at(std::move(items), {anchor.x, anchor.y + anchor.height + look_.gap_xs});
    // With the menu open, press and release go to it first, so no button beneath may stay lit or
    // half pressed.
    clear_buttons();
}

// An outcome from the Source row ends the dialog and travels to the host in the slot; without one
// the dialog stays open. The tabs are synced in both cases.
void ConfigureDialog::apply_source(const SourceAction& action, ConfigureOutcome& slot) {
    Outcome outcome = model_.apply_source_action(action);
    if (!outcome.empty()) {
        slot.outcome = std::move(outcome);
        close_sheet();
    }
    sync_tabs();
}

// Advances the animations and tells whether another frame is needed. The results are joined with
// |= so that each part gets its time step even when an earlier one has already reported a change.
// Charts and table move only while their tab is shown.
bool ConfigureDialog::tick(float dt) {
    bool changed = sheet_.tick(dt);
    if (model_.active_tab() == Tab::kCharts) changed |= charts_.tick(dt);
    if (model_.active_tab() == Tab::kTable) changed |= table_.tick(dt);
    changed |= strip_.tick(dt);
    changed |= data_.tick(dt);
    changed |= source_.animate(dt);
    changed |= fields_.animate(dt);
    changed |= inspector_.tick(dt);
    // The running time is passed to the fields tab with each press.
    clock_ += dt;
    return changed || sheet_.progress != sheet_.target;
}

float ConfigureDialog::eased() const {
    return smoothstep(sheet_.progress);
}

// Places everything for the given host rectangle. Geometry is computed on every call, while the
// dialog's own labels are shaped again only when relabel_ was set. Hit testing uses the rectangles
// stored here, so a layout has to come before input.
void ConfigureDialog::layout(const Rect& host, FontSystem& fonts) {
    host_ = host;
    rects_ = sheet_.frame_rect(host);
    const Rect c = rects_.content;
    // The left offset of 126 is a 16 margin, the 94 wide tab rail and a 16 gap; 32 stay free on
    // the right. The bottom ends 16 above the footer buttons. Content of 800 by 600 leaves a page
    // of 642 by 524.
    page_ = {c.x + 126.0f, c.y + 16.0f, c.width - 158.0f, c.height - 76.0f};

    source_.bounds = page_;
    source_.dialog_bounds = rects_.frame;
    source_.look = look_;
    source_.layout(fonts);
    // The Source row must be laid out before its height is read. Only what exceeds the header
    // height pushes the data tab down: a row of 60 over a header of 40 moves it by 20.
    const float overlap = std::max(source_.height() - look_.header_height, 0.0f);
    data_.rect = {page_.x, page_.y + overlap, page_.width, std::max(page_.height - overlap, 1.0f)};
    data_.dialog_rect = rects_.frame;
    data_.look = look_;
    data_.relayout(fonts);

    charts_.rect = page_;
    charts_.dialog_rect = rects_.frame;
    charts_.look = look_;
    charts_.layout(fonts);
    table_.rect = page_;
    table_.dialog_rect = rects_.frame;
    table_.look = look_;
    table_.layout(fonts);

    strip_.rect = {page_.x, page_.y, page_.width, ShapingStrip::kBarHeight};
    strip_.prepare(fonts);
    // The strip's height is read after prepare and sets the top edge shared by the field lists and
    // the inspector. The floors of 1 below keep a very small sheet from producing negative sizes.
    const float below_strip = strip_.height() + 16.0f;
    fields_.bounds = {page_.x, page_.y + below_strip, std::max(page_.width - 266.0f, 1.0f),
                      std::max(page_.height - below_strip, 1.0f)};
    inspector_.column = {page_.x + page_.width - look_.inspector_width, page_.y + below_strip,
                         look_.inspector_width, std::max(page_.height - below_strip, 1.0f)};
    inspector_.body = rects_.frame;
    inspector_.look = look_;
    inspector_.relayout(fonts);
    fields_.rule_end = inspector_.column.x - 10.0f;  // the rule stops short of the inspector
    fields_.set_look(look_);
    fields_.layout(fonts, pixel_scale_);

    // The flag is cleared as it is read but kept in a local, because the footer status further
    // down depends on the same request.
    const bool relabel = std::exchange(relabel_, false);
    if (relabel) {
        title_label_.emplace(sheet_.title, 15.0f, 20.0f, fonts);
        title_label_->set_weight(600, fonts);
        title_label_->max_width = kWidth;
        title_label_->fit(fonts);
        // The multiplication sign is in the embedded monospace face; the interface faces lack it.
        close_label_.emplace(kCloseGlyph, 13.0f, 18.0f, fonts);
        close_label_->family = "JetBrains Mono";
        close_label_->touch();
        close_label_->max_width = 20.0f;
        close_label_->fit(fonts);
        tab_labels_ = dataview_pane::DataViewPane::labels_fitted(kTabNames, 13.0f, 18.0f, fonts);
        footer_labels_.clear();
        for (std::string_view name : kFooterNames) {
            Label& label = footer_labels_.emplace_back(name, 13.0f, 18.0f, fonts);
            label.max_width = 84.0f;
            label.fit(fonts);
        }
    }

    for (std::size_t tab = 0; tab < tab_buttons_.size(); ++tab) {
        // Buttons 28 high sit 32 apart, leaving gaps of 4; tab 2, for instance, starts 80 below
        // the content's top.
        tab_buttons_[tab].rect = {c.x + 16.0f, c.y + 16.0f + 32.0f * static_cast<float>(tab), 94.0f, 28.0f};
        tab_buttons_[tab].active = static_cast<std::size_t>(model_.active_tab()) == tab;
    }
    const float footer_y = c.y + c.height - 44.0f;
    // Offsets count from the right edge: three buttons of 84 with gaps of 8 and a margin of 16, so
    // Submit ends at 100 minus 84.
    footer_[kCancel].rect = {c.x + c.width - 284.0f, footer_y, 84.0f, 28.0f};
    footer_[kRevert].rect = {c.x + c.width - 192.0f, footer_y, 84.0f, 28.0f};
    footer_[kSubmit].rect = {c.x + c.width - 100.0f, footer_y, 84.0f, 28.0f};
    footer_[kSubmit].enabled = model_.can_submit();
    // The 426 is 126 for the rail, 284 up to Cancel's left edge and the 16 gap; content of 800
    // leaves 374.
    const float room = std::max(c.width - 426.0f, 10.0f);  // page area's left edge to 16 px before Cancel
    if (relabel) {
        footer_status_ = configure_model::footer_text(model_.draft().shaping_chips(), model_.feed_footer_state());
        footer_status_label_ = fitted_label(footer_status_.text, look_.small_font, look_.small_line, 600, room, fonts);
    } else if (footer_status_label_ && footer_status_label_->max_width != room) {
        // A resized sheet moves Cancel: the status is elided to the room it has now.
        footer_status_label_->max_width = room;
        footer_status_label_->fit(fonts);
    }
}

// Offers a press to one receiver after another and stops at the first that takes it. Open menus,
// lists and pop-ups come first, then the window frame, the tab rail, the active page and the
// footer. While the dialog is open the answer is true even if nothing was hit, so the press does
// not reach what lies behind.
bool ConfigureDialog::press(Point at) {
    if (!model_.is_open()) return false;
    if (roles_menu_.open) {
        roles_menu_.press(at, roles_metrics(), host_);
        return true;
    }
    const bool data_tab = model_.active_tab() == Tab::kData;
    const bool charts_tab = model_.active_tab() == Tab::kCharts;
    if (data_tab && source_.channel_list_open()) {
        source_.pointer_down(at, fonts_);
        return true;
    }
    if (charts_tab && charts_.is_busy()) {
        apply_chart(charts_.press(at));
        return true;
    }
    const bool table_tab = model_.active_tab() == Tab::kTable;
    if (table_tab && table_.is_busy()) {
        apply_table(table_.press(at, fonts_));
        return true;
    }
    // An open entry without text focus is a pop-up that may reach past the page, so it gets the
    // press before the frame and the rail do.
    if (data_tab && data_page_shown() && data_.has_open_entry() && !data_.has_focus()) {
        data_.press(at);
        drain_data_actions();
        return true;
    }
    // Anything but Inside was a matter for the window itself, such as its close button or a drag,
    // and goes no further.
    if (sheet_.press(rects_.frame, at) != ui_frames::PressResult::Inside) return true;
    // A press on the dialog outside the data tab (its rail, its Source row) leaves the tab's
    // focused field, as one inside it does: a typed date line is read before the tab goes.
    if (data_tab && data_page_shown() && data_.has_focus() && !within(data_.rect, at)) {
        data_.commit_focused();
        drain_data_actions();
    }
    for (ui_core::Button& button : tab_buttons_) {
        if (button.enabled && button.contains(at)) {
            // Buttons are only marked here; release performs the action if the pointer is still
            // over the same one.
            button.pressed = true;
            return true;
        }
    }
    if (data_tab && source_.pointer_down(at, fonts_)) return true;
    if (data_tab && data_page_shown() && data_.press(at)) {
        drain_data_actions();
        return true;
    }
    const bool fields_tab = model_.active_tab() == Tab::kFields;
    // A busy inspector takes the press wherever it lands on the page, ahead of the strip and the
    // lists.
    if (fields_tab && inspector_.is_busy()) {
        apply_inspector(inspector_.press(at));
        return true;
    }
    if (fields_tab && strip_.contains(at)) {
        strip_.press(at);
        return true;
    }
    if (fields_tab && ui_paint::contains(inspector_.column, at)) {
        strip_.close_audit();
        apply_inspector(inspector_.press(at));
        return true;
    }
    if (model_.active_tab() == Tab::kFields && ui_paint::contains(page_, at)) strip_.close_audit();
    if (model_.active_tab() == Tab::kFields && ui_paint::contains(fields_.bounds, at)) {
        apply_fields(fields_.pointer_down(at, clock_));
        // A press can change the selection without producing an edit, in which case apply_fields
        // returns early and the inspector would keep showing the old field.
        refresh_inspector();
        return true;
    }
    if (charts_tab && ui_paint::contains(page_, at)) {
        apply_chart(charts_.press(at));
        return true;
    }
    if (table_tab && ui_paint::contains(page_, at)) {
        apply_table(table_.press(at, fonts_));
        return true;
    }
    for (ui_core::Button& button : footer_) {
        if (button.enabled && button.contains(at)) {
            button.pressed = true;
            return true;
        }
    }
    return true;
}

// Ends a press and performs what it asked for, in nearly the same order of claims as press. The
// returned slot stays empty unless the release closes the dialog with something for the host to
// do.
ConfigureOutcome ConfigureDialog::release(Point at) {
    ConfigureOutcome slot;
    if (!model_.is_open()) return slot;
    // A press that just closed the menu still owns its release; otherwise letting go would act on
    // whatever lies under the menu.
    if (roles_menu_.open || roles_menu_.closed_by_press) {
        if (auto id = roles_menu_.click(at, roles_metrics(), host_)) model_.pick_role(std::move(*id));
        return slot;
    }
    const bool data_tab = model_.active_tab() == Tab::kData;
    if (data_tab && source_.channel_list_open()) {
        if (auto action = source_.release(at)) apply_source(*action, slot);
        return slot;
    }
    // The close button is settled before end_drag, which would discard the record that it was
    // pressed.
    if (sheet_.drag.kind == ui_frames::DragState::Kind::ClosePressed) {
        if (sheet_.release(at)) close_sheet();
        return slot;
    }
    sheet_.end_drag();
    // While the data tab holds the pointer (a calendar or a drop-down open) the release is its alone.
    if (data_tab && data_page_shown() && data_.is_busy()) {
        data_.release(at);
        drain_data_actions();
        return slot;
    }

    if (data_tab) {
        if (auto action = source_.release(at)) {
            apply_source(*action, slot);
            return slot;
        }
        if (data_page_shown()) {
            data_.release(at);
            drain_data_actions();
        }
    }

    if (model_.active_tab() == Tab::kFields) {
        if (inspector_.is_busy()) {
            apply_inspector(inspector_.release(at), &slot);
            return slot;
        }
        if (const StripEvent event = strip_.release(at); !event.empty()) {
            apply_strip(event);
            refresh_inspector();
            return slot;
        }
        // The lists get the release before the inspector, so a drop that changes the draft is
        // applied first and ends the handling here.
        const FieldsOutcome asked = fields_.pointer_up(at);
        if (!asked.empty()) {
            apply_fields(asked);
            return slot;
        }
        apply_inspector(inspector_.release(at), &slot);
        // The inspector's link may have closed the dialog and filled the slot, and then nothing
        // below may run.
        if (!model_.is_open()) return slot;
        refresh_inspector();
    }

    if (model_.active_tab() == Tab::kCharts) apply_chart(charts_.click(at));
    if (model_.active_tab() == Tab::kTable) apply_table(table_.click(at));

    for (std::size_t tab = 0; tab < tab_buttons_.size(); ++tab) {
        ui_core::Button& button = tab_buttons_[tab];
        // A click needs press and release on the same enabled button. The mark is cleared in any
        // case, so sliding off a button cancels it.
        const bool clicked = button.pressed && button.enabled && within(button.rect, at);
        button.pressed = false;
        if (clicked) {
            model_.set_active_tab(static_cast<Tab>(tab));
            relabel_ = true;
        }
    }
    // Asking also clears the pressed mark, so each footer button is queried even when another one
    // was hit.
    const auto clicked = [&](std::size_t which) {
        ui_core::Button& button = footer_[which];
        const bool hit = button.pressed && button.enabled && within(button.rect, at);
        button.pressed = false;
        return hit;
    };
    if (clicked(kRevert)) {
        model_.revert();
        // Table options live outside the model and need their own step back to the state at
        // opening, before sync_tabs shows both.
        table_options_ = baseline_table_options_;
        sync_tabs();
    }
    if (clicked(kCancel)) close_sheet();
    // Submit takes the same path as the Enter key, including its refusal while a list is open.
    if (clicked(kSubmit)) return enter();
    return slot;
}

ConfigureOutcome ConfigureDialog::enter() {
    if (!model_.is_open() || roles_menu_.open) return {};
    // While the data tab holds the pointer (a calendar or a drop-down open) Enter is its alone: an
    // open calendar applies, an open list closes. Otherwise a date line is read first (every other
    // keystroke is applied already), and the dialog goes on to submit.
    if (model_.active_tab() == Tab::kData && data_page_shown() && data_.has_open_entry()) {
        // Read before enter(), which may close the pop-up and so change the answer. An open pop-up
        // that does not take the key is closed by escape(), and in both cases Enter is used up
        // without submitting.
        const bool busy = data_.is_busy();
        const bool taken = data_.enter();
        if (busy && !taken) data_.escape();
        drain_data_actions();
        if (busy) return {};
    }
    // An open list or pop-over keeps Enter for itself: Submit waits until it is closed.
    const Tab tab = model_.active_tab();
    if ((tab == Tab::kFields && inspector_.is_busy()) || (tab == Tab::kCharts && charts_.is_busy()) ||
        (tab == Tab::kTable && table_.is_busy()))
        return {};
    Outcome outcome = model_.submit();
    // An empty outcome means there is nothing to submit, and the sheet stays open with its draft.
    if (outcome.empty()) return {};
    close_sheet();
    return ConfigureOutcome{std::move(outcome), table_options_};
}

// Each Escape undoes one layer: the roles menu, an open list or pop-up, a drag or the search
// focus, and finally the sheet itself. Only a closed dialog lets the key pass.
bool ConfigureDialog::escape() {
    if (!model_.is_open()) return false;
    if (roles_menu_.open) {
        roles_menu_.open = false;
        return true;
    }
    if (model_.active_tab() == Tab::kData && source_.close_channel_list()) return true;
    if (model_.active_tab() == Tab::kData && data_page_shown() && data_.escape()) {
        drain_data_actions();
        return true;
    }
    // The chain stops at the first part that had something to give up, so one key press does not
    // cancel a drag and leave the search as well.
    if (model_.active_tab() == Tab::kFields &&
        (fields_.cancel_drag() || inspector_.escape() || fields_.take_search_focus()))
        return true;
    if (model_.active_tab() == Tab::kCharts && charts_.escape()) return true;
    if (model_.active_tab() == Tab::kTable && table_.close_lists()) return true;
    close_sheet();
    return true;
}

// Returns whether anything needs repainting. Moving or resizing the sheet takes the pointer
// completely, so no button lights up during a drag.
bool ConfigureDialog::pointer_move(Point at) {
    if (sheet_.drag.kind == ui_frames::DragState::Kind::Moving ||
        sheet_.drag.kind == ui_frames::DragState::Kind::Resizing) {
        return sheet_.drag_to(host_.x, host_.y, at.x, at.y);
    }
    bool changed = false;
    // While the data tab holds the pointer its moves are the tab's alone: nothing under the pop-up lights.
    if (model_.active_tab() == Tab::kData && data_page_shown() && data_.is_busy()) return data_.pointer_move(at);
    if (roles_menu_.open) changed |= roles_menu_.hover(at, roles_metrics(), host_);
    const bool over_close = within(rects_.close, at);
    changed |= over_close != sheet_.close_button.hovered;
    sheet_.close_button.hovered = over_close;
    const auto track = [&](ui_core::Button& button) {
        const bool now = button.contains(at);
        changed |= now != button.hovered;
        button.hovered = now;
    };
    for (ui_core::Button& button : tab_buttons_) track(button);
    for (ui_core::Button& button : footer_) track(button);
    if (model_.active_tab() == Tab::kData) changed |= source_.pointer_move(at, fonts_);
    if (model_.active_tab() == Tab::kData && data_page_shown()) changed |= data_.pointer_move(at);
    if (model_.active_tab() == Tab::kFields) {
        if (inspector_.is_busy()) return inspector_.pointer_move(at) || changed;
        // The single | is deliberate: with || a change in the strip would keep the lists from
        // hearing of the move.
        changed |= strip_.pointer_move(at) | fields_.pointer_move(at);
        changed |= inspector_.pointer_move(at);
    }
    if (model_.active_tab() == Tab::kCharts) changed |= charts_.hover(at);
    if (model_.active_tab() == Tab::kTable) changed |= table_.hover(at, fonts_);
    return changed;
}

void ConfigureDialog::wheel(Point at, float delta) {
    if (!model_.is_open()) return;
    if (roles_menu_.open) {
        roles_menu_.scroll_by(delta, roles_metrics(), host_);
        return;
    }
    // The Source row is asked first, and the data page scrolls only if the row did not use the
    // wheel.
    if (model_.active_tab() == Tab::kData && !source_.wheel(at, delta) && data_page_shown()) data_.wheel(at, delta);
    if (model_.active_tab() == Tab::kFields) {
        if (inspector_.is_busy() || ui_paint::contains(inspector_.column, at)) {
            inspector_.wheel(at, delta);
        } else if (!strip_.wheel(at, delta)) {
            fields_.wheel(at, delta);
        }
    }
    if (model_.active_tab() == Tab::kCharts) charts_.wheel(at, delta);
    if (model_.active_tab() == Tab::kTable) table_.wheel(at, delta);
}

// The gate for typing, backspace and the clipboard calls. A new text field on any tab has to be
// reported here, or its keys are dropped.
bool ConfigureDialog::wants_text() const {
    if (!model_.is_open()) return false;
    if (model_.active_tab() == Tab::kFields) return fields_.searching() || inspector_.wants_text();
    if (model_.active_tab() == Tab::kCharts) return charts_.title_focused();
    return model_.active_tab() == Tab::kData && data_page_shown() && data_.has_focus();
}

void ConfigureDialog::insert_text(std::string_view text) {
    if (!wants_text()) return;
    if (model_.active_tab() == Tab::kFields) {
        // Search text belongs to the tab alone and leaves the draft untouched, while typing in the
        // inspector may edit a field and therefore passes through apply_inspector.
        if (fields_.searching()) {
            fields_.search_insert(text);
        } else {
            apply_inspector(inspector_.text_input(text));
        }
        return;
    }
    if (model_.active_tab() == Tab::kCharts) {
        apply_chart(charts_.type_text(text));
        return;
    }
    data_.text_input(text);
    drain_data_actions();
}

void ConfigureDialog::backspace() {
    if (!wants_text()) return;
    if (model_.active_tab() == Tab::kFields) {
        if (fields_.searching()) {
            fields_.search_backspace();
        } else {
            apply_inspector(inspector_.backspace());
        }
        return;
    }
    if (model_.active_tab() == Tab::kCharts) {
        apply_chart(charts_.backspace());
        return;
    }
    data_.backspace();
    drain_data_actions();
}

// Finds the field that has the keyboard, with the search ahead of the inspector on the fields tab.
// The pointer is borrowed from the tab, and null means no field is listening.
ui_edit::TextField* ConfigureDialog::keyboard_field() {
    if (!wants_text()) return nullptr;
    if (model_.active_tab() == Tab::kFields) {
        if (ui_edit::TextField* search = fields_.search_field()) return search;
        return inspector_.keyboard_field();
    }
    if (model_.active_tab() == Tab::kCharts) return charts_.title_field();
    return data_.keyboard_field();
}

bool ConfigureDialog::select_all() {
    ui_edit::TextField* field = keyboard_field();
    if (!field) return false;
    field->edit.select_all(fonts_);
    return true;
}

std::optional<std::string> ConfigureDialog::copy_selection() {
    ui_edit::TextField* field = keyboard_field();
    if (!field) return std::nullopt;
    std::optional<std::string> text = field->edit.copy_selection();
    // An empty selection counts as none. cut_selection relies on this: with an empty text it would
    // go on to backspace() and delete the character before the caret.
    if (text && text->empty()) text.reset();
    return text;
}

std::optional<std::string> ConfigureDialog::cut_selection() {
    std::optional<std::string> text = copy_selection();
    if (text) backspace();  // a Backspace over a selection removes just it
    return text;
}

bool ConfigureDialog::move_caret(ui_edit::Motion motion, bool extend) {
    ui_edit::TextField* field = keyboard_field();
    if (!field) return false;
    field->edit.motion(motion, extend, fonts_);
    return true;
}

void ConfigureDialog::delete_key() {
    // Forward delete is a step right and a Backspace, so each tab hears the edit as its own.
    if (ui_edit::TextField* field = keyboard_field()) {
        const std::optional<std::string> marked = field->edit.copy_selection();
        const bool selected = marked && !marked->empty();
        // With the caret at the end there is nothing to its right, and the Backspace below would
        // remove the character before it. In "abc" with the caret after "a", the step right and
        // the Backspace leave "ac".
        if (!selected && field->edit.text_before_cursor().size() >= field->edit.text().size()) return;
        if (!selected) field->edit.motion(ui_edit::Motion::Right, false, fonts_);
        backspace();
        return;
    }
    // Without a text field, Delete removes the selected entry, but only on the fields tab.
    if (!model_.is_open() || model_.active_tab() != Tab::kFields || fields_.searching() || inspector_.wants_text()) return;
    apply_fields(fields_.delete_selected());
}

std::optional<ui_frames::CursorKind> ConfigureDialog::cursor_at(Point at) const {
    if (!model_.is_open()) return std::nullopt;
    return sheet_.cursor_at(rects_.frame, at);
}

// The old hover and press marks are collected before they are cleared, so the result tells whether
// a repaint is needed.
bool ConfigureDialog::pointer_left() {
    bool changed = sheet_.close_button.hovered || sheet_.close_button.pressed;
    sheet_.close_button.hovered = sheet_.close_button.pressed = false;
    for (const ui_core::Button& button : tab_buttons_) changed |= button.hovered || button.pressed;
    for (const ui_core::Button& button : footer_) changed |= button.hovered || button.pressed;
    clear_buttons();
    changed |= source_.pointer_left();
    changed |= data_.pointer_left();
    changed |= fields_.pointer_left();
    changed |= strip_.pointer_left();
    changed |= inspector_.pointer_left();
    return changed;
}

}  // namespace velmar::configure

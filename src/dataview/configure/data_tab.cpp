// The Data tab page's state, adoption of the draft, layout and input.
#include "dataview/configure/data_tab.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include <fmt/format.h>

#include "base/unicode.hpp"
#include "dataview/configure/option_list.hpp"
#include "dataview/field_lists/paint_helpers.hpp"

namespace velmar::configure {

namespace {

using dataview::PropertyEditor;

// Widths of the primary and properties columns and the gap between columns. place_columns puts the
// lists column after these and gives it whatever width is left, so changing either value also
// narrows or widens the lists.
constexpr float kColumnWidth = 260.0f;
constexpr float kColumnGap = 16.0f;
constexpr float kTypeWidth = 200.0f;  // the 300 field width over 1.5
constexpr float kToggle = 13.0f;      // a view switch's box
// The index of the variant alternative, so two rows are of the same kind when they need the same
// sort of control, whatever values they hold. rebuild_editors relies on this to tell whether an
// existing control can be kept.
std::size_t kind_of(const dataview::PropertyRow& row) { return row.editor.form.index(); }

}  // namespace

// type_list_ is built over *type_options_, so type_options_ has to be initialised first. That
// order comes from how the members are declared in the class, not from the order written here. The
// presets are worked out once, against the day passed in.
DataTab::DataTab(FontSystem& fonts, ui_dates::CivilDate today)
    : fonts_(fonts),
      today_(today),
      date_presets_(ui_dates::single_presets(today)),
      range_presets_(ui_dates::range_presets(today)),
      type_options_(std::make_unique<TextOptions>()),
      type_list_(*type_options_, LabeledInput::style_of(DensityMetrics::normal()), ui_lists::ComboListSettings{240.0f, false}, 0),
      name_(std::string(kNameCaption), "", single_line_char, DensityMetrics::normal(), fonts) {
    load_defaults_.label = "Load Defaults";
}

void DataTab::set_types(const configure_model::ConfigureModel& model) {
    // The catalogue counts as arrived once it answered, with no types too.
    if (!model.types_arrived()) return;
    // names holds the type ids and type_options_->texts the captions, in the same order, because a
    // picked row number is used to index both. A type without a name shows its id as its caption.
    std::vector<std::string> names;
    for (const auto& type : model.types()) names.push_back(type.type.value_or(""));
    // Equal names are not enough to stop here: an answer with no types matches the empty starting
    // list, and it still has to set types_arrived_ so that the loading text gives way to the
    // prompt.
    if (names == type_names_ && types_arrived_) return;
    type_names_ = std::move(names);
    type_options_->texts.clear();
    for (const auto& type : model.types()) type_options_->texts.push_back(type.name.value_or(type.type.value_or("")));
    // The open rows stand for the old options, so the list is closed before its count changes.
    type_list_.close_list();
    type_list_.option_count = type_names_.size();
    types_arrived_ = true;
    dirty_ = true;
}

void DataTab::set_status(std::optional<std::string> status) {
    if (status == status_text_) return;
    status_text_ = std::move(status);
    dirty_ = true;
}

// Maps the model onto three states. The outer optional says whether an answer has come, the inner
// value whether it succeeded, hence the double dereference at the end. The empty type is tested
// first, otherwise a draft without a type would show as loading.
PropertyCatalogue PropertyCatalogue::of(const configure_model::ConfigureModel& model) {
    if (model.draft().data.type.empty()) return {Loaded{}};  // no type, no properties to wait for
    if (!model.properties()) return {Loading{}};
    if (!model.properties()->has_value()) return {Failed{model.properties()->error()}};
    return {Loaded{**model.properties()}};
}

void DataTab::set_catalogue(PropertyCatalogue catalogue) {
    catalogue_ = std::move(catalogue);
    dirty_ = true;
}

// Works out both the rows and the status text that stands in for them. While loading or after a
// failure the returned layout is empty, so rebuild_editors drops the property rows and only
// catalogue_text_ remains to be shown.
dataview::PropertyLayout DataTab::catalogue_rows(const dataview::ConfigDraft& draft) {
    dataview::PropertyLayout layout;
    // Cleared on each call, so that a failure or loading text from an earlier state does not stay
    // beside rows that have since loaded.
    catalogue_text_.reset();
    catalogue_failed_ = false;
    if (std::holds_alternative<PropertyCatalogue::Loading>(catalogue_.state)) {
        catalogue_text_ = std::string(kLoadingProperties);
    } else if (const auto* failed = std::get_if<PropertyCatalogue::Failed>(&catalogue_.state)) {
        catalogue_text_ = "Discovery failed: " + failed->message;
        catalogue_failed_ = true;
    } else {
        const auto& loaded = std::get<PropertyCatalogue::Loaded>(catalogue_.state);
        layout = dataview::property_layout(loaded.properties, draft.data.properties, dataview::primary_types());
        // With no type chosen there is no type to say has no properties.
        if (layout.pinned.empty() && layout.main.empty() && layout.lists.empty() && !draft.data.type.empty())
            catalogue_text_ = std::string(kNoProperties);
    }
    return layout;
}

// Brings the page in line with the model's draft. Types come first because the current row is
// looked up among them, and the invalid marks come last because refreshing a date row clears its
// mark.
void DataTab::adopt_draft(const configure_model::ConfigureModel& model) {
    const dataview::ConfigDraft& draft = model.draft();
    set_types(model);
    // The name field is replaced only when its text differs and the user is not typing in it,
    // since a new LabeledInput would lose the caret and selection. Typing already reaches the
    // draft through SetName.
    if (focus_ != TextFocus::kName && name_.text() != draft.name) 
        name_ = LabeledInput(std::string(kNameCaption), draft.name, single_line_char, DensityMetrics::normal(), fonts_);
    type_name_ = draft.data.type;
    const auto at = std::ranges::find(type_names_, type_name_);
    // A draft type that the catalogue does not list leaves no current row. relayout then shows the
    // type's own id in the control instead of the prompt.
    type_list_.current = at == type_names_.end() ? std::nullopt : std::optional(std::size_t(at - type_names_.begin()));
    leaf_rows_.value = draft.include_leaves;
    total_row_.value = draft.show_totals;
    set_status(model.notice());
    // The layout returned here is a temporary that lives until the call ends. rebuild_editors may
    // keep pointers into it while it runs, but each Editor has to copy its row.
    rebuild_editors(catalogue_rows(draft));
    for (Editor& editor : editors_) {
        const auto& invalid = model.invalid_properties();
        editor.invalid = std::ranges::find(invalid, editor.row.id) != invalid.end();
    }
    dirty_ = true;
}

// Keeps the existing controls when the same properties arrive in the same order with the same
// kinds, so scroll positions, open lists and typing survive a mere change of value. Otherwise all
// editors are thrown away and built again.
void DataTab::rebuild_editors(const dataview::PropertyLayout& layout) {
    // Pinned rows first, then the main ones, then the lists. Other code counts on this order:
    // editors_.front() is the primary row when there is exactly one, and the two counts tell
    // whether list rows follow.
    std::vector<std::pair<const dataview::PropertyRow*, std::size_t>> rows;
    for (const auto& row : layout.pinned) rows.emplace_back(&row, 0);
    for (const auto& row : layout.main) rows.emplace_back(&row, 1);
    for (const auto& row : layout.lists) rows.emplace_back(&row, 2);
    const bool same_shape = rows.size() == editors_.size() &&
                            std::ranges::equal(rows, editors_, [](const auto& next, const Editor& old) {
                                return next.first->id == old.row.id && kind_of(*next.first) == kind_of(old.row);
                            });
    primary_count_ = layout.pinned.size();
    property_count_ = layout.main.size();
    if (same_shape) {
        for (std::size_t index = 0; index < rows.size(); ++index) refresh_editor(editors_[index], *rows[index].first);
        return;
    }
    close_lists();
    popup_.reset();  // its picker goes with the editors
    hovered_preset_.reset();
    // focused_editor_ is an index into the vector about to be cleared, so the focus is dropped
    // rather than left pointing at whichever row lands there next. The name field keeps its focus.
    if (focus_ == TextFocus::kEditor) focus_ = TextFocus::kNone;
    editors_.clear();
    for (ColumnScroll& column : columns_) column.offset = 0.0f;
    for (const auto& [row, section] : rows) {
        editors_.push_back(Editor{*row, section});
        // The reference to back() serves only this call, as a later push_back may move the Editor
        // objects. The combo's TextOptions sit behind a unique_ptr, so their address stays the
        // same through such a move.
        build_editor(editors_.back());
    }
}

// Options first, then stored values missing from them. With options A, B and selected B, X the
// result is A, B, X, so a stored value the catalogue no longer offers still has a row and can be
// unticked. The order is stable, which lets refresh_editor compare it with the list's items.
std::vector<std::string> DataTab::list_items(const PropertyEditor::List& list) {
    std::vector<std::string> items = list.options;
    for (const std::string& value : list.selected)
        if (std::ranges::find(items, value) == items.end()) items.push_back(value);
    return items;
}

// Creates the one control the row's form needs and fills it with the stored value. It expects an
// Editor whose controls are still empty. An Unsupported form gets no control and is shown as text
// through value_text.
void DataTab::build_editor(Editor& editor) const {
    const auto& form = editor.row.editor.form;
    if (const auto* toggle = std::get_if<PropertyEditor::Toggle>(&form)) editor.check.value = toggle->on;
    if (const auto* choice = std::get_if<PropertyEditor::Choice>(&form)) {
        editor.options = std::make_unique<TextOptions>(TextOptions{choice->options});
        editor.combo = std::make_unique<ui_lists::ComboBox<TextOptions>>(
            *editor.options, dialog_field_style(look.density), ui_lists::ComboListSettings{240.0f, false}, choice->options.size());
        // When nothing is selected, or the stored value is not among the options, the search ends
        // at end() and the combo is left with no current row. value_text still shows the stored
        // value in the closed control.
        const auto found = choice->selected ? std::ranges::find(choice->options, *choice->selected) : choice->options.end();
        if (found != choice->options.end()) editor.combo->current = std::size_t(found - choice->options.begin());
    }
    if (const auto* text = std::get_if<PropertyEditor::Text>(&form))
        editor.field = std::make_unique<LabeledInput>(editor.row.name, text->text, single_line_char,
                                                      DensityMetrics::for_density(look.density), fonts_);
    if (const auto* list = std::get_if<PropertyEditor::List>(&form)) {
        // The catalogue's values, then stored values it does not list; the stored ones ticked.
        std::vector<std::string> items = list_items(*list);
        editor.list = std::make_unique<ui_lists::CheckList<std::string>>(
            "Filter", [](const std::string& item) { return item; }, ui_lists::kDataViewCheckList, dialog_field_style(look.density), fonts_);
        editor.list->set_items(items);
        for (std::size_t item = 0; item < items.size(); ++item) {
            if (std::ranges::find(list->selected, items[item]) == list->selected.end()) continue;
            // Item numbers serve as row ids here. A stored value is ticked by selecting its row
            // and then toggling the selection, which works because the list has just been made
            // with nothing ticked.
            editor.list->rows().select_id(item);
            editor.list->toggle_selected();
        }
    }
    // Dates read "today", eight digits or a "P" duration; a text that does not read shows no value.
    const auto read = [](const std::string& text) -> std::optional<ui_dates::DateSpec> {
        const ui_dates::ParsedSpec parsed = ui_dates::DateSpec::parse(text);
        if (parsed.kind != ui_dates::SpecText::kSpec) return std::nullopt;
        return parsed.spec;
    };
    if (const auto* date = std::get_if<PropertyEditor::Date>(&form)) {
        editor.date = std::make_unique<ui_dates::DatePicker>(today_);
        editor.date->set_value(read(date->date), today_);
        set_field_text(editor, editor.date->value_text(date_presets_, today_));
    }
    if (const auto* range = std::get_if<PropertyEditor::DateRange>(&form)) {
        editor.range = std::make_unique<ui_dates::DateRange>(today_);
        const auto from = read(range->from), to = read(range->to);
        // A range needs both ends. If just one of the two texts reads, the picker gets no value at
        // all rather than a half-open range.
        editor.range->set_value(from && to ? std::optional(ui_dates::SpecRange{*from, *to}) : std::nullopt, today_);
        set_field_text(editor, editor.range->value_text(range_presets_, today_));
    }
}

// Makes the text line repeat the picker's value. The field is rebuilt only when the text differs,
// so the caret stays put otherwise. The invalid mark goes because the line no longer holds
// anything the user mistyped.
void DataTab::refresh_date_text(Editor& editor) const {
    if (!editor.date && !editor.range) return;
    const std::string text = editor.date ? editor.date->value_text(date_presets_, today_)
                                         : editor.range->value_text(range_presets_, today_);
    const bool same = editor.field && editor.field->text() == text;
    if (!same) set_field_text(editor, text);
    editor.invalid = false;
}

// Returns whether the key was used. An open calendar takes it as Apply; a focused date or range
// line commits its text and keeps the focus. For the name, plain text and list filters it returns
// false, leaving the key to the caller.
bool DataTab::enter() {
    if (popup_) {
        pick_from_calendar();
        return true;
    }
    if (focus_ != TextFocus::kEditor || focused_editor_ >= editors_.size()) return false;
    const Editor& editor = editors_[focused_editor_];
    if (!editor.date && !editor.range) return false;
    commit_entry();  // the focus stays in the line
    return true;
}

// Replaces the whole field instead of editing it, so caret, selection and any pointer obtained
// from keyboard_field() for this row are gone afterwards.
void DataTab::set_field_text(Editor& editor, const std::string& text) const {
    editor.field = std::make_unique<LabeledInput>(editor.row.name, text, single_line_char, DensityMetrics::for_density(look.density),
                                                  fonts_);
}

DateTextResult DataTab::parse_date_text(Editor& editor) {
    if (!editor.field || (!editor.date && !editor.range)) return DateTextResult::NotDateEditor;
    // Read before apply_text, which can change the committed value. Comparing before and after is
    // what separates Cleared from Changed: a value that was there and is now gone counts as
    // Cleared, every other accepted change as Changed.
    const bool had = editor.date ? editor.date->committed().has_value() : editor.range->committed().has_value();
    const std::string text = editor.field->text();
    const ui_dates::TextApply applied = editor.date ? editor.date->apply_text(text, date_presets_, today_)
                                                    : editor.range->apply_text(text, range_presets_, today_);
    if (applied == ui_dates::TextApply::kUnchanged) return DateTextResult::Unchanged;
    if (applied == ui_dates::TextApply::kInvalid) return DateTextResult::Invalid;
    const bool has = editor.date ? editor.date->committed().has_value() : editor.range->committed().has_value();
    return had && !has ? DateTextResult::Cleared : DateTextResult::Changed;
}

// Builds the request from the picker's committed value, not from the typed text, so the picker has
// to be updated first. With nothing committed the action carries no value, as it does for an
// emptied text field.
std::optional<DataTabAction> DataTab::date_action(const Editor& editor) const {
    if (!editor.date && !editor.range) return std::nullopt;
    std::optional<dataview::PropertyValue> value;
    if (editor.date && editor.date->committed()) {
        value = dataview::PropertyValue::Date{editor.date->committed()->to_text()};
    } else if (editor.range && editor.range->committed()) {
        value = dataview::PropertyValue::DateRange{editor.range->committed()->start.to_text(),
                                                   editor.range->committed()->end.to_text()};
    }
    return DataTabAction{DataTabAction::SetProperty{editor.row.id, std::move(value)}};
}

// Reads a typed date when its line is left or Enter is pressed. Name and plain text edits need
// nothing here, because edit_text has already queued an action for each change; they leave as
// NotDateEditor.
void DataTab::commit_entry() {
    if (focus_ != TextFocus::kEditor || focused_editor_ >= editors_.size()) return;
    Editor& editor = editors_[focused_editor_];
    const DateTextResult result = parse_date_text(editor);
    if (result == DateTextResult::NotDateEditor) return;
    // The line shows what the picker holds: a text that does not read gives way to its value.
    refresh_date_text(editor);
    // Even an unchanged value has had its line rewritten above, so another spelling of the same
    // date falls back to the picker's own wording. No action is queued for it.
    if (result == DateTextResult::Unchanged) return;
    dirty_ = true;
    // An Invalid text gets this far only to have the page laid out again. The line is already back
    // to the old value and the draft is left alone.
    if (result != DateTextResult::Changed && result != DateTextResult::Cleared) return;
    if (auto action = date_action(editor)) actions_.push_back(std::move(*action));
}

// Ends typing from outside the page. commit_entry reads focus_, so it has to run before the focus
// is cleared. Returns false when no field had the focus.
bool DataTab::commit_focused() {
    if (focus_ == TextFocus::kNone) return false;
    commit_entry();
    focus_ = TextFocus::kNone;
    return true;
}

// Moves a kept row to the draft's new value without replacing its control where possible. The
// passed editor must be an element of editors_, because focus and pop-up are recognised by
// comparing addresses.
void DataTab::refresh_editor(Editor& editor, const dataview::PropertyRow& row) {
    const bool focused = focus_ == TextFocus::kEditor && &editors_[focused_editor_] == &editor;
    // The row is taken over even when the control is then left alone, so that a later commit or
    // relayout works with the current name, description and form.
    editor.row = row;
    if (focused && editor.field) return;  // the user's typing is never overwritten by the draft
    // The open calendar edits this picker's working value: an answer meanwhile leaves it be.
    if (popup_ && &editors_[popup_editor_] == &editor) return;
    // Each editor takes the new value where it stands: an open drop-down stays open, a list keeps
    // its search.
    const auto& form = editor.row.editor.form;
    if (const auto* toggle = std::get_if<PropertyEditor::Toggle>(&form)) {
        editor.check.value = toggle->on;
        return;
    }
    if (const auto* choice = std::get_if<PropertyEditor::Choice>(&form); choice && editor.combo) {
        // The options are changed in place rather than by a new TextOptions, since the combo was
        // built over this very object. Its count has to be changed along with the texts to keep
        // the row numbers valid.
        if (editor.options->texts != choice->options) {
            editor.combo->close_list();  // its rows name the old options
            editor.options->texts = choice->options;
            editor.combo->option_count = choice->options.size();
        }
        const auto found = choice->selected ? std::ranges::find(choice->options, *choice->selected) : choice->options.end();
        // Assigned in both cases, unlike in build_editor: this combo may still hold the row of an
        // earlier value, which has to be cleared when the new one is not among the options.
        editor.combo->current = found != choice->options.end() ? std::optional(std::size_t(found - choice->options.begin()))
                                                               : std::nullopt;
        return;
    }
    if (const auto* text = std::get_if<PropertyEditor::Text>(&form); text && editor.field) {
        if (editor.field->text() != text->text) set_field_text(editor, text->text);
        return;
    }
    if (const auto* list = std::get_if<PropertyEditor::List>(&form); list && editor.list) {
        std::vector<std::string> items = list_items(*list);
        // New items: the query stays and filters them; the rows start from the top.
        if (items != editor.list->items()) editor.list->set_items(items);
        // One flag for each item, in the order of items. Setting all of them at once also unticks
        // values that have left the draft, which ticking the selected ones alone would not do.
        std::vector<std::uint8_t> flags(items.size(), 0);
        for (std::size_t item = 0; item < items.size(); ++item)
            flags[item] = std::ranges::find(list->selected, items[item]) != list->selected.end() ? 1 : 0;
        editor.list->set_checked(std::move(flags));
        return;
    }
    const auto read = [](const std::string& text) -> std::optional<ui_dates::DateSpec> {
        const ui_dates::ParsedSpec parsed = ui_dates::DateSpec::parse(text);
        if (parsed.kind != ui_dates::SpecText::kSpec) return std::nullopt;
        return parsed.spec;
    };
    if (const auto* date = std::get_if<PropertyEditor::Date>(&form); date && editor.date) {
        editor.date->set_value(read(date->date), today_);
        refresh_date_text(editor);
        return;
    }
    if (const auto* range = std::get_if<PropertyEditor::DateRange>(&form); range && editor.range) {
        const auto from = read(range->from), to = read(range->to);
        editor.range->set_value(from && to ? std::optional(ui_dates::SpecRange{*from, *to}) : std::nullopt, today_);
        refresh_date_text(editor);
        return;
    }
    // Reached by rows whose form matched none of the controls above, an Unsupported row among
    // them. The controls are emptied first because build_editor only fills in what the form needs
    // and would leave an old one standing.
    editor.combo.reset();
    editor.options.reset();
    editor.field.reset();
    editor.list.reset();
    build_editor(editor);
}

// The text for rows whose value is not in an editable field. Text, date and toggle rows give an
// empty string; for the first two place_editor makes the label from the field itself.
std::string DataTab::value_text(const Editor& editor) const {
    const auto& form = editor.row.editor.form;
    if (const auto* choice = std::get_if<PropertyEditor::Choice>(&form))
        return choice->selected.value_or(std::string(kSelectPrompt));
    if (const auto* list = std::get_if<PropertyEditor::List>(&form)) {
        // Counts the same rows as list_items without building them. Five options and two selected
        // values, one of them not among the options, give "2 of 6 selected".
        std::size_t items = list->options.size();
        for (const std::string& value : list->selected)
            if (std::ranges::find(list->options, value) == list->options.end()) ++items;
        return fmt::format("{} of {} selected", list->selected.size(), items);
    }
    if (const auto* other = std::get_if<PropertyEditor::Unsupported>(&form))
        return "Unknown property kind \xE2\x80\x9C" + other->type + "\xE2\x80\x9D \xE2\x80\x94 served, not editable here";
    return {};
}

// Runs in a fixed order: column places, then texts fitted to the column widths, then the header,
// then the rows in view. Shaping text is the costly part and is done only when dirty_ is set; the
// places are worked out on every call.
void DataTab::relayout(FontSystem& fonts) {
    const ConfigMetrics& l = look;
    set_calendar_texts();
    // The columns first: the row texts are fitted to their column's width.
    const float x = rect.x, y = rect.y;
    place_columns();
    // The first two columns have a fixed width, so in practice it is the lists column that
    // triggers this, when the tab is resized or the primary column comes or goes.
    for (std::size_t c = 0; c < 3; ++c)
        if (columns_[c].width != shaped_widths_[c]) dirty_ = true;
    if (dirty_) {
        dirty_ = false;
        for (std::size_t c = 0; c < 3; ++c) shaped_widths_[c] = columns_[c].width;
        name_caption_ = fitted_label(name_.caption(), l.small_font, l.small_line, 600, 300, fonts);
        type_caption_ = fitted_label("Type", l.small_font, l.small_line, 600, 300, fonts);
        leaf_caption_ = fitted_label("Show leaf rows", l.body_font, l.body_line, 400, 300, fonts);
        total_caption_ = fitted_label("Show total row", l.body_font, l.body_line, 400, 300, fonts);
        defaults_caption_ = fitted_label("Load Defaults", l.body_font, l.body_line, 400, 200, fonts);
        select_all_label_ = fitted_label("Select all", l.body_font, l.body_line, 400, 200, fonts);
        ellipsis_label_ = fitted_label("\u2026", l.small_font, l.small_line, 400, 20.0f, fonts);
        select_matches_label_ = fitted_label("Select all matches", l.body_font, l.body_line, 400, 200, fonts);
        no_matches_label_ = fitted_label("No matches", l.body_font, l.body_line, 400, 200, fonts);
        no_items_label_ = fitted_label("No items", l.body_font, l.body_line, 400, 200, fonts);
        status_label_.reset();
        if (status_text_) status_label_ = fitted_label(*status_text_, l.small_font, l.small_line, 400, 300, fonts);
        catalogue_status_.reset();
        if (catalogue_text_) catalogue_status_ = fitted_label(*catalogue_text_, l.body_font, l.body_line, 400, 400, fonts);
        // The cases run from least to most known: types not yet here, a type found in the
        // catalogue shown by its caption, a draft type the catalogue lacks shown by its id, and no
        // type at all shown as the prompt.
        const std::string type_text = !types_arrived_          ? std::string(kLoadingTypes)
                                      : type_list_.current     ? type_options_->texts[*type_list_.current]
                                      : !type_name_.empty()    ? type_name_
                                                               : std::string(kSelectPrompt);
        type_value_ = fitted_label(type_text, l.body_font, l.body_line, 400, kTypeWidth - 26.0f, fonts);
        type_labels_ = make_labels(type_options_->texts, l.body_font, l.body_line, 400, kTypeWidth, fonts);
        const std::size_t pinned = primary_count_;
        view_title_ = fitted_label("VIEW", l.small_font, l.small_line, 600, kColumnWidth, fonts);
        // A single primary property lends its own name to the column title. front() is that row
        // because pinned rows come first in editors_, and pinned being 1 means the vector is not
        // empty.
        const std::string first = pinned == 1 ? unicode::ascii_upper(editors_.front().row.name) : std::string("PRIMARY");
        const std::array<std::string, 3> titles{first, "PROPERTIES", "LISTS"};
        section_titles_ = make_labels(titles, l.small_font, l.small_line, 600, kColumnWidth, fonts);
        for (Editor& editor : editors_) {
            // Row texts stay inside their column: a wider one would run under the next column.
            const float width = std::min(columns_[editor.section].width - 11.0f, 400.0f);
            const bool check = std::holds_alternative<PropertyEditor::Toggle>(editor.row.editor.form);
            editor.caption = fitted_label(editor.row.name, l.small_font, l.small_line, 600, check ? width - kToggle - 8.0f : width,
                                          fonts);
            editor.description.reset();
            if (editor.row.description)
                editor.description = fitted_label(*editor.row.description, l.small_font, l.small_line, 400, width, fonts);
            const std::string value = value_text(editor);
            // Text and date rows stay without a label here, since value_text is empty for them.
            // place_editor makes theirs below once the row is in view.
            editor.value.reset();
            if (!value.empty()) {
                const bool summary = editor.list != nullptr;  // "3 of 7 selected" in the caption line
                editor.value = fitted_label(value, summary ? l.small_font : l.body_font, summary ? l.small_line : l.body_line,
                                            400, summary ? 200.0f : width - 30.0f, fonts);
            }
            editor.item_labels.clear();
            if (editor.list) editor.item_labels = make_labels(editor.list->items(), l.body_font, l.body_line, 400, width - 40.0f, fonts);
            editor.option_labels.clear();
            if (editor.options) editor.option_labels = make_labels(editor.options->texts, l.body_font, l.body_line, 400, width, fonts);
        }
    }

    // The top block: "VIEW", the name across the tab, then the type, Load Defaults and the two
    // view switches on one row.
    const float control = DensityMetrics::for_density(l.density).control_height;
    // Must be set before header_layout(), which reads it to place the button and everything to its
    // right. It is the caption's width plus 28, so the fallback of 80 gives a button 108 wide.
    load_defaults_width_ = (defaults_caption_ ? std::ceil(defaults_caption_->shown_width()) : 80.0f) + 28.0f;
    const HeaderLayout header = header_layout();
    name_.rect = header.name_box;
    name_.prepare(fonts);
    // The label copy of the name is shaped again only when the text changes or apply_look has
    // dropped it, not on every layout.
    if (name_.text() != shown_name_ || !name_mirror_) {
        shown_name_ = name_.text();
        name_mirror_ = field_text_label(name_, 2000.0f, fonts);
    }
    type_list_.anchor = header.type_box;
    load_defaults_.rect = header.load_defaults_box;
    // A switch takes presses on its box and its caption, in a band 18 high around the box.
    const float leaf_width = leaf_caption_ ? std::ceil(leaf_caption_->shown_width()) : 90.0f;
    const float total_width = total_caption_ ? std::ceil(total_caption_->shown_width()) : 90.0f;
    // Centres the 18 high band on the type control: with a control 30 high it starts 6 below the
    // control's top. Both switches share the row, so they share this value.
    const float band_y = header.type_box.y + (control - 18.0f) / 2.0f;
    leaf_rows_.button.rect = {header.leaf_toggle_box.x, band_y, kToggle + 8.0f + leaf_width, 18.0f};
    total_row_.button.rect = {header.total_toggle_box.x, band_y, kToggle + 8.0f + total_width, 18.0f};

    // Property columns: the primary ones, the rest, then the lists across the rest of the tab.
    columns_top_ = y + 136.0f + 2.0f * control;
    columns_bottom_ = y + rect.height - 12.0f;
    for (std::size_t c = 0; c < 3; ++c) {
        // column_geometry needs columns_top_ and columns_bottom_ from just above. Writing the
        // clamped offset back matters when rows disappear or the window grows: a column scrolled
        // too far returns to its last valid position.
        const ColumnGeometry geometry = column_geometry(c);
        columns_[c].offset = geometry.offset;
        columns_[c].view = geometry.view;
        columns_[c].content = geometry.content;
    }
    // Only the rows in view are placed; the rest are out of reach and unpainted.
    for (Editor& editor : editors_) editor.shown = false;
    for (std::size_t c = 0; c < 3; ++c) {
        for (const RowRect& row : visible_rows(c)) {
            Editor& editor = editors_[row.editor];
            editor.row_top = row.top;
            editor.shown = true;
            place_editor(editor, {row.x, row.control_top, row.control_width, row.control_height}, fonts);
        }
    }
    for (Editor& editor : editors_)
        if (!editor.shown) editor.rect = {};
    for (Editor& editor : editors_) {
        // A date row's description line names the preset its value matches.
        std::string preset;
        if (editor.date)
            if (const auto at = editor.date->matching_preset(date_presets_, today_)) preset = date_presets_[*at].label;
        if (editor.range)
            if (const auto at = editor.range->matching_preset(range_presets_, today_)) preset = range_presets_[*at].label;
        // Names the matching preset or nothing. The label is made again when the name changes and
        // also when it is missing although a name is set, so most layouts leave it untouched.
        if (preset != editor.preset_text || (!preset.empty() && !editor.preset)) {
            editor.preset_text = preset;
            editor.preset.reset();
            if (!preset.empty()) editor.preset = fitted_label(preset, l.small_font, l.small_line, 400, 400.0f, fonts);
        }
    }
}

void DataTab::place_columns() {
    // The primary column only when there are primary rows, the properties' always, the lists'
    // across the rest of the tab when there are lists.
    for (std::size_t c = 0; c < 3; ++c)
        columns_[c].exists = c == 1 || (c == 0 ? primary_count_ > 0 : editors_.size() > primary_count_ + property_count_);
    columns_[0].x = rect.x;
    // Without primary rows the properties move to the tab's left edge. With them they start at 260
    // + 16 = 276, and the lists at 552, so a tab 1000 wide leaves 448 for the lists.
    columns_[1].x = rect.x + (columns_[0].exists ? kColumnWidth + kColumnGap : 0.0f);
    columns_[2].x = columns_[1].x + kColumnWidth + kColumnGap;
    columns_[0].width = columns_[1].width = kColumnWidth;
    // Kept at 1 or more so that a tab too narrow for three columns does not give a negative width.
    columns_[2].width = std::max(rect.x + rect.width - columns_[2].x, 1.0f);
}

// Works out the header's boxes from rect and the shaped captions without changing anything. The
// caption widths fall back to fixed guesses until the first relayout has shaped them, so the
// places are final only after that.
DataTab::HeaderLayout DataTab::header_layout() const {
    const float control = DensityMetrics::for_density(look.density).control_height;
    const float x = rect.x, y = rect.y;
    HeaderLayout header;
    header.name_box = {x, y + 72.0f, rect.width, control};
    header.type_box = {x, y + 72.0f + control + 28.0f, kTypeWidth, control};
    header.load_defaults_box = {x + kTypeWidth + kColumnGap, header.type_box.y, std::max(load_defaults_width_, 60.0f), control};
    const float side = std::round(look.body_font);
    const float toggle_y = header.type_box.y + (control - side) / 2.0f;
    header.leaf_toggle_box = {header.load_defaults_box.x + header.load_defaults_box.width + kColumnGap, toggle_y, side, side};
    const float leaf_width = leaf_caption_ ? std::ceil(leaf_caption_->shown_width()) : 90.0f;
    header.total_toggle_box = {header.leaf_toggle_box.x + side + look.gap_m + leaf_width + kColumnGap, toggle_y, side, side};
    return header;
}

// View height, content height and a valid scroll offset for one column. With 500 of content in a
// view of 300, an offset of 250 comes back as 200. A lone primary list reports no content, so its
// column gets no scroll bar of its own.
DataTab::ColumnGeometry DataTab::column_geometry(std::size_t column) const {
    if (column == 0 && single_primary_list()) return {0.0f, 1.0f, 0.0f};  // the list scrolls itself
    ColumnGeometry geometry;
    geometry.view = std::max(columns_bottom_ - columns_top_, 0.0f);
    geometry.content = section_height(column);
    geometry.offset = std::clamp(columns_[column].offset, 0.0f, std::max(geometry.content - geometry.view, 0.0f));
    return geometry;
}

// Gives the rows that overlap the column's view, with their places. relayout positions just these,
// so what is returned here decides which rows can be pressed.
std::vector<DataTab::RowRect> DataTab::visible_rows(std::size_t column) const {
    std::vector<RowRect> rows;
    const ColumnScroll& place = columns_[column];
    if (!place.exists) return rows;
    if (column == 0 && single_primary_list()) {
        // The one primary list fills its column from under its caption to the view's bottom.
        const float height = columns_bottom_ - columns_top_ - 18.0f;
        // Below 100 the list would be too low to use, so no row is given and the list is not shown
        // at all.
        if (height >= 100.0f)
            rows.push_back({0, columns_top_, place.x, columns_top_ + 18.0f, kColumnWidth - 11.0f, height});
        return rows;
    }
    float top = columns_top_ - place.offset;
    for (std::size_t index = 0; index < editors_.size(); ++index) {
        const Editor& editor = editors_[index];
        if (editor.section != column) continue;
        // Stopping here is right because the rows of one section follow each other downwards in
        // the order of editors_.
        if (top >= columns_bottom_) break;  // every row after this one is below the view
        const float height = row_height(editor);
        // The last 10 of a row's height is the gap below it. A row of which only that gap is still
        // in view counts as scrolled away.
        if (top + height - 10.0f > columns_top_) {
            const bool check = std::holds_alternative<PropertyEditor::Toggle>(editor.row.editor.form);
            // A toggle carries its caption beside its box and starts at the row's top; other rows
            // have an 18 high caption line above the control. row_height leaves out the same 18
            // for toggles, and the two have to agree.
            rows.push_back({index, top, place.x, check ? top : top + 18.0f, place.width - 11.0f, control_height(editor)});
        }
        top += height;
    }
    return rows;
}

float DataTab::section_height(std::size_t section) const {
    float height = 0.0f;
    for (const Editor& editor : editors_)
        if (editor.section == section) height += row_height(editor);
    // An empty section would come to -10 without the lower bound.
    return std::max(height - 10.0f, 0.0f);  // the last row's gap below it does not scroll
}

bool DataTab::single_primary_list() const {
    // The count is tested first, which keeps front() from being called on an empty vector.
    return primary_count_ == 1 && editors_.front().list;
}

float DataTab::control_height(const Editor& editor) const {
    const auto& form = editor.row.editor.form;
    if (std::holds_alternative<PropertyEditor::Toggle>(form) || std::holds_alternative<PropertyEditor::Unsupported>(form))
        return 18.0f;
    // A list takes the view's height less its caption line, between 100 and 200. A view of 150
    // gives 132, one of 400 gives 200.
    if (editor.list) return std::clamp(columns_bottom_ - columns_top_ - 18.0f, 100.0f, 200.0f);
    return DensityMetrics::for_density(look.density).control_height;
}

float DataTab::row_height(const Editor& editor) const {
    const bool check = std::holds_alternative<PropertyEditor::Toggle>(editor.row.editor.form);
    // Date and range rows reserve the line under the control even without a description, because
    // the name of a matching preset appears there; otherwise rows would jump as the value changes.
    // Lists have no such line.
    const bool description = !editor.list && (editor.row.description || editor.date || editor.range);
    // A text row with a description and a control 30 high takes 10 + 18 + 30 + 16 = 74; a toggle
    // without one takes 10 + 18 = 28.
    return 10.0f + (check ? 0.0f : 18.0f) + control_height(editor) + (description ? 16.0f : 0.0f);
}

void DataTab::place_editor(Editor& editor, Rect control, FontSystem& fonts) {
    editor.rect = control;
    if (std::holds_alternative<PropertyEditor::Toggle>(editor.row.editor.form)) {
        editor.check.button.rect = control;  // the whole row takes the press
    } else if (editor.list) {
        editor.list->layout(control, {control.x, control.y, control.width, 26.0f}, 24.0f, 1.0f);
    } else {
        if (editor.field) {
            editor.field->rect = control;
            editor.field->prepare(fonts);
            // The label that mirrors the field is shaped again only when its text or font size
            // differs, as this runs for each visible row on every layout.
            if (!editor.value || editor.value->text() != editor.field->text() ||
                editor.value->font_size() != editor.field->style.font_size)
                editor.value = field_text_label(*editor.field, 2000.0f, fonts);
        }
        if (editor.combo) editor.combo->anchor = control;
    }
}

// An empty rectangle means there is no bar: the column is absent or its content fits. press skips
// such a track, which also keeps its division by the scroll limit away from columns that cannot
// scroll.
Rect DataTab::column_scrollbar(std::size_t index) const {
    const ColumnScroll& column = columns_[index];
    if (!column.exists || column.content <= column.view) return {};
    return {column.x + column.width - 9.0f, columns_top_, 9.0f, column.view};
}

// Advances every fade and reports whether one is still running. The |= does not short-circuit, so
// a moving fade does not keep the later ones from being stepped.
bool DataTab::tick(float dt) {
    bool moving = false;
    for (ColumnScroll& column : columns_) {
        moving |= column.fade.tick(dt);
    }
    // The open drop-downs' and the lists' scroll bars fade as the pointer comes and goes.
    if (ui_lists::ComboList* list = type_list_.list()) moving |= list->rows.tick(dt);
    for (Editor& editor : editors_) {
        if (editor.combo)
            if (ui_lists::ComboList* list = editor.combo->list()) moving |= list->rows.tick(dt);
        if (editor.list) moving |= editor.list->rows().tick(dt);
    }
    return moving;
}

void DataTab::close_lists() {
    type_list_.close_list();
    for (Editor& editor : editors_)
        if (editor.combo) editor.combo->close_list();
}

// True while a calendar or drop-down is open. has_open_entry also counts a focused text field,
// which this one leaves out.
bool DataTab::is_busy() const {
    return popup_ || type_list_.is_open() ||
           std::ranges::any_of(editors_, [](const Editor& e) { return e.combo && e.combo->is_open(); });
}

bool DataTab::has_open_entry() const {
    return focus_ != TextFocus::kNone || popup_ || type_list_.is_open() ||
           std::ranges::any_of(editors_, [](const Editor& e) { return e.combo && e.combo->is_open(); });
}

// Passes the press to the topmost thing first: the calendar, an open drop-down, then the page.
// While a pop-up or drop-down is open it takes the press wherever it lands, so nothing beneath
// reacts. Requests go into actions_; the page shows them once the draft is adopted again.
bool DataTab::press(Point at) {
    if (popup_) {
        const bool taken = press_calendar(at);
        sync_relative();
        return taken;
    }
    if (type_list_.is_open()) {
        const ui_lists::ComboPick pick = type_list_.press(at.x, at.y, fonts_);
        if (pick.picked) dirty_ = true;  // the type control's text is made again, the same type too
        // Picking the type already chosen asks for nothing, which spares the draft a needless
        // change of type.
        if (pick.picked && pick.value && type_names_[*pick.value] != type_name_)
            actions_.push_back({DataTabAction::ChooseType{type_names_[*pick.value]}});
        return true;
    }
    for (Editor& editor : editors_) {
        if (!editor.combo || !editor.combo->is_open()) continue;
        const ui_lists::ComboPick pick = editor.combo->press(at.x, at.y, fonts_);
        if (pick.picked && pick.value)
            actions_.push_back({DataTabAction::SetProperty{editor.row.id,
                                                        dataview::PropertyValue::Vanilla{editor.options->texts[*pick.value]}}});
        return true;
    }
    // The line being left is read before the focus goes, since commit_entry finds it through
    // focus_. This also queues a typed date ahead of whatever the press itself asks for.
    commit_entry();
    focus_ = TextFocus::kNone;
    if (within(name_.rect, at)) {
        focus_ = TextFocus::kName;
        name_.click_at_x(at.x, fonts_);
        field_dragging_ = true;
        return true;
    }
    if (within(type_list_.anchor, at)) {
        // Until the types have answered the press is taken but opens nothing, as there would be no
        // rows to show.
        if (types_arrived_) type_list_.open_list(fonts_, dialog_rect);
        return true;
    }
    for (ui_core::Toggle* box : {&leaf_rows_, &total_row_})
        if (box->press(at)) return true;
    if (within(load_defaults_.rect, at) && load_defaults_.enabled) {
        load_defaults_.pressed = true;
        return true;
    }
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const Rect track = column_scrollbar(c);
        if (track.width <= 0.0f || !within(track, at)) continue;
        ColumnScroll& column = columns_[c];
        // The thumb is as large a part of the track as the view is of the content, but at least
        // 18. With a view of 300, content of 600 and a track of 300 it is 150 high, and halfway
        // through the scroll range its top stands 75 down.
        const float thumb = std::max(column.view / column.content * track.height, 18.0f);
        const float top = track.y + (track.height - thumb) * column.offset / column_scroll_limit(column);
        const bool on_thumb = at.y >= top && at.y <= top + thumb;
        // On the thumb, the grab point is where the pointer holds it, so it does not jump.
        // Elsewhere on the track the thumb's middle moves to the pointer, and the drag goes on
        // from there.
        const float grab = on_thumb ? at.y - top : thumb / 2.0f;
        if (!on_thumb && track.height > thumb)
            column.offset = column_scroll_limit(column) * std::clamp((at.y - grab - track.y) / (track.height - thumb), 0.0f, 1.0f);
        column_drag_ = {c, grab};
        return true;
    }
    for (std::size_t index = 0; index < editors_.size(); ++index) {
        Editor& editor = editors_[index];
        // Rows scrolled above the columns' top or below their bottom are out of reach.
        if (!editor.shown || !within(editor.rect, at) || at.y < columns_top_ || at.y >= columns_bottom_) continue;
        // Tested before the field, because the button lies over the right end of the date line and
        // a press there would otherwise place the caret.
        if ((editor.date || editor.range) && within(calendar_button(index), at)) {
            open_calendar(index);
            return true;
        }
        if (editor.list) {
            const ui_lists::CheckPress pressed = editor.list->press(at.x, at.y, fonts_);
            // A press on the search line only takes the focus. Only a changed tick reaches the
            // draft, and it sends the whole set of ticked items rather than the one that changed;
            // with none left the action carries no value.
            if (pressed == ui_lists::CheckPress::Field) {
                focus_ = TextFocus::kEditor;
                focused_editor_ = index;
            } else if (pressed == ui_lists::CheckPress::Changed) {
                std::vector<std::string> ticked;
                for (const std::string& item : editor.list->checked()) ticked.push_back(item);
                std::optional<dataview::PropertyValue> value;
                if (!ticked.empty()) value = dataview::PropertyValue::List{std::move(ticked)};
                actions_.push_back({DataTabAction::SetProperty{editor.row.id, std::move(value)}});
            }
        } else if (editor.field) {
            focus_ = TextFocus::kEditor;
            focused_editor_ = index;
            editor.field->click_at_x(at.x, fonts_);
            field_dragging_ = true;
        } else if (editor.combo) {
            editor.combo->open_list(fonts_, dialog_rect);
        } else if (std::holds_alternative<PropertyEditor::Toggle>(editor.row.editor.form)) {
            // Only armed here. The value is asked for in release, so moving off the row before
            // letting go cancels it.
            editor.check.button.pressed = true;
        }
        return true;
    }
    return ui_paint::contains(rect, at);
}

void DataTab::release(Point at) {
    column_drag_.reset();
    field_dragging_ = false;
    // The flag works once: it is cleared as it is read, so just the release belonging to the
    // closing press is dropped.
    range_drag_ = false;
    // The press closed the calendar: its release belongs to nothing under it.
    if (std::exchange(ignore_next_release_, false)) return;
    if (popup_) {
        release_calendar(at);
        sync_relative();
        return;
    }
    // A drag on a list's or an open drop-down's scroll bar ends with the release, wherever it is.
    type_list_.release();
    for (Editor& editor : editors_) {
        if (editor.list) editor.list->release();
        if (editor.combo) editor.combo->release();
    }
    const auto clicked = [&](ui_core::Button& button) {
        const bool hit = button.pressed && button.enabled && within(button.rect, at);
        button.pressed = false;
        return hit;
    };
    // The switches show the draft: the flipped value is asked for, and the adopt that follows sets it.
    if (const std::optional<bool> on = leaf_rows_.click(at)) actions_.push_back({DataTabAction::SetIncludeLeaves{*on}});
    if (const std::optional<bool> on = total_row_.click(at)) actions_.push_back({DataTabAction::SetShowTotals{*on}});
    if (clicked(load_defaults_)) actions_.push_back({DataTabAction::LoadDefaults{}});
    for (Editor& editor : editors_) {
        // Offered to every editor, as the one armed in press is not remembered by index. The new
        // state travels as the text "true" or "false".
        const std::optional<bool> on = editor.check.click(at);
        if (!on) continue;
        actions_.push_back({DataTabAction::SetProperty{editor.row.id, dataview::PropertyValue::Vanilla{*on ? "true" : "false"}}});
    }
}

// The shared path for typing and backspace. It applies the edit to the field that has the focus
// and then decides what the draft hears: the name at once, a list's search nothing, a date not
// until it is committed, other text if it is valid.
void DataTab::edit_text(const std::function<void(ui_edit::TextField&)>& edit) {
    if (focus_ == TextFocus::kName) {
        edit(name_);
        actions_.push_back({DataTabAction::SetName{name_.text()}});
        return;
    }
    if (focus_ != TextFocus::kEditor || focused_editor_ >= editors_.size()) return;
    Editor& editor = editors_[focused_editor_];
    if (editor.list) {
        edit(editor.list->filter_field);
        editor.list->refilter();
        return;
    }
    if (!editor.field) return;
    edit(*editor.field);
    if (editor.date || editor.range) return;  // a date is read when the entry is committed
    const std::string text = editor.field->text();
    const auto* kind = std::get_if<PropertyEditor::Text>(&editor.row.editor.form);
    // A number that does not read stays in the field, marked, and out of the draft.
    if (kind && !dataview::property_text_valid(kind->kind, text)) {
        editor.invalid = true;
        actions_.push_back({DataTabAction::MarkInvalid{editor.row.id, true}});
        return;
    }
    editor.invalid = false;
    std::optional<dataview::PropertyValue> value;
    if (!text.empty()) value = dataview::PropertyValue::Vanilla{text};
    actions_.push_back({DataTabAction::SetProperty{editor.row.id, std::move(value)}});
}

void DataTab::text_input(std::string_view text) {
    edit_text([&](ui_edit::TextField& field) { field.insert_text(text, fonts_); });
}

// The field that typing goes to, or null when there is none. The pointer belongs to the tab and
// lasts only until the row's field or the editors are replaced, so it should be used at once and
// not kept.
ui_edit::TextField* DataTab::keyboard_field() {
    if (focus_ == TextFocus::kName) return &name_;
    if (focus_ != TextFocus::kEditor || focused_editor_ >= editors_.size()) return nullptr;
    Editor& editor = editors_[focused_editor_];
    if (editor.list) return &editor.list->filter_field;
    return editor.field.get();
}

void DataTab::backspace() {
    edit_text([&](ui_edit::TextField& field) { field.edit.backspace(fonts_); });
}

// Returns whether something may look different now. A scroll bar drag comes first and ends the
// call, so hover states stand still while the bar is held.
bool DataTab::pointer_move(Point at) {
    bool changed = false;
    if (column_drag_) {
        const auto [index, grab] = *column_drag_;
        ColumnScroll& column = columns_[index];
        const Rect track = column_scrollbar(index);
        // The content may have shrunk during the drag, hence the lower bound of 1. If the bar is
        // gone the track is 0 high, the thumb of 18 is larger, and the offset is left alone.
        const float thumb = std::max(column.view / std::max(column.content, 1.0f) * track.height, 18.0f);
        if (track.height > thumb)
            column.offset = column_scroll_limit(column) * std::clamp((at.y - grab - track.y) / (track.height - thumb), 0.0f, 1.0f);
        return true;
    }
    // A press that started in a field selects as the pointer moves on.
    if (field_dragging_) {
        if (ui_edit::TextField* field = keyboard_field()) {
            field->drag_to_x(at.x, fonts_);
            changed = true;
        }
    }
    if (popup_) changed |= hover_calendar(at);
    for (ColumnScroll& column : columns_) {
        const bool over = column.exists && at.x >= column.x && at.x <= column.x + column.width &&
                          at.y >= columns_top_ && at.y <= rect.y + rect.height;
        changed |= over != column.fade.shown;
        // Only sets the direction of the fade; tick carries it out. The strip runs down to the
        // tab's bottom edge, a little further than the rows do.
        column.fade.shown = over;
    }
    const auto track = [&](ui_core::Button& button) {
        const bool now = within(button.rect, at);
        changed |= now != button.hovered;
        button.hovered = now;
    };
    for (ui_core::Toggle* box : {&leaf_rows_, &total_row_}) changed |= box->hover(at).changed;
    track(load_defaults_);
    for (Editor& editor : editors_) changed |= editor.check.hover(at).changed;
    for (Editor& editor : editors_)
        if (editor.list) changed |= editor.list->hover(at.x, at.y);
    if (type_list_.is_open()) {
        type_list_.pointer_move(at.x, at.y, false, fonts_);
        changed = true;
    }
    for (Editor& editor : editors_) {
        if (editor.combo && editor.combo->is_open()) {
            editor.combo->pointer_move(at.x, at.y, false, fonts_);
            changed = true;
        }
    }
    return changed;
}

bool DataTab::wheel(Point at, float delta) {
    // An open drop-down takes the wheel; the columns under it stay put.
    bool open = false;
    if (type_list_.is_open()) {
        type_list_.wheel(at.x, at.y, delta);
        open = true;
    }
    for (Editor& editor : editors_) {
        if (!editor.combo || !editor.combo->is_open()) continue;
        editor.combo->wheel(at.x, at.y, delta);
        open = true;
    }
    if (open) return true;
    // A list scrolls while it can move that way (over its search line too); at its end the column
    // takes the wheel.
    for (Editor& editor : editors_) {
        if (!editor.list || !editor.shown || at.y < columns_top_ || at.y >= columns_bottom_ || !within(editor.rect, at))
            continue;
        ui_lists::RowList& rows = editor.list->rows();
        const float limit = std::max(rows.content() - rows.view(), 0.0f);
        // A positive delta scrolls down and needs content left below; otherwise the list must have
        // been scrolled away from its top. At either end the wheel passes on to the column.
        if (delta > 0.0f ? rows.offset() < limit : rows.offset() > 0.0f) {
            // Over the search line the step acts as over the list's first row.
            const render_core::RectF area = editor.list->list_area();
            const float x = std::clamp(at.x, area.x, area.x + std::max(area.width - 0.5f, 0.0f));
            const float y = std::clamp(at.y, area.y, area.y + std::max(area.height - 0.5f, 0.0f));
            if (editor.list->wheel(x, y, delta)) return true;
        }
        // The pointer is over this list, so no other list needs asking; the column loop below gets
        // the wheel.
        break;
    }
    for (ColumnScroll& column : columns_) {
        if (!column.exists || at.x < column.x || at.x > column.x + column.width || at.y < columns_top_ || at.y > columns_bottom_)
            continue;
        const float before = column.offset;
        column.offset = std::clamp(column.offset + delta, 0.0f, column_scroll_limit(column));
        // The tiny tolerance treats a clamped step as no movement. At the end of the range the
        // wheel is then reported as unused and the pop-ups stay open.
        if (std::fabs(column.offset - before) <= 1.1920929e-7f) return false;
        // The pop-ups hang off rows that have moved.
        close_popups();
        return true;
    }
    return false;
}

bool DataTab::pointer_left() {
    // A far point clears every hover and fade target; a scroll bar drag under way stays put.
    const auto drag = std::exchange(column_drag_, std::nullopt);
    const bool changed = pointer_move({-1000000.0f, -1000000.0f});
    column_drag_ = drag;
    return changed;
}

// Closes the pop-ups first because the calendar was laid out with the old look. The dropped labels
// and dirty_ make the next relayout shape every text anew.
void DataTab::apply_look() {
    close_popups();
    // Every text is shaped again: the fields now, their mirrors at the next layout, the rest with
    // the labels.
    name_.restyle(fonts_);
    name_mirror_.reset();
    for (Editor& editor : editors_) {
        if (editor.field) editor.field->restyle(fonts_);
        if (editor.list) editor.list->filter_field.restyle(fonts_);
        editor.value.reset();
    }
    dirty_ = true;
}

// Takes back one layer at a time and returns whether there was one: first anything that is open,
// then a date line's typing, then the focus. A caller can go on to close more when it gets false.
bool DataTab::escape() {
    const bool open = popup_ || type_list_.is_open() ||
                      std::ranges::any_of(editors_, [](const Editor& e) { return e.combo && e.combo->is_open(); });
    if (open) {
        close_popups();
        return true;
    }
    if (focus_ == TextFocus::kEditor && focused_editor_ < editors_.size() &&
        (editors_[focused_editor_].date || editors_[focused_editor_].range)) {
        // The line is reset to the picker's value instead of being committed, and the focus goes
        // before commit_entry could read it.
        refresh_date_text(editors_[focused_editor_]);  // the typed text is dropped
        focus_ = TextFocus::kNone;
        return true;
    }
    commit_entry();
    return std::exchange(focus_, TextFocus::kNone) != TextFocus::kNone;
}

}  // namespace velmar::configure

namespace velmar::configure {

Rect DataTab::calendar_button(std::size_t index) const {
    const Rect r = editors_[index].rect;
    return {r.x + r.width - r.height, r.y, r.height, r.height};
}

// Valid only while the calendar is open, since popup_editor_ means nothing otherwise. Month 1 is
// the right-hand month of a range; a single date has one month and disregards the argument.
ui_dates::CalendarCells DataTab::calendar_cells(std::size_t month) const {
    const Editor& editor = editors_[popup_editor_];
    if (editor.range) return editor.range->calendar_cells(month == 1, today_);
    return editor.date->calendar_cells(today_);
}

std::vector<std::string> DataTab::preset_names(const Editor& editor) const {
    std::vector<std::string> names;
    if (editor.range)
        for (const auto& preset : range_presets_) names.push_back(preset.label);
    if (editor.date)
        for (const auto& preset : date_presets_) names.push_back(preset.label);
    return names;
}

std::optional<std::size_t> DataTab::matching_preset(const Editor& editor) const {
    return editor.range ? editor.range->matching_preset(range_presets_, today_)
                        : editor.date->matching_preset(date_presets_, today_);
}

Rect DataTab::calendar_day_rect(const ui_dates::CivilDate& day) const {
    if (!popup_) return {};
    for (std::size_t month = 0; month < popup_->geometry.month_origins.size(); ++month) {
        const ui_dates::CalendarCells cells = calendar_cells(month);
        // The cells of one month also show days of its neighbours, so with two months a date can
        // occur twice. Asking for in_month picks the cell in the date's own month.
        for (std::size_t cell = 0; cell < cells.size(); ++cell)
            if (cells[cell].in_month && cells[cell].date == day) return popup_->day_rect(month, cell);
    }
    return {};
}

void DataTab::open_calendar(std::size_t index) {
    // Typed text is committed before the picker opens, so that the calendar starts from what the
    // user has just entered.
    commit_entry();
    focus_ = TextFocus::kNone;
    close_lists();
    Editor& editor = editors_[index];
    // The picker has to be opened before the titles and the relative switch are set below, as both
    // are read from its state.
    if (editor.range) editor.range->open_editor(today_);
    if (editor.date) editor.date->open_editor(today_);
    popup_ = CalendarPopup::layout(dialog_rect, editor.rect, editor.range ? 2 : 1, preset_names(editor), look, fonts_);
    popup_editor_ = index;
    hovered_preset_.reset();
    titles_month_ = {};
    set_calendar_texts();
    sync_relative();
}

void DataTab::set_calendar_texts() {
    if (!popup_) return;
    const Editor& editor = editors_[popup_editor_];
    const ui_dates::CivilDate shown = editor.range ? editor.range->shown_month() : editor.date->shown_month();
    // This is called on every relayout, so the titles are shaped only when the month shown has
    // changed. A pop-up that has just opened has no titles yet and passes whatever titles_month_
    // holds.
    if (shown == titles_month_ && !popup_->month_titles.empty()) return;
    titles_month_ = shown;
    std::vector<std::string> titles{ui_dates::format_month_year({shown.year, shown.month, 1})};
    if (editor.range) titles.push_back(ui_dates::format_month_year(shown.add_months(1)));
    popup_->set_titles(titles, look, fonts_);
}

// Closes everything without queueing an action. The picker is told as well, because it was put
// into its editing state by open_calendar. popup_ is gone afterwards, so a reference to it must
// not be used past this call.
void DataTab::close_popups() {
    close_lists();
    if (popup_) {
        Editor& editor = editors_[popup_editor_];
        if (editor.date) editor.date->close_editor();
        if (editor.range) editor.range->close_editor();
    }
    popup_.reset();
    hovered_preset_.reset();
}

bool DataTab::press_calendar(Point at) {
    CalendarPopup& popup = *popup_;
    Editor& editor = editors_[popup_editor_];
    if (!within(popup.rect(), at)) {
        close_popups();  // a press outside closes the pop-up without applying
        ignore_next_release_ = true;
        return true;
    }
    // The buttons are only armed here and act in release_calendar. Presets and days, in contrast,
    // take effect on the press itself.
    for (PopupButton* button : {&popup.reset_button, &popup.cancel_button, &popup.apply_button, &popup.prev_month,
                                &popup.next_month})
        if (button->enabled && within(button->rect, at)) button->pressed = true;
    popup.relative_toggle.press(at);
    if (popup.prev_month.pressed || popup.next_month.pressed) return true;
    if (const std::optional<std::size_t> row = popup.preset_at(at)) {
        if (editor.range) editor.range->apply_preset(range_presets_[*row], today_);
        if (editor.date) editor.date->apply_preset(date_presets_[*row], today_);
        // A preset or a day may turn the calendar to another month, so the titles are brought up
        // to date straight away.
        set_calendar_texts();
        return true;
    }
    if (const auto hit = popup.day_at(at.x, at.y)) {
        // The day comes from the cell that was hit, so pressing a neighbouring month's day shown
        // in the grid gives that day's real date.
        const ui_dates::CivilDate day = calendar_cells(hit->month)[hit->cell].date;
        if (editor.range) {
            editor.range->press_day(day);
            range_drag_ = true;
        }
        if (editor.date) editor.date->press_day(day);
        set_calendar_texts();
    }
    return true;
}

void DataTab::release_calendar(Point at) {
    CalendarPopup& popup = *popup_;
    Editor& editor = editors_[popup_editor_];
    if (editor.range) editor.range->release();
    const auto clicked = [&](PopupButton& button) {
        const bool hit = button.pressed && within(button.rect, at);
        button.pressed = false;
        return hit;
    };
    const bool previous = clicked(popup.prev_month);
    const bool next = clicked(popup.next_month);
    // All the buttons are asked before any of them acts. Each call also clears the pressed flag,
    // so returning early below leaves no button looking held down.
    const bool reset = clicked(popup.reset_button), cancel = clicked(popup.cancel_button),
               apply = clicked(popup.apply_button);
    const std::optional<bool> relative = popup.relative_toggle.click(at);
    if (previous || next) {
        const std::int64_t step = previous ? -1 : 1;
        if (editor.range) editor.range->shift_months(step);
        if (editor.date) editor.date->shift_months(step);
        set_calendar_texts();
        return;
    }
    // Reset empties just the working value and leaves the calendar open. The draft hears of it
    // only if Apply follows.
    if (reset) {
        if (editor.range) editor.range->clear_working();
        if (editor.date) editor.date->clear_working();
        return;
    }
    if (relative) {
        // The picker states its working value against today where a preset matches.
        if (editor.range) editor.range->set_relative(*relative, range_presets_, today_);
        if (editor.date) editor.date->set_relative(*relative, date_presets_, today_);
        return;
    }
    if (cancel) {
        close_popups();
        // editor still stands after the close, being an element of editors_, while popup no longer
        // does. The line goes back to the text of the picker's value, undoing anything shown
        // meanwhile.
        set_field_text(editor, editor.date ? editor.date->value_text(date_presets_, today_)
                                           : editor.range->value_text(range_presets_, today_));
        return;
    }
    if (apply) pick_from_calendar();
}

bool DataTab::hover_calendar(Point at) {
    CalendarPopup& popup = *popup_;
    bool changed = false;
    const auto track = [&](bool& hovered, bool now) {
        changed |= now != hovered;
        hovered = now;
    };
    for (PopupButton* button : {&popup.reset_button, &popup.cancel_button, &popup.apply_button, &popup.prev_month,
                                &popup.next_month})
        track(button->hovered, button->enabled && within(button->rect, at));
    changed |= popup.relative_toggle.hover(at).changed;
    const std::optional<std::size_t> preset = popup.preset_at(at);
    changed |= preset != hovered_preset_;
    hovered_preset_ = preset;
    Editor& editor = editors_[popup_editor_];
    // A single date needs no more than the button and preset hovers. A range also shows the
    // hovered day, so it reports a change on every move.
    if (!editor.range) return changed;
    std::optional<ui_dates::CivilDate> day;
    if (const auto hit = popup.day_at(at.x, at.y)) day = calendar_cells(hit->month)[hit->cell].date;
    // While a day is held the range follows the pointer; the painter reads the hovered day.
    if (day && range_drag_) editor.range->drag_to(*day);
    // Passes no day when the pointer is off the grid, which clears the previous hover.
    editor.range->set_hovered(day);
    return true;
}

void DataTab::sync_relative() {
    if (!popup_) return;
    const Editor& editor = editors_[popup_editor_];
    // The switch repeats the picker's state rather than keeping its own, so a preset or day that
    // changes whether the value is relative shows on it. press and release call this after the
    // calendar has handled the event.
    popup_->relative_toggle.value = editor.range ? editor.range->relative() : editor.date->relative();
}

// Applies the calendar's working value, from Apply or from Enter. commit comes before the text and
// the action are made, as both read the committed value. It also says whether the value changed;
// if not, the calendar closes and nothing is queued.
void DataTab::pick_from_calendar() {
    Editor& editor = editors_[popup_editor_];
    const bool changed = editor.date ? editor.date->commit() : editor.range->commit();
    popup_.reset();
    hovered_preset_.reset();
    set_field_text(editor, editor.date ? editor.date->value_text(date_presets_, today_)
                                       : editor.range->value_text(range_presets_, today_));
    editor.value.reset();
    editor.invalid = false;
    if (!changed) return;
    if (auto action = date_action(editor)) actions_.push_back(std::move(*action));
}

}  // namespace velmar::configure

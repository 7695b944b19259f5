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

constexpr float kColumnWidth = 260.0f;
constexpr float kColumnGap = 16.0f;
constexpr float kTypeWidth = 200.0f;  // the 300 field width over 1.5
constexpr float kToggle = 13.0f;      // a view switch's box
std::size_t kind_of(const dataview::PropertyRow& row) { return row.editor.form.index(); }

}  // namespace

DataTab::DataTab(FontSystem& fonts, ui_dates::CivilDate today)
    : fonts_(fonts),
      today_(today),
      date_presets_(ui_dates::single_presets(today)),
      range_presets_(ui_dates::range_presets(today)),
      type_options_(std::make_unique<TextOptions>()),
      type_list_(*type_options_, dialog_field_style(1), ui_lists::ComboListSettings{240.0f, false}, 0),
      name_("", "", single_line_char, dialog_field_style(1), fonts) {
    load_defaults_.label = "Load Defaults";
}

void DataTab::adopt_draft(const configure_model::ConfigureModel& model) {
    const dataview::ConfigDraft& draft = model.draft();
    // Types: the catalogue counts as arrived once it answered, with no types too.
    std::vector<std::string> names;
    for (const auto& type : model.types()) names.push_back(type.type.value_or(""));
    if (model.types_arrived() && (names != type_names_ || !types_arrived_)) {
        type_names_ = names;
        type_options_->texts.clear();
        for (const auto& type : model.types()) type_options_->texts.push_back(type.name.value_or(type.type.value_or("")));
        type_list_.close_list();
        type_list_.option_count = type_names_.size();
        types_arrived_ = true;
    }
    if (focus_ != Focus::kName && name_.text() != draft.name) name_ = ui_edit::TextField("", draft.name, single_line_char, dialog_field_style(1), fonts_);
    type_name_ = draft.data.type;
    const auto at = std::ranges::find(type_names_, type_name_);
    type_list_.current = at == type_names_.end() ? std::nullopt : std::optional(std::size_t(at - type_names_.begin()));
    leaf_rows_.checked = draft.include_leaves;
    total_row_.checked = draft.show_totals;
    status_text_ = model.notice();

    dataview::PropertyLayout layout;
    catalogue_text_.reset();
    catalogue_failed_ = false;
    if (draft.data.type.empty()) {
        catalogue_text_.reset();
    } else if (!model.properties()) {
        catalogue_text_ = std::string(kLoadingProperties);
    } else if (!model.properties()->has_value()) {
        catalogue_text_ = "Discovery failed: " + model.properties()->error();
        catalogue_failed_ = true;
    } else {
        layout = dataview::property_layout(**model.properties(), draft.data.properties, dataview::default_pins());
        if (layout.pinned.empty() && layout.main.empty() && layout.lists.empty())
            catalogue_text_ = std::string(kNoProperties);
    }
    rebuild_editors(layout);
    for (Editor& editor : editors_) {
        const auto& invalid = model.invalid_properties();
        editor.invalid = std::ranges::find(invalid, editor.row.id) != invalid.end();
    }
    dirty_ = true;
}

void DataTab::rebuild_editors(const dataview::PropertyLayout& layout) {
    std::vector<std::pair<const dataview::PropertyRow*, std::size_t>> rows;
    for (const auto& row : layout.pinned) rows.emplace_back(&row, 0);
    for (const auto& row : layout.main) rows.emplace_back(&row, 1);
    for (const auto& row : layout.lists) rows.emplace_back(&row, 2);
    const bool same_shape = rows.size() == editors_.size() &&
                            std::ranges::equal(rows, editors_, [](const auto& next, const Editor& old) {
                                return next.first->id == old.row.id && kind_of(*next.first) == kind_of(old.row);
                            });
    if (same_shape) {
        for (std::size_t index = 0; index < rows.size(); ++index) refresh_editor(editors_[index], *rows[index].first);
        return;
    }
    close_lists();
    calendar_.reset();  // its picker goes with the editors
    if (focus_ == Focus::kEditor) focus_ = Focus::kNone;
    editors_.clear();
    for (ColumnScroll& column : columns_) column.offset = 0.0f;
    for (const auto& [row, section] : rows) {
        editors_.push_back(Editor{*row, section});
        build_editor(editors_.back());
    }
}

std::vector<std::string> DataTab::list_items(const PropertyEditor::List& list) {
    std::vector<std::string> items = list.options;
    for (const std::string& value : list.selected)
        if (std::ranges::find(items, value) == items.end()) items.push_back(value);
    return items;
}

void DataTab::build_editor(Editor& editor) const {
    const auto& form = editor.row.editor.form;
    if (const auto* toggle = std::get_if<PropertyEditor::Toggle>(&form)) editor.check.checked = toggle->on;
    if (const auto* choice = std::get_if<PropertyEditor::Choice>(&form)) {
        editor.options = std::make_unique<TextOptions>(TextOptions{choice->options});
        editor.combo = std::make_unique<ui_lists::ComboBox<TextOptions>>(
            *editor.options, dialog_field_style(1), ui_lists::ComboListSettings{240.0f, false}, choice->options.size());
        const auto found = choice->selected ? std::ranges::find(choice->options, *choice->selected) : choice->options.end();
        if (found != choice->options.end()) editor.combo->current = std::size_t(found - choice->options.begin());
    }
    if (const auto* text = std::get_if<PropertyEditor::Text>(&form))
        editor.field = std::make_unique<ui_edit::TextField>("", text->text, single_line_char, dialog_field_style(look.density), fonts_);
    if (const auto* list = std::get_if<PropertyEditor::List>(&form)) {
        // The catalogue's values, then stored values it does not list; the stored ones ticked.
        std::vector<std::string> items = list_items(*list);
        editor.list = std::make_unique<ui_lists::CheckList<std::string>>(
            "Filter", [](const std::string& item) { return item; }, ui_lists::kDataViewCheckList, dialog_field_style(look.density), fonts_);
        editor.list->set_items(items);
        for (std::size_t item = 0; item < items.size(); ++item) {
            if (std::ranges::find(list->selected, items[item]) == list->selected.end()) continue;
            editor.list->rows().select_id(item);
            editor.list->toggle_selected();
        }
    }
    // Dates read "today", eight digits or a "P" duration; a text that does not read shows no value.
    const auto read = [](const std::string& text) -> std::optional<ui_dates::DateSpec> {
        const ui_dates::ParsedSpec parsed = ui_dates::parse_date_spec(text);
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
        editor.range->set_value(from && to ? std::optional(ui_dates::SpecRange{*from, *to}) : std::nullopt, today_);
        set_field_text(editor, editor.range->value_text(range_presets_, today_));
    }
}

void DataTab::refresh_date_text(Editor& editor) const {
    if (!editor.date && !editor.range) return;
    const std::string text = editor.date ? editor.date->value_text(date_presets_, today_)
                                         : editor.range->value_text(range_presets_, today_);
    const bool same = editor.field && editor.field->text() == text;
    if (!same) set_field_text(editor, text);
    editor.invalid = false;
}

bool DataTab::enter() {
    if (calendar_) {
        apply_calendar();
        return true;
    }
    if (focus_ != Focus::kEditor || focused_editor_ >= editors_.size()) return false;
    const Editor& editor = editors_[focused_editor_];
    if (!editor.date && !editor.range) return false;
    commit_entry();  // the focus stays in the line
    return true;
}

void DataTab::set_field_text(Editor& editor, const std::string& text) const {
    editor.field = std::make_unique<ui_edit::TextField>("", text, single_line_char, dialog_field_style(look.density), fonts_);
}

void DataTab::commit_entry() {
    if (focus_ != Focus::kEditor || focused_editor_ >= editors_.size()) return;
    Editor& editor = editors_[focused_editor_];
    if (!editor.field || (!editor.date && !editor.range)) return;
    const std::string text = editor.field->text();
    const ui_dates::TextApply applied = editor.date ? editor.date->apply_text(text, date_presets_, today_)
                                                    : editor.range->apply_text(text, range_presets_, today_);
    // The line shows what the picker holds: a text that does not read gives way to its value.
    refresh_date_text(editor);
    if (applied != ui_dates::TextApply::kChanged) return;
    std::optional<dataview::PropertyValue> value;
    if (editor.date && editor.date->committed()) {
        value = dataview::PropertyValue::Date{editor.date->committed()->to_text()};
    } else if (editor.range && editor.range->committed()) {
        value = dataview::PropertyValue::DateRange{editor.range->committed()->start.to_text(),
                                                   editor.range->committed()->end.to_text()};
    }
    actions_.push_back({DataAction::SetProperty{editor.row.id, std::move(value)}});
}

bool DataTab::commit_focused() {
    if (focus_ == Focus::kNone) return false;
    commit_entry();
    focus_ = Focus::kNone;
    return true;
}

void DataTab::refresh_editor(Editor& editor, const dataview::PropertyRow& row) {
    const bool focused = focus_ == Focus::kEditor && &editors_[focused_editor_] == &editor;
    editor.row = row;
    if (focused && editor.field) return;  // the user's typing is never overwritten by the draft
    // The open calendar edits this picker's working value: an answer meanwhile leaves it be.
    if (calendar_ && &editors_[calendar_->editor] == &editor) return;
    // A list whose items stay keeps its search and scroll; only the ticks follow the draft.
    if (const auto* list = std::get_if<PropertyEditor::List>(&editor.row.editor.form); list && editor.list) {
        const std::vector<std::string> items = list_items(*list);
        if (items == editor.list->items()) {
            std::vector<std::uint8_t> flags(items.size(), 0);
            for (std::size_t item = 0; item < items.size(); ++item)
                flags[item] = std::ranges::find(list->selected, items[item]) != list->selected.end() ? 1 : 0;
            editor.list->set_checked(std::move(flags));
            return;
        }
    }
    editor.combo.reset();
    editor.options.reset();
    editor.field.reset();
    editor.list.reset();
    build_editor(editor);
}

std::string DataTab::value_text(const Editor& editor) const {
    const auto& form = editor.row.editor.form;
    if (const auto* choice = std::get_if<PropertyEditor::Choice>(&form))
        return choice->selected.value_or(std::string(kSelectPrompt));
    if (const auto* list = std::get_if<PropertyEditor::List>(&form)) {
        std::size_t items = list->options.size();
        for (const std::string& value : list->selected)
            if (std::ranges::find(list->options, value) == list->options.end()) ++items;
        return fmt::format("{} of {} selected", list->selected.size(), items);
    }
    if (const auto* other = std::get_if<PropertyEditor::Unsupported>(&form))
        return "Unknown property kind \xE2\x80\x9C" + other->type + "\xE2\x80\x9D \xE2\x80\x94 served, not editable here";
    return {};
}

void DataTab::relayout(FontSystem& fonts) {
    const ConfigLook& l = look;
    // The columns first: the row texts are fitted to their column's width.
    const float x = rect.x, y = rect.y;
    for (std::size_t c = 0; c < 3; ++c)
        columns_[c].exists = c == 1 || std::ranges::any_of(editors_, [c](const Editor& e) { return e.section == c; });
    columns_[0].x = x;
    columns_[1].x = x + (columns_[0].exists ? kColumnWidth + kColumnGap : 0.0f);
    columns_[2].x = columns_[1].x + kColumnWidth + kColumnGap;
    columns_[0].width = columns_[1].width = kColumnWidth;
    columns_[2].width = std::max(x + rect.width - columns_[2].x, 1.0f);
    for (std::size_t c = 0; c < 3; ++c)
        if (columns_[c].width != shaped_widths_[c]) dirty_ = true;
    if (dirty_) {
        dirty_ = false;
        for (std::size_t c = 0; c < 3; ++c) shaped_widths_[c] = columns_[c].width;
        name_caption_ = fitted_label("Name", l.small_font, l.small_line, 600, 300, fonts);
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
        const std::string type_text = !types_arrived_          ? std::string(kLoadingTypes)
                                      : type_list_.current     ? type_options_->texts[*type_list_.current]
                                      : !type_name_.empty()    ? type_name_
                                                               : std::string(kSelectPrompt);
        type_value_ = fitted_label(type_text, l.body_font, l.body_line, 400, kTypeWidth - 26.0f, fonts);
        type_labels_.clear();
        for (const std::string& text : type_options_->texts)
            type_labels_.push_back(fitted_label(text, l.body_font, l.body_line, 400, kTypeWidth, fonts));
        const std::size_t pinned = std::ranges::count(editors_, std::size_t{0}, &Editor::section);
        view_title_ = fitted_label("VIEW", l.small_font, l.small_line, 600, kColumnWidth, fonts);
        section_titles_.clear();
        const std::string first = pinned == 1 ? unicode::ascii_upper(editors_.front().row.name) : std::string("PRIMARY");
        for (std::string_view title : {std::string_view(first), std::string_view("PROPERTIES"), std::string_view("LISTS")})
            section_titles_.push_back(fitted_label(title, l.small_font, l.small_line, 600, kColumnWidth, fonts));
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
            editor.value.reset();
            if (!value.empty()) {
                const bool summary = editor.list != nullptr;  // "3 of 7 selected" in the caption line
                editor.value = fitted_label(value, summary ? l.small_font : l.body_font, summary ? l.small_line : l.body_line,
                                            400, summary ? 200.0f : width - 30.0f, fonts);
            }
            editor.item_labels.clear();
            if (editor.list)
                for (const std::string& item : editor.list->items())
                    editor.item_labels.push_back(fitted_label(item, l.body_font, l.body_line, 400, width - 40.0f, fonts));
            editor.option_labels.clear();
            if (editor.options)
                for (const std::string& text : editor.options->texts)
                    editor.option_labels.push_back(fitted_label(text, l.body_font, l.body_line, 400, width, fonts));
        }
    }

    // The top block: "VIEW", the name across the tab, then the type, Load Defaults and the two
    // view switches on one row.
    const float control = control_style(l.density).control_height;
    name_.rect = {x, y + 72.0f, rect.width, control};
    name_.prepare(fonts);
    if (name_.text() != shown_name_ || !name_mirror_) {
        shown_name_ = name_.text();
        name_mirror_ = field_text_label(name_, 2000.0f, fonts);
    }
    const float type_y = name_.rect.y + control + 28.0f;
    type_list_.anchor = {x, type_y, kTypeWidth, control};
    const float defaults_width = std::max((defaults_caption_ ? std::ceil(defaults_caption_->shown_width()) : 80.0f) + 28.0f, 60.0f);
    load_defaults_.rect = {x + kTypeWidth + kColumnGap, type_y, defaults_width, control};
    // A switch takes presses on its box and its caption, in a band 18 high around the box.
    const float leaf_width = leaf_caption_ ? std::ceil(leaf_caption_->shown_width()) : 90.0f;
    const float total_width = total_caption_ ? std::ceil(total_caption_->shown_width()) : 90.0f;
    const float band_y = type_y + (control - 18.0f) / 2.0f;
    const float leaf_x = load_defaults_.rect.x + defaults_width + kColumnGap;
    leaf_rows_.button.rect = {leaf_x, band_y, kToggle + 8.0f + leaf_width, 18.0f};
    total_row_.button.rect = {leaf_x + kToggle + 8.0f + leaf_width + kColumnGap, band_y, kToggle + 8.0f + total_width, 18.0f};

    // Property columns: the primary ones, the rest, then the lists across the rest of the tab.
    columns_top_ = y + 136.0f + 2.0f * control;
    columns_bottom_ = y + rect.height - 12.0f;
    const float view = std::max(columns_bottom_ - columns_top_, 0.0f);
    float content[3] = {0.0f, 0.0f, 0.0f};
    for (const Editor& editor : editors_) content[editor.section] += row_height(editor);
    for (std::size_t c = 0; c < 3; ++c) {
        ColumnScroll& column = columns_[c];
        column.view = view;
        column.content = std::max(content[c] - 10.0f, 0.0f);
        column.offset = std::clamp(column.offset, 0.0f, column.limit());
    }
    if (single_primary_list()) {
        // The one primary list fills its column and scrolls itself.
        columns_[0].view = 1.0f;
        columns_[0].content = columns_[0].offset = 0.0f;
        Editor& editor = editors_.front();
        editor.row_top = columns_top_;
        const float height = columns_bottom_ - columns_top_ - 18.0f;
        editor.shown = height >= 100.0f;
        place_editor(editor, {x, columns_top_ + 18.0f, kColumnWidth - 11.0f, std::max(height, 0.0f)}, fonts);
        if (!editor.shown) editor.rect = {};
    }
    float row_y[3];
    for (std::size_t c = 0; c < 3; ++c) row_y[c] = columns_top_ - columns_[c].offset;
    for (std::size_t index = single_primary_list() ? 1 : 0; index < editors_.size(); ++index) {
        Editor& editor = editors_[index];
        const ColumnScroll& column = columns_[editor.section];
        float& top = row_y[editor.section];
        const float height = row_height(editor);
        editor.row_top = top;
        editor.shown = top + height - 10.0f > columns_top_ && top < columns_bottom_;
        const bool check = std::holds_alternative<PropertyEditor::Toggle>(editor.row.editor.form);
        place_editor(editor, {column.x, check ? top : top + 18.0f, column.width - 11.0f, control_height(editor)}, fonts);
        top += height;
    }
    for (Editor& editor : editors_) {
        // A date row's description line names the preset its value matches.
        std::string preset;
        if (editor.date)
            if (const auto at = editor.date->matching_preset(date_presets_, today_)) preset = date_presets_[*at].label;
        if (editor.range)
            if (const auto at = editor.range->matching_preset(range_presets_, today_)) preset = range_presets_[*at].label;
        if (preset != editor.preset_text || (!preset.empty() && !editor.preset)) {
            editor.preset_text = preset;
            editor.preset.reset();
            if (!preset.empty()) editor.preset = fitted_label(preset, l.small_font, l.small_line, 400, 400.0f, fonts);
        }
    }
}

bool DataTab::single_primary_list() const {
    return !editors_.empty() && editors_.front().section == 0 && editors_.front().list &&
           (editors_.size() == 1 || editors_[1].section != 0);
}

float DataTab::control_height(const Editor& editor) const {
    const auto& form = editor.row.editor.form;
    if (std::holds_alternative<PropertyEditor::Toggle>(form) || std::holds_alternative<PropertyEditor::Unsupported>(form))
        return 18.0f;
    if (editor.list) return std::clamp(columns_bottom_ - columns_top_ - 18.0f, 100.0f, 200.0f);
    return control_style(look.density).control_height;
}

float DataTab::row_height(const Editor& editor) const {
    const bool check = std::holds_alternative<PropertyEditor::Toggle>(editor.row.editor.form);
    const bool description = !editor.list && (editor.row.description || editor.date || editor.range);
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
            if (!editor.value || editor.value->text() != editor.field->text() ||
                editor.value->font_size() != editor.field->style.font_size)
                editor.value = field_text_label(*editor.field, 2000.0f, fonts);
        }
        if (editor.combo) editor.combo->anchor = control;
    }
}

Rect DataTab::column_scrollbar(std::size_t index) const {
    const ColumnScroll& column = columns_[index];
    if (!column.exists || column.content <= column.view) return {};
    return {column.x + column.width - 9.0f, columns_top_, 9.0f, column.view};
}

bool DataTab::tick(float dt) {
    bool moving = false;
    for (ColumnScroll& column : columns_) {
        const float target = column.shown ? 1.0f : 0.0f;
        column.fade = column.shown ? std::min(column.fade + dt / 0.24f, 1.0f) : std::max(column.fade - dt / 0.6f, 0.0f);
        moving |= column.fade != target;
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

bool DataTab::is_busy() const {
    return calendar_ || type_list_.is_open() ||
           std::ranges::any_of(editors_, [](const Editor& e) { return e.combo && e.combo->is_open(); });
}

bool DataTab::has_open_entry() const {
    return focus_ != Focus::kNone || calendar_ || type_list_.is_open() ||
           std::ranges::any_of(editors_, [](const Editor& e) { return e.combo && e.combo->is_open(); });
}

bool DataTab::press(Point at) {
    if (calendar_) {
        const bool taken = press_calendar(at);
        sync_relative();
        return taken;
    }
    if (type_list_.is_open()) {
        const ui_lists::ComboPick pick = type_list_.press(at.x, at.y, fonts_);
        if (pick.picked) dirty_ = true;  // the type control's text is made again, the same type too
        if (pick.picked && pick.value && type_names_[*pick.value] != type_name_)
            actions_.push_back({DataAction::ChooseType{type_names_[*pick.value]}});
        return true;
    }
    for (Editor& editor : editors_) {
        if (!editor.combo || !editor.combo->is_open()) continue;
        const ui_lists::ComboPick pick = editor.combo->press(at.x, at.y, fonts_);
        if (pick.picked && pick.value)
            actions_.push_back({DataAction::SetProperty{editor.row.id,
                                                        dataview::PropertyValue::Vanilla{editor.options->texts[*pick.value]}}});
        return true;
    }
    commit_entry();
    focus_ = Focus::kNone;
    if (within(name_.rect, at)) {
        focus_ = Focus::kName;
        name_.click_at_x(at.x, fonts_);
        field_dragging_ = true;
        return true;
    }
    if (within(type_list_.anchor, at)) {
        if (types_arrived_) type_list_.open_list(fonts_, dialog_rect);
        return true;
    }
    for (CheckBox* box : {&leaf_rows_, &total_row_}) {
        if (within(box->button.rect, at)) {
            box->button.pressed = true;
            return true;
        }
    }
    if (within(load_defaults_.rect, at) && load_defaults_.enabled) {
        load_defaults_.pressed = true;
        return true;
    }
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const Rect track = column_scrollbar(c);
        if (track.width <= 0.0f || !within(track, at)) continue;
        ColumnScroll& column = columns_[c];
        const float thumb = std::max(column.view / column.content * track.height, 18.0f);
        const float top = track.y + (track.height - thumb) * column.offset / column.limit();
        const bool on_thumb = at.y >= top && at.y <= top + thumb;
        const float grab = on_thumb ? at.y - top : thumb / 2.0f;
        if (!on_thumb && track.height > thumb)
            column.offset = column.limit() * std::clamp((at.y - grab - track.y) / (track.height - thumb), 0.0f, 1.0f);
        column_drag_ = {c, grab};
        return true;
    }
    for (std::size_t index = 0; index < editors_.size(); ++index) {
        Editor& editor = editors_[index];
        // Rows scrolled above the columns' top or below their bottom are out of reach.
        if (!editor.shown || !within(editor.rect, at) || at.y < columns_top_ || at.y >= columns_bottom_) continue;
        if ((editor.date || editor.range) && within(calendar_button(index), at)) {
            open_calendar(index);
            return true;
        }
        if (editor.list) {
            const ui_lists::CheckPress pressed = editor.list->press(at.x, at.y, fonts_);
            if (pressed == ui_lists::CheckPress::Field) {
                focus_ = Focus::kEditor;
                focused_editor_ = index;
            } else if (pressed == ui_lists::CheckPress::Changed) {
                std::vector<std::string> ticked;
                for (const std::string& item : editor.list->checked()) ticked.push_back(item);
                std::optional<dataview::PropertyValue> value;
                if (!ticked.empty()) value = dataview::PropertyValue::List{std::move(ticked)};
                actions_.push_back({DataAction::SetProperty{editor.row.id, std::move(value)}});
            }
        } else if (editor.field) {
            focus_ = Focus::kEditor;
            focused_editor_ = index;
            editor.field->click_at_x(at.x, fonts_);
            field_dragging_ = true;
        } else if (editor.combo) {
            editor.combo->open_list(fonts_, dialog_rect);
        } else if (std::holds_alternative<PropertyEditor::Toggle>(editor.row.editor.form)) {
            editor.check.button.pressed = true;
        }
        return true;
    }
    return ui_paint::contains(rect, at);
}

void DataTab::release(Point at) {
    column_drag_.reset();
    field_dragging_ = false;
    if (calendar_) {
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
    if (clicked(leaf_rows_.button)) actions_.push_back({DataAction::ShowLeafRows{!leaf_rows_.checked}});
    if (clicked(total_row_.button)) actions_.push_back({DataAction::ShowTotalRow{!total_row_.checked}});
    if (clicked(load_defaults_)) actions_.push_back({DataAction::DefaultViews{}});
    for (Editor& editor : editors_) {
        if (!clicked(editor.check.button)) continue;
        const bool on = !editor.check.checked;
        actions_.push_back({DataAction::SetProperty{editor.row.id, dataview::PropertyValue::Vanilla{on ? "true" : "false"}}});
    }
}

void DataTab::edit_text(const std::function<void(ui_edit::TextField&)>& edit) {
    if (focus_ == Focus::kName) {
        edit(name_);
        actions_.push_back({DataAction::Rename{name_.text()}});
        return;
    }
    if (focus_ != Focus::kEditor || focused_editor_ >= editors_.size()) return;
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
        actions_.push_back({DataAction::MarkInvalid{editor.row.id, true}});
        return;
    }
    editor.invalid = false;
    std::optional<dataview::PropertyValue> value;
    if (!text.empty()) value = dataview::PropertyValue::Vanilla{text};
    actions_.push_back({DataAction::SetProperty{editor.row.id, std::move(value)}});
}

void DataTab::text_input(std::string_view text) {
    edit_text([&](ui_edit::TextField& field) { field.insert_text(text, fonts_); });
}

ui_edit::TextField* DataTab::keyboard_field() {
    if (focus_ == Focus::kName) return &name_;
    if (focus_ != Focus::kEditor || focused_editor_ >= editors_.size()) return nullptr;
    Editor& editor = editors_[focused_editor_];
    if (editor.list) return &editor.list->filter_field;
    return editor.field.get();
}

void DataTab::backspace() {
    edit_text([&](ui_edit::TextField& field) { field.edit.backspace(fonts_); });
}

bool DataTab::pointer_move(Point at) {
    bool changed = false;
    if (column_drag_) {
        const auto [index, grab] = *column_drag_;
        ColumnScroll& column = columns_[index];
        const Rect track = column_scrollbar(index);
        const float thumb = std::max(column.view / std::max(column.content, 1.0f) * track.height, 18.0f);
        if (track.height > thumb)
            column.offset = column.limit() * std::clamp((at.y - grab - track.y) / (track.height - thumb), 0.0f, 1.0f);
        return true;
    }
    // A press that started in a field selects as the pointer moves on.
    if (field_dragging_) {
        if (ui_edit::TextField* field = keyboard_field()) {
            field->drag_to_x(at.x, fonts_);
            changed = true;
        }
    }
    if (calendar_) changed |= hover_calendar(at);
    for (ColumnScroll& column : columns_) {
        const bool over = column.exists && at.x >= column.x && at.x <= column.x + column.width &&
                          at.y >= columns_top_ && at.y <= rect.y + rect.height;
        changed |= over != column.shown;
        column.shown = over;
    }
    const auto track = [&](ui_core::Button& button) {
        const bool now = within(button.rect, at);
        changed |= now != button.hovered;
        button.hovered = now;
    };
    if (calendar_) {
        for (ui_core::Button* button : {&calendar_->reset, &calendar_->cancel, &calendar_->apply, &calendar_->relative.button})
            track(*button);
        const auto over = [&](const Rect& area, bool& hovered) {
            const bool now = within(area, at);
            changed |= now != hovered;
            hovered = now;
        };
        over(calendar_->previous, calendar_->previous_hovered);
        over(calendar_->next, calendar_->next_hovered);
        const std::optional<std::size_t> preset = preset_at(at);
        changed |= preset != calendar_->hovered_preset;
        calendar_->hovered_preset = preset;
    }
    track(leaf_rows_.button);
    track(total_row_.button);
    track(load_defaults_);
    for (Editor& editor : editors_) track(editor.check.button);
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
        if (delta > 0.0f ? rows.offset() < limit : rows.offset() > 0.0f) {
            // Over the search line the step acts as over the list's first row.
            const render_core::RectF area = editor.list->list_area();
            const float x = std::clamp(at.x, area.x, area.x + std::max(area.width - 0.5f, 0.0f));
            const float y = std::clamp(at.y, area.y, area.y + std::max(area.height - 0.5f, 0.0f));
            if (editor.list->wheel(x, y, delta)) return true;
        }
        break;
    }
    for (ColumnScroll& column : columns_) {
        if (!column.exists || at.x < column.x || at.x > column.x + column.width || at.y < columns_top_ || at.y > columns_bottom_)
            continue;
        const float before = column.offset;
        column.offset = std::clamp(column.offset + delta, 0.0f, column.limit());
        if (std::fabs(column.offset - before) <= 1.1920929e-7f) return false;
        // The pop-ups hang off rows that have moved.
        if (calendar_) escape();
        close_lists();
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

void DataTab::apply_look() {
    if (calendar_) {
        Editor& editor = editors_[calendar_->editor];
        if (editor.date) editor.date->close_editor();
        if (editor.range) editor.range->close_editor();
        calendar_.reset();
    }
    close_lists();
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

bool DataTab::escape() {
    if (calendar_) {
        Editor& editor = editors_[calendar_->editor];
        if (editor.date) editor.date->close_editor();
        if (editor.range) editor.range->close_editor();
        calendar_.reset();
        return true;
    }
    const bool open = type_list_.is_open() ||
                      std::ranges::any_of(editors_, [](const Editor& e) { return e.combo && e.combo->is_open(); });
    if (open) {
        close_lists();
        return true;
    }
    if (focus_ == Focus::kEditor && focused_editor_ < editors_.size() &&
        (editors_[focused_editor_].date || editors_[focused_editor_].range)) {
        refresh_date_text(editors_[focused_editor_]);  // the typed text is dropped
        focus_ = Focus::kNone;
        return true;
    }
    commit_entry();
    return std::exchange(focus_, Focus::kNone) != Focus::kNone;
}

}  // namespace velmar::configure

namespace velmar::configure {

namespace {

constexpr float kButtonRow = 44.0f;
constexpr float kRelativeRow = 30.0f;  // the "Relative" toggle above the presets

}  // namespace

Rect DataTab::calendar_button(std::size_t index) const {
    const Rect r = editors_[index].rect;
    return {r.x + r.width - r.height, r.y, r.height, r.height};
}

std::vector<ui_dates::CalendarOrigin> DataTab::calendar_origins() const {
    if (!calendar_) return {};
    const ui_dates::CalendarMetrics& m = calendar_metrics_;
    const auto origins = ui_dates::CalendarPaint::range_origins(calendar_->rect, m);
    std::vector<ui_dates::CalendarOrigin> days;
    const std::size_t months = editors_[calendar_->editor].range ? 2 : 1;
    for (std::size_t month = 0; month < months; ++month)
        days.push_back(ui_dates::CalendarPaint::day_origin(origins[month], m));
    return days;
}

ui_dates::CalendarCells DataTab::calendar_cells(std::size_t month) const {
    const Editor& editor = editors_[calendar_->editor];
    if (editor.range) return editor.range->calendar_cells(month == 1, today_);
    return editor.date->calendar_cells(today_);
}

Rect DataTab::calendar_day_rect(const ui_dates::CivilDate& day) const {
    const std::vector<ui_dates::CalendarOrigin> origins = calendar_origins();
    for (std::size_t month = 0; month < origins.size(); ++month) {
        const ui_dates::CalendarCells cells = calendar_cells(month);
        for (std::size_t cell = 0; cell < cells.size(); ++cell) {
            if (!cells[cell].in_month || cells[cell].date != day) continue;
            return {origins[month].x + static_cast<float>(cell % 7) * calendar_metrics_.cell_width,
                    origins[month].y + static_cast<float>(cell / 7) * calendar_metrics_.row_height,
                    calendar_metrics_.cell_width, calendar_metrics_.row_height};
        }
    }
    return {};
}

void DataTab::open_calendar(std::size_t index) {
    commit_entry();
    focus_ = Focus::kNone;
    close_lists();
    Editor& editor = editors_[index];
    const ui_dates::CalendarMetrics& m = calendar_metrics_;
    std::pair<float, float> size;
    if (editor.range) {
        editor.range->open_editor(today_);
        size = ui_dates::CalendarPaint::range_popup_size(range_presets_.size(), m);
    } else {
        editor.date->open_editor(today_);
        const float calendars = m.heading_height + m.weekday_height + 6.0f * m.row_height;
        size = {m.padding * 3.0f + m.preset_width + 1.0f + 7.0f * m.cell_width,
                2.0f * m.padding + std::max(calendars, static_cast<float>(date_presets_.size()) * m.preset_height)};
    }
    Calendar calendar;
    calendar.editor = index;
    const Rect field = editor.rect;
    const float width = size.first, height = size.second + kButtonRow + kRelativeRow;
    // Below the field, else above it, else beside it: the pop-up never covers the field it edits.
    const Rect inside{dialog_rect.x + 8.0f, dialog_rect.y + 8.0f, dialog_rect.width - 16.0f, dialog_rect.height - 16.0f};
    const float clamped_y = std::clamp(field.y, inside.y, std::max(inside.y + inside.height - height, inside.y));
    float x = std::max(std::min(field.x, inside.x + inside.width - width), inside.x);
    float y = field.y + field.height + 4.0f;
    if (y + height > inside.y + inside.height) {
        if (field.y - 4.0f - height >= inside.y) {
            y = field.y - 4.0f - height;
        } else if (field.x + field.width + 8.0f + width <= inside.x + inside.width) {
            x = field.x + field.width + 8.0f;
            y = clamped_y;
        } else if (field.x - 8.0f - width >= inside.x) {
            x = field.x - 8.0f - width;
            y = clamped_y;
        } else {
            y = std::max(field.y - 4.0f - height, inside.y);
        }
    }
    calendar.rect = {x, y, width, height};
    const auto origins = ui_dates::CalendarPaint::range_origins(calendar.rect, m);
    const float months_right = origins[0].x + (editor.range ? 14.0f * m.cell_width + m.gap : 7.0f * m.cell_width);
    calendar.previous = {origins[0].x, origins[0].y + (m.heading_height - 24.0f) / 2.0f, 24.0f, 24.0f};
    calendar.next = {months_right - 24.0f, calendar.previous.y, 24.0f, 24.0f};
    if (!reset_label_) reset_label_ = fitted_label("Reset", look.body_font, look.body_line, 400, 100.0f, fonts_);
    if (!relative_label_)
        relative_label_ = fitted_label("Relative", look.body_font, look.body_line, 400, m.preset_width - 24.0f, fonts_);
    if (!apply_label_) apply_label_ = fitted_label("Apply", look.body_font, look.body_line, 400, 100.0f, fonts_);
    if (!cancel_label_) cancel_label_ = fitted_label("Cancel", look.body_font, look.body_line, 400, 100.0f, fonts_);
    // The footer buttons are as wide as their words and 14 on each side; Apply ends at the inset,
    // Cancel 8 left of it, Reset starts at the inset.
    constexpr float kButtonHeight = 28.0f;
    const auto button_width = [](const Label& label) { return std::ceil(label.shown_width()) + 28.0f; };
    calendar.footer_top = y + height - kButtonRow - 1.0f;
    const float buttons_y = calendar.footer_top + 1.0f + (kButtonRow - kButtonHeight) / 2.0f;
    const float apply_width = button_width(*apply_label_), cancel_width = button_width(*cancel_label_);
    calendar.apply.rect = {x + width - m.padding - apply_width, buttons_y, apply_width, kButtonHeight};
    calendar.cancel.rect = {calendar.apply.rect.x - 8.0f - cancel_width, buttons_y, cancel_width, kButtonHeight};
    calendar.reset.rect = {x + m.padding, buttons_y, button_width(*reset_label_), kButtonHeight};
    calendar.relative.button.rect = {x + m.padding, y + m.padding, m.preset_width, kRelativeRow - 8.0f};
    calendar.relative.checked = editor.range ? editor.range->relative() : editor.date->relative();
    calendar_ = calendar;
}

bool DataTab::press_calendar(Point at) {
    Calendar& calendar = *calendar_;
    Editor& editor = editors_[calendar.editor];
    if (!within(calendar.rect, at)) {
        escape();  // a press outside closes the pop-up without applying
        return true;
    }
    for (ui_core::Button* button : {&calendar.reset, &calendar.cancel, &calendar.apply, &calendar.relative.button})
        if (within(button->rect, at)) button->pressed = true;
    if (within(calendar.previous, at) || within(calendar.next, at)) {
        calendar.previous_pressed = within(calendar.previous, at);
        calendar.next_pressed = !calendar.previous_pressed;
        return true;
    }
    const ui_dates::CalendarMetrics& m = calendar_metrics_;
    if (const std::optional<std::size_t> row = preset_at(at)) {
        if (editor.range) editor.range->apply_preset(range_presets_[*row], today_);
        if (editor.date) editor.date->apply_preset(date_presets_[*row], today_);
        return true;
    }
    const std::vector<ui_dates::CalendarOrigin> origins = calendar_origins();
    if (const auto hit = ui_dates::calendar_day_at(at.x, at.y, origins, m.cell_width, m.row_height)) {
        const ui_dates::CivilDate day = calendar_cells(hit->calendar)[hit->cell].date;
        if (editor.range) editor.range->press_day(day);
        if (editor.date) editor.date->press_day(day);
    }
    return true;
}

void DataTab::release_calendar(Point at) {
    Calendar& calendar = *calendar_;
    Editor& editor = editors_[calendar.editor];
    if (editor.range) editor.range->release();
    const auto clicked = [&](ui_core::Button& button) {
        const bool hit = button.pressed && within(button.rect, at);
        button.pressed = false;
        return hit;
    };
    const bool previous = std::exchange(calendar.previous_pressed, false) && within(calendar.previous, at);
    const bool next = std::exchange(calendar.next_pressed, false) && within(calendar.next, at);
    if (previous || next) {
        const std::int64_t step = previous ? -1 : 1;
        if (editor.range) editor.range->shift_months(step);
        if (editor.date) editor.date->shift_months(step);
        return;
    }
    if (clicked(calendar.reset)) {
        if (editor.range) editor.range->clear_working();
        if (editor.date) editor.date->clear_working();
        return;
    }
    if (clicked(calendar.relative.button)) {
        calendar.relative.checked = !calendar.relative.checked;
        // The picker states its working value against today where a preset matches.
        if (editor.range) editor.range->set_relative(calendar.relative.checked, range_presets_, today_);
        if (editor.date) editor.date->set_relative(calendar.relative.checked, date_presets_, today_);
        return;
    }
    if (clicked(calendar.cancel)) {
        escape();
        set_field_text(editor, editor.date ? editor.date->value_text(date_presets_, today_)
                                           : editor.range->value_text(range_presets_, today_));
        return;
    }
    if (clicked(calendar.apply)) apply_calendar();
}

Rect DataTab::preset_column() const {
    const Calendar& calendar = *calendar_;
    const Editor& editor = editors_[calendar.editor];
    const ui_dates::CalendarMetrics& m = calendar_metrics_;
    return {calendar.rect.x + m.padding, calendar.rect.y + m.padding + kRelativeRow, m.preset_width,
            static_cast<float>(editor.range ? range_presets_.size() : date_presets_.size()) * m.preset_height};
}

std::optional<std::size_t> DataTab::preset_at(Point at) const {
    if (!calendar_) return std::nullopt;
    const Rect column = preset_column();
    if (!within(column, at) || column.height <= 0.0f) return std::nullopt;
    const auto count = static_cast<std::size_t>(std::lround(column.height / calendar_metrics_.preset_height));
    return std::min(static_cast<std::size_t>((at.y - column.y) / calendar_metrics_.preset_height), count - 1);
}

bool DataTab::hover_calendar(Point at) {
    Editor& editor = editors_[calendar_->editor];
    if (!editor.range) return false;
    const ui_dates::CalendarMetrics& m = calendar_metrics_;
    std::optional<ui_dates::CivilDate> day;
    if (const auto hit = ui_dates::calendar_day_at(at.x, at.y, calendar_origins(), m.cell_width, m.row_height))
        day = calendar_cells(hit->calendar)[hit->cell].date;
    // While a day is held the range follows the pointer; the painter reads the hovered day.
    if (day) editor.range->drag_to(*day);
    editor.range->set_hovered(day);
    return true;
}

void DataTab::sync_relative() {
    if (!calendar_) return;
    const Editor& editor = editors_[calendar_->editor];
    calendar_->relative.checked = editor.range ? editor.range->relative() : editor.date->relative();
}

void DataTab::apply_calendar() {
    Editor& editor = editors_[calendar_->editor];
    const bool changed = editor.date ? editor.date->commit() : editor.range->commit();
    calendar_.reset();
    set_field_text(editor, editor.date ? editor.date->value_text(date_presets_, today_)
                                       : editor.range->value_text(range_presets_, today_));
    editor.value.reset();
    editor.invalid = false;
    if (!changed) return;
    std::optional<dataview::PropertyValue> value;
    if (editor.date && editor.date->committed()) value = dataview::PropertyValue::Date{editor.date->committed()->to_text()};
    if (editor.range && editor.range->committed())
        value = dataview::PropertyValue::DateRange{editor.range->committed()->start.to_text(),
                                                   editor.range->committed()->end.to_text()};
    actions_.push_back({DataAction::SetProperty{editor.row.id, std::move(value)}});
}

}  // namespace velmar::configure

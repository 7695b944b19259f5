// The field inspector's subject, layout and input.
#include "dataview/configure/field_inspector.hpp"

#include <algorithm>
#include <cmath>

#include "dataview/field_lists/paint_helpers.hpp"
#include "paint/ui_paint/text.hpp"

namespace velmar::configure {

namespace {

using dataview::FieldList;
using dataview::FieldSpec;

// Indexed by the position of a list in combos_, so this order has to match the Combo values.
constexpr std::array<std::string_view, 4> kComboCaptions{"Placement", "Aggregation", "Format", "Sort"};
constexpr std::string_view kSelect = "Select\xE2\x80\xA6";
constexpr std::string_view kDefaultNote =
    "Placement, aggregation and filters decide what the feed computes, so they belong to the subscription. Edit "
    "the subscription \xE2\x80\x94 every reader of the feed sees the change. Or switch Source to \"This card\" to "
    "take a private copy you can edit here.";
// Height kept above the first row. It does not scroll, so the scroll range is measured against the
// column height less this amount.
constexpr float kHeader = 98.0f;

// Signs, points and spaces are refused as they are typed. A run of digits can still be too large,
// which commit_limit() checks.
bool digits_only(char32_t c) { return c >= U'0' && c <= U'9'; }

// Returns at most the first six lines, without their line ends: "a\r\nb" gives "a" and "b". A
// final newline adds no empty line, and empty code gives none. The views point into code, so the
// lines are copied out as strings.
std::vector<std::string> code_lines(const std::string& code) {
    std::vector<std::string> lines;
    std::string_view rest = code;
    while (!rest.empty() && lines.size() < 6) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

FieldInspector::FieldInspector(FontSystem& fonts) : fonts_(fonts), popover_(fonts) {}

// Distance from one row to the next: 18 px of caption, the control, and 10 px of gap. A control 24
// px high would give 52.
float FieldInspector::pitch() const { return 28.0f + DensityMetrics::for_density(look.density).control_height; }

// Scrolling is subtracted, so a larger offset moves the rows up. Row 0 is the name, rows 1 to 4
// the option lists and row 5 the limit.
float FieldInspector::row_top(std::size_t row) const {
    return column.y + kHeader - scroll_ + static_cast<float>(row) * pitch();
}

Rect FieldInspector::row_box(std::size_t row) const {
    return {column.x, row_top(row) + 18.0f, column.width, DensityMetrics::for_density(look.density).control_height};
}

// Zero unless the inspector is read-only and the note has been laid out. Otherwise it is 14 px a
// line, the link counting as one more, plus 10: three lines and a link take 4 * 14 + 10 = 66.
float FieldInspector::note_height() const {
    if (!read_only_ || note_lines_.empty()) return 0.0f;
    return static_cast<float>(note_lines_.size() + (link_label_ ? 1 : 0)) * 14.0f + 10.0f;
}

// Has to agree with the positions relayout() assigns, because the scroll range comes from it. It
// counts six full rows, a seventh without its gap, and 28 px for the hidden box (10 of gap and 18
// of height), then the note. Custom code adds its caption and lines: six lines make 7 * 14 + 2 =
// 100.
float FieldInspector::content_height() const {
    const float control = DensityMetrics::for_density(look.density).control_height;
    float height = 6.0f * pitch() + 18.0f + control + 28.0f + note_height() + 4.0f + 6.0f + 14.0f;
    if (subject_ && subject_->options.code) height += static_cast<float>(code_lines_.size() + 1) * 14.0f + 2.0f;
    return height + 8.0f;
}

bool FieldInspector::is_busy() const {
    return popover_.is_open() || std::ranges::any_of(combos_, [](const OptionList& list) { return list.is_open(); });
}

std::string FieldInspector::filter_summary() const {
    return subject_ ? subject_->field.filter_summary() : std::string("None");
}

// Requires a subject. An input is replaced when it is missing, or when it lacks focus and its text
// differs from the field. A focused input is left alone, so an edit that comes back through
// set_subject() does not disturb the caret while the user types.
void FieldInspector::rebuild_fields() {
    const FieldSpec& field = subject_->field;
    if (!name_focused_ && (!name_ || name_->text() != field.name.value_or("")))
        name_.emplace("Name", field.name.value_or(""), single_line_char, DensityMetrics::for_density(look.density), fonts_);
    const std::string limit = subject_->options.limit ? std::to_string(*subject_->options.limit) : std::string();
    if (!limit_focused_ && (!limit_ || limit_->text() != limit)) {
        limit_.emplace("Limit", limit, digits_only, DensityMetrics::for_density(look.density), fonts_);
        limit_invalid_ = false;
    }
}

// Takes a new subject, or none to empty the inspector. It refills the four option lists and marks
// the labels for rebuilding; rectangles follow in the next relayout().
void FieldInspector::set_subject(std::optional<InspectorSubject> subject) {
    if (!subject) {
        // Clearing an inspector that is already empty does not set dirty_, so repeated calls cause
        // no label work.
        if (!subject_ && !name_ && !limit_) return;
        subject_.reset();
        name_.reset();
        limit_.reset();
        name_focused_ = limit_focused_ = limit_invalid_ = false;
        for (OptionList& list : combos_) list.combo->close_list();
        popover_.close();
        dirty_ = true;
        return;
    }
    if (subject_ && *subject_ == *subject && subject_->options.id == subject->options.id) return;
    // The same field with new contents keeps its inputs and focus, while another field starts with
    // fresh ones. This is decided before the new subject is moved in, as the old one is needed for
    // the comparison.
    const bool same = subject_ && subject_->field.id == subject->field.id;
    // An open popover was filled from the old filter, so it closes if that filter changed, even on
    // the same field.
    if (popover_.is_open() && (!subject_ || subject_->field.filter_spec != subject->field.filter_spec)) popover_.close();
    if (!same) {
        popover_.close();
        name_focused_ = limit_focused_ = false;
        name_.reset();
        limit_.reset();
    }
    subject_ = std::move(subject);
    rebuild_fields();

    const FieldSpec& field = subject_->field;
    std::vector<std::string> placements;
    for (const FieldList list : subject_->placements) placements.emplace_back(dataview::section_title(list));
    // A placement that is not among those offered leaves the list without a choice, and its face
    // then reads "Select…".
    const auto placed = std::ranges::find(subject_->placements, subject_->placement);
    combos_[kPlacement].set(std::move(placements), placed == subject_->placements.end()
                                                       ? std::nullopt
                                                       : std::optional(std::size_t(placed - subject_->placements.begin())));
    std::optional<std::size_t> aggregation;
    // A field without an aggregation counts as "none", which is selected if the offered options
    // include it.
    const dataview::AggregationType current = field.aggregation_type.value_or(dataview::AggregationType::Known::kNone);
    const auto& offered = subject_->options.aggregations;
    if (const auto at = std::ranges::find(offered, current); at != offered.end())
        aggregation = static_cast<std::size_t>(at - offered.begin());
    combos_[kAggregation].set(dataview::aggregation_words(offered), aggregation);
    // Entry 0 is the default, so the offered formats sit one place later than in options.formats.
    // With formats "a" and "b", a field using "b" matches when the list already holds two entries
    // and gets index 2; pick() subtracts the one again.
    std::vector<std::string> formats{"(default)"};
    std::size_t format = 0;
    for (const std::string& word : subject_->options.formats) {
        if (field.format == word) format = formats.size();
        formats.push_back(word);
    }
    combos_[kFormat].set(std::move(formats), format);
    const dataview::SortOrder sort = field.sort_order.value_or(dataview::SortOrder::Known::kNone);
    std::optional<std::size_t> sort_at;
    // The enum value serves as the list index, so sort_words() must keep the enum's order. An
    // order outside the known values selects nothing.
    if (const auto known = sort.known()) sort_at = static_cast<std::size_t>(*known);
    combos_[kSort].set(dataview::sort_words(), sort_at);
    // The old anchors are cleared here and set again from the row positions by relayout().
    for (OptionList& list : combos_) list.combo->anchor = Rect{};
    dirty_ = true;
}

// Turning it on closes what edits placement, aggregation and the filter, and takes focus from the
// limit. Name focus and the format and sort lists are left as they are, since those belong to the
// presentation.
void FieldInspector::set_read_only(bool on) {
    if (on == read_only_) return;
    read_only_ = on;
    if (on) {
        combos_[kPlacement].combo->close_list();
        combos_[kAggregation].combo->close_list();
        popover_.close();
        limit_focused_ = false;
    }
    dirty_ = true;
}

void FieldInspector::set_note_text(std::optional<std::string> text) {
    if (text == note_text_) return;
    note_text_ = std::move(text);
    dirty_ = true;
}

void FieldInspector::set_link_text(std::optional<std::string> text) {
    if (text == link_text_) return;
    link_text_ = std::move(text);
    dirty_ = true;
}

// The popover's text field comes before the inspector's own inputs. The pointer refers to an
// object held in place, so it must not be kept across a set_subject() call, which may replace or
// destroy that object.
ui_edit::TextField* FieldInspector::keyboard_field() {
    if (ui_edit::TextField* term = popover_.focused_field()) return term;
    if (name_focused_ && name_) return &*name_;
    if (limit_focused_ && limit_) return &*limit_;
    return nullptr;
}

// Inputs are restyled in place, which keeps them alive through a change of look. The mirrored text
// labels are dropped, so the next relayout() shapes them again.
void FieldInspector::apply_look() {
    for (std::optional<LabeledInput>* field : {&name_, &limit_})
        if (*field) (*field)->restyle(fonts_);
    popover_.relabel();
    name_mirror_.reset();
    limit_mirror_.reset();
    dirty_ = true;
}

// Works in two parts. Labels are rebuilt when something marked them dirty, while rectangles are
// recomputed on each call because the column, the scroll offset or the density may have changed
// without touching the text.
void FieldInspector::relayout(FontSystem& fonts) {
    const ConfigMetrics& l = look;
    const float w = column.width;
    // Reads and clears the flag in one step, so a change made after this point is picked up by the
    // next call.
    if (std::exchange(dirty_, false)) {
        title_ = fitted_label("INSPECTOR", l.small_font, l.small_line, 600, w, fonts);
        filter_caret_ = caret_label(l.small_font, l.small_line, fonts);
        hint_.reset();
        display_name_.reset();
        caption_line_.reset();
        note_lines_.clear();
        code_lines_.clear();
        link_label_.reset();
        code_caption_.reset();
        if (!subject_) {
            hint_ = fitted_label(kInspectorHint, l.body_font, l.body_line, 400, w, fonts);
        } else {
            const auto& options = subject_->options;
            display_name_ = fitted_label(options.label.empty() ? options.id : options.label, l.body_font, l.body_line,
                                         600, w, fonts);
            caption_line_ = fitted_label(std::string(dataview::section_title(subject_->placement)) + " \u00b7 " + options.id,
                                         l.small_font, l.small_line, 400, w, fonts);
            for (std::size_t combo = 0; combo < combos_.size(); ++combo) {
                combo_captions_[combo] = fitted_label(kComboCaptions[combo], l.small_font, l.small_line, 600, w, fonts);
                const OptionList& list = combos_[combo];
                const auto& current = list.combo->current;
                // The index is checked against the option texts, so a missing or outdated choice
                // shows the "Select…" face instead of reading past the end.
                const std::string face = current && *current < list.options->texts.size() ? list.options->texts[*current]
                                                                                           : std::string(kSelect);
                combos_[combo].relabel(face, w - 30.0f, fonts);
            }
            name_caption_ = fitted_label("Name", l.small_font, l.small_line, 600, w, fonts);
            limit_caption_ = fitted_label(options.limit_caption, l.small_font, l.small_line, 600, w, fonts);
            filter_caption_ = fitted_label("Filter", l.small_font, l.small_line, 600, w, fonts);
            hidden_caption_ = fitted_label("Hidden \u2014 filters and sorts without displaying", l.small_font,
                                           l.small_line, 400, w - 24.0f, fonts);
            if (options.code) {
                code_caption_ = fitted_label(
                    "Custom code (read-only \u2014 editing arrives with the compile service, phase G)", l.small_font,
                    l.small_line, 400, w, fonts);
                for (const std::string& line : code_lines(*options.code))
                    code_lines_.push_back(fitted_label(line, l.small_font, l.small_line, 400, w, fonts));
            }
            // The note and link are built in read-only mode alone. Both were cleared above, so
            // leaving that mode removes them at the next dirty pass.
            if (read_only_) {
                badge_ = fitted_label("feed", l.small_font, l.small_line, 600, 100.0f, fonts);
                for (const std::string& line :
                     ui_paint::wrap_text(note_text_.value_or(std::string(kDefaultNote)), l.small_font, l.small_line, w, fonts))
                    note_lines_.push_back(fitted_label(line, l.small_font, l.small_line, 400, w, fonts));
                if (link_text_) link_label_ = fitted_label(*link_text_, l.small_font, l.small_line, 400, w, fonts);
            }
        }
    }
    // An empty rectangle means there is no link. The pointer handlers test its width for that
    // reason, so it is reset here before any early return.
    link_.rect = {};
    if (!subject_) {
        scroll_ = 0.0f;
        return;
    }
    if (name_) {
        name_->set_metrics(DensityMetrics::for_density(look.density), fonts);
        name_->rect = row_box(0);
        name_->prepare(fonts);
        // The mirror is a shaped copy of the input's text, and it is rebuilt when the text differs
        // from the one it was made from.
        if (!name_mirror_ || name_->text() != name_text_) {
            name_text_ = name_->text();
            name_mirror_ = field_text_label(*name_, 2000.0f, fonts);
        }
    }
    if (limit_) {
        limit_->set_metrics(DensityMetrics::for_density(look.density), fonts);
        limit_->rect = row_box(5);
        limit_->prepare(fonts);
        if (!limit_mirror_ || limit_->text() != limit_text_) {
            limit_text_ = limit_->text();
            limit_mirror_ = field_text_label(*limit_, 400.0f, fonts);
        }
    }
    // The lists take rows 1 to 4, between the name in row 0 and the limit in row 5.
    for (std::size_t combo = 0; combo < combos_.size(); ++combo) combos_[combo].combo->anchor = row_box(combo + 1);
    // The summary can change without dirty_ being set, so it is compared by its text and shaped
    // again when that differs.
    if (const std::string summary = filter_summary(); summary != summary_text_ || !summary_label_) {
        summary_text_ = summary;
        summary_label_ = fitted_label(summary, l.body_font, l.body_line, 400, 2000.0f, fonts);
    }
    const Rect filter = filter_row_rect();
    // The box mirrors the field and is not toggled directly; release() reads it to work out the
    // opposite value.
    hidden_.checked = subject_->field.hidden;
    hidden_.button.rect = {column.x, filter.y + filter.height + 10.0f, column.width, 18.0f};
    if (link_label_ && read_only_) {
        const float note_top = filter.y + filter.height + 28.0f;
        // The link sits under the last note line. Three lines place it 10 + 3 * 14 = 52 px below
        // the note's top, and its width is the text's own, so the empty space beside it does not
        // respond.
        link_.rect = {column.x, note_top + 10.0f + static_cast<float>(note_lines_.size()) * 14.0f,
                      std::min(link_label_->shown_width(), column.width), 14.0f};
    }
    // Follows the label work because the note and code lines change the height. With 400 px of
    // content in a column 398 px high, 300 px are visible and the offset may reach 100. The inner
    // max keeps the upper bound from going below zero when the content fits, as clamp requires.
    scroll_ = std::clamp(scroll_, 0.0f, std::max(content_height() - (column.height - kHeader), 0.0f));
    popover_.layout(fonts);
}

InspectorOutcome FieldInspector::edited(FieldSpec field) const {
    return {InspectorOutcome::FieldEdited{std::move(field)}};
}

// Builds a changed copy of the field and leaves subject_ alone; the inspector sees the new value
// once set_subject() brings it back. Empty text removes the name instead of storing an empty one.
InspectorOutcome FieldInspector::commit_name() const {
    if (!subject_ || !name_) return {};
    FieldSpec field = subject_->field;
    const std::string text = name_->text();
    field.name = text.empty() ? std::nullopt : std::optional(text);
    return edited(std::move(field));
}

InspectorOutcome FieldInspector::commit_limit() {
    if (!subject_ || !limit_) return {};
    const configure_model::LimitText typed = configure_model::read_limit(limit_->text());
    // A limit past 64 bits is marked and kept out; the limit in force stays.
    limit_invalid_ = !typed.valid;
    if (!typed.valid) return {};
    // A readable limit clears the mark set by an earlier bad one, and the edit is returned as a
    // changed copy of the field.
    return edited(configure_model::field_with_limit(subject_->field, typed.value));
}

InspectorOutcome FieldInspector::apply_filter(const dataview::WireFilter& result) const {
    if (!subject_) return {};
    return edited(configure_model::field_with_filter(subject_->field, result));
}

// Turns a position in one of the lists into an edit. The positions are those set_subject() laid
// out, so the two must change together. A position outside the placement, aggregation or sort
// options gives an empty outcome.
InspectorOutcome FieldInspector::pick(Combo combo, std::size_t option) const {
    if (!subject_) return {};
    FieldSpec field = subject_->field;
    switch (combo) {
        case kPlacement: {
            const auto& placements = subject_->placements;
            // Picking the current placement is not a change. A move is reported as Place, apart
            // from field edits, because placement is held beside the field and not in it.
            if (option >= placements.size() || placements[option] == subject_->placement) return {};
            return {InspectorOutcome::Place{field.id, placements[option]}};
        }
        case kAggregation: {
            const auto& options = subject_->options.aggregations;
            if (option >= options.size()) return {};
            // "None" is stored as an absent value, the same state set_subject() reads back as
            // "none".
            if (options[option].is(dataview::AggregationType::Known::kNone)) {
                field.aggregation_type.reset();
            } else {
                field.aggregation_type = options[option];
            }
            return edited(std::move(field));
        }
        case kFormat: {
            const auto& formats = subject_->options.formats;
            // Entry 0 is "(default)" and clears the format. Entry 2 is the second offered format,
            // at index 1.
            if (option == 0 || option > formats.size()) {
                field.format.reset();
            } else {
                field.format = formats[option - 1];
            }
            return edited(std::move(field));
        }
        case kSort: {
            // Three orders are accepted, 0 to 2, and 0 is stored as absent. The others are cast
            // back to the enum, the reverse of the cast in set_subject().
            if (option > 2) return {};
            if (option == 0) {
                field.sort_order.reset();
            } else {
                field.sort_order = static_cast<dataview::SortOrder::Known>(option);
            }
            return edited(std::move(field));
        }
    }
    return {};
}

// Offers the press to one layer at a time, topmost first: the popover, then open lists, then the
// controls in the column. A popover or an open list takes it even when it falls outside, so
// nothing underneath reacts to the same press.
InspectorOutcome FieldInspector::press(Point at) {
    if (!subject_) return {};
    if (popover_.is_open()) {
        popover_.press(at);
        return {};
    }
    if (std::ranges::any_of(combos_, [](const OptionList& list) { return list.is_open(); })) {
        InspectorOutcome first;
        // The loop goes on after a pick so that any other open list sees the press too. The first
        // pick decides the outcome.
        for (std::size_t combo = 0; combo < combos_.size(); ++combo) {
            if (!combos_[combo].is_open()) continue;
            const ui_lists::ComboPick picked = combos_[combo].combo->press(at.x, at.y, fonts_);
            if (picked.picked && picked.value && first.empty()) first = pick(static_cast<Combo>(combo), *picked.value);
        }
        return first;
    }
    // Focus is dropped before the controls are tested, so pressing anywhere else in the inspector
    // takes it from the inputs.
    name_focused_ = limit_focused_ = false;
    if (name_ && within(name_->rect, at)) {
        name_focused_ = name_dragging_ = true;
        name_->click_at_x(at.x, fonts_);
        return {};
    }
    if (limit_ && within(limit_->rect, at)) {
        // In read-only mode the press is used up without giving focus, which keeps typing away
        // from the limit.
        if (!read_only_) {
            limit_focused_ = true;
            limit_->click_at_x(at.x, fonts_);
        }
        return {};
    }
    const Rect filter = filter_row_rect();
    if (within(filter, at)) {
        if (read_only_) return {};
        const auto& options = subject_->options;
        // The popover starts from the field's filter, or from a default one if it has none. The
        // outcome tells the caller which field's filter was opened.
        popover_.open(filter, body, options.id, options.label.empty() ? options.id : options.label,
                      subject_->field.filter_spec.value_or(dataview::WireFilter{}));
        return {InspectorOutcome::FilterOpened{options.id}};
    }
    if (within(hidden_.button.rect, at)) {
        // The press just arms the box. The value flips in release(), so sliding off before letting
        // go cancels it.
        hidden_.button.pressed = true;
        return {};
    }
    link_.pressed = link_.rect.width > 0.0f && within(link_.rect, at);
    if (link_.pressed) return {};
    for (std::size_t combo = 0; combo < combos_.size(); ++combo) {
        if (!within(combos_[combo].rect(), at)) continue;
        // A locked list swallows the press without opening.
        if (!locked(static_cast<Combo>(combo))) combos_[combo].combo->open_list(fonts_, body);
        break;
    }
    return {};
}

// Ends a text drag and releases the lists before anything else, even with the popover open, so no
// drag outlives the button.
InspectorOutcome FieldInspector::release(Point at) {
    name_dragging_ = false;
    for (OptionList& list : combos_) list.combo->release();
    if (popover_.is_open()) {
        PopoverOutcome outcome = popover_.release(at);
        // An applied filter takes precedence over a request to load values when both are set.
        if (outcome.applied) return apply_filter(*outcome.applied);
        if (outcome.load_all && subject_) return {InspectorOutcome::RequestValues{subject_->options.id}};
        return {};
    }
    // Needs both the press and the release inside the box. Its mark shows the field as last laid
    // out, so an unmarked box yields hidden = true.
    const bool flipped = hidden_.button.pressed && within(hidden_.button.rect, at);
    hidden_.button.pressed = false;
    if (flipped && subject_) {
        FieldSpec field = subject_->field;
        field.hidden = !hidden_.checked;
        return edited(std::move(field));
    }
    // The exchange comes first in the condition, so the pressed state is cleared even when the
    // release is off the link.
    const bool link = std::exchange(link_.pressed, false) && link_.rect.width > 0.0f && within(link_.rect, at);
    if (link) return {InspectorOutcome::OpenFeed{}};
    return {};
}

// Returns whether something may look different. Open lists and a running text drag report true
// without comparing, while the hidden box and the link report a change of hover alone.
bool FieldInspector::pointer_move(Point at) {
    if (popover_.is_open()) return popover_.hover(at);
    if (std::ranges::any_of(combos_, [](const OptionList& list) { return list.is_open(); })) {
        for (OptionList& list : combos_) list.combo->pointer_move(at.x, at.y, false, fonts_);
        return true;
    }
    if (name_focused_ && name_dragging_ && name_) {
        name_->drag_to_x(at.x, fonts_);
        return true;
    }
    bool changed = false;
    const bool over_hidden = within(hidden_.button.rect, at);
    changed |= over_hidden != hidden_.button.hovered;
    hidden_.button.hovered = over_hidden;
    const bool over_link = link_.rect.width > 0.0f && within(link_.rect, at);
    changed |= over_link != link_.hovered;
    link_.hovered = over_link;
    return changed;
}

bool FieldInspector::pointer_left() {
    const bool changed = hidden_.button.hovered || hidden_.button.pressed || link_.hovered || link_.pressed;
    hidden_.button.hovered = hidden_.button.pressed = link_.hovered = link_.pressed = false;
    // The popover is called first on purpose: with the operands swapped, a true changed would skip
    // it and leave its hover state behind.
    return popover_.pointer_left() || changed;
}

bool FieldInspector::tick(float dt) {
    bool moving = popover_.tick(dt);
    // The |= evaluates its right side each time, so the remaining lists advance even after one has
    // reported movement.
    for (OptionList& combo : combos_) moving |= combo.tick(dt);
    return moving;
}

// An open popover or list takes the wheel, and the column scrolls otherwise. It returns false at
// either end of the range, where the clamp leaves the offset as it was.
bool FieldInspector::wheel(Point at, float delta) {
    if (popover_.is_open()) return popover_.wheel(at, delta);
    if (std::ranges::any_of(combos_, [](const OptionList& list) { return list.is_open(); })) {
        for (OptionList& list : combos_) list.combo->wheel(at.x, at.y, delta);
        return true;
    }
    if (!subject_ || !within(column, at)) return false;
    const float before = scroll_;
    scroll_ = std::clamp(scroll_ + delta, 0.0f, std::max(content_height() - (column.height - kHeader), 0.0f));
    return std::fabs(scroll_ - before) > 1.1920929e-7f;
}

// Text in the name or limit is committed with each call, so the field follows the typing. Text in
// the popover yields no outcome here; its filter comes out through release() when applied.
InspectorOutcome FieldInspector::text_input(std::string_view text) {
    if (popover_.has_text_focus()) {
        popover_.type_text(text);
        return {};
    }
    if (name_focused_ && name_) {
        name_->insert_text(text, fonts_);
        return commit_name();
    }
    // A read-only inspector does not get this far, since set_read_only() and press() keep focus
    // off the limit.
    if (limit_focused_ && limit_) {
        limit_->insert_text(text, fonts_);
        return commit_limit();
    }
    return {};
}

// Follows the same order as text_input() and commits after the deletion, so erasing the last
// character of the name removes it from the field.
InspectorOutcome FieldInspector::backspace() {
    if (popover_.has_text_focus()) {
        popover_.backspace();
        return {};
    }
    if (name_focused_ && name_) {
        name_->edit.backspace(fonts_);
        return commit_name();
    }
    if (limit_focused_ && limit_) {
        limit_->edit.backspace(fonts_);
        return commit_limit();
    }
    return {};
}

// Closes one layer per call: the popover, then open lists, then input focus. Returning false means
// there was nothing left to dismiss. Text already typed stays, because it was committed as it was
// entered.
bool FieldInspector::escape() {
    if (popover_.is_open()) return popover_.escape();
    if (std::ranges::any_of(combos_, [](const OptionList& list) { return list.is_open(); })) {
        for (OptionList& list : combos_) list.combo->close_list();
        return true;
    }
    const bool had = name_focused_ || limit_focused_;
    name_focused_ = limit_focused_ = false;
    return had;
}

}  // namespace velmar::configure

/*
 * Turns property specifications and the values a view holds into editor rows, then arranges those
 * rows in the groups of the tab. property_layout drives this: it first takes the rows the pin
 * rules claim, then builds the rest through PropertyRow::build, which leaves the choice of editor
 * to editor_for. Grouping looks at the editor form that came out, not at the type word, so a
 * change in editor_for can also move rows between groups. property_text_valid stands apart and
 * judges typed text alone. Nothing is kept between calls.
 */
#include "dataview/dataview/config/data_config.hpp"

#include <algorithm>
#include <charconv>

#include "base/unicode.hpp"

namespace velmar::dataview {

namespace {

// The result points into the map, so it must not outlive the entry it refers to.
const PropertyValue* find_value(const PropertyMap& current, std::string_view id) {
    const auto found = current.find(std::string(id));
    return found == current.end() ? nullptr : &found->second;
}

// Null covers both an absent id and a value of another form, so callers need a single test before
// falling back to an empty editor.
template <class Form>
const Form* value_as(const PropertyMap& current, std::string_view id) {
    const PropertyValue* value = find_value(current, id);
    return value ? value->get<Form>() : nullptr;
}

std::optional<TextKind> scalar_kind(std::string_view type) {
    if (type == "int") return TextKind::kInteger;
    if (type == "double") return TextKind::kDecimal;
    if (type == "string") return TextKind::kPlain;
    return std::nullopt;
}

// The order of the tests matters: boolean comes before the check for listed values, so a boolean
// stays a toggle even if its specification lists values.
PropertyEditor editor_for(const PropertySpec& property, const PropertyMap& current) {
    const std::string_view type = property.type;
    const auto* plain = value_as<PropertyValue::Vanilla>(current, property.id);
    if (type == "boolean") {
        return {PropertyEditor::Toggle{plain && unicode::equals_ascii_ignoring_case(plain->value, "true")}};
    }
    const auto kind = scalar_kind(type);
    // A scalar with listed values becomes a choice and must be caught before the text case below:
    // an "int" with values 1 and 5 offers these two instead of a number field.
    if (type == "enum" || (kind && !property.values.empty())) {
        // Unset stays distinct from an empty string here. The selected value is not checked
        // against the options, so it may be one they do not contain.
        std::optional<std::string> selected;
        if (plain) selected = plain->value;
        return {PropertyEditor::Choice{property.values, std::move(selected)}};
    }
    if (kind) return {PropertyEditor::Text{*kind, plain ? plain->value : std::string()}};
    if (type.starts_with("list/")) {
        const auto* list = value_as<PropertyValue::List>(current, property.id);
        return {PropertyEditor::List{list ? list->values : std::vector<std::string>{}, property.values}};
    }
    if (type == "date") {
        const auto* date = value_as<PropertyValue::Date>(current, property.id);
        return {PropertyEditor::Date{date ? date->as_of_date : std::string()}};
    }
    if (type == "date_range") {
        const auto* range = value_as<PropertyValue::DateRange>(current, property.id);
        if (!range) return {PropertyEditor::DateRange{}};
        return {PropertyEditor::DateRange{range->date_from, range->date_to}};
    }
    return {PropertyEditor::Unsupported{property.type}};
}

bool pin_matches(const PinRule& rule, const PropertySpec& property) {
    return rule.kind == PinRule::Kind::kType ? property.type == rule.text : property.id == rule.text;
}

// The stable sort keeps catalogue order between rows whose names compare equal.
void sort_by_name(std::vector<PropertyRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PropertyRow& a, const PropertyRow& b) { return lowercase_less(a.name, b.name); });
}

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

PropertyRow PropertyRow::build(const PropertySpec& property, const PropertyMap& current) {
    return PropertyRow{property.id, property.name, property.description, editor_for(property, current)};
}

PropertyLayout property_layout(const std::vector<PropertySpec>& properties, const PropertyMap& current,
                               const std::vector<PinRule>& pins) {
    PropertyLayout layout;
    // Runs parallel to properties and keeps a property from appearing twice, whether two rules
    // match it or a rule and the grouping below.
    std::vector<bool> placed(properties.size(), false);
    // Rules form the outer loop, so pinned rows follow rule order first and catalogue order within
    // one rule.
    for (const PinRule& rule : pins) {
        for (std::size_t index = 0; index < properties.size(); ++index) {
            if (placed[index] || !pin_matches(rule, properties[index])) continue;
            placed[index] = true;
            layout.pinned.push_back(PropertyRow::build(properties[index], current));
        }
    }
    std::vector<PropertyRow> ranges, dates, scalars, unsupported;
    for (std::size_t index = 0; index < properties.size(); ++index) {
        if (placed[index]) continue;
        PropertyRow row = PropertyRow::build(properties[index], current);
        const auto& form = row.editor.form;
        if (std::holds_alternative<PropertyEditor::DateRange>(form)) {
            ranges.push_back(std::move(row));
        } else if (std::holds_alternative<PropertyEditor::Date>(form)) {
            dates.push_back(std::move(row));
        } else if (std::holds_alternative<PropertyEditor::Unsupported>(form)) {
            unsupported.push_back(std::move(row));
        } else if (std::holds_alternative<PropertyEditor::List>(form)) {
            layout.lists.push_back(std::move(row));
        } else {
            // Toggles, choices and texts all end up here.
            scalars.push_back(std::move(row));
        }
    }
    // Only scalars and lists are sorted; ranges, dates and unsupported rows keep catalogue order.
    sort_by_name(scalars);
    sort_by_name(layout.lists);
    for (auto* group : {&ranges, &dates, &scalars, &unsupported})
        std::move(group->begin(), group->end(), std::back_inserter(layout.main));
    return layout;
}

std::vector<PinRule> primary_types() { return {PinRule{PinRule::Kind::kType, "list/fund_id"}}; }

bool property_text_valid(TextKind kind, std::string_view text) {
    if (text.empty() || kind == TextKind::kPlain) return true;
    const char* end = text.data() + text.size();
    if (kind == TextKind::kInteger) {
        std::string_view digits = text;
        // Only one sign is removed, so "+-5" leaves "-5" and fails the digit check; from_chars
        // alone would accept what follows the plus.
        if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
        if (!all_digits(digits)) return false;
        // from_chars takes a minus sign but not a plus sign.
        const char* first = text.front() == '+' ? text.data() + 1 : text.data();
        std::int64_t value = 0;
        const auto [ptr, error] = std::from_chars(first, end, value);
        // The digit check does not limit length, so overflow shows up here: 9223372036854775807
        // passes, 9223372036854775808 gives a range error and fails.
        return error == std::errc{} && ptr == end;
    }
    const char* first = text.front() == '+' ? text.data() + 1 : text.data();
    // With the plus skipped, from_chars would read "+-1.5" as -1.5, so a minus right after it is
    // refused first.
    if (first != text.data() && first != end && *first == '-') return false;
    double value = 0.0;
    const auto [ptr, error] = std::from_chars(first, end, value);
    // The whole text must be consumed: "1e3" passes, while "1.5x" stops at the x and fails.
    return error == std::errc{} && ptr == end;
}

bool lowercase_less(std::string_view a, std::string_view b) { return unicode::compare_lowered(a, b) < 0; }

}  // namespace velmar::dataview

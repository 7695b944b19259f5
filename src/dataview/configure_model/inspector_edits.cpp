/*
 * Works out what the inspector offers for one draft entry and returns edited copies of a field,
 * leaving the draft and the given field untouched. Both edits end in the same step, which drops a
 * filter that has become empty.
 */
#include "dataview/configure_model/inspector_edits.hpp"

#include <charconv>

#include "base/decimal.hpp"

namespace velmar::configure_model {

namespace {

FieldSpec with_filter_or_none(FieldSpec field, dataview::WireFilter filter) {
    if (filter.is_empty()) {
        field.filter_spec.reset();
    } else {
        field.filter_spec = std::move(filter);
    }
    return field;
}

}  // namespace

std::optional<InspectorSubject> inspector_subject(const dataview::ConfigDraft& draft, FieldList list,
                                                  std::size_t index, const std::optional<FieldSpec>& catalogue) {
    if (index >= draft.list(list).size()) return std::nullopt;
    const FieldSpec& entry = draft.list(list)[index];
    // The merged copy serves only to compute the options. The subject returned below carries the
    // original entry, so the catalogue's types do not leak into the field being edited.
    FieldSpec merged = entry;
    if (catalogue) {
        if (!merged.return_type) merged.return_type = catalogue->return_type;
        if (!merged.type) merged.type = catalogue->type;
    }
    auto options = draft.replace_entry(list, index, merged).inspector_options(list, index);
    if (!options) return std::nullopt;
    return InspectorSubject{std::move(*options), entry, list, placements_for(draft.pivot)};
}

std::vector<FieldList> placements_for(bool pivot) {
    if (!pivot) return {FieldList::kRowGroupings, FieldList::kColumns};
    return {FieldList::kRowGroupings, FieldList::kColumnGroupings, FieldList::kPivotColumns, FieldList::kColumns};
}

LimitText read_limit(std::string_view text) {
    // Empty text is valid and means no limit. Unparsable text also has no value, so callers must
    // check the valid flag before using it.
    if (text.empty()) return {};
    const std::optional<std::int64_t> value = parse_decimal<std::int64_t>(text);
    if (!value) return {std::nullopt, false};
    return {*value, true};
}

FieldSpec field_with_limit(const FieldSpec& field, std::optional<std::int64_t> limit) {
    dataview::WireFilter filter = field.filter_spec.value_or(dataview::WireFilter{});
    filter.limit = limit;
    return with_filter_or_none(field, std::move(filter));
}

FieldSpec field_with_filter(const FieldSpec& field, const dataview::WireFilter& result) {
    dataview::WireFilter filter = result;
    // Any limit in the result is overwritten; a field without a filter ends up with no limit.
    filter.limit = field.filter_spec ? field.filter_spec->limit : std::nullopt;
    return with_filter_or_none(field, std::move(filter));
}

}  // namespace velmar::configure_model

/*
 * Reads and writes a field and its parts: cell type, filter and delimiter. Each part can be read
 * from text or from a parsed tree, and both routes meet in a shared step, such as `convert` for
 * filters or `single_scalar` for delimiters, so that they accept the same values. Fields and
 * filters are also written in two ways, as a tree by `to_json` and as compact text by `to_text`.
 * Those two list their members separately, so a new member has to go into both, at the same place
 * and under the same condition.
 */
#include "dataview/dataview/spec/field_spec.hpp"

#include <cassert>

#include <fmt/format.h>

#include "base/utf8.hpp"

namespace velmar::dataview {
namespace {

// Both routes of `WireCellTypeIn` put this name into their refusal, so it is part of the message
// text.
constexpr std::string_view kCellTypeEnum = "WireCellTypeIn";

// Only an absent text is left out; one that is present but empty is written as "".
void put_text(json::Object& object, std::string_view key, const std::optional<std::string>& text) {
    if (text) object.insert(std::string(key), json::Value(*text));
}

json::Value text_map_to_json(const TextMap& map) {
    json::Object object;
    for (const auto& [key, text] : map) object.insert(key, json::Value(text));
    return json::Value(std::move(object));
}

// Turns the record as read into the typed filter: the wildcard text is parsed and the two words
// become their enum values. A missing value list and an empty one both end as empty `values`, so
// that difference is not kept.
WireFilter convert(WireFilterJson&& wire) {
    WireFilter out;
    if (wire.wildcards) out.wildcards = WildcardExpr::parse(*wire.wildcards);
    if (wire.logical) out.logical = filter_logical_from_word(*wire.logical);
    if (wire.values_boundary) out.values_boundary = values_boundary_from_word(*wire.values_boundary);
    if (wire.values) out.values = std::move(*wire.values);
    out.limit = wire.limit;
    return out;
}

// The one scalar of a string that holds exactly one.
std::optional<char32_t> single_scalar(std::string_view text) {
    const utf8::Decoded decoded = utf8::decode(text, 0);
    // The first scalar must cover the whole text. "é" as one scalar takes 2 bytes and the text has
    // 2, so it passes; ";;" decodes 1 byte of 2 and gives none. An "e" followed by a combining
    // accent is two scalars and is refused too. Empty text gives none.
    if (decoded.length == 0 || decoded.length != text.size()) return std::nullopt;
    return decoded.code_point;
}

// Shared by both routes of `DelimiterForm` so that they word the refusal alike.
json::Error not_a_character(std::string_view text) {
    return json::Error{json::invalid_value_message(json::describe(json::Value(text)), "a character")};
}

}  // namespace

// ---- Cell type --------------------------------------------------------------------------------

json::Result<WireCellType> WireCellTypeIn::read(json::Reader& in) {
    // The short form: a bare string sets `type` and leaves the other members unset.
    if (in.peek() == '"') {
        auto word = in.string();
        if (!word) return std::unexpected(std::move(word.error()));
        WireCellType out;
        out.type = std::move(*word);
        return out;
    }
    // Buffered first: the record form may fail deep inside, and then the whole value is refused
    // as one.
    auto buffered = buffer_value(in);
    if (!buffered) return std::unexpected(std::move(buffered.error()));
    auto record = WireCellType::from_content(buffered->raw.text);
    // The record's own error is dropped. The refusal below speaks of the value as a whole and is
    // placed at the value's end.
    if (record) return record;
    return std::unexpected(
        in.error_at(buffered->end, json::untagged_enum_message(kCellTypeEnum)));
}

json::Result<WireCellType> WireCellTypeIn::read(const json::Value& value,
                                                const json::TreeOptions& options) {
    if (const auto word = value.as_string()) {
        WireCellType out;
        out.type = *word;
        return out;
    }
    // Arrays are let through for the record's positional form. Numbers, booleans and null skip the
    // attempt and get the same refusal as a record that failed.
    if (value.is_object() || value.is_array()) {
        auto record = WireCellType::from_content(value, options);
        if (record) return record;
    }
    return std::unexpected(json::Error{json::untagged_enum_message(kCellTypeEnum)});
}

// Reads the record form alone; the bare string is dealt with before this, in `WireCellTypeIn`.
// Callers that may meet either form should use `from_value`.
json::Result<WireCellType> WireCellType::from_content(std::string_view text) {
    return json::read<WireCellType>(text);
}

json::Result<WireCellType> WireCellType::from_content(const json::Value& value, const json::TreeOptions& options) {
    return json::from_value<WireCellType>(value, options);
}

json::Result<WireCellType> WireCellType::from_value(const json::Value& value) {
    return WireCellTypeIn::read(value, kSpecTree);
}

// Writes the object form whichever form was read, so a cell type read from "x" comes out as
// {"type":"x"}.
json::Value WireCellType::to_json() const {
    json::Object object;
    put_text(object, "type", type);
    put_text(object, "color", color);
    put_text(object, "backgroundColor", background_color);
    put_text(object, "textColor", text_color);
    if (!value_color_aliases.empty()) {
        object.insert("valueColorAliases", text_map_to_json(value_color_aliases));
    }
    return json::Value(std::move(object));
}

// ---- Filter -------------------------------------------------------------------------------

json::Result<WireFilter> WireFilterForm::read(json::Reader& in) {
    // Reads the plain record first and converts only when that worked, so `convert` does not have
    // to deal with a failed read.
    auto wire = json::Form<WireFilterJson>::read(in);
    if (!wire) return std::unexpected(std::move(wire.error()));
    return convert(std::move(*wire));
}

json::Result<WireFilter> WireFilterForm::read(const json::Value& value,
                                              const json::TreeOptions& options) {
    auto wire = json::Form<WireFilterJson>::read(value, options);
    if (!wire) return std::unexpected(std::move(wire.error()));
    return convert(std::move(*wire));
}

json::Result<WireFilter> WireFilter::from_value(const json::Value& value) {
    return WireFilterForm::read(value, kSpecTree);
}

namespace {
// Turns a filter that counts as default into no filter, so that later code meets one form of
// "nothing set"; an error passes through unchanged. Both routes of `FieldFilterForm` end here.
json::Result<std::optional<WireFilter>> drop_empty_filter(json::Result<std::optional<WireFilter>> read) {
    if (read && spec_part_is_default(*read)) read->reset();
    return read;
}
}  // namespace

json::Result<std::optional<WireFilter>> FieldFilterForm::read(json::Reader& in) {
    return drop_empty_filter(OptionalOf<WireFilterForm>::read(in));
}

json::Result<std::optional<WireFilter>> FieldFilterForm::read(const json::Value& value,
                                                              const json::TreeOptions& options) {
    return drop_empty_filter(OptionalOf<WireFilterForm>::read(value, options));
}

// Looks at presence only: wildcards whose text is empty still make the filter non-empty here,
// unlike in `filters_nothing`, which compares by effect. A limit of 0 also counts as present.
bool WireFilter::is_empty() const {
    return !wildcards && !logical && !values_boundary && values.empty() && !limit;
}

// Gives "" both for no wildcards and for wildcards with an empty text. The writers therefore test
// `wildcards` first, so that only an absent one is left out.
std::string WireFilter::wildcards_text() const {
    return wildcards ? wildcards->to_text() : std::string();
}

json::Value WireFilter::to_json() const {
    json::Object object;
    if (wildcards) object.insert("wildcards", json::Value(wildcards_text()));
    if (logical) object.insert("logical", json::Value(word_of(*logical)));
    if (values_boundary) object.insert("valuesBoundary", json::Value(word_of(*values_boundary)));
    // An empty list is left out, which loses nothing, as a missing list is read back as empty. A
    // boundary without values is still written.
    if (!values.empty()) object.insert("values", strings_to_json(values));
    if (limit) object.insert("limit", json::Value(*limit));
    return json::Value(std::move(object));
}

// ---- Delimiter ----------------------------------------------------------------------------

json::Result<char32_t> DelimiterForm::read(json::Reader& in) {
    auto text = in.string("a character");
    if (!text) return std::unexpected(std::move(text.error()));
    if (auto scalar = single_scalar(*text)) return *scalar;
    // Takes only the message, as the error itself has to come from the reader in this route.
    return std::unexpected(in.error(not_a_character(*text).message));
}

json::Result<char32_t> DelimiterForm::read(const json::Value& value,
                                           const json::TreeOptions& options) {
    const auto text = value.as_string();
    // A value that is no string is refused for its type; a string of the wrong length is refused
    // further down for its value.
    if (!text) {
        return std::unexpected(json::Error{
            json::invalid_type_message(json::describe(value, options.found), "a character")});
    }
    if (auto scalar = single_scalar(*text)) return *scalar;
    return std::unexpected(not_a_character(*text));
}

json::Value delimiter_to_value(std::optional<char32_t> delimiter) {
    // The writers below test the delimiter before they call this, so a field without one has no
    // "delimiter" member at all.
    if (!delimiter) return json::Value();
    return json::Value(utf8::encode(*delimiter));
}

// ---- Field --------------------------------------------------------------------------------

json::Result<FieldSpec> FieldSpec::from_text(json::Reader& in) { return json::Form<FieldSpec>::read(in); }

// Reads a text that holds one field and nothing more. `from_text` leaves the end unchecked,
// because there the field may be part of a larger text.
json::Result<FieldSpec> FieldSpec::from_json(std::string_view text) {
    json::Reader in(text);
    auto field = from_text(in);
    if (!field) return field;
    if (auto end = in.finish(); !end) return std::unexpected(std::move(end.error()));
    return field;
}

json::Result<FieldSpec> FieldSpec::from_value(const json::Value& value) {
    // Both branches end in the same record reader with the same options; the array branch only
    // adds the assertion on its precondition.
    if (value.is_array()) return from_positional(value);
    return json::from_value<FieldSpec>(value, kSpecTree);
}

json::Result<FieldSpec> FieldSpec::from_positional(const json::Value& array) {
    // Checked only in builds with assertions on; without them the value goes to the record reader
    // as it is.
    assert(array.is_array() && "the positional form of a field is an array");
    // The record reader keeps the positional rules (defaults of the last positions, the lengths).
    return json::from_value<FieldSpec>(array, kSpecTree);
}

std::optional<std::size_t> FieldSpec::match_key(std::string_view name) {
    return json::field_index<FieldSpec>(name);
}

// An empty name counts as no name, so name "" with id "price" shows "price". The result is a view
// into this field: it must not outlive the field or be kept across a change to its name or id.
std::string_view FieldSpec::display_name() const {
    if (name && !name->empty()) return *name;
    return id;
}

// Members follow a fixed order, which `FieldSpec::to_text` repeats. The id is written even when
// empty, absent parts are left out, and `hidden` appears only when true.
json::Value FieldSpec::to_json() const {
    json::Object object;
    object.insert("id", json::Value(id));
    put_text(object, "name", name);
    put_text(object, "description", description);
    put_text(object, "category", category);
    put_text(object, "type", type);
    put_text(object, "code", code);
    put_text(object, "format", format);
    // A cell type that is present but has nothing set is still written, as {}. A default filter,
    // by contrast, is left out below.
    if (cell_type) object.insert("cellType", cell_type->to_json());
    if (aggregation_type) object.insert("aggregationType", json::Value(aggregation_type->word()));
    if (sort_order) object.insert("sortOrder", json::Value(sort_order->word()));
    if (sort_idx) object.insert("sortIdx", json::Value(*sort_idx));
    if (sort_parents) object.insert("sortParents", json::Value(true));
    if (delimiter) object.insert("delimiter", delimiter_to_value(delimiter));
    put_text(object, "delimIdx", delim_idx);
    if (return_type) object.insert("returnType", json::Value(return_type->word()));
    // The check also guards the dereference: a field without a filter has to count as default
    // here.
    if (!spec_part_is_default(filter_spec)) object.insert("filterSpec", filter_spec->to_json());
    if (hidden) object.insert("hidden", json::Value(true));
    return json::Value(std::move(object));
}

namespace {

// Compact members of one object: `key` opens the next member and returns the text to write
// its value into.
class MemberWriter {
public:
    explicit MemberWriter(std::string& out) : out_(out) { out_ += '{'; }
    // Exactly one value must be written into the returned text before the next call. After
    // `key("id")` the text ends in {"id": and, once the value is in, `key("hidden")` adds
    // ,"hidden": to it.
    std::string& key(std::string_view name) {
        if (!first_) out_ += ',';
        first_ = false;
        json::write_string(name, out_);
        out_ += ':';
        return out_;
    }
    void text(std::string_view name, const std::optional<std::string>& value) {
        // The argument `key(name)` is evaluated before `write_string` runs, so the key comes
        // before its value. An absent value writes neither key nor comma.
        if (value) json::write_string(*value, key(name));
    }
    void value(std::string_view name, const json::Value& value) { json::write(value, key(name)); }
    void close() { out_ += '}'; }

private:
    std::string& out_;
    bool first_ = true;
};

}  // namespace

// The text twin of `WireFilter::to_json`, with the same members, order and conditions.
void WireFilter::to_text(std::string& out) const {
    MemberWriter object(out);
    if (wildcards) json::write_string(wildcards_text(), object.key("wildcards"));
    if (logical) json::write_string(word_of(*logical), object.key("logical"));
    if (values_boundary) json::write_string(word_of(*values_boundary), object.key("valuesBoundary"));
    if (!values.empty()) object.value("values", strings_to_json(values));
    if (limit) object.value("limit", json::Value(*limit));
    object.close();
}

// Writes the list straight into the text without building a tree of the fields; small parts such
// as the cell type still go through one. The result has to match `field_list_to_json`.
void FieldSpec::to_text(const std::vector<FieldSpec>& fields, std::string& out) {
    out += '[';
    for (std::size_t at = 0; at < fields.size(); ++at) {
        if (at != 0) out += ',';
        const FieldSpec& field = fields[at];
        // A new writer for each field, so the first member of every object starts without a comma.
        MemberWriter object(out);
        json::write_string(field.id, object.key("id"));
        object.text("name", field.name);
        object.text("description", field.description);
        object.text("category", field.category);
        object.text("type", field.type);
        object.text("code", field.code);
        object.text("format", field.format);
        if (field.cell_type) object.value("cellType", field.cell_type->to_json());
        if (field.aggregation_type) json::write_string(field.aggregation_type->word(), object.key("aggregationType"));
        if (field.sort_order) json::write_string(field.sort_order->word(), object.key("sortOrder"));
        if (field.sort_idx) object.value("sortIdx", json::Value(*field.sort_idx));
        // The literal goes in as it is; `json::write_string` would put quotes around it and make
        // it a string.
        if (field.sort_parents) object.key("sortParents") += "true";
        if (field.delimiter) object.value("delimiter", delimiter_to_value(field.delimiter));
        object.text("delimIdx", field.delim_idx);
        if (field.return_type) json::write_string(field.return_type->word(), object.key("returnType"));
        // The filter opens a writer of its own on the same text, so its commas do not disturb
        // those of the field.
        if (!spec_part_is_default(field.filter_spec)) field.filter_spec->to_text(object.key("filterSpec"));
        if (field.hidden) object.key("hidden") += "true";
        object.close();
    }
    out += ']';
}

// The tree twin of `FieldSpec::to_text`. The order of the fields is kept, and no fields give an
// empty array.
json::Value field_list_to_json(const std::vector<FieldSpec>& fields) {
    json::Array list;
    list.reserve(fields.size());
    for (const FieldSpec& field : fields) list.push_back(field.to_json());
    return json::Value(std::move(list));
}

}  // namespace velmar::dataview

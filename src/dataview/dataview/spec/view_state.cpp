/*
 * Turns one JSON text into a DataViewViewState and back. Reading is one pass over a single
 * json::Reader that the helpers share: read_carrying_object sends each key to its typed reader or
 * into `carried`, and the first error is handed up, so a half-read record is never returned.
 * Writing appends to one string through nested ObjectWriters, known keys first in a fixed order
 * and carried keys last. Around that pair, migrate_legacy_zoom, PersonalCarry::take and put_back
 * move data from a restored record to a later captured one, in that order.
 */
#include "dataview/dataview/spec/view_state.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace velmar::dataview {
namespace {

// Parses into a temporary first, so `out` keeps its old value when the read fails.
template <class T>
json::Result<void> read_into(json::Reader& in, T& out) {
    auto value = json::Form<T>::read(in);
    if (!value) return std::unexpected(std::move(value.error()));
    out = std::move(*value);
    return {};
}

// Reads a double and narrows it to 32 bits. An empty result clears `out`, and write_float then
// leaves the key out of the next text.
json::Result<void> read_float(json::Reader& in, std::optional<float>& out) {
    auto number = json::Form<std::optional<double>>::read(in);
    if (!number) return std::unexpected(std::move(number.error()));
    if (*number) {
        out = static_cast<float>(**number);
    } else {
        out.reset();
    }
    return {};
}

// An object whose member values `read_value` reads; a repeated key keeps the later value.
template <class V, class ReadValue>
json::Result<void> read_map(json::Reader& in, std::map<std::string, V>& out, ReadValue&& read_value) {
    if (auto entered = in.enter_object("a map"); !entered) return entered;
    out.clear();
    for (;;) {
        auto key = in.next_key();
        if (!key) return std::unexpected(std::move(key.error()));
        if (!*key) return {};
        // Copied before the value is read, because the reader moves on while the key is still
        // needed for the insert.
        std::string name(**key);
        auto value = read_value();
        if (!value) return std::unexpected(std::move(value.error()));
        out.insert_or_assign(std::move(name), std::move(*value));
    }
}

// Widths: numbers, each narrowed to 32 bits.
json::Result<void> read_widths(json::Reader& in, std::map<std::string, float>& out) {
    return read_map(in, out, [&]() -> json::Result<float> {
        auto width = json::Form<double>::read(in);
        if (!width) return std::unexpected(std::move(width.error()));
        return static_cast<float>(*width);
    });
}

// A repeated group label replaces the earlier list instead of extending it: {"A":["x"],"A":["y"]}
// leaves only "y" under "A".
json::Result<void> read_orders(json::Reader& in,
                               std::map<std::string, std::vector<std::string>>& out) {
    return read_map(in, out, [&] { return json::Form<std::vector<std::string>>::read(in); });
}

// The mode as a word ("split") or as an object holding the word with null ({"split":null}).
json::Result<std::optional<ViewMode>> read_mode(json::Reader& in) {
    auto is_null = in.null();
    if (!is_null) return std::unexpected(std::move(is_null.error()));
    // Null counts as no mode, not as an error.
    if (*is_null) return std::optional<ViewMode>{};
    const auto word_to_mode = [&](std::string_view word,
                                  std::size_t at) -> json::Result<std::optional<ViewMode>> {
        if (auto mode = view_mode_from_word(word)) return mode;
        return std::unexpected(
            in.error_at(at, json::unknown_variant_message(word, {"table", "split", "chart"})));
    };
    const char first = in.peek();
    if (first == '"') {
        // Taken before the word is consumed, so an unknown word is reported where it starts and
        // not behind it.
        const std::size_t at = in.offset();
        auto word = in.string("variant identifier");
        if (!word) return std::unexpected(std::move(word.error()));
        return word_to_mode(*word, at);
    }
    if (first != '{') return std::unexpected(in.invalid_type("variant identifier"));
    if (auto entered = in.enter_object("variant identifier"); !entered) {
        return std::unexpected(std::move(entered.error()));
    }
    // Same reason as for the plain word: after next_key the reader has already moved past the
    // name.
    const std::size_t at = in.offset();
    auto key = in.next_key();
    if (!key) return std::unexpected(std::move(key.error()));
    if (!*key) return std::unexpected(in.error("invalid length 0, expected a single variant"));
    auto mode = word_to_mode(**key, at);
    if (!mode) return mode;
    // The word carries no data, so null is the one value accepted after it; {"split":1} fails
    // here.
    auto unit = in.null();
    if (!unit) return std::unexpected(std::move(unit.error()));
    if (!*unit) return std::unexpected(in.invalid_type("unit variant"));
    // Needed for valid input too: this call takes the reader past the end of the inner object, so
    // the caller's next key comes from the outer one. A second member, as in
    // {"split":null,"chart":null}, is an error.
    auto end = in.next_key();
    if (!end) return std::unexpected(std::move(end.error()));
    if (*end) return std::unexpected(in.error("invalid length 2, expected a single variant"));
    return mode;
}

// Reads one object of a record that carries unknown keys: each known key once (a second time is
// the duplicate-field error) through `read_known(index)`, every other key's value into `carried`
// (a repeated one keeps the later value).
template <std::size_t N, class ReadKnown>
json::Result<void> read_carrying_object(json::Reader& in, std::string_view record,
                                        const std::array<std::string_view, N>& keys,
                                        CarriedKeys& carried, ReadKnown&& read_known) {
    const std::string expected = "struct " + std::string(record);
    if (in.peek() != '{') return std::unexpected(in.invalid_type(expected));
    if (auto entered = in.enter_object(expected); !entered) return entered;
    // One bit per known key, set by its index in `keys`: the third key has index 2 and bit 4. A
    // record may therefore have at most 32 known keys.
    std::uint32_t seen = 0;
    for (;;) {
        auto key = in.next_key();
        if (!key) return std::unexpected(std::move(key.error()));
        if (!*key) return {};
        const auto known = std::find(keys.begin(), keys.end(), **key);
        if (known == keys.end()) {
            std::string name(**key);
            auto value = in.value();
            if (!value) return std::unexpected(std::move(value.error()));
            carried.insert_or_assign(std::move(name), std::move(*value));
            continue;
        }
        const auto index = static_cast<std::size_t>(known - keys.begin());
        const std::uint32_t bit = std::uint32_t{1} << index;
        // Tested before the value is read, so a repeated known key fails whatever its value is,
        // even when both values are equal.
        if (seen & bit) return std::unexpected(in.error(json::duplicate_field_message(**key)));
        seen |= bit;
        if (auto ok = read_known(index); !ok) return ok;
    }
}

// The position of a key here is the case number in TableStateRecord::from_text, so "order" at
// index 3 goes to read_orders. Reordering or inserting a key means changing that switch as well,
// and to_text must spell each key the same way, including the mix of "pivot_order" and
// "pivotWidths".
constexpr std::array<std::string_view, 6> kTableKeys{"collapsed", "selected",    "widths",
                                                     "order",     "pivot_order", "pivotWidths"};
// Tied in the same way to the switch in DataViewViewState::from_text. A key missing from this list
// is not refused but lands in `carried`.
constexpr std::array<std::string_view, 12> kViewKeys{
    "view",  "tree",    "pivot",    "mode",         "splitFraction", "messagesPx",
    "scale", "zebra",   "rowLines", "colLines",     "pinnedColumns", "fitTreeColumn"};

// ---- Writing --------------------------------------------------------------------------------

class ObjectWriter {
public:
    // Construction writes the opening brace, but the destructor writes nothing: close() has to be
    // called once, after the last member.
    explicit ObjectWriter(std::string& out) : out_(out) { out_.push_back('{'); }
    // Returns the shared output string right after the colon. The caller must append exactly one
    // complete value before asking for the next key, or the text stops being JSON.
    std::string& key(std::string_view name) {
        if (!first_) out_.push_back(',');
        first_ = false;
        json::write_string(name, out_);
        out_.push_back(':');
        return out_;
    }
    void close() { out_.push_back('}'); }

private:
    // Borrowed, not owned. A nested writer appends to the same string, so the outer writer must
    // stay idle until the inner one is closed.
    std::string& out_;
    bool first_ = true;
};

void write_strings(const std::vector<std::string>& texts, std::string& out) {
    out.push_back('[');
    for (std::size_t index = 0; index < texts.size(); ++index) {
        if (index > 0) out.push_back(',');
        json::write_string(texts[index], out);
    }
    out.push_back(']');
}

void write_widths(const std::map<std::string, float>& widths, std::string& out) {
    ObjectWriter object(out);
    // A width that is not finite has no JSON number, and null would make the whole personal value
    // unreadable; such a width is dropped instead.
    for (const auto& [key, width] : widths) {
        // The test comes before key(), since calling key() first would leave a name without a
        // value. If every width is dropped, the result is "{}".
        if (std::isfinite(width)) object.key(key) += format_f32(width);
    }
    object.close();
}

// Takes the caller's writer instead of opening its own, so the carried keys become members of the
// same object and the commas continue correctly. Keys that came from from_text cannot repeat a
// known one, because known names never enter `carried` there.
void write_carried(const CarriedKeys& carried, ObjectWriter& object) {
    for (const auto& [key, value] : carried) json::write(value, object.key(key));
}

// An unset flag writes nothing while false is written out, so "never chosen" and "switched off"
// stay distinct.
void write_flag(ObjectWriter& object, std::string_view key, std::optional<bool> flag) {
    if (flag) object.key(key) += *flag ? "true" : "false";
}

// Unlike a width, a number that is not finite keeps its key here and is written as null, because
// these fields are optional.
void write_float(ObjectWriter& object, std::string_view key, std::optional<float> number) {
    if (number) object.key(key) += format_f32(*number);
}

}  // namespace

std::string format_f32(float number) {
    if (!std::isfinite(number)) return "null";
    char buffer[32];
    // Without a precision argument to_chars gives the shortest text that reads back to the same
    // float, which always fits in 32 characters, so `ec` is not checked.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
    std::string out(buffer, end);
    // Marks the text as a float: 2 becomes "2.0", while "0.5" and "1e+20" already hold a point or
    // an exponent and stay as they are.
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

// ---- Table state record -------------------------------------------------------------------

json::Result<TableStateRecord> TableStateRecord::from_text(json::Reader& in) {
    TableStateRecord out;
    // Keys absent from the text leave their fields at the defaults, so "{}" reads as the empty
    // record.
    auto ok = read_carrying_object(in, "TableStateRecord", kTableKeys, out.carried,
                                   [&](std::size_t index) -> json::Result<void> {
        switch (index) {
            case 0: return read_into(in, out.collapsed);
            case 1: return read_into(in, out.selected);
            case 2: return read_widths(in, out.widths);
            case 3: return read_orders(in, out.order);
            case 4: return read_into(in, out.pivot_order);
            default: return read_widths(in, out.pivot_widths);
        }
    });
    if (!ok) return std::unexpected(std::move(ok.error()));
    return out;
}

void TableStateRecord::to_text(std::string& out) const {
    ObjectWriter object(out);
    // An empty list is left out, so a stored "collapsed":[] and a missing key mean the same.
    if (!collapsed.empty()) write_strings(collapsed, object.key("collapsed"));
    if (selected) json::write_string(*selected, object.key("selected"));
    if (!widths.empty()) write_widths(widths, object.key("widths"));
    if (!order.empty()) {
        std::string& text = object.key("order");
        // Writes into the string the outer writer returned and must be closed before `object` is
        // used again.
        ObjectWriter groups(text);
        for (const auto& [label, keys] : order) write_strings(keys, groups.key(label));
        groups.close();
    }
    // Tests presence, not emptiness: an empty list is written as [] and stays different from no
    // pivot order.
    if (pivot_order) write_strings(*pivot_order, object.key("pivot_order"));
    if (!pivot_widths.empty()) write_widths(pivot_widths, object.key("pivotWidths"));
    write_carried(carried, object);
    object.close();
}

// Compares every field, so a record holding nothing but carried keys is not empty.
bool TableStateRecord::is_empty() const { return *this == TableStateRecord{}; }

// ---- View state -----------------------------------------------------------------------------

json::Result<DataViewViewState> DataViewViewState::from_text(std::string_view text) {
    json::Reader in(text);
    DataViewViewState out;
    auto ok = read_carrying_object(in, "DataViewViewState", kViewKeys, out.carried,
                                   [&](std::size_t index) -> json::Result<void> {
        switch (index) {
            case 0: return read_into(in, out.view);
            case 1:
            case 2: {
                // "tree" and "pivot" share one record format; the index only picks the target.
                auto record = TableStateRecord::from_text(in);
                if (!record) return std::unexpected(std::move(record.error()));
                (index == 1 ? out.tree : out.pivot) = std::move(*record);
                return {};
            }
            case 3: {
                auto mode = read_mode(in);
                if (!mode) return std::unexpected(std::move(mode.error()));
                out.mode = *mode;
                return {};
            }
            case 4: return read_float(in, out.split_fraction);
            case 5: return read_float(in, out.messages_px);
            case 6: return read_float(in, out.scale);
            case 7: return read_into(in, out.zebra);
            case 8: return read_into(in, out.row_lines);
            case 9: return read_into(in, out.col_lines);
            case 10: return read_into(in, out.pinned_columns);
            default: return read_into(in, out.fit_tree_column);
        }
    });
    if (!ok) return std::unexpected(std::move(ok.error()));
    // The object has ended, but the text may not have: anything but whitespace after it makes the
    // whole read fail.
    if (auto end = in.finish(); !end) return std::unexpected(std::move(end.error()));
    return out;
}

void DataViewViewState::to_text(std::string& out) const {
    ObjectWriter object(out);
    if (!view.empty()) json::write_string(view, object.key("view"));
    // Both table records are written even when empty, so a default state gives
    // {"tree":{},"pivot":{}}.
    tree.to_text(object.key("tree"));
    pivot.to_text(object.key("pivot"));
    if (mode) json::write_string(word_of(*mode), object.key("mode"));
    write_float(object, "splitFraction", split_fraction);
    write_float(object, "messagesPx", messages_px);
    write_float(object, "scale", scale);
    write_flag(object, "zebra", zebra);
    write_flag(object, "rowLines", row_lines);
    write_flag(object, "colLines", col_lines);
    if (pinned_columns) object.key("pinnedColumns") += std::to_string(*pinned_columns);
    write_flag(object, "fitTreeColumn", fit_tree_column);
    write_carried(carried, object);
    object.close();
}

// A flag set to false or a single carried key already makes the state differ from the default. Ask
// after put_back, or a state that holds only carried keys looks like nothing to save.
bool DataViewViewState::is_default() const { return *this == DataViewViewState{}; }

std::optional<float> DataViewViewState::migrate_legacy_zoom() {
    const auto zoom = carried.find("zoom");
    if (zoom == carried.end()) return std::nullopt;
    const std::optional<float> number = zoom->second.as_f32();
    if (!number) return std::nullopt;  // not a number: it stays a carried key
    // `number` already holds its own copy; the iterator is invalid from here on.
    carried.erase(zoom);
    if (scale) return std::nullopt;
    scale = *number;
    return number;
}

// Copies the parts, so the carry does not depend on `restored` staying alive. The initializers
// follow the member order view, top, tree, pivot; the last three have the same type, so a swap
// would still compile.
PersonalCarry PersonalCarry::take(const DataViewViewState& restored) {
    return PersonalCarry{restored.view, restored.carried, restored.tree.carried,
                         restored.pivot.carried};
}

void PersonalCarry::put_back(DataViewViewState& captured) const {
    if (captured.view.empty()) captured.view = view;
    // map::insert skips keys that already exist, which is what lets the captured values win. It
    // also makes a second put_back of the same carry harmless.
    captured.carried.insert(top.begin(), top.end());
    captured.tree.carried.insert(tree.begin(), tree.end());
    captured.pivot.carried.insert(pivot.begin(), pivot.end());
}

}  // namespace velmar::dataview

/*
 * Turns the user's workspace record into JSON text and back, and loads and saves that text as a
 * file. Loading goes from load through from_json to read_record, whose nested readers take their
 * values in turn from one shared Reader and hand the first failure straight up, so the caller gets
 * a whole record or an error. Saving goes from save through to_json to write_record, which leaves
 * out or replaces values that the readers would refuse. The last functions work out where records
 * live on disk.
 */
#include "dashboard/dashboard_persist/user_state.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "base/folders.hpp"
#include "base/json/record.hpp"
#include "base/log_line.hpp"
#include "base/unicode.hpp"
#include "dashboard/dashboard_persist/file_io.hpp"
#include "dashboard/dashboard_persist/pretty_writer.hpp"
#include "dashboard/dashboard_persist/record_io.hpp"

namespace velmar::dashboard_persist {
namespace {

using json::Reader;
using json::Result;

// A component's value sits at the fifth level of the record (record, "overlays", view state,
// "component", value); deeper personal halves would make the whole file unreadable.
constexpr int kPersonalDepthBudget = json::kMaxDepth - 4;

// A decimal number written as text: optional sign, digits with an optional point, exponent.
bool is_decimal_text(std::string_view text) {
    // One cursor walks the text, and the comparison at the end refuses whatever is left over, such
    // as the "x10" of "0x10" or a trailing space. strtof alone would accept hexadecimal and
    // leading spaces and would ignore trailing characters.
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    // Counts digits on both sides of the point together, so "5." and ".5" pass while "." and "-"
    // fail.
    std::size_t digits = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at, ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at, ++digits;
    }
    if (digits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        std::size_t exponent = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at, ++exponent;
        // An exponent mark needs at least one digit after it: "1e5" and "1e-5" pass, "1e" and
        // "1e+" do not.
        if (exponent == 0) return false;
    }
    return at == text.size();
}

// The words for infinities and NaN, in any letter case, with an optional sign.
bool names_non_finite(std::string_view text) {
    // Removes one sign at most, so "-Infinity" matches and "+-inf" does not.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    const std::string word = unicode::ascii_lower(text);
    return word == "inf" || word == "infinity" || word == "nan";
}

// Fractions and window frames: any JSON number, or a decimal number in a string. Infinities and
// NaN are refused in every spelling: no file could hold them and the viewer cannot use them.
Result<float> read_lenient_f32(Reader& in) {
    // The offset is taken before anything is consumed, so that errors found after reading still
    // point at the start of the value.
    const std::size_t start = in.offset();
    const char next = in.peek();
    if (next == '"') {
        auto text = in.string();
        if (!text) return fail(text);
        // This test comes first only to give the clearer message; "nan" would fail the decimal
        // test below as well.
        if (names_non_finite(*text)) return std::unexpected(in.error_at(start, "not a finite number: " + *text));
        if (!is_decimal_text(*text)) return std::unexpected(in.error_at(start, "not a number: " + *text));
        const float value = std::strtof(std::string(*text).c_str(), nullptr);
        // Text such as "1e39" has the right form but exceeds the float range, and strtof then
        // returns infinity.
        if (!std::isfinite(value)) return std::unexpected(in.error_at(start, "not a finite number: " + *text));
        return value;
    }
    // An object is refused in each case; it is entered just far enough to name its first key in
    // the error, so {"a": 1} reports "a map is not a number: a".
    if (next == '{') {
        if (auto entered = in.enter_object("a float, or an arbitrary-precision number"); !entered) return fail(entered);
        auto key = in.next_key();
        if (!key) return fail(key);
        if (!*key) return std::unexpected(in.error_at(start, "an empty map is not a number"));
        return std::unexpected(in.error_at(start, "a map is not a number: " + std::string(**key)));
    }
    if (next == '-' || (next >= '0' && next <= '9')) {
        auto value = json::Form<float>::read(in);
        if (!value) return value;
        if (!std::isfinite(*value)) return std::unexpected(in.error_at(start, "not a finite number: beyond the 32-bit range"));
        return value;
    }
    return std::unexpected(in.invalid_type("a float, or an arbitrary-precision number"));
}

// Accepts the two forms that write_version_ref produces, "latest" and {"pinned": 3}, and also
// {"latest": null}. An object must hold exactly one key.
Result<VersionRef> read_version_ref(Reader& in) {
    const std::size_t start = in.offset();
    const char next = in.peek();
    if (next == '"') {
        auto word = in.string();
        if (!word) return fail(word);
        if (*word == "latest") return VersionRef::latest();
        // The word is known but carries no version number, so it gets its own message instead of
        // the one for unknown words.
        if (*word == "pinned") {
            return std::unexpected(in.error_at(start, "invalid type: unit variant, expected newtype variant"));
        }
        return std::unexpected(in.error_at(start, json::unknown_variant_message(*word, {"latest", "pinned"})));
    }
    if (next != '{') return std::unexpected(in.invalid_type("enum VersionRef"));
    if (auto entered = in.enter_object("enum VersionRef"); !entered) return fail(entered);
    auto key = in.next_key();
    if (!key) return fail(key);
    if (!*key) return std::unexpected(in.error_at(start, "invalid value: map, expected map with a single key"));
    const std::string word(**key);
    // A default VersionRef already means latest, so the "latest" branch below only has to check
    // that its value is null.
    VersionRef ref;
    if (word == "pinned") {
        auto number = json::StrictInt<std::uint32_t>::read(in);
        if (!number) return fail(number);
        ref = VersionRef::pin(*number);
    } else if (word == "latest") {
        auto is_null = in.null();
        if (!is_null) return fail(is_null);
        if (!*is_null) return std::unexpected(in.invalid_type("unit variant"));
    } else {
        return std::unexpected(in.error_at(start, json::unknown_variant_message(word, {"latest", "pinned"})));
    }
    // Asking for another key proves that the object has ended and moves the reader past it;
    // {"pinned": 3, "latest": null} is refused here.
    auto end = in.next_key();
    if (!end) return fail(end);
    if (*end) return std::unexpected(in.error("invalid value: map, expected map with a single key"));
    return ref;
}

// Known keys of a record that drops the keys it does not know.
Result<OpenRef> read_open_ref(Reader& in) {
    // Reads an entry either by position, as ["some-id", "latest"], or by name, as an object with
    // "id" and "pin". Both parts are required in either form.
    OpenRef ref;
    if (in.peek() == '[') {
        if (auto entered = in.enter_array("struct OpenRef"); !entered) return fail(entered);
        for (int position = 0;; ++position) {
            auto more = in.next_element();
            if (!more) return fail(more);
            if (!*more) {
                // At the end of the array, position equals the number of elements read, so
                // ["some-id"] arrives here with 1 and is reported as too short.
                if (position < 2)
                    return std::unexpected(in.error(json::invalid_length_message(position, "struct OpenRef with 2 elements")));
                return ref;
            }
            // A third element is refused before its value is read.
            if (position == 2) return std::unexpected(in.surplus_element());
            if (position == 0) {
                auto id = in.string();
                if (!id) return fail(id);
                ref.id = std::move(*id);
            } else {
                auto pin = read_version_ref(in);
                if (!pin) return fail(pin);
                ref.pin = *pin;
            }
        }
    }
    if (in.peek() != '{') return std::unexpected(in.invalid_type("struct OpenRef"));
    if (auto entered = in.enter_object("struct OpenRef"); !entered) return fail(entered);
    // The defaults, an empty id and latest, look like real values, so these flags and not the
    // fields show whether a key was present.
    bool has_id = false, has_pin = false;
    // Called with the reader standing at the key's value, which it has to consume in every branch;
    // that is why unknown keys are skipped and not merely ignored.
    const auto member = [&](std::string key) -> Result<void> {
        if (key == "id") {
            if (auto ok = read_field(in, has_id, key, ref.id, [&] { return in.string(); }); !ok) return fail(ok);
        } else if (key == "pin") {
            if (auto ok = read_field(in, has_pin, key, ref.pin, [&] { return read_version_ref(in); }); !ok) return fail(ok);
        } else if (auto skipped = in.skip(); !skipped) {
            return fail(skipped);
        }
        return {};
    };
    if (auto read = read_members(in, member); !read) return fail(read);
    if (!has_id) return std::unexpected(in.error(json::missing_field_message("id")));
    if (!has_pin) return std::unexpected(in.error(json::missing_field_message("pin")));
    return ref;
}

// In the file "id" and "pin" lie flat beside the frame, although the struct nests them in open.
// Those two are required; a frame key that is absent leaves its field at 0.
Result<SatelliteRef> read_satellite(Reader& in) {
    if (in.peek() != '{') return std::unexpected(in.invalid_type("struct SatelliteRef"));
    if (auto entered = in.enter_object("struct SatelliteRef"); !entered) return fail(entered);
    SatelliteRef satellite;
    bool has_id = false, has_pin = false, seen[4] = {};
    // frame, kFrameKeys and seen share one index, so their order must stay the same: index 2 is
    // "w", satellite.w and seen[2].
    float* frame[4] = {&satellite.x, &satellite.y, &satellite.w, &satellite.h};
    constexpr std::string_view kFrameKeys[4] = {"x", "y", "w", "h"};
    const auto member = [&](std::string key) -> Result<void> {
        if (key == "id") {
            if (auto ok = read_field(in, has_id, key, satellite.open.id, [&] { return in.string(); }); !ok) return fail(ok);
            return {};
        }
        if (key == "pin") {
            if (auto ok = read_field(in, has_pin, key, satellite.open.pin, [&] { return read_version_ref(in); }); !ok) return fail(ok);
            return {};
        }
        // Remembers that the loop has already consumed the value; skipping as well would swallow
        // the next part of the input.
        bool known = false;
        for (int edge = 0; edge < 4; ++edge) {
            if (key != kFrameKeys[edge]) continue;
            known = true;
            if (auto ok = read_field(in, seen[edge], key, *frame[edge], [&] { return read_lenient_f32(in); }); !ok) return fail(ok);
        }
        if (!known) {
            if (auto skipped = in.skip(); !skipped) return fail(skipped);
        }
        return {};
    };
    if (auto read = read_members(in, member); !read) return fail(read);
    if (!has_id) return std::unexpected(in.error(json::missing_field_message("id")));
    if (!has_pin) return std::unexpected(in.error(json::missing_field_message("pin")));
    return satellite;
}

// Reads an object with free keys into a sorted map, taking each value with read_value. The first
// bad value fails the whole map, and expected only words the error for input that is no object.
template <class V, class ReadValue>
Result<TextMap<V>> read_text_map(Reader& in, std::string_view expected, ReadValue read_value) {
    if (in.peek() != '{') return std::unexpected(in.invalid_type(expected));
    if (auto entered = in.enter_object(expected); !entered) return fail(entered);
    TextMap<V> map;
    for (;;) {
        auto next = in.next_key();
        if (!next) return fail(next);
        if (!*next) return map;
        // The key is copied out before read_value moves the reader on.
        std::string key(**next);
        auto value = read_value(in);
        if (!value) return fail(value);
        // A later entry with the same key replaces the earlier one.
        map.insert_or_assign(std::move(key), std::move(*value));
    }
}

// Values go through the lenient reader, so 0.5 and "0.5" give the same fraction.
Result<TextMap<float>> read_fractions(Reader& in) { return read_text_map<float>(in, "a map", read_lenient_f32); }
Result<TextMap<std::string>> read_selected(Reader& in) {
    return read_text_map<std::string>(in, "a map", [](Reader& reader) { return reader.string(); });
}
// Keeps the source text of each value instead of a parsed tree, so the component gets back its own
// number spelling and key order, and the content needs no interpretation here.
Result<TextMap<PersonalText>> read_component(Reader& in) {
    return read_text_map<PersonalText>(in, "a map", [](Reader& reader) -> Result<PersonalText> {
        auto raw = reader.raw();
        if (!raw) return fail(raw);
        return personal_text(std::move(raw->text));
    });
}
// Personal halves that are no JSON value, kept verbatim as strings.
Result<TextMap<PersonalText>> read_component_text(Reader& in) {
    return read_text_map<PersonalText>(in, "a map", [](Reader& reader) -> Result<PersonalText> {
        auto text = reader.string();
        if (!text) return fail(text);
        return personal_text(std::move(*text));
    });
}

// Reads a view either as an array in the order fractions, selected, component, or as an object
// with those names. Parts may be missing in both forms, but only the object form can carry
// "component_text".
Result<DashboardViewState> read_view_state(Reader& in) {
    DashboardViewState view;
    if (in.peek() == '[') {
        if (auto entered = in.enter_array("struct DashboardViewState"); !entered) return fail(entered);
        for (int position = 0;; ++position) {
            auto more = in.next_element();
            if (!more) return fail(more);
            // The array may stop at any point: [] gives an empty view, and one element sets the
            // fractions alone.
            if (!*more) return view;
            if (position == 3) return std::unexpected(in.surplus_element());
            if (position == 0) {
                auto fractions = read_fractions(in);
                if (!fractions) return fail(fractions);
                view.fractions = std::move(*fractions);
            } else if (position == 1) {
                auto selected = read_selected(in);
                if (!selected) return fail(selected);
                view.selected = std::move(*selected);
            } else {
                auto component = read_component(in);
                if (!component) return fail(component);
                view.component = std::move(*component);
            }
        }
    }
    if (in.peek() != '{') return std::unexpected(in.invalid_type("struct DashboardViewState"));
    if (auto entered = in.enter_object("struct DashboardViewState"); !entered) return fail(entered);
    bool seen[4] = {};
    // Held apart until all keys are read, because "component_text" may come before "component",
    // whose reading sets the whole map.
    TextMap<PersonalText> verbatim;
    const auto member = [&](std::string key) -> Result<void> {
        if (key == "fractions") {
            if (auto ok = read_field(in, seen[0], key, view.fractions, [&] { return read_fractions(in); }); !ok) return fail(ok);
        } else if (key == "selected") {
            if (auto ok = read_field(in, seen[1], key, view.selected, [&] { return read_selected(in); }); !ok) return fail(ok);
        } else if (key == "component") {
            if (auto ok = read_field(in, seen[2], key, view.component, [&] { return read_component(in); }); !ok) return fail(ok);
        } else if (key == "component_text") {
            if (auto ok = read_field(in, seen[3], key, verbatim, [&] { return read_component_text(in); }); !ok) return fail(ok);
        } else if (auto skipped = in.skip(); !skipped) {
            return fail(skipped);
        }
        return {};
    };
    if (auto read = read_members(in, member); !read) return fail(read);
    // Merging last means that an id present in both objects takes its text from "component_text",
    // whatever the order of the keys.
    for (auto& [id, text] : verbatim) view.component.insert_or_assign(id, std::move(text));
    return view;
}

// Reads an array with read_one, in file order. One bad element fails the whole list, so a damaged
// entry is reported and not silently dropped.
template <class T, class ReadOne>
Result<std::vector<T>> read_list(Reader& in, ReadOne read_one) {
    if (in.peek() != '[') return std::unexpected(in.invalid_type("a sequence"));
    if (auto entered = in.enter_array("a sequence"); !entered) return fail(entered);
    std::vector<T> out;
    for (;;) {
        auto more = in.next_element();
        if (!more) return fail(more);
        if (!*more) return out;
        auto item = read_one(in);
        if (!item) return fail(item);
        out.push_back(std::move(*item));
    }
}

Result<std::optional<std::string>> read_optional_text(Reader& in) {
    return json::Form<std::optional<std::string>>::read(in);
}

// No key is required here, so {} reads as the default record. Each known key goes to its own
// reader, and the nested readers decide what is required inside.
Result<DashboardUserState> read_record(Reader& in) {
    if (in.peek() != '{') return std::unexpected(in.invalid_type("struct DashboardUserState"));
    if (auto entered = in.enter_object("struct DashboardUserState"); !entered) return fail(entered);
    DashboardUserState record;
    bool has_open = false, has_satellites = false, has_selected = false, has_grid = false, has_overlays = false;
    bool has_look[4] = {};
    // look, kLookKeys and has_look are matched by index: index 1 is "size", record.size and
    // has_look[1]. A new word has to be added to all of them at the same place.
    std::optional<std::string>* look[4] = {&record.theme, &record.size, &record.font, &record.motion};
    constexpr std::string_view kLookKeys[4] = {"theme", "size", "font", "motion"};
    const auto member = [&](std::string key) -> Result<void> {
        if (key == "open") {
            if (auto ok = read_field(in, has_open, key, record.open, [&] { return read_list<OpenRef>(in, read_open_ref); }); !ok) return fail(ok);
        } else if (key == "satellites") {
            if (auto ok = read_field(in, has_satellites, key, record.satellites, [&] { return read_list<SatelliteRef>(in, read_satellite); }); !ok) return fail(ok);
        } else if (key == "selected") {
            if (auto ok = read_field(in, has_selected, key, record.selected, [&] { return read_optional_text(in); }); !ok) return fail(ok);
        } else if (key == "grid") {
            if (auto ok = read_field(in, has_grid, key, record.grid, [&] { return in.boolean(); }); !ok) return fail(ok);
        } else if (key == "overlays") {
            if (auto ok = read_field(in, has_overlays, key, record.overlays, [&] { return read_text_map<DashboardViewState>(in, "a map", read_view_state); }); !ok) return fail(ok);
        } else {
            bool known = false;
            for (int word = 0; word < 4; ++word) {
                if (key != kLookKeys[word]) continue;
                known = true;
                if (auto ok = read_field(in, has_look[word], key, *look[word], [&] { return read_optional_text(in); }); !ok) return fail(ok);
            }
            // The value has been consumed by now; going on would read a second value for the same
            // key.
            if (known) return {};
            // Unknown keys are kept at this level only, while the nested readers skip theirs.
            // write_record puts them back, so loading and saving does not lose them.
            auto kept = in.value();
            if (!kept) return fail(kept);
            record.extra.insert_or_assign(std::move(key), std::move(*kept));
        }
        return {};
    };
    if (auto read = read_members(in, member); !read) return fail(read);
    return record;
}

// Writes the forms that read_version_ref accepts. The early return for latest is what makes the
// dereference of pinned below valid.
void write_version_ref(PrettyWriter& out, const VersionRef& ref) {
    if (ref.is_latest()) {
        out.string("latest");
        return;
    }
    out.begin_object();
    out.key("pinned");
    out.u64(*ref.pinned);
    out.end_object();
}

// The deepest nesting of arrays and objects in a JSON text (strings skipped).
int nesting_depth(std::string_view text) {
    // Counts brackets without checking that they match, so the text must already have parsed as
    // JSON. For example [{"a": "["}] gives 2, since the bracket inside the string does not count,
    // and a bare number gives 0.
    int depth = 0, deepest = 0;
    bool in_string = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (in_string) {
            // Jumps over the escaped character, so that an escaped quote does not end the string
            // early.
            if (c == '\\') ++at;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

std::string_view trim_json_space(std::string_view text) { return unicode::trim_ascii(text, " \t\n\r"); }

// Parts with nothing to write are left out, so an empty view becomes {}, which read_view_state
// turns back into an empty view.
void write_view_state(PrettyWriter& out, const DashboardViewState& view) {
    out.begin_object();
    // Testing for a finite value and not just for a non-empty map avoids an empty "fractions"
    // object when all the entries would be dropped below.
    const bool any_fraction = std::any_of(view.fractions.begin(), view.fractions.end(),
                                          [](const auto& entry) { return std::isfinite(entry.second); });
    if (any_fraction) {
        out.key("fractions");
        out.begin_object();
        for (const auto& [path, fraction] : view.fractions) {
            if (!std::isfinite(fraction)) continue;  // null would make the record unreadable
            out.key(path);
            out.f32(fraction);
        }
        out.end_object();
    }
    if (!view.selected.empty()) {
        out.key("selected");
        out.begin_object();
        for (const auto& [path, id] : view.selected) {
            out.key(path);
            out.string(id);
        }
        out.end_object();
    }
    // Halves that are one JSON value go in as they stand; any other text is kept verbatim in a
    // string beside them, so that it reads back unchanged.
    std::vector<std::pair<std::string_view, std::string_view>> verbatim;
    // Which halves qualify is known only inside the loop, so "component" is opened at the first
    // one that does. The others are collected meanwhile, because their object cannot start while
    // this one is open.
    bool opened = false;
    for (const auto& [id, text] : view.component) {
        // A null pointer is treated as empty text, so it is not dereferenced.
        const std::string_view whole = text ? std::string_view(*text) : std::string_view();
        // The parse serves as a test only; what gets written is the original text, not a rendering
        // of the parsed document.
        auto parsed = json::Document::parse(whole);
        // Parsing alone is not enough: a half nested kMaxDepth levels deep parses by itself, but
        // four more levels surround it in the record. The depth is computed only after a
        // successful parse, as nesting_depth needs.
        if (parsed && nesting_depth(whole) <= kPersonalDepthBudget) {
            if (!opened) {
                out.key("component");
                out.begin_object();
                opened = true;
            }
            out.key(id);
            // Only the space around the value is removed; the text within it is written byte for
            // byte.
            out.raw(trim_json_space(whole));
            continue;
        }
        // When the parse succeeded, depth is the one remaining cause.
        const std::string reason = parsed ? "recursion limit exceeded" : parsed.error().text();
        log::line("dashboard_persist", fmt::format("[persist] a component's personal half is not JSON ({}) -- written as a "
                                                   "string, kept whole (degrade, loudly)",
                                                   reason));
        // Stores views, not copies; they point into view.component, which does not change during
        // this call.
        verbatim.emplace_back(id, whole);
    }
    if (opened) out.end_object();
    if (!verbatim.empty()) {
        out.key("component_text");
        out.begin_object();
        for (const auto& [id, text] : verbatim) {
            out.key(id);
            out.string(text);
        }
        out.end_object();
    }
    out.end_object();
}

// "open" and "grid" are written every time, the other known keys only when they hold something.
// Leaving those out loses nothing, since read_record falls back to the same defaults.
void write_record(PrettyWriter& out, const DashboardUserState& record) {
    out.begin_object();
    out.key("open");
    out.begin_array();
    for (const OpenRef& ref : record.open) {
        out.begin_object();
        out.key("id");
        out.string(ref.id);
        out.key("pin");
        write_version_ref(out, ref.pin);
        out.end_object();
    }
    out.end_array();
    if (!record.satellites.empty()) {
        out.key("satellites");
        out.begin_array();
        for (const SatelliteRef& satellite : record.satellites) {
            out.begin_object();
            out.key("id");
            out.string(satellite.open.id);
            out.key("pin");
            write_version_ref(out, satellite.open.pin);
            // The first element names the pair type and the braced ones after it take that type.
            for (auto [key, value] : {std::pair{"x", satellite.x}, {"y", satellite.y}, {"w", satellite.w}, {"h", satellite.h}}) {
                out.key(key);
                // A frame edge that is not finite becomes 0, the value read_satellite also gives
                // an absent edge. A fraction in the same state is left out instead.
                out.f32(std::isfinite(value) ? value : 0.0f);
            }
            out.end_object();
        }
        out.end_array();
    }
    if (record.selected) {
        out.key("selected");
        out.string(*record.selected);
    }
    out.key("grid");
    out.boolean(record.grid);
    // The pairs hold pointers, so the strings are not copied: *word is the optional and **word its
    // text.
    for (auto [key, word] : {std::pair{"theme", &record.theme}, {"size", &record.size}, {"font", &record.font},
                             {"motion", &record.motion}}) {
        if (!*word) continue;
        out.key(key);
        out.string(**word);
    }
    if (!record.overlays.empty()) {
        out.key("overlays");
        out.begin_object();
        // A dashboard whose view is empty still gets an entry, {}, so its id survives the round
        // trip.
        for (const auto& [id, view] : record.overlays) {
            out.key(id);
            write_view_state(out, view);
        }
        out.end_object();
    }
    // In a loaded record these keys cannot repeat one written above, because read_record puts a
    // key here only when it matches none of the known ones.
    for (const auto& [key, value] : record.extra) {
        out.key(key);
        out.value(value);
    }
    out.end_object();
}

}  // namespace

// Written by hand because comparing the component maps directly would compare pointers, and two
// loads of the same file would then differ. The size check comes first so that the paired walk
// cannot run past the end of b; both maps are sorted, so equal ones line up entry by entry.
bool operator==(const DashboardViewState& a, const DashboardViewState& b) {
    if (a.fractions != b.fractions || a.selected != b.selected || a.component.size() != b.component.size()) return false;
    for (auto left = a.component.begin(), right = b.component.begin(); left != a.component.end(); ++left, ++right)
        if (left->first != right->first || !same_personal(left->second, right->second)) return false;
    return true;
}

// The fields are listed by hand because extra needs json_maps_equal. A field added to the struct
// has to be added here too, or records that differ in it would compare equal.
bool operator==(const DashboardUserState& a, const DashboardUserState& b) {
    return a.open == b.open && a.satellites == b.satellites && a.selected == b.selected && a.grid == b.grid &&
           a.theme == b.theme && a.size == b.size && a.font == b.font && a.motion == b.motion &&
           a.overlays == b.overlays && json_maps_equal(a.extra, b.extra);
}

std::string StoreLoadError::message() const { return kind == Kind::kIo ? io.message() : text; }

std::string StoreLoadError::describe() const {
    // Doubled braces print as single ones, and {:?} puts the message in quotes with special
    // characters escaped.
    if (kind == Kind::kIo) return fmt::format("Io(Os {{ code: {}, message: {:?} }})", io.value(), io.message());
    return fmt::format("Corrupt({:?})", text);
}

json::Result<DashboardUserState> DashboardUserState::from_json(std::string_view text) {
    Reader in(text);
    auto record = read_record(in);
    if (!record) return record;
    // Text after the record makes the whole input an error, so {} followed by another value is
    // refused.
    if (auto end = in.finish(); !end) return std::unexpected(std::move(end.error()));
    return record;
}

std::string DashboardUserState::to_json() const {
    PrettyWriter out;
    write_record(out, *this);
    return out.take();
}

// Keeps three cases apart: a failed read is kIo, a missing file is a default record, and text that
// does not read as a record is kCorrupt. A damaged file is therefore never mistaken for a new
// user's empty state.
std::expected<DashboardUserState, StoreLoadError> DashboardUserState::load(const std::filesystem::path& file) {
    auto bytes = read_whole_file(file);
    if (!bytes) return std::unexpected(StoreLoadError{StoreLoadError::Kind::kIo, bytes.error(), {}});
    // The result has two layers: the outer one holds a read error, and an empty inner one means
    // there was no file.
    if (!*bytes) return DashboardUserState{};
    auto record = from_json(**bytes);
    if (!record) return std::unexpected(StoreLoadError{StoreLoadError::Kind::kCorrupt, {}, record.error().text()});
    return std::move(*record);
}

// The complete text is built in memory before the file is touched.
std::expected<void, FileReplaceError> DashboardUserState::save(const std::filesystem::path& file,
                                                               const DashboardUserState& record) {
    return replace_file_atomically(file, record.to_json());
}

// Returns null for an unknown id. The pointer leads into overlays, so it must not outlive the
// record or the erasure of that entry.
const DashboardViewState* DashboardUserState::view_of(std::string_view id) const {
    const auto found = overlays.find(id);
    return found == overlays.end() ? nullptr : &found->second;
}

std::filesystem::path workspace_file(const std::filesystem::path& folder) { return folder / "workspace.json"; }

// For environment "test" and sub "u1" the result ends in VELMAR_test/dashboards/u1. sub has to be
// relative, because joining an absolute path discards everything before it.
std::optional<std::filesystem::path> dashboards_dir(std::string_view environment, const std::filesystem::path& sub) {
    const auto local = local_app_data_dir();
    if (!local) return std::nullopt;
    return *local / fmt::format("VELMAR_{}", environment) / "dashboards" / sub;
}

// Bytes outside the plain set become a percent sign and two hex digits: "Ann" gives "%41nn" and
// "a/b" gives "a%2Fb". The percent sign is not plain either and becomes "%25", so an escape cannot
// be confused with the same characters in another id.
std::string user_folder_name(std::string_view user_id) {
    if (user_id.empty()) return "%";  // no escaped id is a lone '%'
    std::string name;
    name.reserve(user_id.size());
    for (std::size_t at = 0; at < user_id.size(); ++at) {
        // char may be signed, and a negative value would fail the 0x80 test and print wrongly as
        // hex.
        const auto byte = static_cast<unsigned char>(user_id[at]);
        // In a one-byte id that byte is both first and last, so "." gives "%2E"; ".." gives
        // "%2E%2E", while "a.b" stays as it is.
        const bool edge = at == 0 || at + 1 == user_id.size();
        // Lower-case letters only, so that names stay distinct on case-blind file systems; a dot
        // never starts or ends a name ("." and ".." stay out); non-ASCII bytes pass ("—").
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' ||
                           byte == '_' || byte == '@' || byte == '+' || (byte == '.' && !edge) || byte >= 0x80;
        if (plain) name.push_back(static_cast<char>(byte));
        else name += fmt::format("%{:02X}", byte);
    }
    return name;
}

}  // namespace velmar::dashboard_persist

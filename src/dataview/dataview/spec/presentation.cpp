/*
 * Turns a parsed tree into a Presentation and back. from_value walks the members in order,
 * match_key separates known names from the rest, and read_member checks and stores each known one
 * while the rest go to extra. The first bad member ends the read with its error, so no half-filled
 * presentation is returned. to_json writes the known members in a fixed order and the carried ones
 * after them, and is_set tells whether there is anything to write.
 */
#include "dataview/dataview/spec/presentation.hpp"

#include <array>

namespace velmar::dataview {
namespace {

// The position of a name here is the numeric value of its Presentation::Key, since match_key casts
// the index: "order" is at 2 and so gives kOrder. A name added or moved here needs the same change
// in the enum.
constexpr std::array<std::string_view, 6> kPresentationKeys{"showChanges", "hidden", "order",
                                                            "sort",        "format", "expandTo"};

json::Error type_error(const json::Value& value, std::string_view expected) {
    return json::Error{json::invalid_type_message(json::describe(value, kSpecTree.found), expected)};
}

// Null gives an empty optional, while [] gives an optional holding an empty list; to_json leaves
// the first out and writes the second as [].
json::Result<std::optional<std::vector<std::string>>> read_texts(const json::Value& value) {
    if (value.is_null()) return std::optional<std::vector<std::string>>{};
    auto texts = json::from_value<std::vector<std::string>>(value, kSpecTree);
    if (!texts) return std::unexpected(std::move(texts.error()));
    return std::optional<std::vector<std::string>>{std::move(*texts)};
}

// Each case replaces the whole part or returns an error, so nothing from an earlier value of the
// same key is merged into a later one.
json::Result<void> read_member(Presentation::Key key, const json::Value& value, Presentation& out) {
    switch (key) {
        case Presentation::Key::kShowChanges:
            if (value.is_null()) {
                out.show_changes.reset();
            } else if (auto flag = value.as_bool()) {
                out.show_changes = *flag;
            } else {
                return std::unexpected(type_error(value, "a boolean"));
            }
            return {};
        case Presentation::Key::kHidden:
        case Presentation::Key::kOrder: {
            auto texts = read_texts(value);
            if (!texts) return std::unexpected(std::move(texts.error()));
            (key == Presentation::Key::kHidden ? out.hidden : out.order) = std::move(*texts);
            return {};
        }
        case Presentation::Key::kSort: {
            if (value.is_null()) {
                out.sort.reset();
                return {};
            }
            auto keys = json::from_value<std::vector<SortKey>>(value, kSpecTree);
            if (!keys) return std::unexpected(std::move(keys.error()));
            out.sort = std::move(*keys);
            return {};
        }
        case Presentation::Key::kFormat: {
            const json::Object* object = value.as_object();
            // Unlike the other five members, format refuses null: the map has no unset state, only
            // an empty one.
            if (object == nullptr) return std::unexpected(type_error(value, "a map"));
            out.format.clear();
            for (const json::Member& member : *object) {
                if (member.value.is_null()) {
                    // A null word is kept as an entry without a value, so the field id survives a
                    // round trip and is written back as null.
                    out.format.insert_or_assign(member.key, std::nullopt);
                } else if (const auto text = member.value.as_string()) {
                    out.format.insert_or_assign(member.key, *text);
                } else {
                    return std::unexpected(type_error(member.value, "a string"));
                }
            }
            return {};
        }
        case Presentation::Key::kExpandTo: {
            if (value.is_null()) {
                out.expand_to.reset();
                return {};
            }
            auto level = json::IntText<std::uint32_t>::read(value, kSpecTree);
            if (!level) return std::unexpected(std::move(level.error()));
            out.expand_to = *level;
            return {};
        }
    }
    return {};
}


}  // namespace

json::Result<SortKey> SortKey::from_value(const json::Value& value) {
    return json::from_value<SortKey>(value, kSpecTree);
}

json::Value SortKey::to_json() const {
    return json::Value(json::Object{{"id", id}, {"order", json::Value(order.word())}});
}

std::optional<Presentation::Key> Presentation::match_key(std::string_view name) {
    for (std::size_t index = 0; index < kPresentationKeys.size(); ++index) {
        if (kPresentationKeys[index] == name) return static_cast<Key>(index);
    }
    return std::nullopt;
}

json::Result<Presentation> Presentation::from_value(const json::Value& value) {
    const json::Object* object = value.as_object();
    if (object == nullptr) return std::unexpected(type_error(value, "struct Presentation"));
    Presentation out;
    for (const json::Member& member : *object) {
        if (const auto key = match_key(member.key)) {
            if (auto ok = read_member(*key, member.value, out); !ok) {
                return std::unexpected(std::move(ok.error()));
            }
        } else {
            out.extra.insert(member.key, member.value);
        }
    }
    return out;
}

json::Value Presentation::to_json() const {
    json::Object object;
    if (show_changes) object.insert("showChanges", json::Value(*show_changes));
    if (hidden) object.insert("hidden", strings_to_json(*hidden));
    if (order) object.insert("order", strings_to_json(*order));
    if (sort) {
        json::Array keys;
        keys.reserve(sort->size());
        for (const SortKey& key : *sort) keys.push_back(key.to_json());
        object.insert("sort", json::Value(std::move(keys)));
    }
    // An empty map is not written, so a tree with "format": {} comes back without that member.
    if (!format.empty()) {
        json::Object formats;
        for (const auto& [id, word] : format) {
            formats.insert(id, word ? json::Value(*word) : json::Value());
        }
        object.insert("format", json::Value(std::move(formats)));
    }
    if (expand_to) object.insert("expandTo", json::Value(*expand_to));
    for (const json::Member& member : extra) object.insert(member.key, member.value);
    return json::Value(std::move(object));
}

// The optionals are tested for presence and not for content: showChanges set to false, or an empty
// hidden list, counts as set. The tests mirror the conditions in to_json and have to change with
// them.
bool Presentation::is_set() const {
    return show_changes || hidden || order || sort || !format.empty() || expand_to ||
           !extra.empty();
}

}  // namespace velmar::dataview

/*
 * Translates a dashboard's layout tree between legacy JSON and the v1 document. Reading walks the
 * JSON recursively, turns its nodes into splits and panels of tabs, and stops at the first node it
 * cannot hold. It then uses the instance types found in that tree to sort the component properties
 * into shared and personal settings. Writing walks the document the other way and picks the
 * plainest legacy node that reads back the same. Both directions share one rule for default
 * titles, which lets the writer leave out a title that the reader would work out again.
 */
#include "dashboard/velmar_dashboard/legacy_layout.hpp"

#include <map>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "base/log.hpp"

namespace velmar::velmar_dashboard {
namespace {

using dashboard_persist::DefinitionDoc;
using dashboard_persist::JsonMap;
using dashboard_persist::Node;
using dashboard_persist::Panel;
using dashboard_persist::Split;
using dashboard_persist::SplitAxis;
using dashboard_persist::TabDef;

constexpr std::string_view kLegacyLayoutLog = "velmar_dashboard::legacy_layout";
constexpr std::string_view kDataViewType = "dataview.v1";
constexpr std::string_view kDataViewLegacy = "Data View";
// Settings of a data view under these keys go to the document's config on reading; its other
// settings go to the personal map.
constexpr std::string_view kSharedKeys[] = {"feed", "source", "dataViewSpec", "presentation"};

using Failure = std::unexpected<LegacyLayoutError>;
Failure format_error(std::string message) {
    return Failure(LegacyLayoutError{LegacyLayoutError::Kind::kFormat, std::move(message)});
}
Failure unsupported(std::string_view name, std::string_view type) {
    return Failure(LegacyLayoutError{LegacyLayoutError::Kind::kUnsupportedLayout,
                                     fmt::format("tab '{}' holds a layout ({}), which a v1 tab cannot", name, type)});
}

// A missing member and one that is not a string look the same to the caller. The view points into
// the JSON value, so it must not outlive it; optional_text makes a copy instead.
std::optional<std::string_view> text_member(const json::Value& object, std::string_view key) {
    const json::Value* value = object.find(key);
    return value ? value->as_string() : std::nullopt;
}

std::optional<std::string> optional_text(const json::Value& object, std::string_view key) {
    if (const auto text = text_member(object, key)) return std::string(*text);
    return std::nullopt;
}

// "Some(\"T\")" or "None", as the card warning shows a title.
std::string shown_title(const std::optional<std::string>& title) {
    if (!title) return "None";
    std::string out = "Some(";
    json::write_string(*title, out);
    return out + ")";
}

// The "name" of a properties object's "dataViewSpec", else the legacy type text.
std::string default_title(const json::Value* properties, std::string_view legacy_type) {
    // A null pointer means the instance has no properties, and the type text is then the title.
    // Reader and write_node both come here, and their results must agree for titles to survive a
    // round trip.
    if (properties) {
        if (const json::Value* spec = properties->find("dataViewSpec"); spec && spec->is_object())
            if (const auto name = text_member(*spec, "name")) return std::string(*name);
    }
    return std::string(legacy_type);
}

// The two ids of a component node, with the type still in its legacy spelling; the conversion to
// v1 happens when the TabDef is built.
struct Component {
    std::string legacy_type;
    std::string instance_id;
};

// Recursive reader of the legacy tree. It keeps a reference to the properties, which it needs for
// default titles, so that object must outlive the reader.
class Reader {
public:
    explicit Reader(const json::Object& properties) : properties_(properties) {}

    // The path serves the messages and grows by one step per level. The inherited title comes from
    // an enclosing card and can reach just a card or a component; splits and tab groups are called
    // without it.
    std::expected<Node, LegacyLayoutError> node(const json::Value& value, const std::string& path,
                                                const std::optional<std::string>& inherited) const {
        if (!value.is_object()) return format_error(path + ": node is not an object");
        const auto type = text_member(value, "type");
        if (!type) return format_error(path + ": node without type");
        if (*type == "hsplit") return split(value, path, "hsplit", "left", "right", SplitAxis::kH);
        if (*type == "vsplit") return split(value, path, "vsplit", "top", "bottom", SplitAxis::kV);
        if (*type == "card") return card(value, path, inherited);
        if (*type == "component") {
            auto read = component(value, path);
            if (!read) return std::unexpected(read.error());
            return component_panel(*read, inherited);
        }
        if (*type == "tabs") return tabs(value, path);
        return format_error(fmt::format("{}: unknown node type '{}'", path, *type));
    }

private:
    // Both children are looked up before either is read, so a missing right side is reported ahead
    // of a fault deep inside the left one.
    std::expected<Node, LegacyLayoutError> split(const json::Value& value, const std::string& path,
                                                 std::string_view type, std::string_view first_key,
                                                 std::string_view second_key, SplitAxis axis) const {
        const json::Value* first = value.find(first_key);
        if (!first) return format_error(fmt::format("{}: {} without {}", path, type, first_key));
        const json::Value* second = value.find(second_key);
        if (!second) return format_error(fmt::format("{}: {} without {}", path, type, second_key));
        // A missing or null divider means an even split without a warning; a divider of another
        // non-numeric kind gives the same 0.5 but is logged.
        float fraction = 0.5f;
        if (const json::Value* divider = value.find("divider"); divider && !divider->is_null()) {
            if (divider->is_number()) {
                fraction = static_cast<float>(*divider->as_f64());
            } else {
                log::warn(kLegacyLayoutLog, "[velmar-dashboard] legacy layout {}: non-numeric divider {} -- 0.5", path,
                          json::write(*divider));
            }
        }
        // The children start with no inherited title, since one title cannot name two sides.
        auto a = node(*first, fmt::format("{}/{}", path, first_key), std::nullopt);
        if (!a) return a;
        auto b = node(*second, fmt::format("{}/{}", path, second_key), std::nullopt);
        if (!b) return b;
        return Node{Split{axis, fraction, std::move(*a), std::move(*b), {}}};
    }

    // A card has no node of its own in the result: it passes its title to the child and returns
    // what the child becomes. With a card "A" around an untitled card around a component, the
    // component is titled "A"; had the inner card the title "B", "B" would win.
    std::expected<Node, LegacyLayoutError> card(const json::Value& value, const std::string& path,
                                                const std::optional<std::string>& inherited) const {
        const std::optional<std::string> title = optional_text(value, "title");
        const json::Value* child = value.find("child");
        if (!child) return format_error(path + ": card without child");
        const auto child_type = text_member(*child, "type");
        if (!child_type || *child_type != "component")
            log::warn(kLegacyLayoutLog, "[velmar-dashboard] legacy layout {}: a card around a layout loses its title {} (v1 has no card)",
                      path, shown_title(title));
        return node(*child, path + "/card", title ? title : inherited);
    }

    // A missing list, or one that is not an array, reads as an empty panel, but one bad entry in
    // the list fails the whole read.
    std::expected<Node, LegacyLayoutError> tabs(const json::Value& value, const std::string& path) const {
        if (const auto orientation = text_member(value, "orientation"); orientation && *orientation != "HORIZONTAL")
            log::warn(kLegacyLayoutLog,
                      "[velmar-dashboard] legacy layout {}: tab orientation {} is not held by v1 -- reads (and writes "
                      "back) as HORIZONTAL",
                      path, json::write(*value.find("orientation")));
        Panel panel;
        const json::Value* list = value.find("tabs");
        if (!list || !list->is_array()) return Node{std::move(panel)};
        std::size_t position = 0;
        for (const json::Value& entry : *list->as_array()) {
            // Positions count from zero, so "child/left/tabs[2]" names the third tab of the left
            // side.
            const std::string tab_path = fmt::format("{}/tabs[{}]", path, position++);
            // The explicit this is required: the local variable has the method's name and already
            // hides it in its own initializer.
            auto tab = this->tab(entry, tab_path);
            if (!tab) return std::unexpected(tab.error());
            panel.tabs.push_back(std::move(*tab));
        }
        return Node{std::move(panel)};
    }

    // A v1 tab holds one component, so the child must be a component or a card directly around
    // one. Another node type, such as a split or nested tabs, gives the unsupported-layout error
    // rather than a format error.
    std::expected<TabDef, LegacyLayoutError> tab(const json::Value& entry, const std::string& tab_path) const {
        const std::string name = optional_text(entry, "name").value_or(std::string());
        const json::Value* child = entry.find("child");
        if (!child) return format_error(tab_path + ": tab without child");
        if (!child->is_object()) return format_error(tab_path + ": tab child is not an object");
        const auto type = text_member(*child, "type");
        if (!type) return format_error(tab_path + ": child without type");
        // These three describe a bare component; the card branch below redirects them to the inner
        // node.
        const json::Value* component_value = child;
        std::string component_path = tab_path;
        std::optional<std::string> card_title;
        if (*type == "card") {
            const json::Value* inner = child->find("child");
            if (!inner || !inner->is_object()) return format_error(tab_path + ": card without child");
            const auto inner_type = text_member(*inner, "type");
            if (!inner_type || *inner_type != "component") return unsupported(name, inner_type ? *inner_type : "?");
            component_value = inner;
            component_path = tab_path + "/card";
            card_title = optional_text(*child, "title");
        } else if (*type != "component") {
            return unsupported(name, *type);
        }
        auto read = component(*component_value, component_path);
        if (!read) return std::unexpected(read.error());
        // The first title found wins: a non-empty tab name, then the card's title even if it is
        // empty, then the default. A tab named "" around a card "Risk" becomes "Risk".
        std::string title = !name.empty() ? name
                            : card_title  ? *card_title
                                          : default_title(properties_.find(read->instance_id), read->legacy_type);
        // The instance id is moved out here, so the title lookup that needs it has to come before.
        return TabDef{std::move(title), v1_type_of(read->legacy_type), std::move(read->instance_id), {}};
    }

    static std::expected<Component, LegacyLayoutError> component(const json::Value& value, const std::string& path) {
        const auto type = text_member(value, "typeId");
        if (!type) return format_error(path + ": component without typeId");
        const auto instance = text_member(value, "instanceId");
        if (!instance) return format_error(path + ": component without instanceId");
        return Component{std::string(*type), std::string(*instance)};
    }

    // The leaves of a v1 tree are panels, so a lone component becomes a panel with a single tab.
    // write_node reverses this for one-tab panels.
    Node component_panel(const Component& read, const std::optional<std::string>& inherited) const {
        std::string title = inherited ? *inherited : default_title(properties_.find(read.instance_id), read.legacy_type);
        Panel panel;
        panel.tabs.push_back(TabDef{std::move(title), v1_type_of(read.legacy_type), read.instance_id, {}});
        return Node{std::move(panel)};
    }

    const json::Object& properties_;
};

// Instance id to type id, depth first; a later tab of the same instance wins.
void collect_instance_types(const Node& node, std::map<std::string, std::string, std::less<>>& out) {
    if (const Split* split = node.split()) {
        collect_instance_types(*split->a, out);
        collect_instance_types(*split->b, out);
    } else {
        for (const TabDef& tab : node.panel()->tabs) out.insert_or_assign(tab.instance_id, tab.type_id);
    }
}

bool is_shared_key(std::string_view key) {
    for (std::string_view shared : kSharedKeys)
        if (key == shared) return true;
    return false;
}

// Sums the unknown fields kept on splits, panels and tabs. The number feeds the warning in
// legacy_write_layout and does not affect what is written.
std::size_t extra_field_count(const Node& node) {
    if (const Split* split = node.split()) return split->extra.size() + extra_field_count(*split->a) + extra_field_count(*split->b);
    const Panel& panel = *node.panel();
    std::size_t count = panel.extra.size();
    for (const TabDef& tab : panel.tabs) count += tab.extra.size();
    return count;
}

json::Value write_component(const TabDef& tab) {
    std::string legacy = legacy_type_of(tab.type_id);
    // A type that the mapping leaves unchanged and that contains ".v" is taken as known to this
    // client alone. "chart.v2" warns, while "dataview.v1" has become "Data View" and does not. The
    // component is written in either case.
    if (legacy == tab.type_id && tab.type_id.find(".v") != std::string::npos)
        log::warn(kLegacyLayoutLog,
                  "[velmar-dashboard] legacy layout: tab '{}' holds a component that exists only in this client ({}) "
                  "-- the older client cannot open this dashboard",
                  tab.title, tab.type_id);
    return json::Object{{"type", "component"}, {"typeId", std::move(legacy)}, {"instanceId", tab.instance_id}};
}

// The title is placed here rather than in write_component, because it belongs to the surrounding
// card or tab entry.
json::Value write_node(const Node& node, const JsonMap& config) {
    if (const Split* split = node.split()) {
        const bool h = split->axis == SplitAxis::kH;
        return json::Object{{"type", h ? "hsplit" : "vsplit"},
                            {"divider", json::Value(static_cast<double>(split->fraction))},
                            {h ? "left" : "top", write_node(*split->a, config)},
                            {h ? "right" : "bottom", write_node(*split->b, config)}};
    }
    const Panel& panel = *node.panel();
    // A single tab needs no tab group. An empty panel does take the path below and is written with
    // an empty list, which reads back as an empty panel.
    if (panel.tabs.size() == 1) {
        const TabDef& tab = panel.tabs.front();
        const auto entry = config.find(tab.instance_id);
        const std::string fallback = default_title(entry == config.end() ? nullptr : &entry->second, legacy_type_of(tab.type_id));
        // The card is left out when reading would produce this title anyway. A data view titled
        // "Data View" whose config has no spec name is written as a bare component; renamed to
        // "Rates", it gets a card.
        if (tab.title == fallback) return write_component(tab);
        return json::Object{{"type", "card"}, {"title", tab.title}, {"child", write_component(tab)}};
    }
    json::Array tabs;
    for (const TabDef& tab : panel.tabs) tabs.push_back(json::Object{{"name", tab.title}, {"child", write_component(tab)}});
    return json::Object{{"type", "tabs"}, {"orientation", "HORIZONTAL"}, {"tabs", std::move(tabs)}};
}

}  // namespace

std::string legacy_type_of(std::string_view type_id) {
    return std::string(type_id == kDataViewType ? kDataViewLegacy : type_id);
}

std::string v1_type_of(std::string_view legacy_type) {
    return std::string(legacy_type == kDataViewLegacy ? kDataViewType : legacy_type);
}

// The tree is read before the properties, because what happens to an instance's properties depends
// on the type the tree gives it. A fault in the tree ends the read before any properties are
// sorted.
std::expected<LegacyRead, LegacyLayoutError> legacy_read_layout(const json::Value& layout) {
    if (!layout.is_object()) return format_error("layout is not an object");
    // Static, so that the reference below has an empty object to bind to when the layout has no
    // usable properties.
    static const json::Object kNoProperties;
    const json::Value* properties_value = layout.find("componentProperties");
    const json::Object& properties =
        properties_value && properties_value->is_object() ? *properties_value->as_object() : kNoProperties;

    LegacyRead read;
    // A layout without a child is valid and gives a document without a root. Its properties then
    // match no instance and are dropped with warnings.
    if (const json::Value* child = layout.find("child"); child && !child->is_null()) {
        auto root = Reader(properties).node(*child, "child", std::nullopt);
        if (!root) return std::unexpected(root.error());
        read.doc.root = std::move(*root);
    }
    std::map<std::string, std::string, std::less<>> types;
    // The reader has already converted the types, so the map holds v1 ids and the comparison with
    // kDataViewType below is the right one.
    if (read.doc.root) collect_instance_types(*read.doc.root, types);

    for (const json::Member& entry : properties) {
        const auto type = types.find(entry.key);
        if (type == types.end()) {
            log::warn(kLegacyLayoutLog, "[velmar-dashboard] legacy layout: componentProperties for '{}', which the tree does not name -- dropped",
                      entry.key);
            continue;
        }
        if (entry.value.is_null()) continue;
        // Properties of other component types, and values that are not objects, go to the config
        // whole, because the shared and personal division exists just for data views.
        if (!entry.value.is_object() || type->second != kDataViewType) {
            read.doc.config.insert_or_assign(entry.key, entry.value);
            continue;
        }
        // For example, {"feed": "x", "zoom": 2} puts "feed" in the config and "zoom" in
        // foreign_personal, both under the same instance id. Null settings go to neither.
        json::Object shared;
        json::Object personal;
        for (const json::Member& setting : *entry.value.as_object()) {
            if (setting.value.is_null()) continue;
            (is_shared_key(setting.key) ? shared : personal).insert(setting.key, setting.value);
        }
        // An empty half makes no entry, so a data view with no settings leaves no trace in either
        // map.
        if (!shared.empty()) read.doc.config.insert_or_assign(entry.key, json::Value(std::move(shared)));
        if (!personal.empty()) read.foreign_personal.insert_or_assign(entry.key, json::Value(std::move(personal)));
    }
    return read;
}

// Personal settings are not part of the document, so they are not written here; a caller that
// wants to keep them must do so itself.
json::Value legacy_write_layout(const DefinitionDoc& doc, std::string_view name) {
    const std::size_t extra = doc.extra.size() + (doc.root ? extra_field_count(*doc.root) : 0);
    if (extra != 0)
        log::warn(kLegacyLayoutLog, "legacy layout '{}': {} extra field(s) of the v1 document have no place in the legacy layout -- dropped",
                  name, extra);
    json::Object out{{"name", name}};
    if (doc.root) out.insert("child", write_node(*doc.root, doc.config));
    if (!doc.config.empty()) {
        json::Object properties;
        // Entries are copied without checking that the tree names their instance. Reading the
        // result back drops such a strays' entry with a warning.
        for (const auto& [instance, value] : doc.config) properties.insert(instance, value);
        out.insert("componentProperties", json::Value(std::move(properties)));
    }
    return out;
}

}  // namespace velmar::velmar_dashboard

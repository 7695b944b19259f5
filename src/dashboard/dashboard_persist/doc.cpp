/*
 * Reads, compares, edits and writes a dashboard document: a tree whose inner nodes are splits with
 * children a and b and whose leaves are panels with tabs. parse() first checks the format with a
 * probe, then read_doc() descends through read_node() to the tabs, and the first error ends the
 * read. Members the readers don't know go into the `extra` maps, and the writers put them after
 * the known ones, so they survive a round trip. Split fractions are addressed by paths of the
 * letters a and b, which split_at() follows from the root.
 */
#include "dashboard/dashboard_persist/doc.hpp"

#include <cassert>
#include <cmath>
#include <utility>

#include "base/json/record.hpp"
#include "dashboard/dashboard_persist/pretty_writer.hpp"
#include "dashboard/dashboard_persist/record_io.hpp"
#include "dashboard/dashboard_persist/user_state.hpp"

namespace velmar::dashboard_persist {
namespace {

using json::Reader;
using json::Result;

Result<std::uint32_t> read_format(Reader& in) { return json::StrictInt<std::uint32_t>::read(in); }

Result<float> read_fraction(Reader& in) {
    // Taken before the read, so that the range error points at the number's start. A number such
    // as 1e39 is past the largest 32-bit float, about 3.4e38.
    const std::size_t start = in.offset();
    auto fraction = json::Form<float>::read(in);
    if (!fraction) return fraction;
    // A number beyond the 32-bit range would become an infinity that no file can hold.
    if (!std::isfinite(*fraction)) {
        return std::unexpected(in.error_at(start, "invalid value: a number beyond the 32-bit range, expected f32"));
    }
    return fraction;
}

Result<TabDef> read_tab(Reader& in) {
    if (in.peek() != '{') return std::unexpected(in.invalid_type("struct TabDef"));
    if (auto entered = in.enter_object("struct TabDef"); !entered) return fail(entered);
    TabDef tab;
    bool has_title = false, has_type = false, has_instance = false;
    // Picks the target and its flag by key, so that the three strings share one read. An unknown
    // key leaves `target` null and its value is kept in `extra`; if it occurs twice, the last
    // value stays.
    const auto member = [&](std::string key) -> Result<void> {
        std::string* target = nullptr;
        bool* seen = nullptr;
        if (key == "title") target = &tab.title, seen = &has_title;
        else if (key == "type_id") target = &tab.type_id, seen = &has_type;
        else if (key == "instance_id") target = &tab.instance_id, seen = &has_instance;
        if (target) {
            if (auto ok = read_field(in, *seen, key, *target, [&] { return in.string(); }); !ok) return fail(ok);
        } else {
            auto kept = in.value();
            if (!kept) return fail(kept);
            tab.extra.insert_or_assign(key, std::move(*kept));
        }
        return {};
    };
    if (auto read = read_members(in, member); !read) return fail(read);
    // Goes in this order and stops at the first gap: a tab with only type_id is reported as
    // missing title, though instance_id is absent too.
    for (auto [present, key] : {std::pair{has_title, "title"}, {has_type, "type_id"}, {has_instance, "instance_id"}})
        if (!present) return std::unexpected(in.error(json::missing_field_message(key)));
    return tab;
}

Result<std::vector<TabDef>> read_tabs(Reader& in) {
    if (in.peek() != '[') return std::unexpected(in.invalid_type("a sequence"));
    if (auto entered = in.enter_array("a sequence"); !entered) return fail(entered);
    std::vector<TabDef> tabs;
    for (;;) {
        auto more = in.next_element();
        if (!more) return fail(more);
        if (!*more) return tabs;
        auto tab = read_tab(in);
        if (!tab) return fail(tab);
        tabs.push_back(std::move(*tab));
    }
}

// Declared ahead because read_split() and read_node() call each other: a split's children are
// nodes again.
Result<Node> read_node(Reader& in);

// The variant's members, with "kind" already known; `kind` itself is skipped.
Result<Node> read_split(Reader& in) {
    if (auto entered = in.enter_object("struct variant Node::Split"); !entered) return fail(entered);
    Split split;
    bool has_kind = false, has_axis = false, has_fraction = false, has_a = false, has_b = false;
    const auto member = [&](std::string key) -> Result<void> {
        if (key == "kind") {
            // The look-ahead has already checked the word, so the value is only stepped over;
            // keeping it in `extra` would make write_node() put out "kind" twice.
            if (auto ok = once(in, has_kind, key); !ok) return fail(ok);
            if (auto skipped = in.skip(); !skipped) return fail(skipped);
        } else if (key == "axis") {
            if (auto ok = once(in, has_axis, key); !ok) return fail(ok);
            if (in.peek() != '"') return std::unexpected(in.invalid_type("variant identifier"));
            const std::size_t start = in.offset();
            auto word = in.string();
            if (!word) return fail(word);
            if (*word == "h") split.axis = SplitAxis::kH;
            else if (*word == "v") split.axis = SplitAxis::kV;
            else return std::unexpected(in.error_at(start, json::unknown_variant_message(*word, {"h", "v"})));
        } else if (key == "fraction") {
            if (auto ok = read_field(in, has_fraction, key, split.fraction, [&] { return read_fraction(in); }); !ok) return fail(ok);
        } else if (key == "a" || key == "b") {
            if (auto ok = once(in, key == "a" ? has_a : has_b, key); !ok) return fail(ok);
            auto child = read_node(in);
            if (!child) return fail(child);
            (key == "a" ? split.a : split.b) = NodeBox(std::move(*child));
        } else {
            auto kept = in.value();
            if (!kept) return fail(kept);
            split.extra.insert_or_assign(key, std::move(*kept));
        }
        return {};
    };
    if (auto read = read_members(in, member); !read) return fail(read);
    // fraction is not demanded: without it the split keeps the value it was built with.
    for (auto [present, key] : {std::pair{has_axis, "axis"}, {has_a, "a"}, {has_b, "b"}})
        if (!present) return std::unexpected(in.error(json::missing_field_message(key)));
    return Node{std::move(split)};
}

Result<Node> read_panel(Reader& in) {
    if (auto entered = in.enter_object("struct variant Node::Panel"); !entered) return fail(entered);
    Panel panel;
    bool has_kind = false, has_tabs = false;
    const auto member = [&](std::string key) -> Result<void> {
        if (key == "kind") {
            if (auto ok = once(in, has_kind, key); !ok) return fail(ok);
            if (auto skipped = in.skip(); !skipped) return fail(skipped);
        } else if (key == "tabs") {
            if (auto ok = read_field(in, has_tabs, key, panel.tabs, [&] { return read_tabs(in); }); !ok) return fail(ok);
        } else {
            auto kept = in.value();
            if (!kept) return fail(kept);
            panel.extra.insert_or_assign(key, std::move(*kept));
        }
        return {};
    };
    if (auto read = read_members(in, member); !read) return fail(read);
    // An empty list is enough, but the member must be there: {"kind":"panel","tabs":[]} is read
    // and {"kind":"panel"} is refused.
    if (!has_tabs) return std::unexpected(in.error(json::missing_field_message("tabs")));
    return Node{std::move(panel)};
}

// The tag may stand anywhere in the object: a look-ahead copy of the reader finds it first.
Result<Node> read_node(Reader& in) {
    if (in.peek() != '{') return std::unexpected(in.invalid_type("internally tagged enum Node"));
    // The copy moves on alone and leaves `in` at the brace, for read_split() or read_panel() to
    // read the object from its start. The price is that a node is passed over once for each
    // ancestor before its own look-ahead, so deeply nested trees cost more than one pass.
    Reader ahead = in;
    if (auto entered = ahead.enter_object("internally tagged enum Node"); !entered) return fail(entered);
    std::optional<std::string> kind;
    std::size_t kind_at = 0;
    for (;;) {
        auto next = ahead.next_key();
        if (!next) return fail(next);
        if (!*next) break;
        if (**next != "kind") {
            if (auto skipped = ahead.skip(); !skipped) return fail(skipped);
            continue;
        }
        // The loop runs to the object's end even after the tag is found, which is how a second
        // "kind" is noticed.
        if (kind) return std::unexpected(ahead.error(json::duplicate_field_message("kind")));
        if (ahead.peek() != '"') return std::unexpected(ahead.invalid_type("variant identifier"));
        kind_at = ahead.offset();
        auto word = ahead.string();
        if (!word) return fail(word);
        kind = std::move(*word);
    }
    if (!kind) return std::unexpected(ahead.error(json::missing_field_message("kind")));
    if (*kind == "split") return read_split(in);
    if (*kind == "panel") return read_panel(in);
    return std::unexpected(ahead.error_at(kind_at, json::unknown_variant_message(*kind, {"split", "panel"})));
}

void write_node(PrettyWriter& out, const Node& node);

void write_tab(PrettyWriter& out, const TabDef& tab) {
    out.begin_object();
    out.key("title");
    out.string(tab.title);
    out.key("type_id");
    out.string(tab.type_id);
    out.key("instance_id");
    out.string(tab.instance_id);
    write_extra(out, tab.extra);
    out.end_object();
}

void write_node(PrettyWriter& out, const Node& node) {
    out.begin_object();
    out.key("kind");
    if (const Split* split = node.split()) {
        out.string("split");
        out.key("axis");
        out.string(split->axis == SplitAxis::kH ? "h" : "v");
        out.key("fraction");
        // null would make the whole file unreadable; an even split is the reader's default.
        out.f32(std::isfinite(split->fraction) ? split->fraction : 0.5f);
        out.key("a");
        write_node(out, *split->a);
        out.key("b");
        write_node(out, *split->b);
        write_extra(out, split->extra);
    } else {
        const Panel& panel = *node.panel();
        out.string("panel");
        // Written even when there are no tabs, since read_panel() refuses a panel without the
        // member.
        out.key("tabs");
        out.begin_array();
        for (const TabDef& tab : panel.tabs) write_tab(out, tab);
        out.end_array();
        write_extra(out, panel.extra);
    }
    out.end_object();
}

// `path` is one scratch string for the whole walk, and each call leaves it as it found it, which
// is what lets path.back() swap a for b. A root split whose b child is a split of two panels gives
// "a", "ba", "bb"; a root that is a panel gives the empty path.
void collect_panel_paths(const Node& node, std::string& path, std::vector<std::string>& out) {
    if (const Split* split = node.split()) {
        path.push_back('a');
        collect_panel_paths(*split->a, path, out);
        path.back() = 'b';
        collect_panel_paths(*split->b, path, out);
        path.pop_back();
    } else {
        out.push_back(path);
    }
}

// Same order as the panel paths, a before b. The pointers lead into the tree itself, so changing
// the tab lists or replacing nodes can leave them dangling.
void collect_tabs(const Node& node, std::vector<const TabDef*>& out) {
    if (const Split* split = node.split()) {
        collect_tabs(*split->a, out);
        collect_tabs(*split->b, out);
    } else {
        for (const TabDef& tab : node.panel()->tabs) out.push_back(&tab);
    }
}

// The split that `path` names under `node`, or null.
Split* split_at(Node& node, std::string_view path) {
    // The empty path stays at the root, and "ba" goes to the root's b child and then to that one's
    // a child. Null comes back if the way leads through a panel, ends at one or has another
    // letter.
    Node* current = &node;
    for (char letter : path) {
        Split* split = current->split();
        if (!split || (letter != 'a' && letter != 'b')) return nullptr;
        current = letter == 'a' ? &*split->a : &*split->b;
    }
    return current->split();
}

}  // namespace

// The size check keeps `right` from running past its end, because the loop tests only `left`.
// Walking in step relies on both maps giving equal keys in the same order.
bool json_maps_equal(const JsonMap& a, const JsonMap& b) {
    if (a.size() != b.size()) return false;
    for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right)
        if (left->first != right->first || !json::equal_ignoring_order(left->second, right->second)) return false;
    return true;
}

bool operator==(const TabDef& a, const TabDef& b) {
    return a.title == b.title && a.type_id == b.type_id && a.instance_id == b.instance_id &&
           json_maps_equal(a.extra, b.extra);
}

// A box starts with an empty panel and not with null, so code such as write_node() can follow a
// split's children without a check.
NodeBox::NodeBox() : node_(std::make_unique<Node>(Node{Panel{}})) {}
NodeBox::NodeBox(Node node) : node_(std::make_unique<Node>(std::move(node))) {}
// Copies the whole subtree: a Split holds boxes, whose copies come back to this constructor.
NodeBox::NodeBox(const NodeBox& other) : node_(std::make_unique<Node>(*other.node_)) {}
NodeBox& NodeBox::operator=(const NodeBox& other) {
    // The copy is complete before the old node is freed, so a box may be assigned from one inside
    // its own subtree, and a failed allocation leaves it unchanged.
    if (this != &other) node_ = std::make_unique<Node>(*other.node_);
    return *this;
}
NodeBox::~NodeBox() = default;

bool operator==(const Node& a, const Node& b) {
    if (const Split* left = a.split()) {
        const Split* right = b.split();
        // `right` is null when the kinds differ. The fraction is compared exactly and, with the
        // axis, before the subtrees, so a mismatch there saves the descent.
        return right && left->fraction == right->fraction && left->axis == right->axis && *left->a == *right->a &&
               *left->b == *right->b && json_maps_equal(left->extra, right->extra);
    }
    const Panel* right = b.panel();
    return right && a.panel()->tabs == right->tabs && json_maps_equal(a.panel()->extra, right->extra);
}

std::vector<std::string> Node::panel_paths() const {
    std::vector<std::string> paths;
    std::string path;
    collect_panel_paths(*this, path, paths);
    return paths;
}

bool operator==(const DefinitionDoc& a, const DefinitionDoc& b) {
    return a.format == b.format && a.root == b.root && json_maps_equal(a.config, b.config) &&
           json_maps_equal(a.extra, b.extra);
}

const json::Value* DefinitionDoc::config_for(const TabDef& tab) const {
    const auto found = config.find(tab.instance_id);
    return found == config.end() ? nullptr : &found->second;
}

json::Value* DefinitionDoc::config_for(const TabDef& tab) {
    // as_const picks the const overload; without it the function would call itself forever.
    // Casting const away is allowed because the document here isn't const.
    return const_cast<json::Value*>(std::as_const(*this).config_for(tab));
}

std::vector<const TabDef*> DefinitionDoc::tabs() const {
    std::vector<const TabDef*> out;
    if (root) collect_tabs(*root, out);
    return out;
}

// Hands fractions over to the document: an entry that finds its split is applied and erased, and
// the others stay in the map for the caller. With a root split of two panels and {"": 0.3, "a":
// 0.7}, the root gets 0.3, "a" remains because it names a panel, and the result is true.
bool DefinitionDoc::adopt_fractions(std::map<std::string, float, std::less<>>& fractions) {
    if (!root) return false;
    bool moved = false;
    for (auto entry = fractions.begin(); entry != fractions.end();) {
        if (Split* split = split_at(*root, entry->first)) {
            split->fraction = entry->second;
            entry = fractions.erase(entry);
            moved = true;
        } else {
            ++entry;
        }
    }
    return moved;
}

// Works on a deep copy and leaves this document and the view alone; paths that match no split are
// ignored.
DefinitionDoc DefinitionDoc::with_fractions(const DashboardViewState& view) const {
    DefinitionDoc copy = *this;
    if (copy.root) {
        for (const auto& [path, fraction] : view.fractions)
            if (Split* split = split_at(*copy.root, path)) split->fraction = fraction;
    }
    return copy;
}

std::pair<DefinitionDoc, DashboardViewState> DefinitionDoc::apply_view(const DashboardViewState& view) const {
    DashboardViewState rest = view;
    rest.fractions.clear();
    return {with_fractions(view), std::move(rest)};
}

json::Result<JsonMap> read_json_map(Reader& in, std::string_view expected) {
    if (in.peek() != '{') return std::unexpected(in.invalid_type(expected));
    if (auto entered = in.enter_object(expected); !entered) return fail(entered);
    JsonMap map;
    for (;;) {
        auto next = in.next_key();
        if (!next) return fail(next);
        if (!*next) return map;
        std::string key(**next);
        auto value = in.value();
        if (!value) return fail(value);
        map.insert_or_assign(std::move(key), std::move(*value));
    }
}

void write_json_map(PrettyWriter& out, const JsonMap& map) {
    out.begin_object();
    write_extra(out, map);
    out.end_object();
}

json::Result<DefinitionDoc> read_doc(Reader& in) {
    if (in.peek() != '{') return std::unexpected(in.invalid_type("struct DefinitionDoc"));
    if (auto entered = in.enter_object("struct DefinitionDoc"); !entered) return fail(entered);
    DefinitionDoc doc;
    bool has_format = false, has_root = false, has_config = false;
    const auto member = [&](std::string key) -> Result<void> {
        if (key == "format") {
            if (auto ok = read_field(in, has_format, key, doc.format, [&] { return read_format(in); }); !ok) return fail(ok);
        } else if (key == "root") {
            if (auto ok = once(in, has_root, key); !ok) return fail(ok);
            auto is_null = in.null();
            if (!is_null) return fail(is_null);
            if (*is_null) return {};
            auto root = read_node(in);
            if (!root) return fail(root);
            doc.root = std::move(*root);
        } else if (key == "config") {
            if (auto ok = read_field(in, has_config, key, doc.config, [&] { return read_json_map(in, "a map"); }); !ok) return fail(ok);
        } else {
            auto kept = in.value();
            if (!kept) return fail(kept);
            doc.extra.insert_or_assign(std::move(key), std::move(*kept));
        }
        return {};
    };
    if (auto read = read_members(in, member); !read) return fail(read);
    // Only format is required: {"format":1} reads as a document with no root and an empty config.
    if (!has_format) return std::unexpected(in.error(json::missing_field_message("format")));
    return doc;
}

void write_doc(PrettyWriter& out, const DefinitionDoc& doc) {
    out.begin_object();
    out.key("format");
    out.u64(doc.format);
    out.key("root");
    if (doc.root) write_node(out, *doc.root);
    else out.null();
    // Left out when empty, which reads back as the same empty map. root, by contrast, is written
    // as null.
    if (!doc.config.empty()) {
        out.key("config");
        write_json_map(out, doc.config);
    }
    write_extra(out, doc.extra);
    out.end_object();
}

std::string DefinitionDoc::to_json_pretty() const {
    PrettyWriter out;
    write_doc(out, *this);
    return out.take();
}

std::expected<DefinitionDoc, DocParseError> DefinitionDoc::parse(std::string_view text) {
    const auto malformed = [](const json::Error& error) {
        return std::unexpected(DocParseError{DocParseError::Kind::kMalformed, 0, error.text()});
    };
    // The probe reads only "format", so a newer document is refused as newer, never as corrupt.
    Reader probe(text);
    // Stays 0 when the text has no "format"; the probe then lets it pass and read_doc() reports
    // the missing field.
    std::uint32_t format = 0;
    if (probe.peek() != '{') return malformed(probe.invalid_type("struct FormatProbe"));
    if (auto entered = probe.enter_object("struct FormatProbe"); !entered) return malformed(entered.error());
    bool has_format = false;
    for (;;) {
        auto next = probe.next_key();
        if (!next) return malformed(next.error());
        if (!*next) break;
        if (**next != "format") {
            if (auto skipped = probe.skip(); !skipped) return malformed(skipped.error());
            continue;
        }
        if (auto ok = once(probe, has_format, "format"); !ok) return malformed(ok.error());
        auto read = read_format(probe);
        if (!read) return malformed(read.error());
        format = *read;
    }
    // Broken or trailing text is reported before the format is judged, so the future-format error
    // comes only for text that is whole JSON.
    if (auto end = probe.finish(); !end) return malformed(end.error());
    if (format > kCurrentFormat) return std::unexpected(DocParseError{DocParseError::Kind::kFutureFormat, format, {}});

    Reader in(text);
    auto doc = read_doc(in);
    if (!doc) return malformed(doc.error());
    if (auto end = in.finish(); !end) return malformed(end.error());
    // Moved out because the function's result has another error type; returning *doc plainly would
    // copy the whole tree.
    return std::move(*doc);
}

// Checks the letters only, not whether a tree has such a path; split_at() finds that out. "" and
// "ab" pass, "ac" gives nullopt.
std::optional<std::string> PanePath::parse(std::string_view text) {
    for (char letter : text)
        if (letter != 'a' && letter != 'b') return std::nullopt;
    return std::string(text);
}

}  // namespace velmar::dashboard_persist

#include "explorer/explorer/config.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ui/table/tree/siphash.hpp"

namespace velmar::explorer {
namespace {

void put_text(std::string& out, std::string_view text) {
    // Quoted with the length first, so that no text can imitate the punctuation around it.
    fmt::format_to(std::back_inserter(out), "{}:\"{}\"", text.size(), text);
}

void put_optional(std::string& out, const std::optional<std::string>& text) {
    if (text) {
        out += "Some(";
        put_text(out, *text);
        out += ')';
    } else {
        out += "None";
    }
}

void put_rgba(std::string& out, const Rgba& colour) {
    fmt::format_to(std::back_inserter(out), "Rgba{{{},{},{},{}}}", colour.r, colour.g, colour.b, colour.a);
}

void put_triple(std::string& out, const InkTriple& triple) {
    out += "InkTriple{";
    put_rgba(out, triple.fill);
    out += ',';
    put_rgba(out, triple.fill_hover);
    out += ',';
    put_rgba(out, triple.ink);
    out += '}';
}

void put_ids(std::string& out, const std::vector<std::uint64_t>& ids) {
    out += '[';
    for (std::size_t at = 0; at < ids.size(); ++at) {
        if (at != 0) out += ',';
        fmt::format_to(std::back_inserter(out), "{}", ids[at]);
    }
    out += ']';
}

}  // namespace

KindSpec fallback_kind() {
    KindSpec kind;
    kind.display.assign(1, '?');  // assign(const char*) trips a GCC 12 -Wrestrict false positive
    kind.ink.light = {{241, 239, 232, 1.0f}, {211, 209, 199, 1.0f}, {68, 68, 65, 1.0f}};
    kind.ink.dark = {{40, 40, 42, 1.0f}, {56, 56, 58, 1.0f}, {199, 199, 194, 1.0f}};
    return kind;
}

KindSpec ExplorerConfig::kind_spec(KindId id) const {
    if (id < kinds.size()) return kinds[static_cast<std::size_t>(id)];
    return fallback_kind();
}

std::optional<MenuItem> MenuAction::menu_item(const MenuTarget& target) const {
    bool applies_here = false;
    if (std::holds_alternative<AppliesBoth>(applies)) {
        applies_here = true;
    } else if (std::holds_alternative<AppliesFolder>(applies)) {
        applies_here = target.folder;
    } else {
        const auto& leaf = std::get<AppliesLeaf>(applies);
        // A row whose node is missing has no kind and matches only the empty list.
        applies_here = !target.folder &&
                       (leaf.kinds.empty() ||
                        (target.kind && std::find(leaf.kinds.begin(), leaf.kinds.end(), *target.kind) != leaf.kinds.end()));
    }
    if (!applies_here && hide_if_inapplicable) return std::nullopt;
    const bool enabled = applies_here && (!enabled_if || enabled_if(target.path));
    return MenuItem{id, label, icon, enabled};
}

std::string ExplorerConfig::debug_text() const {
    std::string out = "ExplorerConfig{kinds:[";
    for (const KindSpec& kind : kinds) {
        out += "KindSpec{";
        put_text(out, kind.key);
        out += ',';
        put_text(out, kind.display);
        out += ',';
        put_optional(out, kind.icon);
        out += ",KindInk{";
        put_triple(out, kind.ink.light);
        out += ',';
        put_triple(out, kind.ink.dark);
        fmt::format_to(std::back_inserter(out), "}},{},{},{}}},", kind.entry_point, kind.editable,
                       static_cast<int>(kind.payload));
    }
    out += "],edge_kinds:[";
    for (const EdgeKindSpec& edge : edge_kinds) {
        out += "EdgeKindSpec{";
        put_text(out, edge.key);
        out += ',';
        put_text(out, edge.outgoing);
        out += ',';
        put_text(out, edge.incoming);
        fmt::format_to(std::back_inserter(out), ",{},{},", edge.dashed, edge.deep);
        if (edge.deep_from) {
            fmt::format_to(std::back_inserter(out), "Some({})", *edge.deep_from);
        } else {
            out += "None";
        }
        fmt::format_to(std::back_inserter(out), ",{}}},", edge.spine);
    }
    out += "],lint:[";
    for (const RequiredIncoming& rule : lint) {
        fmt::format_to(std::back_inserter(out), "RequiredIncoming{{{},", rule.node_kind);
        put_optional(out, rule.exempt_tag);
        out += ',';
        put_ids(out, rule.any_of);
        out += ',';
        put_text(out, rule.heading);
        fmt::format_to(std::back_inserter(out), ",{}}},", static_cast<int>(rule.severity));
    }
    out += "],menu:[";
    for (const MenuAction& action : menu) {
        out += "MenuAction{";
        put_text(out, action.id);
        out += ',';
        put_text(out, action.label);
        out += ',';
        if (const auto* leaf = std::get_if<AppliesLeaf>(&action.applies)) {
            out += "Leaf";
            put_ids(out, leaf->kinds);
        } else if (std::holds_alternative<AppliesFolder>(action.applies)) {
            out += "Folder";
        } else {
            out += "Both";
        }
        out += "},";
    }
    fmt::format_to(std::back_inserter(out), "],auto_fit:{},skeleton:[", auto_fit);
    for (const std::string& folder : skeleton) {
        put_text(out, folder);
        out += ',';
    }
    out += "],spine_label:";
    put_text(out, spine_label);
    out += '}';
    return out;
}

std::uint64_t ExplorerConfig::fingerprint() const {
    table::SipHasher13 hasher(0, 0);
    hasher.write(debug_text());
    hasher.write_u8(0xFF);
    return hasher.finish();
}

}  // namespace velmar::explorer

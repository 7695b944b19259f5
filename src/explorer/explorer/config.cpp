/*
 * Resolves a kind id to its description, decides what entry a menu action makes for a navigator
 * row, and reduces a configuration to one number for comparison. For the number, debug_text walks
 * the fields in a fixed order through DebugText, and fingerprint hashes the resulting text. A
 * field that is not written there cannot change the fingerprint, so a new one that matters has to
 * be added to debug_text as well.
 */
#include "explorer/explorer/config.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/hash.hpp"

namespace velmar::explorer {
namespace {

// Writes the debug form: values separated by commas, records as Name{...}, lists as [...].
class DebugText {
public:
    void open(std::string_view name) {
        separate();
        out_ += name;
        out_ += '{';
        first_ = true;
    }
    void open_list() {
        separate();
        out_ += '[';
        first_ = true;
    }
    void close(char bracket) {
        out_ += bracket;
        // An empty list leaves the flag raised, so without this the value after "[]" would follow
        // with no comma. One flag is enough for any nesting, because the level returned to already
        // holds the record or list just closed.
        first_ = false;
    }
    void text(std::string_view text) {
        // Quoted with the length first, so that no text can imitate the punctuation around it.
        separate();
        // The two texts a and b give 1:"a",1:"b", while the single text a",1:"b gives 7:"a",1:"b",
        // so the two stay distinct.
        fmt::format_to(std::back_inserter(out_), "{}:\"{}\"", text.size(), text);
    }
    void optional_text(const std::optional<std::string>& text) {
        if (text) {
            this->text(*text);
        } else {
            // Unquoted, so an absent text differs from the text None, which is written 4:"None".
            word("None");
        }
    }
    template <class Number>
    void number(Number value) {
        separate();
        fmt::format_to(std::back_inserter(out_), "{}", value);
    }
    void word(std::string_view word) {
        separate();
        out_ += word;
    }
    void ids(const std::vector<std::uint64_t>& ids) {
        open_list();
        for (std::uint64_t id : ids) number(id);
        close(']');
    }
    void triple(const InkTriple& triple) {
        open("InkTriple");
        for (const Rgba* colour : {&triple.fill, &triple.fill_hover, &triple.ink}) {
            open("Rgba");
            number(colour->r);
            number(colour->g);
            number(colour->b);
            number(colour->a);
            close('}');
        }
        close('}');
    }
    std::string take() { return std::move(out_); }

private:
    void separate() {
        if (!first_) out_ += ',';
        first_ = false;
    }
    std::string out_;
    bool first_ = true;
};

}  // namespace

KindSpec fallback_kind() {
    KindSpec kind;
    kind.display.assign(1, '?');  // assign(const char*) trips a GCC 12 -Wrestrict false positive
    kind.ink.light = {{241, 239, 232, 1.0f}, {211, 209, 199, 1.0f}, {68, 68, 65, 1.0f}};
    kind.ink.dark = {{40, 40, 42, 1.0f}, {56, 56, 58, 1.0f}, {199, 199, 194, 1.0f}};
    return kind;
}

KindSpec ExplorerConfig::kind_spec(KindId id) const {
    // The id is compared at its full 64 bits before the cast, so a huge id cannot be narrowed into
    // a valid index. With 3 kinds, id 2 is the last one found and id 3 gets the fallback.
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
    // Without the flag, an action that does not apply is still listed, but disabled. For a leaf
    // action with kinds {2}, a row of kind 5 gets a disabled item, or none when the flag is set.
    if (!applies_here && hide_if_inapplicable) return std::nullopt;
    // The callback runs just for rows the action applies to, and a false from it disables the item
    // without hiding it. It is tested first because calling an empty std::function throws.
    const bool enabled = applies_here && (!enabled_if || enabled_if(target.path));
    return MenuItem{id, label, icon, enabled};
}

std::string ExplorerConfig::debug_text() const {
    DebugText out;
    out.open("ExplorerConfig");
    out.open_list();
    for (const KindSpec& kind : kinds) {
        out.open("KindSpec");
        out.text(kind.key);
        out.text(kind.display);
        out.optional_text(kind.icon);
        out.open("KindInk");
        out.triple(kind.ink.light);
        out.triple(kind.ink.dark);
        out.close('}');
        out.number(kind.entry_point);
        out.number(kind.editable);
        // fmt does not format a scoped enum by itself, hence the cast; renumbering PayloadKind
        // changes the fingerprint.
        out.number(static_cast<int>(kind.payload));
        out.close('}');
    }
    out.close(']');
    out.open_list();
    for (const EdgeKindSpec& edge : edge_kinds) {
        out.open("EdgeKindSpec");
        out.text(edge.key);
        out.text(edge.outgoing);
        out.text(edge.incoming);
        out.number(edge.dashed);
        out.number(edge.deep);
        if (edge.deep_from) {
            out.number(*edge.deep_from);
        } else {
            out.word("None");
        }
        out.number(edge.spine);
        out.close('}');
    }
    out.close(']');
    out.open_list();
    for (const RequiredIncoming& rule : lint) {
        out.open("RequiredIncoming");
        out.number(rule.node_kind);
        out.optional_text(rule.exempt_tag);
        out.ids(rule.any_of);
        out.text(rule.heading);
        out.number(static_cast<int>(rule.severity));
        out.close('}');
    }
    out.close(']');
    out.open_list();
    // Icon, callback and hide flag are not written, so configurations that differ in those alone
    // have equal fingerprints.
    for (const MenuAction& action : menu) {
        out.open("MenuAction");
        out.text(action.id);
        out.text(action.label);
        if (const auto* leaf = std::get_if<AppliesLeaf>(&action.applies)) {
            out.open("Leaf");
            out.ids(leaf->kinds);
            out.close('}');
        } else {
            out.word(std::holds_alternative<AppliesFolder>(action.applies) ? "Folder" : "Both");
        }
        out.close('}');
    }
    out.close(']');
    out.number(auto_fit);
    out.open_list();
    for (const std::string& folder : skeleton) out.text(folder);
    out.close(']');
    out.text(spine_label);
    out.close('}');
    return out.take();
}

std::uint64_t ExplorerConfig::fingerprint() const {
    SipHasher13 hasher(0, 0);
    // The text is built anew on each call and nothing is cached, so keep the result when comparing
    // often.
    hasher.write(debug_text());
    hasher.write_u8(0xFF);
    return hasher.finish();
}

}  // namespace velmar::explorer

/*
 * Builds diagnostic texts for identifiers and dashboard records. The forms nest, a record's
 * containing its id's, and every text field passes through quoted, so control characters cannot
 * break a line.
 */
#include "app/velmar_client/app/debug_forms.hpp"

#include <fmt/core.h>

#include "dashboard/dashboard_persist/doc.hpp"

namespace velmar::velmar_client {

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Where char is signed, bytes from 0x80 up would be negative and never equal 0xC2 below.
        const auto byte = static_cast<unsigned char>(text[at]);
        switch (byte) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\t': out += "\\t"; continue;
            case '\r': out += "\\r"; continue;
            case '\n': out += "\\n"; continue;
            case '\0': out += "\\0"; continue;
            default: break;
        }
        if (byte < 0x20 || byte == 0x7F) {
            out += fmt::format("\\u{{{:x}}}", byte);
        } else if (byte == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[at + 1]) <= 0x9F) {
            // U+0080..U+009F: the C1 controls are control characters too.
            out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(text[at + 1]));
            ++at;
        } else {
            out += text[at];
        }
    }
    out += '"';
    return out;
}

std::optional<PanePath> PanePath::parse(std::string_view text) {
    // The layout tree's own rule for a node's letters.
    std::optional<std::string> checked = dashboard_persist::PanePath::parse(text);
    // Text the layout tree rejects yields none, so a path obtained here has passed that check.
    if (!checked) return std::nullopt;
    return PanePath{std::move(*checked)};
}

// The hex form has no 0x prefix: 255 gives RequestId(ff).
std::string debug_form(const RequestId& id, bool hex) {
    return hex ? fmt::format("RequestId({:x})", id.value) : fmt::format("RequestId({})", id.value);
}

// The qualified call keeps argument-dependent lookup from considering std::quoted, which would
// match a std::string more closely than the string_view overload.
std::string debug_form(const PanePath& path) { return "PanePath(" + velmar_client::quoted(path.path) + ")"; }

std::string debug_form(const DashboardDocId& id) { return "DashboardDocId(" + velmar_client::quoted(id.id) + ")"; }

std::string debug_form(const DashboardRef& reference) {
    // With two alternatives, a reference that is not a Doc must hold a Name, so the std::get below
    // fits.
    if (const auto* doc = std::get_if<DashboardRef::Doc>(&reference.value)) return "Doc(" + debug_form(doc->id) + ")";
    return "Name(" + velmar_client::quoted(std::get<DashboardRef::Name>(reference.value).name) + ")";
}

std::string debug_form(const DashboardInfo& info, bool alternate) {
    const std::string doc_id = info.doc_id ? "Some(" + debug_form(*info.doc_id) + ")" : "None";
    if (!alternate)
        return fmt::format("DashboardInfo {{ doc_id: {}, name: {}, selected: {} }}", doc_id, velmar_client::quoted(info.name),
                           info.selected);
    // The nested lines carry their full indentation already, since the text is inserted as is at
    // field depth.
    const std::string nested = info.doc_id
                                   ? fmt::format("Some(\n        DashboardDocId(\n            {},\n        ),\n    )",
                                                 velmar_client::quoted(info.doc_id->id))
                                   : "None";
    return fmt::format("DashboardInfo {{\n    doc_id: {},\n    name: {},\n    selected: {},\n}}", nested,
                       velmar_client::quoted(info.name), info.selected);
}

}  // namespace velmar::velmar_client

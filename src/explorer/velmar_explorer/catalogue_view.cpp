/*
 * Presents the built-in catalogue through the explorer's types: its entries and relations become a
 * model, and its documents and tool descriptions become previews. The model and the previews are
 * made independently, linked only by the entry id. Each call builds its result afresh and keeps no
 * state.
 */
#include "explorer/velmar_explorer/catalogue_view.hpp"

#include <string>

#include "explorer/catalogue/catalogue.hpp"
#include "explorer/catalogue/documents.hpp"

namespace velmar::velmar_explorer {

explorer::ExplorerModel catalogue_model() {
    catalogue::BuiltinCatalogue built = catalogue::builtin_catalogue();
    std::vector<explorer::ExplorerNode> nodes;
    nodes.reserve(built.entries.size());
    // The entries belong to the local copy, so the loop takes them by mutable reference and moves
    // their strings out; they are not to be read again afterwards.
    for (catalogue::CatalogueEntry& entry : built.entries) {
        explorer::ExplorerNode node;
        node.id = std::move(entry.id);
        node.title = std::move(entry.title);
        node.subtitle = std::move(entry.summary);
        node.folder = std::move(entry.folder);
        node.tag = std::move(entry.tag);
        node.badge = std::move(entry.badge);
        node.kind = entry.kind;
        node.writable = entry.editable;
        nodes.push_back(std::move(node));
    }
    std::vector<explorer::ExplorerEdge> edges;
    edges.reserve(built.relations.size());
    for (catalogue::CatalogueRelation& relation : built.relations)
        edges.push_back({std::move(relation.from), std::move(relation.to), static_cast<explorer::EdgeKindId>(relation.kind)});
    return explorer::ExplorerModel::build(std::move(nodes), std::move(edges));
}

explorer::PreviewPayload catalogue_preview(std::string_view id, std::optional<explorer::PayloadKind> kind) {
    // Needs both a document and a payload kind. When either is missing the answer is a notice, so
    // a document whose node the model lacks is not shown.
    if (const std::optional<std::string_view> text = catalogue::glossary_document(id); text && kind) {
        switch (*kind) {
            case explorer::PayloadKind::kPlainText: return explorer::PlainTextPreview{std::string(*text)};
            case explorer::PayloadKind::kMarkdown: return explorer::MarkdownPreview{std::string(*text)};
            case explorer::PayloadKind::kData: return explorer::JsonPreview{std::string(*text)};
            case explorer::PayloadKind::kYaml:
            // Trees are shown from the same text as YAML.
            case explorer::PayloadKind::kTree: return explorer::YamlPreview{std::string(*text)};
        }
    }
    // Reached by tool ids with no document to show; other ids get the general notice.
    if (id.starts_with("tool/")) return explorer::NoticePreview{std::string(kToolNotice)};
    return explorer::NoticePreview{std::string(explorer::kNoPreview)};
}

namespace {

explorer::ParameterSpec parameter_spec(const ToolProperty& property) {
    explorer::ParameterSpec spec{property.name, property.type_text, property.description, property.enum_values, {},
                                 property.required};
    // Recurses so that an object parameter carries its members as children, to whatever depth the
    // tool declares.
    for (const ToolProperty& child : property.properties) spec.children.push_back(parameter_spec(child));
    return spec;
}

}  // namespace

explorer::DescriptionPreview tool_preview(const ToolDetail& detail) {
    explorer::DescriptionPreview preview{detail.description, detail.facts, {}};
    for (const ToolProperty& property : detail.properties) preview.parameters.push_back(parameter_spec(property));
    return preview;
}

}  // namespace velmar::velmar_explorer

/*
 * Builds a TreeChartTemplate from YAML text. parse reads the document, then the parameters, then
 * walks the tree with a NodeReader, and last copies the document's name, description and version.
 * Placeholders are filled in while nodes are copied, so the parameters have to be complete before
 * the walk starts. The first failure ends the work and travels up unchanged as a TemplateError
 * with the line it concerns.
 */
#include "ui/tree_template/tree_template.hpp"

#include <fmt/format.h>

#include "base/unicode.hpp"
#include "ui/tree_template/yaml.hpp"

namespace velmar::treechart {
namespace {

constexpr std::string_view kNestedValue = "\u2026";

std::unexpected<TemplateError> refuse_node(std::uint32_t line, std::string message) {
    return std::unexpected(TemplateError{std::move(message), line});
}

// Missing, nested and empty values all become "absent". For a default this means the placeholder
// stays visible in the chart instead of vanishing.
std::optional<std::string> non_empty_scalar(const YamlValue* value) {
    if (value == nullptr || value->scalar() == nullptr || value->scalar()->empty()) return std::nullopt;
    return *value->scalar();
}

// Accepts a mapping of name to default, or a sequence of items with 'name:' and an optional
// 'default:'; other keys of an item are ignored. An empty 'parameters:' is a scalar to the reader
// and is refused.
std::expected<std::vector<TemplateParameter>, TemplateError> read_parameters(const YamlValue& value) {
    std::vector<TemplateParameter> parameters;
    if (const auto* entries = value.mapping()) {
        for (const YamlEntry& entry : *entries)
            parameters.push_back({entry.key, non_empty_scalar(&entry.value), entry.value.line});
        return parameters;
    }
    if (const auto* items = value.sequence()) {
        for (const YamlValue& item : *items) {
            const YamlValue* name = item.find("name");
            if (name == nullptr || name->scalar() == nullptr) return refuse_node(item.line, "a parameters item without a 'name:'");
            parameters.push_back({*name->scalar(), non_empty_scalar(item.find("default")), item.line});
        }
        return parameters;
    }
    return refuse_node(value.line, "'parameters:' must be a mapping or a sequence");
}

// Reads nodes depth first, passing each node's finished id down as the prefix for its children. It
// holds a view of the parameters, so their vector must stay alive and unchanged while the reader
// is in use.
class NodeReader {
public:
    explicit NodeReader(std::span<const TemplateParameter> parameters) : parameters_(parameters) {}

    // The reader caps the document's nesting, which bounds this recursion too.
    std::expected<TemplateNode, TemplateError> read(const YamlValue& value, std::string_view parent_id, std::size_t index) {
        const auto* entries = value.mapping();
        if (entries == nullptr) return refuse_node(value.line, "a tree node must be a mapping (with a 'type:')");
        const YamlValue* type = value.find("type");
        if (type == nullptr || type->scalar() == nullptr)
            return refuse_node(value.line, "a tree node without a 'type:' discriminator");

        TemplateNode node;
        node.line = value.line;
        // The type is substituted before the id is built, so ids contain the filled-in text and
        // not the placeholder.
        node.type = substitute(*type->scalar());
        if (const YamlValue* name = value.find("name"); name != nullptr && name->scalar() != nullptr) {
            std::string substituted = substitute(*name->scalar());
            // The test for emptiness comes after substitution; a node with an empty name keeps
            // none and is labelled by its type.
            if (!substituted.empty()) node.name = std::move(substituted);
        }
        const std::string& label = node.name ? *node.name : node.type;
        // An empty parent id marks the root, which gets no leading slash: "Repeat:0", then
        // "Repeat:0/Ask:1" for a child named Ask at position 1. The id must be set before the loop
        // below, which hands it to the children.
        node.id = parent_id.empty() ? fmt::format("{}:{}", label, index) : fmt::format("{}/{}:{}", parent_id, label, index);

        // Entries are taken in document order, so properties and children keep the order in which
        // they were written.
        for (const YamlEntry& entry : *entries) {
            if (entry.key == "type" || entry.key == "name") continue;
            if (entry.key == "child") {
                // Indexed by the children read so far: written before 'children:' it gets 0,
                // written after a list of two it gets 2.
                auto child = read(entry.value, node.id, node.children.size());
                if (!child) return child;
                node.children.push_back(std::move(*child));
            } else if (entry.key == "children") {
                const auto* items = entry.value.sequence();
                if (items == nullptr) return refuse_node(entry.value.line, "'children:' must be a sequence of nodes");
                for (std::size_t position = 0; position < items->size(); ++position) {
                    // Indexed by place in this list, not in node.children, so an earlier 'child:'
                    // does not shift the numbers.
                    auto child = read((*items)[position], node.id, position);
                    if (!child) return child;
                    node.children.push_back(std::move(*child));
                }
            } else if (const auto* text = entry.value.scalar()) {
                node.properties.emplace_back(entry.key, substitute(*text));
            } else {
                node.properties.emplace_back(entry.key, std::string(kNestedValue));
            }
        }
        return node;
    }

    std::string substitute(std::string_view text) const { return substitute_parameters(text, parameters_); }

private:
    std::span<const TemplateParameter> parameters_;
};

}  // namespace

// Works left to right, with scan marking the start of the text not yet copied. Each round finds
// one closing "}}", copies what precedes the placeholder and moves scan past the close, so the
// loop ends. For "x {{a}} y" with a = "1" it appends "x ", then "1", and the rest after the loop.
std::string substitute_parameters(std::string_view text, std::span<const TemplateParameter> parameters) {
    std::string out;
    std::size_t scan = 0;
    while (true) {
        std::size_t open = text.find("{{", scan);
        if (open == std::string_view::npos) break;
        const std::size_t close = text.find("}}", open + 2);
        // An opening that is never closed is ordinary text; the append after the loop copies it.
        if (close == std::string_view::npos) break;
        // The innermost opening before the close: "{{a({{b}})}}" names b.
        for (std::size_t inner = text.find("{{", open + 2); inner != std::string_view::npos && inner < close;
             inner = text.find("{{", open + 2))
            open = inner;
        const std::string_view name = unicode::trim_ascii(text.substr(open + 2, close - open - 2));
        const TemplateParameter* found = nullptr;
        for (const TemplateParameter& parameter : parameters)
            if (parameter.name == name) {
                // When two parameters share a name, the first one declared is used.
                found = &parameter;
                break;
            }
        if (found != nullptr && found->default_value) {
            out.append(text.substr(scan, open - scan));
            out.append(*found->default_value);
        } else {
            // Undeclared names and parameters without a default are copied with their braces,
            // along with the text before them.
            out.append(text.substr(scan, close + 2 - scan));
        }
        // The inserted default is not searched again, so a default that itself contains "{{b}}"
        // appears literally and cannot cause endless replacement.
        scan = close + 2;
    }
    out.append(text.substr(scan));
    return out;
}

std::expected<TreeChartTemplate, TemplateError> TreeChartTemplate::parse(std::string_view text) {
    auto document = parse_yaml(text);
    if (!document) return std::unexpected(document.error());
    TreeChartTemplate chart;
    // find yields null when the document is not a mapping, so a top-level sequence passes this
    // step and is refused for its missing 'tree:' below.
    if (const YamlValue* parameters = document->find("parameters")) {
        auto read = read_parameters(*parameters);
        if (!read) return std::unexpected(read.error());
        chart.parameters = std::move(*read);
    }
    const YamlValue* tree = document->find("tree");
    if (tree == nullptr) return refuse_node(document->line, "the document has no 'tree:' — a template's root node is required");

    // chart.parameters is filled by now and is not touched again until the reader's last use.
    NodeReader reader(chart.parameters);
    auto root = reader.read(*tree, "", 0);
    if (!root) return std::unexpected(root.error());
    chart.tree = std::move(*root);
    const auto copy = [&](std::string_view key) -> std::optional<std::string> {
        const YamlValue* value = document->find(key);
        // A nested value is treated as absent and not refused. Unlike a node's name, an empty text
        // is kept as an empty string.
        if (value == nullptr || value->scalar() == nullptr) return std::nullopt;
        return reader.substitute(*value->scalar());
    };
    chart.name = copy("name");
    chart.description = copy("description");
    chart.version = copy("version");
    return chart;
}

}  // namespace velmar::treechart

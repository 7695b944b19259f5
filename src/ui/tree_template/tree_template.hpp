#pragma once
// A tree-chart template read from its YAML text: declared parameters with their defaults, the
// node tree with a path id for every node, and the document's name, description and version.
// "{{name}}" placeholders in copied scalars are replaced by the parameters' defaults.
//
//   auto chart = TreeChartTemplate::parse(text);
//   if (!chart) status = chart.error().display();  // "line 4: a tree node without ..."
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/tree_template/template_error.hpp"

namespace velmar::treechart {

struct TemplateParameter {
    std::string name;
    std::optional<std::string> default_value;  // absent when missing, empty or not a scalar
    std::uint32_t line = 1;
};

struct TemplateNode {
    std::string type;
    // Every other key but name/child/children; nested values show as "…".
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<TemplateNode> children;
    std::string id;  // "Root:0/Child:1/...": the path of labels and indices from the root
    std::optional<std::string> name;  // only when non-empty
    std::uint32_t line = 1;
};

struct TreeChartTemplate {
    std::vector<TemplateParameter> parameters;
    TemplateNode tree;
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> version;

    static std::expected<TreeChartTemplate, TemplateError> parse(std::string_view text);
};

// Replaces each "{{ name }}" whose parameter has a default; others stay as written.
std::string substitute_parameters(std::string_view text, std::span<const TemplateParameter> parameters);

}  // namespace velmar::treechart

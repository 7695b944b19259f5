#pragma once
// Reader of the strict YAML subset tree-chart templates are written in: block mappings and
// sequences, plain and quoted scalars, bare '|' and '>' block scalars and comments. Everything else
// is refused with a message naming what is outside the subset. Scalars stay text (no typing).
//
//   auto doc = parse_yaml(text);
//   if (!doc) show(doc.error().display());
//   if (const YamlValue* tree = doc->find("tree")) ...
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/tree_template/template_error.hpp"

namespace velmar::treechart {

struct YamlEntry;

struct YamlValue {
    using Scalar = std::string;
    using Mapping = std::vector<YamlEntry>;  // document order, keys unique
    using Sequence = std::vector<YamlValue>;

    std::variant<Scalar, Mapping, Sequence> kind;
    std::uint32_t line = 1;  // where the node is reported (see the reader for which line)

    const Scalar* scalar() const { return std::get_if<Scalar>(&kind); }
    const Mapping* mapping() const { return std::get_if<Mapping>(&kind); }
    const Sequence* sequence() const { return std::get_if<Sequence>(&kind); }
    // Linear scan of a mapping for a byte-equal key; null for other kinds or a missing key.
    const YamlValue* find(std::string_view key) const;
};

struct YamlEntry {
    std::string key;
    YamlValue value;
};

// Blocks nested deeper than this are refused: the reader descends recursively and its input
// comes from users and servers.
inline constexpr int kMaxYamlDepth = 100;

std::expected<YamlValue, TemplateError> parse_yaml(std::string_view text);

}  // namespace velmar::treechart

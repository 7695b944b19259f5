#pragma once
// What the inspector lists for an asset: its connections in the current graph, one group per
// edge kind and direction (outgoing first), one entry per edge, and the preview payloads that the
// host answers preview requests with. Pure data, built on the frame thread from the model.
//
//   inspector.set_connections(build_connections(model, *index, config.edge_kinds));
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "explorer/explorer/config.hpp"
#include "explorer/explorer/model.hpp"

namespace velmar::explorer {

struct ConnectionEntry {
    std::string id;     // the other end
    std::string label;  // its node's title, or the raw id when it has no node
    bool missing = false;
    friend bool operator==(const ConnectionEntry&, const ConnectionEntry&) = default;
};

struct ConnectionGroup {
    std::string label;
    std::vector<ConnectionEntry> entries;
    friend bool operator==(const ConnectionGroup&, const ConnectionGroup&) = default;
};

// Configured kinds in order, then kinds the configuration lacks ("edge#7", "edge#7 (incoming)")
// in the order they first touch the node.
std::vector<ConnectionGroup> build_connections(const ExplorerModel& model, std::uint32_t node,
                                               std::span<const EdgeKindSpec> edge_kinds);
void collect_edge_kind(const ExplorerModel& model, std::uint32_t node, EdgeKindId kind,
                       const std::string& outgoing_label, const std::string& incoming_label,
                       std::vector<ConnectionGroup>& groups);

struct ParameterSpec {
    std::string name;
    std::string type;
    std::string description;
    std::vector<std::string> allowed;
    std::vector<ParameterSpec> children;
    bool required = false;
    friend bool operator==(const ParameterSpec&, const ParameterSpec&) = default;
};

using TextPairs = std::vector<std::pair<std::string, std::string>>;

struct PlainTextPreview {
    std::string text;
    friend bool operator==(const PlainTextPreview&, const PlainTextPreview&) = default;
};
struct MarkdownPreview {
    std::string text;
    friend bool operator==(const MarkdownPreview&, const MarkdownPreview&) = default;
};
struct YamlPreview {
    std::string text;
    friend bool operator==(const YamlPreview&, const YamlPreview&) = default;
};
struct JsonPreview {
    std::string text;
    friend bool operator==(const JsonPreview&, const JsonPreview&) = default;
};
struct PairsPreview {
    TextPairs pairs;
    friend bool operator==(const PairsPreview&, const PairsPreview&) = default;
};
struct NoticePreview {
    std::string text;
    friend bool operator==(const NoticePreview&, const NoticePreview&) = default;
};
struct DescriptionPreview {
    std::string text;
    TextPairs details;
    std::vector<ParameterSpec> parameters;
    friend bool operator==(const DescriptionPreview&, const DescriptionPreview&) = default;
};
using PreviewPayload = std::variant<PlainTextPreview, MarkdownPreview, YamlPreview, JsonPreview, PairsPreview,
                                    NoticePreview, DescriptionPreview>;

inline constexpr std::string_view kNoPreview = "No preview available for this node.";

}  // namespace velmar::explorer

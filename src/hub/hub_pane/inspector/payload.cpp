/*
 * Parses a payload once and then turns it into a view for one inspector mode. The text is copied
 * into shared storage first and the JSON document is parsed from that copy; a request carrying
 * both later yields either a tree with its flattened rows or a markdown body that is already laid
 * out. The request's generation and width travel through to the result, so the receiver can tell
 * which request it answers.
 */
#include "hub/hub_pane/inspector/payload.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "hub/hub/helpers.hpp"

namespace velmar::hub_pane::inspect {
namespace {

// Recurses depth first: an object or array becomes a group labelled with its size, any other value
// a leaf row. For example {"b":1,"a":[true]} under "$" gives "$ {2}", then "a [1]" holding "0:
// true", then "b: 1". An empty container is still a group, with no children.
void add_json_node(JsonTree& tree, table::NodeId parent, const std::string& key, const json::Value& value) {
    if (const json::Object* object = value.as_object()) {
        const std::array<table::TableValue, 1> group{table::TableValue::text(fmt::format("{} {{{}}}", key, object->size()))};
        const table::NodeId node = tree.insert_group_path(parent, group);
        // Sorting pointers leaves the shared const document in its own order and copies no values.
        std::vector<const json::Member*> members;
        for (const json::Member& member : *object) members.push_back(&member);
        std::sort(members.begin(), members.end(), [](const json::Member* a, const json::Member* b) { return a->key < b->key; });
        for (const json::Member* member : members) add_json_node(tree, node, member->key, member->value);
    } else if (const json::Array* array = value.as_array()) {
        const std::array<table::TableValue, 1> group{table::TableValue::text(fmt::format("{} [{}]", key, array->size()))};
        const table::NodeId node = tree.insert_group_path(parent, group);
        for (std::size_t index = 0; index < array->size(); ++index)
            add_json_node(tree, node, std::to_string(index), (*array)[index]);
    } else {
        tree.push_row(parent, JsonNode{key + ": " + json::write(value)});
    }
}

}  // namespace

PreparedPayload prepare_payload(std::string_view text) {
    PreparedPayload prepared{std::make_shared<const std::string>(text), text.size(), nullptr};
    // Text that does not parse, or parses to a bare number, string or other scalar, leaves the
    // document null.
    if (auto parsed = json::parse(*prepared.payload); parsed && (parsed->is_array() || parsed->is_object()))
        prepared.document = std::make_shared<const PayloadDocument>(std::move(*parsed));
    return prepared;
}

std::string raw_markdown(std::string_view text) { return hub::fenced_block(text); }

std::shared_ptr<JsonTree> build_tree(const PayloadDocument& document) {
    // No groupings are given, since the nesting comes from the group nodes inserted by hand.
    auto tree = std::make_shared<JsonTree>(
        std::vector<table::Grouping<JsonNode>>{},
        std::vector<table::TableColumn<JsonNode>>{
            {"node", [](const JsonNode& node) { return std::optional(table::TableValue::text(node.label)); }}});
    add_json_node(*tree, table::kRootNode, "$", document);
    return tree;
}

PrepareResult run_request(const PrepareRequest& request, const markdown::FontSystem& fonts) {
    PrepareResult result{std::nullopt, request.generation, nullptr, nullptr, request.width, false};
    switch (request.mode) {
        case InspectorMode::kTree:
            // Without a document the result comes back with no tree, yet not marked as failed.
            if (!request.document) break;
            result.tree = build_tree(*request.document);
            // The rows are flattened from the tree just built, so this has to follow build_tree;
            // without a collapsed set the result carries the tree alone.
            if (request.disclosure)
                result.flat = table::ReprojectionResult{
                    table::RowIndex::build(*result.tree, *request.disclosure, std::nullopt), request.view_stamp,
                    request.generation};
            break;
        case InspectorMode::kData: break;
        case InspectorMode::kRaw:
        case InspectorMode::kRendered: {
            // The body is filled and laid out while still mutable, because the result shares it as
            // const. Both text modes need a non-null payload.
            auto body = std::make_shared<markdown::MarkdownBody>(request.style);
            body->set_text(request.mode == InspectorMode::kRaw ? raw_markdown(*request.payload) : *request.payload);
            body->layout(request.width, fonts);
            result.body = std::move(body);
            break;
        }
    }
    return result;
}

}  // namespace velmar::hub_pane::inspect

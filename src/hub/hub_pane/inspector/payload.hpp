#pragma once
// What the payload inspector makes of an event's payload, away from the frame thread: the shared
// text and its JSON document, the Raw view's fenced code block, the Tree view's rows and the laid
// out markdown body of one preparation request. Nothing here keeps state; the inspector issues
// requests and adopts results.
//
//   PreparedPayload prepared = inspect::prepare_payload(text);               // when an event opens
//   pool.submit([request = inspector.take_request()] { post(inspect::run_request(*request, fonts)); });
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "ui/markdown/body.hpp"
#include "ui/table/reprojection.hpp"
#include "ui/table_model/tree_rows.hpp"

namespace velmar::hub_pane {

enum class InspectorMode : std::uint8_t { kRaw = 0, kTree = 1, kRendered = 2, kData = 3 };

namespace inspect {

using PayloadText = std::shared_ptr<const std::string>;
using PayloadDocument = json::Value;  // an array or an object

struct JsonNode {
    std::string label;
};
using JsonTree = table::TreeRows<JsonNode>;

struct PreparedPayload {
    PayloadText payload;
    std::uint64_t len = 0;
    std::shared_ptr<const PayloadDocument> document;  // none unless the text is one array or object
};

struct PrepareRequest {
    PayloadText payload;
    markdown::StyleHandle style;
    std::uint64_t generation = 0;
    std::shared_ptr<const PayloadDocument> document;
    // The tree table's collapsed set as the request was made (Tree only), and its collapse
    // revision, which the result's flattened view carries back.
    std::shared_ptr<const table::PathSet> disclosure;
    std::uint64_t view_stamp = 0;
    float width = 0.0f;  // of the markdown body; 0 for the tree
    InspectorMode mode = InspectorMode::kRendered;
};

struct PrepareResult {
    // The tree's visible rows under the request's collapsed set, stamped with its view stamp and
    // keyed by its generation, for the tree table to take in place of a layout of its own.
    std::optional<table::ReprojectionResult> flat;
    std::uint64_t generation = 0;
    std::shared_ptr<const markdown::MarkdownBody> body;  // laid out at `width`
    std::shared_ptr<const JsonTree> tree;
    float width = 0.0f;
    bool failed = false;  // the host's answer for a job that broke

    static PrepareResult failure(const PrepareRequest& request) {
        return PrepareResult{std::nullopt, request.generation, nullptr, nullptr, request.width, true};
    }
};

PreparedPayload prepare_payload(std::string_view text);
// The text verbatim in a fence longer than any run of backticks that starts one of its lines.
std::string raw_markdown(std::string_view text);
// One row per JSON value under a root "$"; members by byte order of their names.
std::shared_ptr<JsonTree> build_tree(const PayloadDocument& document);
// Any thread; the caller holds the shaping context the fonts belong to.
PrepareResult run_request(const PrepareRequest& request, const markdown::FontSystem& fonts);

}  // namespace inspect
}  // namespace velmar::hub_pane

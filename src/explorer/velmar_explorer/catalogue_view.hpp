#pragma once
// The Define section's explorer over the built-in catalogue: the catalogue as an explorer model,
// and the preview answer for an id that the asset store does not hold (the catalogue's document,
// shown by the asset's payload kind).
//
//   explorer.adopt(explorer::PreparedView::build(catalogue_model(), config));
//   explorer.apply_preview(request.id, request.generation, catalogue_preview(request.id, kind));
#include <optional>
#include <string_view>

#include "explorer/explorer/config.hpp"
#include "explorer/explorer/connections.hpp"
#include "explorer/explorer/prepared_view.hpp"
#include "explorer/velmar_explorer/tool_catalogue.hpp"

namespace velmar::velmar_explorer {

inline constexpr std::string_view kToolNotice = "An MCP tool \xE2\x80\x94 the fixture carries no catalogue description.";

explorer::ExplorerModel catalogue_model();
// `kind`: the payload kind of the asset's node kind, none when the model lacks the node.
explorer::PreviewPayload catalogue_preview(std::string_view id, std::optional<explorer::PayloadKind> kind);
// The inspector's preview of a tool the live catalogue describes: its text, facts and parameters.
explorer::DescriptionPreview tool_preview(const ToolDetail& detail);

}  // namespace velmar::velmar_explorer

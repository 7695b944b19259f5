/*
 * Reduces a tool envelope to one meaning by testing its parts in a fixed order.
 */
#include "dataview/velmar_dataview/records/catalogue_records.hpp"

#include <utility>

namespace velmar::velmar_dataview {

// Delegates to the rvalue overload on a copy, so the precedence is written once.
ToolMeaning CallMcpToolResponseRest::meaning() const& { return CallMcpToolResponseRest(*this).meaning(); }

ToolMeaning CallMcpToolResponseRest::meaning() && {
    if (timeout.value_or(false)) return ToolTimedOut{};
    if (failed) return ToolFailed{std::move(*failed)};
    if (response && response->text) return ToolDocument{std::move(*response->text)};
    return ToolNoResponse{};
}

}  // namespace velmar::velmar_dataview

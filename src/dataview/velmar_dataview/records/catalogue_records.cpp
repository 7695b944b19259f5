#include "dataview/velmar_dataview/records/catalogue_records.hpp"

namespace velmar::velmar_dataview {

ToolMeaning CallMcpToolResponseRest::meaning() const {
    if (timeout.value_or(false)) return ToolTimedOut{};
    if (failed) return ToolFailed{*failed};
    if (response && response->text) return ToolDocument{*response->text};
    return ToolNoResponse{};
}

}  // namespace velmar::velmar_dataview

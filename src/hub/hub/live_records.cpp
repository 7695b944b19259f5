/*
 * Fixed display rules for each live entry kind, and the wording of an approval question, are built
 * afresh on each call from constants and the request.
 */
#include "hub/hub/live_records.hpp"

#include <fmt/format.h>

namespace velmar::hub {

KindTable transcript_kinds() {
    KindTable table;
    const KindRule counted{AttentionMode::kNone, {}, true, true};
    // Quiet kinds are shown but do not raise the unread count.
    const KindRule quiet{AttentionMode::kNone, {}, true, false};
    table.emplace(kind::kMessage, counted);
    table.emplace(kind::kEmail, counted);
    table.emplace(kind::kFile, counted);
    table.emplace(kind::kScheduled, counted);
    table.emplace(kind::kToolCall, quiet);
    table.emplace(kind::kToolResult, quiet);
    table.emplace(kind::kProcessing, quiet);
    table.emplace(kind::kQuestion, KindRule{AttentionMode::kAlways, "answer", true, false});
    table.emplace(kind::kEvent, counted);
    return table;
}

ApprovalText approval_text(const ApprovalRequest& approval) {
    // An empty summary falls back to the tool name: tool "deploy" gives "Approve `deploy`:
    // deploy".
    const std::string_view summary = approval.summary.empty() ? std::string_view(approval.tool) : approval.summary;
    ApprovalText text{fmt::format("Approve `{}`: {}", approval.tool, summary), std::nullopt};
    if (approval.arguments) text.json = json::write_pretty(*approval.arguments);
    return text;
}

}  // namespace velmar::hub

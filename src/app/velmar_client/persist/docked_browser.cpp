/*
 * Turns dashboard summaries into (name, detail) pairs and those pairs into coloured text lines;
 * neither function keeps state between calls, so the panel shows what the listing held when the
 * lines were built.
 */
#include "app/velmar_client/persist/docked_browser.hpp"

#include <fmt/format.h>

#include "dashboard/dashboard_browser/browser_row.hpp"
#include "dashboard/dashboard_persist/store_reply.hpp"

namespace velmar::velmar_client {

DockedBrowserText DockedBrowser::show(const std::vector<std::pair<std::string, std::string>>& rows,
                                      std::uint32_t colour) {
    // Keeps the red, green and blue bits and replaces only the alpha: 0xFF102030 becomes
    // 0xAA102030.
    const std::uint32_t secondary = (colour & 0x00FFFFFFu) | 0xAA000000u;
    DockedBrowserText text;
    std::vector<DockedLine>& lines = text.labels;
    lines.push_back({"Docked browser (prototype -- the drawer [B] is the live surface)", 11.0f, 18.0f, secondary});
    // The hint follows the heading rather than replacing it, so an empty listing still gives two
    // lines.
    if (rows.empty()) lines.push_back({"no listing yet: open the drawer [B] once, then spawn again", 11.0f, 18.0f, secondary});
    for (const auto& [name, detail] : rows) {
        lines.push_back({name, 13.0f, 18.0f, colour});
        lines.push_back({detail, 11.0f, 18.0f, secondary});
    }
    return text;
}

std::vector<std::pair<std::string, std::string>> collect_visibility_rows(
    std::span<const dashboard_persist::DashboardSummary> listing) {
    std::vector<std::pair<std::string, std::string>> rows;
    rows.reserve(listing.size());
    // Unlike the drawer's rows, this line writes the time 0 as the epoch's minute.
    for (const dashboard_persist::DashboardSummary& summary : listing) {
        const std::string& owner = summary.owner_name.empty() ? summary.owner : summary.owner_name;
        // Every visibility other than kPrivate reads as "public" here, so a value added to the
        // enum would be shown that way too.
        const bool shared = summary.visibility != dashboard_persist::Visibility::kPrivate;
        rows.emplace_back(summary.name, fmt::format("{} \u2014 v{} \u2014 {} \u2014 {}", owner, summary.latest,
                                                    shared ? "public" : "private",
                                                    dashboard_browser::utc_minute_text(summary.time())));
    }
    return rows;
}

}  // namespace velmar::velmar_client

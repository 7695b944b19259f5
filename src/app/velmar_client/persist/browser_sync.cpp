#include "app/velmar_client/persist/browser_sync.hpp"

#include "access/principals/directory.hpp"
#include "app/velmar_client/persist/list_helpers.hpp"
#include "dashboard/dashboard_browser/browser.hpp"
#include "dashboard/dashboard_view/browser/versions.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"

namespace velmar::velmar_client {

namespace dp = dashboard_persist;

BrowserRequest browser_request_of(const dashboard_browser::BrowserCommand& command) {
    using From = dashboard_browser::BrowserCommand::Kind;
    using To = BrowserRequest::Kind;
    To kind = To::kOpen;
    switch (command.kind) {
        case From::kOpen: kind = To::kOpen; break;
        case From::kMakeCopy: kind = To::kMakeCopy; break;
        case From::kLoadData: kind = To::kPreviewShown; break;
        case From::kFetchVersions: kind = To::kHistory; break;
        case From::kRestore: kind = To::kRestoreVersion; break;
        case From::kRename: kind = To::kRename; break;
        case From::kDescribe: kind = To::kDescribe; break;
        case From::kShare: kind = To::kShare; break;
        case From::kDelete: kind = To::kDelete; break;
        case From::kVisit: kind = To::kVisitOwner; break;
    }
    return {kind, command.id, command.version};
}

std::optional<dashboard_view::BrowserPreview> shown_preview(const dashboard_browser::Browser& browser) {
    if (!browser.is_open() || !browser.preview_panel()) return std::nullopt;
    // The raster shows in the preview's image area; its panel stands in until that is laid out.
    const float width = browser.preview_area() ? browser.preview_area()->width : browser.preview_panel()->width;
    const BrowserRow* row = browser.selected_row();
    // Only a row whose layout has a preview slot names the dashboard; one still loading or
    // unavailable shows its preview all the same.
    const auto* ready = row ? std::get_if<dashboard_browser::PreviewReady>(&row->preview) : nullptr;
    return dashboard_view::BrowserPreview{ready ? std::optional<std::uint64_t>(ready->key) : std::nullopt, width};
}

std::vector<dashboard_view::VersionRow> history_dialog_rows(std::vector<dp::VersionInfo> versions,
                                                            const principals::Directory* directory) {
    // Without a directory yet the authors show by id, with the avatars their ids key.
    static const principals::Directory kNobody;
    std::vector<dashboard_view::VersionRow> rows;
    for (HistoryRow& row : history_rows(std::move(versions), directory ? *directory : kNobody))
        rows.push_back({.number = row.version, .author = std::move(row.label), .saved_at = std::move(row.time),
                        .avatar = row.avatar_key_hash, .photo = row.has_photo});
    return rows;
}

BrowserSyncResult BrowserSync::step(PersistHost& host, dashboard_browser::Browser& browser,
                                    const principals::Directory* directory) {
    BrowserSyncResult out;
    // The host lists while the browser is open and forgets the shown preview when it closes.
    if (told_open_ != browser.is_open()) {
        told_open_ = browser.is_open();
        host.set_browser_open(browser.is_open());
    }
    auto deliver = [&](std::vector<BrowserRow> rows) {
        out.listed.clear();
        for (const BrowserRow& row : rows) out.listed.emplace_back(row.id, row.shared);
        browser.set_rows(std::move(rows));
        out.rows = true;
    };
    if (std::optional<std::vector<BrowserRow>> rows = host.take_browser_rows(directory)) deliver(std::move(*rows));
    if (host.history_generation() != delivered_history_) {
        delivered_history_ = host.history_generation();
        if (const auto& history = host.history()) {
            browser.deliver_versions(history->first, history_dialog_rows(history->second, directory));
            out.rows = true;
        }
    }
    while (std::optional<dashboard_browser::BrowserCommand> command = browser.take_command()) {
        ++out.requests;
        if (const auto [shown, panel] = host.browser_request(browser_request_of(*command)); shown)
            out.focus.push_back(panel);
    }
    if (browser.is_open()) {
        const auto [id, version] = browser.wanted_preview();
        if (id) host.set_wanted_preview(std::pair{*id, version ? dp::VersionRef::pin(*version) : dp::VersionRef::latest()});
        else host.set_wanted_preview(std::nullopt);
    }
    bool previewed = false;
    if (previews_drawn_) {
        out.preview = host.build_preview();
        previewed = out.preview.has_value();
        out.previews = host.preview_keys();
    } else {
        previewed = host.skip_preview_build();
    }
    // The preview's schematic or image shows in its row in the same pump, not at the next one.
    if (previewed)
        if (std::optional<std::vector<BrowserRow>> rows = host.take_browser_rows(directory)) deliver(std::move(*rows));
    return out;
}

}  // namespace velmar::velmar_client

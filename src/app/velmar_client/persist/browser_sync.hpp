#pragma once
// The pump's exchange between the persistence host and the dashboard browser: the host's rows
// and histories into the browser, the browser's commands and selection back to the host, and
// the preview the host built for the viewer to show. Frame thread, once a pump.
//
//   BrowserSync sync;
//   const BrowserSyncResult moved = sync.step(host, browser, directory);
//   for (PanelId panel : moved.focus) viewer.bring_forward(panel);
//   viewer.keep_previews(moved.previews);
//   if (moved.preview) viewer.install_preview(moved.preview->placement, moved.preview->key_hash);
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/velmar_client/persist/persist_host.hpp"
#include "dashboard/dashboard_browser/browser_row.hpp"

namespace velmar::dashboard_browser {
class Browser;
}
namespace velmar::dashboard_view {
struct BrowserPreview;
struct VersionRow;
}

namespace velmar::velmar_client {

struct BrowserSyncResult {
    bool rows = false;      // new rows or a history reached the browser: repaint it
    std::uint32_t requests = 0;  // how many of the browser's commands went to the host
    std::vector<PanelId> focus;  // panels already showing what the user asked to open
    std::optional<BuiltPreview> preview;
    std::vector<std::uint64_t> previews;  // the key hashes of the previews the viewer keeps
    // The rows handed to the browser, each dashboard's id and whether it is shared with the
    // organisation, for the access service to mirror.
    std::vector<std::pair<std::string, bool>> listed;
};

// The host's request for a browser command.
BrowserRequest browser_request_of(const dashboard_browser::BrowserCommand& command);

// The preview the browser shows now (its key once the selected row's is ready, and its width),
// for the viewer that records it; none while the browser lays out no preview.
std::optional<dashboard_view::BrowserPreview> shown_preview(const dashboard_browser::Browser& browser);

// The browser's history dialog rows: each version's author by display name with the avatar
// and photo the user directory knows; by id while there is no directory.
std::vector<dashboard_view::VersionRow> history_dialog_rows(std::vector<dashboard_persist::VersionInfo> versions,
                                                            const principals::Directory* directory);

class BrowserSync {
public:
    // `previews_drawn`: the viewer renders loaded previews into images. Without it a loaded
    // preview only gives its row the layout's schematic, and no row waits for an image.
    explicit BrowserSync(bool previews_drawn = true) : previews_drawn_(previews_drawn) {}
    BrowserSyncResult step(PersistHost& host, dashboard_browser::Browser& browser, const principals::Directory* directory);

private:
    bool previews_drawn_ = true;
    std::optional<bool> told_open_;
    std::uint64_t delivered_history_ = 0;
};

}  // namespace velmar::velmar_client

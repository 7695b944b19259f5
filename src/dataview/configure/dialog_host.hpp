#pragma once
// The host's side of the configure dialog: opening it on a pane (its table options and columns,
// its feed adapter's source, specification and the followed feed's fields), the frame's exchange
// of requests and replies with that pane's adapter, the chart preview on the host's worker pool,
// and applying the outcome to the pane. The data-view host owns one and routes the pane's
// Configure action here.
//
//   DialogHost host(fonts, pool, "Configure view");
//   on the pane's Configure:  host.open_on(pane, adapter);
//   each frame:  host.pump(adapter);  ... the dialog's layout, paint and input ...
//   on release:  host.apply(host.dialog().release(at), pane, adapter);
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "dataview/configure/configure_dialog.hpp"
#include "dataview/configure_model/preview.hpp"
#include "dataview/dataview_feed/feed_adapter.hpp"
#include "dataview/dataview_pane/pane.hpp"
#include "dataview/dataview_pane/pane_actions.hpp"

namespace velmar::configure {

inline constexpr std::string_view kFollowNotice =
    "This card follows a feed: what it computes \xE2\x80\x94 fields, aggregation, filter, limit \xE2\x80\x94 is the "
    "feed's, set in Studio \xE2\x80\xBA Wire. Its presentation is yours.";
inline constexpr std::string_view kFollowLink = "Open in Studio \xE2\x80\xBA Wire";

// What the host should do after an outcome besides what apply() did to the pane.
struct HostRequest {
    enum class Kind : std::uint8_t { kNone, kPublish, kOpenFeed };
    Kind kind = Kind::kNone;
    std::optional<dataview::DataViewSpec> spec;     // kPublish
    std::optional<dataview::FeedAddress> address;  // kOpenFeed
};

// The calendar day in UTC at `now`: the dialog's calendars open on it.
ui_dates::CivilDate utc_date_at(std::chrono::system_clock::time_point now);

// The source record of a pane's adapter, as the dialog opens on it.
configure_model::SourceRecord source_record_of(const dataview_feed::FeedAdapter& adapter);

class DialogHost {
public:
    // Without a pool the preview is built on the frame thread. `label` names the host in lines.
    DialogHost(FontSystem& fonts, std::shared_ptr<ui_shell::WorkerPool> pool, std::string label);
    // As above, its calendars opening on `today` rather than on today's date by the wall clock.
    DialogHost(FontSystem& fonts, std::shared_ptr<ui_shell::WorkerPool> pool, std::string label,
               ui_dates::CivilDate today);

    void open_on(const dataview_pane::DataViewPane& pane, dataview_feed::FeedAdapter& adapter);
    // As above with what the host knows of the view's feed (its card's feed notice and whether
    // the card menu's "Follow a feed…" asked for the dialog) in place of the adapter's own record.
    void open_on(const dataview_pane::DataViewPane& pane, dataview_feed::FeedAdapter& adapter,
                 configure_model::SourceRecord source);
    // Once a frame while the dialog has a target: preview results, the request and reply
    // exchange until both sides are quiet, the pending preview, and retirement when idle.
    void pump(dataview_feed::FeedAdapter& adapter);
    // Submit goes to the pane's adapter and table options; Publish and OpenFeed go back to the host.
    HostRequest apply(ConfigureOutcome outcome, dataview_pane::DataViewPane& pane,
                      dataview_feed::FeedAdapter& adapter);

    ConfigureDialog& dialog() { return dialog_; }
    const ConfigureDialog& dialog() const { return dialog_; }
    // A window's one dialog serves each of its views in turn: its lines name the one it edits.
    void set_label(std::string label) { label_ = std::move(label); }
    // Who queues the previews of the view being edited, and under which key.
    void set_preview_submit(std::string key, configure_model::PreviewRunner::Submit submit) {
        runner_.set_submit(std::move(key), std::move(submit));
    }

private:
    ConfigureDialog dialog_;
    std::string label_;
    configure_model::PreviewRunner runner_;
};

}  // namespace velmar::configure

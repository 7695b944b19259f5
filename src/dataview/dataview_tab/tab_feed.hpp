#pragma once
// What a data-view tab passes between its feed adapter and the rest of it: the pane's feed
// snapshot from the adapter's published state, the stored configuration the adapter stands for
// and the configuration applied to it, the feed's trouble for the status line, and the adapter
// key of each tab opened.
//
//   FeedAdapter adapter(next_adapter_key(instance_id));
//   apply_config(adapter, config.open(stored_text));
//   retire(pane.compose_status(build, feed_snapshot(adapter), names));
//   SharedText saved = config.encode(adapter.generation(), [&] { return config_snapshot(adapter); });
#include <string>
#include <string_view>

#include "dataview/dataview/spec/view_spec.hpp"
#include "dataview/dataview_feed/feed_adapter.hpp"
#include "dataview/dataview_pane/host/feed_notice.hpp"
#include "dataview/dataview_pane/host/tab_config.hpp"
#include "dataview/dataview_pane/status.hpp"

namespace velmar::dataview_pane {
class DataViewPane;
}

namespace velmar::dataview_tab {

using dataview_feed::FeedAdapter;

// "{instance id}@{n}", n counting every tab opened in this process from 1, so two tabs with the
// same instance id still differ at the hub.
std::string next_adapter_key(std::string_view instance_id);

dataview_pane::FeedSnapshot feed_snapshot(const FeedAdapter& adapter);

// The followed feed with its presentation, else the stored specification, else nothing.
dataview_pane::DvtabConfig config_snapshot(const FeedAdapter& adapter);
// A feed is opened; a specification is stored and requested, except that a card given the very
// specification it stores while following a feed is only detached from the feed, and that a
// specification of no data type is shown over empty data without a request.
void apply_config(FeedAdapter& adapter, const dataview_pane::DvtabConfig& config);

// The end or failure of the followed feed; nothing for a view of its own or a healthy feed.
dataview_pane::FeedFollow feed_follow(const FeedAdapter& adapter);

// The pane's per-view state names columns by their header labels: when the shown specification
// is replaced by one that relabels fields, the widths and pivot orders kept under the old labels
// move to the new ones. Returns whether anything was renamed.
bool carry_renamed_labels(dataview_pane::DataViewPane& pane, const dataview::DataViewSpec& before,
                          const dataview::DataViewSpec& after);

}  // namespace velmar::dataview_tab

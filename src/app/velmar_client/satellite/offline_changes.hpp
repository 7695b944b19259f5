#pragma once
// "Show changes" on the mock arm: the offline wire feeds keep a feed's last two fires already
// decoded, so the pair the Event window compares is read from them rather than from a hub
// transcript. The feed is the App's wire slot's, which the Studio's Wire section shows and the hub's
// feed menu counts. Frame thread only.
//
//   if (auto pair = offline_feed_changes(app, address)) event_window.show_changes(target, std::move(*pair));
#include <optional>

#include "app/velmar_client/satellite/inspected_model.hpp"

namespace velmar::dataview {
struct FeedAddress;
}

namespace velmar::velmar_client {

class App;

// The wire slot's offline feed's two retained fires, older first, as a decoded pair; none live or
// before it fired twice.
std::optional<PublicationPair> offline_feed_changes(App& app, const dataview::FeedAddress& address);

}  // namespace velmar::velmar_client

#pragma once
// The pump's two hand-overs with the Studio: the requests its sections left in the outbox become
// asks on the App's queue (the drains carry them out like any pane's), and what the rest of the
// client wants the Studio to show (an asset in Define, a feed in Wire, a seeded New Subscription
// form) goes onto its link queue, acted on at the Studio's next paint. Frame thread only.
//
//   take_studio_requests(*app.studio_outbox, asks);            // before the first ask drain
//   queue_studio_links(*app.studio_nav, std::move(commands));  // the wire step's hand-off
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "app/velmar_client/frame/asks.hpp"
#include "app/velmar_client/frame/wire_outcomes.hpp"

namespace velmar::velmar_client {

class App;
class StudioOut;
class StudioLinks;

// Moves every queued Studio request, in order, onto the ask queue; answers how many moved.
std::size_t take_studio_requests(StudioOut& outbox, AskQueue& asks);
void queue_studio_links(StudioLinks& links, std::vector<StudioCommand> commands);
void queue_open_in_define(StudioLinks& links, std::string_view asset_id);

// The root deck's page that holds the Studio; none without a deck or a Studio.
std::optional<std::uint64_t> studio_section(App& app);
// Turns the root deck to the Studio; false when there is none to turn to.
bool go_to_studio(App& app);

}  // namespace velmar::velmar_client

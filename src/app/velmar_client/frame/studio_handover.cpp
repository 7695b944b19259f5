/*
 * Converts Studio requests into pane asks and turns the client's wishes for the Studio into links
 * on its queue. Both directions move their payloads and keep the order they arrived in.
 * studio_section finds the page that go_to_studio turns to; queueing a link does not itself turn
 * the deck, so a caller that wants the Studio in view must do both.
 */
#include "app/velmar_client/frame/studio_handover.hpp"

#include <type_traits>
#include <utility>
#include <variant>

#include "agentdata/agentdata/records.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/studio/main_deck.hpp"
#include "app/velmar_client/studio/studio_host.hpp"
#include "app/velmar_client/studio/studio_out.hpp"

namespace velmar::velmar_client {

namespace {

// One overload for each request type, chosen by std::visit in take_studio_requests. A new
// alternative in StudioRequest needs its own overload or the visit does not compile.
PaneAsk ask_of(studio_request::ReviewWithAi request) {
    return ReviewWithAi{std::move(request.agent_id), std::move(request.agent_name)};
}
PaneAsk ask_of(studio_request::ShareAgent request) {
    return ShareAgent{std::move(request.agent_id), std::move(request.display_name)};
}
PaneAsk ask_of(studio_request::ShareAsset request) {
    return ShareView{std::move(request.handle), std::move(request.title), std::move(request.kind_id),
                     std::move(request.kind_label), std::move(request.icon)};
}
PaneAsk ask_of(studio_request::ShareSchema request) {
    return ShareSchema{std::move(request.schema), std::move(request.asset_id), std::move(request.asset_path)};
}
PaneAsk ask_of(studio_request::OpenInDefine request) {
    return OpenInDefine{std::move(request.schema), std::move(request.asset_id)};
}
PaneAsk ask_of(studio_request::DropSchema request) { return DropSchema{std::move(request.schema)}; }
PaneAsk ask_of(studio_request::ExportCsv request) {
    // The export reads only the result page; it keeps the whole prepared page alive through it.
    if (!request.rows) return ExportCsv{};
    // The page's address is taken before request.rows is moved from, because afterwards that
    // pointer is null. The returned shared_ptr points at the page but shares ownership of the
    // whole rows object.
    const agentdata::ResultPage* page = &request.rows->page;
    return ExportCsv{std::shared_ptr<const agentdata::ResultPage>(std::move(request.rows), page)};
}
PaneAsk ask_of(studio_request::ShowOnDashboard request) { return ShowOnDashboard{std::move(request.address)}; }

}  // namespace

// The requests are taken out of the outbox first, so a second call does not queue them again.
std::size_t take_studio_requests(StudioOut& outbox, AskQueue& asks) {
    std::vector<StudioRequest> taken = outbox.take();
    for (StudioRequest& request : taken)
        asks.push_back(std::visit([](auto& value) { return ask_of(std::move(value)); }, request));
    return taken.size();
}

void queue_studio_links(StudioLinks& links, std::vector<StudioCommand> commands) {
    for (StudioCommand& command : commands) {
        // The seed's strings and spec are moved into the offer, which is why the commands are
        // passed by value.
        if (auto* seed = std::get_if<SubscriptionSeed>(&command)) {
            wire::ViewOffer offer;
            offer.dashboard = std::move(seed->dashboard_title);
            offer.title = std::move(seed->name);
            offer.spec = std::move(seed->spec);
            offer.schedule_only = seed->flag;
            links.push(studio_link::SeedSubscription{std::move(offer)});
        } else {
            // A command that is not a seed must hold a feed address; std::get would throw for
            // another alternative.
            auto& address = std::get<dataview::FeedAddress>(command);
            links.push(studio_link::OpenInWire{std::move(address.channel), std::move(address.topic)});
        }
    }
}

void queue_open_in_define(StudioLinks& links, std::string_view asset_id) {
    links.push(studio_link::OpenInDefine{std::string(asset_id)});
}

std::optional<std::uint64_t> studio_section(App& app) {
    Deck* deck = root_deck(app);
    if (!deck) return std::nullopt;
    // Pages are numbered from 1; 0 is the dashboards.
    for (std::uint64_t index = 1; index <= deck->page_count(); ++index)
        if (dynamic_cast<StudioHost*>(&deck->page(index))) return index;
    // Reached when no page is a StudioHost. Otherwise the first match wins, so the result is at
    // least 1 and a caller can tell it from the dashboards' 0.
    return std::nullopt;
}

// The section is looked up on each call, so no page index is kept between calls.
bool go_to_studio(App& app) {
    const std::optional<std::uint64_t> section = studio_section(app);
    if (!section) return false;
    go_to_section(app, false, *section, "damage");
    return true;
}

}  // namespace velmar::velmar_client

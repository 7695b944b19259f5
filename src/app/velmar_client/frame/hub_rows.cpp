/*
 * Turns row picks and show asks into queued actions, and works through that queue once per run. A
 * run takes in new picks, settles the answer to an open publish prompt, then tries the queued
 * actions in order, keeping those that cannot go yet for the next run. The pending schedule id
 * links the runs: it is set when the prompt opens and cleared when its answer is taken, and until
 * then no second publish starts. The feed's two latest publications are looked up separately, from
 * the session's index and the store.
 */
#include "app/velmar_client/frame/hub_rows.hpp"

#include <utility>
#include <variant>

#include <fmt/format.h>

#include "app/velmar_client/studio/studio_out.hpp"
#include "base/quoted.hpp"
#include "hub/hub/feed_index.hpp"
#include "hub/hub/session.hpp"
#include "net/event_store/event_store.hpp"

namespace velmar::velmar_client {

std::optional<HubRowAction> parse_row_pick(std::string_view text) {
    std::optional<HubRowPick> pick = HubRowPick::parse(text);
    if (!pick) return std::nullopt;
    // The pick is a local, so its strings are moved out rather than copied.
    if (auto* publish = std::get_if<HubRowPick::Publish>(&pick->value))
        return HubRowAction{HubRowAction::Kind::kPublish, std::move(publish->name), {}};
    if (auto* show = std::get_if<HubRowPick::Show>(&pick->value))
        return HubRowAction{HubRowAction::Kind::kShow, {}, std::move(show->address)};
    // Reached once the other two kinds are ruled out; std::get throws on any other alternative, so
    // a new kind of pick needs its own test above.
    return HubRowAction{HubRowAction::Kind::kChanges, {}, std::move(std::get<HubRowPick::Changes>(pick->value).address)};
}

std::optional<PublicationPair> session_publications(const hub::HubSession& session,
                                                    const event_store::EventStore& store,
                                                    const dataview::FeedAddress& address) {
    auto found = hub::FeedIndex::pair(session, address.channel, address.topic);
    if (!found)
        if (const auto key = session.channel_key_for_name(address.channel))
            found = hub::FeedIndex::pair(session, *key, address.topic);
    if (!found || !found->first || !found->second) return std::nullopt;
    // The comparison decodes the runs as the store received them, not the transcript's summary.
    const auto publication = [&](const hub::TranscriptEvent& event) -> std::optional<Publication> {
        const event_store::NotificationWire* stored = store.channel_transcript.find({event.channel, event.id});
        if (stored == nullptr) return std::nullopt;
        // The run is copied out of the store, so the pair does not depend on the store's entry
        // staying in place.
        return Publication{.label = event.id,
                           .time_ms = event.time,
                           .run = std::make_shared<const event_store::NotificationWire>(*stored)};
    };
    std::optional<Publication> previous = publication(*found->first);
    std::optional<Publication> current = publication(*found->second);
    if (!previous || !current) return std::nullopt;
    return PublicationPair{.feed = address.topic, .previous = std::move(*previous), .current = std::move(*current)};
}

void HubRowActions::run(HubRowPorts& ports) {
    for (const std::string& pick : ports.take_row_picks()) {
        if (auto action = parse_row_pick(pick)) queue_.push_back(std::move(*action));
        else ports.say(fmt::format("[wire] hub row pick {} is not this host's spelling; dropped", velmar::quoted(pick)));
    }
    for (dataview::FeedAddress& address : ports.take_show_asks())
        queue_.push_back(HubRowAction{HubRowAction::Kind::kShow, {}, std::move(address)});
    // Comes before the queue, so an answer taken now frees the prompt for a waiting publish in the
    // same run. With A pending and B queued, confirming A requests A and can then open the prompt
    // for B.
    answer_publish(ports);

    // Collected apart from the queue so each action is tried once per run; pushed straight back, a
    // refused one would keep the loop going forever. Refused actions keep their order, but later
    // ones that can run overtake them.
    std::deque<HubRowAction> deferred;
    while (!queue_.empty()) {
        HubRowAction action = std::move(queue_.front());
        queue_.pop_front();
        if (!try_run(action, ports)) deferred.push_back(std::move(action));
    }
    queue_ = std::move(deferred);
    ports.land_dashboard_pick();
}

void HubRowActions::answer_publish(HubRowPorts& ports) {
    // With no publish pending the prompt's outcome is left untaken.
    if (!publish_pending_ || !ports.root_ready()) return;
    if (ports.title_ask_on_root() || ports.drop_pending()) {
        ports.say(fmt::format("[wire] publish now {}: the root dialog is another ask's this frame -- the confirm's "
                              "answer waits",
                              velmar::quoted(*publish_pending_)));
        return;
    }
    const auto button = ports.take_prompt_outcome();
    if (!button) return;
    const std::string id = *std::exchange(publish_pending_, std::nullopt);
    // Button 1 confirms; any other index cancels.
    if (*button == 1) {
        ports.say(fmt::format("[wire] publish now (the hub's row menu, confirmed): schedule {}", id));
        ports.request_publish_now(id);
    } else {
        ports.say(fmt::format("[wire] publish now {}: cancelled", velmar::quoted(id)));
    }
    ports.redraw(RedrawTarget::kRoot, "damage");
}

bool HubRowActions::try_run(const HubRowAction& action, HubRowPorts& ports) {
    // Holds back every kind, a changes action included.
    if (!ports.root_ready()) return false;
    if (action.kind == HubRowAction::Kind::kChanges) {
        // Never deferred: the answer is there now or it is not.
        if (auto pair = ports.feed_changes(action.address))
            ports.show_changes(action.address, std::move(*pair));
        else
            ports.say(fmt::format("[hub] Show changes: {} · {} needs two loaded publications", action.address.channel,
                                  action.address.topic));
        return true;
    }
    if (action.kind == HubRowAction::Kind::kPublish) {
        if (ports.title_ask_on_root() || ports.drop_pending() || publish_pending_ || ports.root_prompt_showing())
            return false;
        ports.open_publish_prompt(action.schedule_id);
        publish_pending_ = action.schedule_id;
        ports.redraw(RedrawTarget::kRoot, "damage");
        return true;
    }
    // A refused offer stays queued and is made again at the next run.
    if (!ports.offer_dashboard_pick(action.address)) return false;
    ports.redraw(RedrawTarget::kRoot, "damage");
    return true;
}

}  // namespace velmar::velmar_client

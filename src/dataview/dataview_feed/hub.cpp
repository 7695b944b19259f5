/*
 * Carries requests from many view adapters to one data service and one feed, and brings the
 * answers back to the views that asked. Draining empties an adapter's outboxes, checks its claim
 * on the request key and records who asked for what. Routing looks answers up in those records, by
 * service id or by feed address, and files them in an inbox per key, which delivery then empties
 * into the adapter. The records link these steps, so a request has to be drained before its answer
 * is routed; an answer that matches no record is counted and dropped.
 */
#include "dataview/dataview_feed/hub.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <unordered_map>
#include <vector>

#include "base/hash.hpp"
#include "base/log.hpp"
#include "base/overloaded.hpp"
#include "dataview/dataview_feed/feed_adapter.hpp"

namespace velmar::dataview_feed {

namespace {

constexpr std::string_view kTarget = "dataview_pane::hub";

std::uint32_t capped(std::size_t count) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

// Saturates instead of wrapping, so a long-running counter can't fall back to a small number. The
// sum is taken in 64 bits: 4294967290 plus 10 gives 4294967300, which is stored as 4294967295.
void add_capped(std::uint32_t& counter, std::size_t count) {
    const std::uint64_t sum = std::uint64_t{counter} + capped(count);
    counter = static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

namespace {

struct HashKeys {
    std::uint64_t first, second;
};

// Drawn from the system's random source at the first use in the process.
const HashKeys& hash_keys() {
    // A function-local static is initialised once, even under concurrent first calls. The keys
    // must then stay fixed, because a map whose hash changed would no longer find its own entries.
    static const HashKeys keys = [] {
        std::random_device source;
        // Two 32-bit draws make one 64-bit word, the first shifted into the high half or the low,
        // since the order of the two calls is left open; for random bits either will do.
        const auto word = [&] { return (std::uint64_t{source()} << 32) | source(); };
        return HashKeys{word(), word()};
    }();
    return keys;
}

}  // namespace

// Serves the maps keyed by std::string, which converts to a view here. Bucket order differs from
// one process to the next, so nothing may depend on the order in which these maps are walked.
std::size_t DataViewHub::SeededHash::operator()(std::string_view key) const noexcept {
    SipHasher13 hasher(hash_keys().first, hash_keys().second);
    hasher.write(key);
    return static_cast<std::size_t>(hasher.finish());
}

std::size_t DataViewHub::SeededHash::operator()(std::uint64_t key) const noexcept {
    SipHasher13 hasher(hash_keys().first, hash_keys().second);
    hasher.write_u64(key);
    return static_cast<std::size_t>(hasher.finish());
}

std::size_t DataViewHub::SeededHash::operator()(const FeedAddress& address) const noexcept {
    SipHasher13 hasher(hash_keys().first, hash_keys().second);
    // Lengths first, so that ("ab", "c") and ("a", "bc") hash apart.
    hasher.write_u64(address.channel.size());
    // The topic needs no length of its own: once the channel's length is known, the topic is
    // whatever follows.
    hasher.write(address.channel);
    hasher.write(address.topic);
    return static_cast<std::size_t>(hasher.finish());
}

// Ownership is decided by number, not by the adapter's address. The first adapter to claim
// "Desks@1" in a new hub is given id 1; another adapter under that key passes only if it carries
// the same id. After forget_view the key is free again and the next claim gets a fresh number, so
// an earlier holder's id no longer matches.
bool DataViewHub::claim(FeedAdapter& adapter) {
    const auto found = claims_.find(adapter.request_key());
    if (found != claims_.end()) return adapter.consumer_id() == found->second;
    const std::uint64_t id = ++last_consumer_id_;
    claims_.emplace(adapter.request_key(), id);
    adapter.set_consumer_id(id);
    return true;
}

// Counts each command of the batch but logs one line for the whole of it. Answering the refused
// adapter is left to the caller.
void DataViewHub::refuse(FeedAdapter& adapter, std::size_t count, std::string_view what) {
    add_capped(refused_, count);
    log::warn(kTarget, "dataview hub: view {} is another adapter's -- {} {} refused", adapter.request_key(), count,
              what);
}

void DataViewHub::drain_commands(velmar_dataview::DataServiceArm& arm, FeedAdapter& adapter) {
    // The outbox is emptied before any command is handled, so none is sent twice, and whatever an
    // adapter queues while being answered below waits for the next drain. An adapter with nothing
    // to send claims no key.
    std::vector<DataCommand> commands = std::exchange(adapter.data_outbox(), {});
    if (commands.empty()) return;
    if (!claim(adapter)) {
        refuse(adapter, commands.size(), "request(s)");
        // Without an answer the refused view would wait for its data and its catalogue forever.
        const std::string message = "the view's key " + adapter.request_key() + " belongs to another view";
        for (const DataCommand& command : commands) {
            if (command.is_cancel()) continue;
            // No service request exists for a refused command, so the answer carries the adapter's
            // own id and goes straight to the adapter, past the records and inboxes.
            const velmar_dataview::RequestId id{command.id};
            if (std::holds_alternative<DataCommand::Submit>(command.form)) {
                adapter.apply_reply(velmar_dataview::DataReply{velmar_dataview::DataReply::Failed{{message}, {}, {}}, id});
            } else {
                adapter.apply_event(velmar_dataview::DataViewEvent{velmar_dataview::DataViewEvent::Failed{message}, id});
            }
        }
        return;
    }
    for (DataCommand& command : commands) {
        ++forwarded_;
        forward(arm, adapter, command);
    }
}

void DataViewHub::forward(velmar_dataview::DataServiceArm& arm, FeedAdapter& adapter, DataCommand& command) {
    // Catalogue lookups share this record: the service's id leads back to the asking key and the
    // adapter's id. If the adapter's request 3 becomes service request 40, the entry is 40 ->
    // (key, 3), and route_replies uses it up with the first event.
    const auto ask = [&](ServiceId service) {
        catalogue_.insert_or_assign(service.value, CatalogueAsk{adapter.request_key(), command.id});
    };
    std::visit(Overloaded{
                   [&](DataCommand::Types&) { ask(arm.available_types()); },
                   [&](DataCommand::Fields& fields) { ask(arm.available_fields(fields.data_type)); },
                   [&](DataCommand::Properties& properties) { ask(arm.available_properties(properties.data_type)); },
                   [&](DataCommand::Roles& roles) { ask(arm.available_roles(roles.data_type)); },
                   [&](DataCommand::DefaultSpecs& defaults) {
                       ask(arm.default_specs(defaults.data_type, defaults.role));
                   },
                   [&](DataCommand::Values& values) { ask(arm.distinct_values(values.query, values.field)); },
                   [&](DataCommand::Submit& submit) {
                       const auto lane = lanes_.find(submit.lane);
                       if (lane != lanes_.end() && lane->second.owner != adapter.request_key()) {
                           add_capped(refused_, 1);
                           log::warn(kTarget, "dataview hub: lane {} belongs to another adapter -- submit refused",
                                     submit.lane);
                           return;
                       }
                       const Asked asked{arm.request_data(submit.lane, submit.spec), command.id};
                       if (lane != lanes_.end()) {
                           // A lane remembers two requests, so an answer already on its way when a
                           // newer submit goes out still finds its view. After service requests 7,
                           // 8 and 9 on one lane, 9 is current and 8 previous; a reply to 7 counts
                           // as unrouted.
                           lane->second.previous = lane->second.current;
                           lane->second.current = asked;
                       } else {
                           lanes_.emplace(submit.lane, Lane{adapter.request_key(), asked, std::nullopt});
                       }
                   },
                   [&](DataCommand::Cancel& cancel) {
                       arm.cancel(cancel.lane);
                       // With the lane gone, replies still under way for it match nothing and are
                       // counted as unrouted.
                       lanes_.erase(cancel.lane);
                   },
               },
               command.form);
}

void DataViewHub::drain_feed_commands(FeedHost& feed, FeedAdapter& adapter) {
    // Unfollows left by departed views go out first. Sent after a follow of the same address, such
    // an unfollow would cut off the view that had just subscribed.
    flush_unfollows(feed);
    std::vector<FeedCommand> commands = std::exchange(adapter.feed_outbox(), {});
    if (commands.empty()) return;
    if (!claim(adapter)) {
        refuse(adapter, commands.size(), "feed request(s)");
        return;
    }
    for (const FeedCommand& command : commands) {
        ++forwarded_;
        if (command.kind == FeedCommand::Kind::kFollow) {
            auto& subscribers = subscriptions_[command.address];
            // A key is listed once per address, so a repeated follow brings no duplicate updates
            // and one unfollow is enough to release it. The follow itself is passed to the feed
            // each time.
            if (std::find(subscribers.begin(), subscribers.end(), adapter.request_key()) == subscribers.end())
                subscribers.push_back(adapter.request_key());
            feed.follow(command.address);
        } else if (release_feed(command.address, adapter.request_key())) {
            feed.unfollow(command.address);
        }
    }
}

// An address whose last subscriber leaves is erased, so no empty list stays in the map; route_feed
// relies on that when it takes the last element. An unknown address gives false, and no unfollow
// is sent for it.
bool DataViewHub::release_feed(const FeedAddress& address, std::string_view request_key) {
    const auto found = subscriptions_.find(address);
    if (found == subscriptions_.end()) return false;
    std::erase(found->second, request_key);
    if (!found->second.empty()) return false;
    subscriptions_.erase(found);
    return true;
}

void DataViewHub::route_replies(velmar_dataview::DataServiceArm& arm) {
    for (velmar_dataview::DataViewEvent& event : arm.take_events()) {
        const auto found = catalogue_.find(event.id.value);
        if (found == catalogue_.end()) {
            ++unrouted_;
            continue;
        }
        CatalogueAsk asked = std::move(found->second);
        // A catalogue request gets one event. A second one with the same id finds no entry and is
        // counted as unrouted.
        catalogue_.erase(found);
        event.id = ServiceId{asked.adapter};
        inboxes_[asked.request_key].events.push_back(std::move(event));
    }
    std::vector<velmar_dataview::DataReply> replies = arm.take_replies();
    if (replies.empty()) return;
    // The lanes by the service request a reply names, indexed once a drain: a start-up of many
    // dashboards lands thousands of replies over thousands of lanes, and a scan a reply was
    // quadratic. The first lane to name a request claims it, as a scan in the same order would.
    std::unordered_map<std::uint64_t, decltype(lanes_)::iterator> by_service;
    // Each lane adds at most two entries, its current and its previous request, so the index
    // doesn't rehash while it fills.
    by_service.reserve(lanes_.size() * 2);
    for (auto at = lanes_.begin(); at != lanes_.end(); ++at) {
        by_service.try_emplace(at->second.current.service.value, at);
        if (at->second.previous) by_service.try_emplace(at->second.previous->service.value, at);
    }
    for (velmar_dataview::DataReply& reply : replies) {
        const auto indexed = by_service.find(reply.id.value);
        if (indexed == by_service.end()) {
            ++unrouted_;
            continue;
        }
        const auto lane = indexed->second;
        Lane& matched = lane->second;
        // Copied, because a failed reply erases the lane, and its owner string with it, before the
        // inbox is looked up.
        std::string owner = matched.owner;
        // A good reply to the current request leaves lane and index as they are, so later replies
        // under the same id still arrive. With current 41 -> 4 and previous 40 -> 3, reply 41
        // reaches the adapter as 4, again and again until it fails or the lane moves on.
        if (matched.current.service == reply.id) {
            reply.id = ServiceId{matched.current.adapter};
            if (reply.failed()) {
                // The lane goes: neither of its requests finds it again.
                if (matched.previous) by_service.erase(matched.previous->service.value);
                // The index holds iterators into lanes_, so its entries must go along with the
                // lane. Erasing from an unordered_map leaves iterators to other elements valid, so
                // the rest of the index still holds.
                by_service.erase(indexed);
                lanes_.erase(lane);
            }
        } else {
            // An id that isn't the current one was indexed from previous, so the optional is set
            // here. A superseded request gets one reply, good or failed, and is then forgotten
            // while the current one stays.
            reply.id = ServiceId{matched.previous->adapter};
            matched.previous.reset();
            by_service.erase(indexed);
        }
        inboxes_[owner].replies.push_back(std::move(reply));
    }
}

void DataViewHub::route_feed(FeedHost& feed) {
    flush_unfollows(feed);
    for (FeedUpdate& update : feed.take_updates()) {
        const auto found = subscriptions_.find(update.address());
        if (found == subscriptions_.end()) {
            ++unrouted_;
            continue;
        }
        const std::vector<std::string>& subscribers = found->second;
        // All subscribers but the last get a copy and the last gets the original: three
        // subscribers cost two copies, one costs none.
        for (std::size_t index = 0; index + 1 < subscribers.size(); ++index)
            inboxes_[subscribers[index]].feed_updates.push_back(update);
        inboxes_[subscribers.back()].feed_updates.push_back(std::move(update));
    }
}

bool DataViewHub::deliver(FeedAdapter& adapter) {
    const auto found = inboxes_.find(adapter.request_key());
    if (found == inboxes_.end()) return false;
    // Taken out of the map before any handler runs, so the key no longer counts as waiting. The
    // handlers run as events, replies, then feed updates, and `|=` doesn't short-circuit, so a
    // reported change skips none of them.
    Inbox inbox = std::move(found->second);
    inboxes_.erase(found);
    bool changed = false;
    for (auto& event : inbox.events) changed |= adapter.apply_event(std::move(event));
    for (auto& reply : inbox.replies) changed |= adapter.apply_reply(std::move(reply));
    for (auto& update : inbox.feed_updates) changed |= adapter.apply_feed_update(std::move(update));
    return changed;
}

// The lanes must be cancelled before forget_view, which drops records without telling the arm. The
// arm hears of a lane only if the hub still had it on record.
void DataViewHub::retire_view(velmar_dataview::DataServiceArm& arm, std::string_view request_key) {
    for (const std::string& lane : {std::string(request_key), preview_key_of(request_key)}) {
        if (lanes_.erase(lane) > 0) arm.cancel(lane);
    }
    forget_view(request_key);
}

void DataViewHub::forget_view(std::string_view request_key) {
    // An own copy, which outlives the entries erased below even if request_key views a string
    // inside one of them.
    const std::string key(request_key);
    inboxes_.erase(key);
    claims_.erase(key);
    std::erase_if(catalogue_, [&key](const auto& entry) { return entry.second.request_key == key; });
    std::erase_if(lanes_, [&key](const auto& entry) { return entry.second.owner == key; });
    // Addresses are collected first because release_feed may erase from subscriptions_, which
    // would invalidate the iterator of a loop still walking it.
    std::vector<FeedAddress> followed;
    for (const auto& [address, subscribers] : subscriptions_)
        if (std::find(subscribers.begin(), subscribers.end(), key) != subscribers.end()) followed.push_back(address);
    for (const FeedAddress& address : followed)
        if (release_feed(address, key)) pending_unfollows_.push_back(address);
}

// Calling this with nothing pending does nothing, so it can run at several points of a pump. Each
// unfollow sent counts as forwarded, like a drained command.
void DataViewHub::flush_unfollows(FeedHost& feed) {
    for (const FeedAddress& address : std::exchange(pending_unfollows_, {})) {
        ++forwarded_;
        feed.unfollow(address);
    }
}

}  // namespace velmar::dataview_feed

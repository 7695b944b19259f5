/*
 * WireModel turns the pane's intents into queued requests and takes in new lists from outside.
 * Changes go through bump, which raises one content counter together with changed; setters that
 * can compare return early on equal input so the pane does not rebuild for nothing. An id stays
 * busy until clear_busy removes it or a new listing no longer holds it.
 */
#include "feeds/wire/wire_model.hpp"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace velmar::wire {

bool WireModel::on_event(WireIntent intent) {
    // The intent is held by value, so the handlers may move strings and forms out of it. Being
    // local to a member function, this struct may also call the private bump.
    struct Apply {
        WireModel& model;
        // A selection changes nothing in the model; it only counts as handled.
        bool operator()(WireIntent::Select&) const { return true; }
        bool operator()(WireIntent::CancelSchedule& cancel) const {
            model.cancel_schedule(std::move(cancel.id));
            return true;
        }
        bool operator()(WireIntent::PublishNow& publish) const {
            model.request_publish_now(std::move(publish.id));
            return true;
        }
        bool operator()(WireIntent::CreateSignal& create) const {
            model.requests.push_back({WireRequest::CreateSignal{std::move(create.form)}});
            return true;
        }
        bool operator()(WireIntent::CreateSubscription& create) const {
            model.requests.push_back({WireRequest::CreateSubscription{std::move(create.form)}});
            return true;
        }
        bool operator()(WireIntent::ShowOnDashboard&) const { return false; }
        bool operator()(WireIntent::DismissNotice& dismiss) const {
            if (dismiss.index < model.notices.size()) {
                model.notices.erase(model.notices.begin() + static_cast<std::ptrdiff_t>(dismiss.index));
                model.bump(model.notices_gen);
            }
            return true;
        }
        bool operator()(WireIntent::Refresh&) const {
            model.requests.push_back({WireRequest::Refresh{}});
            return true;
        }
    };
    return std::visit(Apply{*this}, intent.value);
}

void WireModel::request_publish_now(std::string id) {
    // The id is marked before it is moved into the request, as it is empty or unspecified
    // afterwards. An id that is already busy still queues another request.
    mark_busy(id);
    requests.push_back({WireRequest::PublishNow{std::move(id)}});
}

void WireModel::cancel_schedule(std::string id) {
    mark_busy(id);
    requests.push_back({WireRequest::CancelSchedule{std::move(id)}});
}

void WireModel::mark_busy(std::string_view id) {
    if (std::ranges::find(busy, id) != busy.end()) return;
    busy.emplace_back(id);
    bump(busy_gen);
}

bool WireModel::clear_busy(std::string_view id) {
    if (std::erase(busy, id) == 0) return false;
    bump(busy_gen);
    return true;
}

void WireModel::push_notice(WireNotice::Level level, std::string text) {
    // Clearing information notices before the trim keeps them from pushing out an error: with i1,
    // e1, e2 and e3 held, adding e4 removes i1 and keeps all four errors.
    std::erase_if(notices, [](const WireNotice& notice) { return notice.level == WireNotice::Level::kInfo; });
    notices.push_back({std::move(text), level});
    if (notices.size() > kMaxNotices)
        notices.erase(notices.begin(), notices.end() - static_cast<std::ptrdiff_t>(kMaxNotices));
    bump(notices_gen);
}

void WireModel::set_rows(ChannelLabels labels) {
    // The labels are a vector, so the same pairs in another order count as a change.
    if (labels == channel_labels) return;
    channel_labels = std::move(labels);
    bump(inputs_gen);
}

void WireModel::apply(std::vector<ViewOffer> offers) {
    if (offers == views) return;
    views = std::move(offers);
    bump(inputs_gen);
}

void WireModel::append(std::vector<ViewOffer> offers) {
    if (offers.empty()) return;
    views.insert(views.end(), std::make_move_iterator(offers.begin()), std::make_move_iterator(offers.end()));
    bump(inputs_gen);
}

void WireModel::replace(std::size_t first, std::vector<ViewOffer> offers) {
    // The range must lie within the offers held, since replace overwrites in place and never grows
    // the list.
    assert(first + offers.size() <= views.size() && "a replacement stands within the offers held");
    bool moved = false;
    for (std::size_t offer = 0; offer < offers.size(); ++offer) {
        ViewOffer& held = views[first + offer];
        if (held == offers[offer]) continue;
        held = std::move(offers[offer]);
        moved = true;
    }
    // One bump covers the whole range, however many offers differed.
    if (moved) bump(inputs_gen);
}

void WireModel::replace_key(std::unordered_map<std::string, std::string> labels) {
    if (labels == next_runs) return;
    next_runs = std::move(labels);
    bump(next_runs_gen);
}

void WireModel::replace_entries(std::vector<FeedEntry> listed) {
    // The new entries go in first, because the pruning below looks ids up through find. There is
    // no equality check, so entries_gen rises on each call.
    entries = std::move(listed);
    const std::size_t before = busy.size();
    std::erase_if(busy, [this](const std::string& id) { return find(id) == nullptr; });
    if (busy.size() != before) bump(busy_gen);
    bump(entries_gen);
}

// The pointer refers into entries and is good only until the list is next replaced.
const FeedEntry* WireModel::find(std::string_view id) const {
    const auto found = std::ranges::find(entries, id, &FeedEntry::id);
    return found == entries.end() ? nullptr : &*found;
}

}  // namespace velmar::wire

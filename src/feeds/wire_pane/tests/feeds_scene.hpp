/*
 * Builds the same fixed world on every call and returns it by value, so a test can change its copy
 * without touching another's. The model is put together from entries made by one helper, which
 * gives the non-signal feeds the same data view that the model also offers for publishing. Owner
 * numbers tie the entries to the directory's users.
 */
#pragma once
// A small feeds world for the pane's tests: three subscriptions (one failing, one with a request
// in flight), two signals, channel labels, owners in a directory and a data view to publish.
#include <string>
#include <vector>

#include "access/principals/directory.hpp"
#include "feeds/wire/wire_model.hpp"

namespace velmar::wire_pane::feeds_scene {

inline dataview::DataViewSpec positions_view() {
    return *dataview::DataViewSpec::from_json(
        R"({"name":"Positions by strategy","dataSpec":{"type":"Position"},)"
        R"("rowGroupings":[{"id":"Position.strategy","name":"Strategy"}],"columnGroupings":[],)"
        R"("columns":[{"id":"Position.exposure","name":"Exposure"}],"pivotColumns":[]})");
}

inline feed_service::FeedEntry feed(std::string id, std::string channel, std::string topic,
                                    feed_service::FeedSchedule schedule, feed_service::FeedStatus status,
                                    std::optional<std::uint32_t> owner, bool signal = false) {
    feed_service::FeedEntry entry;
    entry.id = std::move(id);
    entry.address = dataview::FeedAddress::make(channel, topic);
    entry.schedule = std::move(schedule);
    entry.status = std::move(status);
    entry.owner = owner;
    entry.signal = signal;
    // A signal keeps an empty spec; the other feeds, the failing one included, carry the view.
    if (!signal) entry.spec = positions_view();
    return entry;
}

inline wire::WireModel model() {
    using feed_service::FeedSchedule;
    using feed_service::FeedStatus;
    wire::WireModel model;
    model.set_rows({{"ch-risk", "Risk desk"}, {"ch-ops", "Operations"}});
    model.apply({wire::ViewOffer{"Morning book", "Positions", positions_view(), false, false, 0}});
    // Built ahead of the list because feed() takes no description; it is moved into fourth place
    // below.
    feed_service::FeedEntry report =
        feed("s4", "ch-ops", "morning-report", {FeedSchedule::Cron{"0 0 7 ? * MON-FRI"}}, {FeedStatus::Ok{}}, 7, true);
    report.description = "Kick off the morning report and post it to the desk";
    // Edge cases sit among the plain entries: ch-unlabelled has no row above, s3 has no owner, s5
    // has an empty topic and owner 42, whom directory() does not list. The golden test presses the
    // third row and expects s3, so keep the order.
    model.replace_entries({
        feed("s1", "ch-risk", "positions", {FeedSchedule::Live{}}, {FeedStatus::Ok{}}, 7),
        feed("s2", "ch-risk", "exposure", {FeedSchedule::Cron{"0 0/5 * * * ?"}}, {FeedStatus::Pending{}}, 9),
        feed("s3", "ch-unlabelled", "pnl", {FeedSchedule::Cron{"0 0 9 * * ?"}},
             {FeedStatus::Error{"the data view's type PnlDaily is unknown"}}, std::nullopt),
        std::move(report),
        feed("s5", "ch-risk", "", {FeedSchedule::Cron{"0 0 * * * ?"}}, {FeedStatus::Pending{}}, 42, true),
    });
    model.mark_busy("s2");
    // s1 gets an empty label while s3, s4 and s5 get none at all, so both forms occur.
    model.replace_key({{"s2", "in 4 min"}, {"s1", ""}});
    model.connection = 1;
    ++model.connection_gen;
    return model;
}

inline principals::Directory directory() {
    principals::Directory people;
    principals::User ana{principals::PrincipalId::user("ana@example.com"), "ana", 7, "Ana Lindqvist",
                         principals::PhotoState::kAbsent};
    principals::User bo{principals::PrincipalId::user("bo@example.com"), "bo", 9, "Bo Chen",
                        principals::PhotoState::kAbsent};
    people.apply(principals::UsersAnswer{{ana, bo}});
    return people;
}

}  // namespace velmar::wire_pane::feeds_scene

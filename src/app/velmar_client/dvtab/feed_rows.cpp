/*
 * Turns listed feeds into display rows, and those rows into the catalogue that the configure
 * dialogs choose from. Neither function keeps state: the first reads the records and the
 * directory, and the second works from finished rows. A record skipped while building rows
 * therefore never becomes a choice either.
 */
#include "app/velmar_client/dvtab/feed_rows.hpp"

#include <algorithm>

#include "access/principals/directory.hpp"
#include "feeds/feed_service/feed_summary.hpp"

namespace velmar::velmar_client {

std::vector<FeedListRow> feed_list_rows(std::span<const FeedListRecord> records,
                                        const principals::Directory& directory) {
    std::vector<FeedListRow> rows;
    for (const FeedListRecord& record : records) {
        const feed_service::FeedEntry& entry = record.entry;
        // The spec test also guards the dereferences of `entry.spec` further down, so it has to
        // stay ahead of them.
        if (record.excluded || !entry.spec) continue;
        FeedListRow row;
        row.channel = entry.address.channel;
        row.topic = entry.address.topic;
        // A feed with no owner id and an id the directory doesn't find both end as null, and both
        // show the dash.
        const principals::User* owner = entry.owner ? directory.entry_by_id(*entry.owner) : nullptr;
        row.owner = owner ? owner->name : "\u2014";
        row.schedule = feed_service::schedule_label(entry.schedule);
        if (record.ended) {
            row.end_notice = dataview_pane::feed_ended_notice(*record.ended);
            row.status = "ended";
        } else {
            row.status = row.schedule;
        }
        row.view_name = entry.spec->name;
        row.view_summary = feed_service::dataview_summary_line(*entry.spec);
        row.view = entry.spec;
        rows.push_back(std::move(row));
    }
    return rows;
}

configure_model::FeedCatalogue feed_choices(std::span<const FeedListRow> rows,
                                            std::span<const std::pair<std::string, std::string>> channel_labels) {
    configure_model::FeedCatalogue choices;
    const auto add_channel = [&](const std::string& id, const std::string& name) {
        // The first name given for an id wins. With the label ("a", "Alpha"), a later row on
        // channel "a" adds nothing and the channel stays "Alpha".
        if (std::ranges::none_of(choices.channels, [&](const configure_model::FeedChannel& c) { return c.id == id; }))
            choices.channels.push_back({id, name});
    };
    for (const auto& [id, label] : channel_labels) add_channel(id, label);
    for (const FeedListRow& row : rows) {
        add_channel(row.channel, row.channel);
        configure_model::FeedCatalogueEntry entry;
        entry.channel_id = row.channel;
        entry.topic = row.topic;
        // An absent summary or name becomes an empty string here, so the entry no longer tells
        // absent from empty.
        entry.summary = row.view_summary.value_or("");
        entry.publishes = row.view_name.value_or("");
        entry.owner = row.owner;
        entry.ended = row.end_notice;
        entry.spec = row.view;
        choices.entries.push_back(std::move(entry));
    }
    return choices;
}

}  // namespace velmar::velmar_client

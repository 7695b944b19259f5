/*
 * Finds feeds and channels by scanning in catalogue order, so the first match wins; a found entry
 * points into `entries` and goes stale when that vector changes.
 */
#include "dataview/configure_model/feed_catalogue.hpp"

namespace velmar::configure_model {

const FeedCatalogueEntry* FeedCatalogue::find(const FeedAddress& address) const {
    for (const FeedCatalogueEntry& entry : entries)
        if (entry.channel_id == address.channel && entry.topic == address.topic) return &entry;
    return nullptr;
}

std::string FeedCatalogue::channel_name(const std::string& id) const {
    for (const FeedChannel& channel : channels)
        if (channel.id == id) return channel.name;
    return id;
}

}  // namespace velmar::configure_model

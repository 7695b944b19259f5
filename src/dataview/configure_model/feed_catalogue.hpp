#pragma once
// The catalogue of published feeds as the configure dialog offers it: the channels in catalogue
// order and every feed published to them, with what its detail box shows and, when known, the
// specification of the view it publishes (adopted when the user picks the feed).
//   if (const FeedCatalogueEntry* entry = catalogue.find(address); entry && entry->spec) adopt(*entry->spec);
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dataview/dataview/spec/view_spec.hpp"

namespace velmar::configure_model {

using dataview::FeedAddress;

struct FeedChannel {
    std::string id;
    std::string name;
    friend bool operator==(const FeedChannel&, const FeedChannel&) = default;
};

struct FeedCatalogueEntry {
    std::string channel_id;
    std::string topic;
    std::string summary;
    std::string publishes;
    std::string owner;  // may be empty
    std::optional<std::string> qualifier;
    std::optional<std::string> shape;
    std::optional<std::string> latest;
    std::optional<std::string> readers;
    std::optional<std::string> ended;  // present once the feed has ended: how it ended
    std::optional<dataview::DataViewSpec> spec;

    FeedAddress address() const { return FeedAddress{channel_id, topic}; }
    friend bool operator==(const FeedCatalogueEntry&, const FeedCatalogueEntry&) = default;
};

struct FeedCatalogue {
    std::vector<FeedChannel> channels;
    std::vector<FeedCatalogueEntry> entries;

    // The first entry with the address's channel and topic.
    const FeedCatalogueEntry* find(const FeedAddress& address) const;
    // The channel's listed name; an unlisted id stands for itself.
    std::string channel_name(const std::string& id) const;
    friend bool operator==(const FeedCatalogue&, const FeedCatalogue&) = default;
};

}  // namespace velmar::configure_model

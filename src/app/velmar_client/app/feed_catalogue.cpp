/*
 * Answers name lookups by linear search over lists that each refresh replaces whole.
 */
#include "app/velmar_client/app/feed_catalogue.hpp"

#include <algorithm>

namespace velmar::velmar_client {

FeedCatalogue::Names FeedCatalogue::lookup(const dataview::FeedAddress& source) const {
    Names names;
    // The searches are independent: a listed channel with an unknown topic gets a label but no
    // description.
    const auto label = std::find_if(lists_.labels.begin(), lists_.labels.end(),
                                    [&](const auto& pair) { return pair.first == source.channel; });
    if (label != lists_.labels.end()) names.label = label->second;
    const auto entry = std::find_if(lists_.entries.begin(), lists_.entries.end(), [&](const CatalogueEntry& e) {
        return e.channel == source.channel && e.topic == source.topic;
    });
    if (entry != lists_.entries.end()) names.description = entry->description;
    return names;
}

void FeedCatalogue::refresh(CatalogueLists lists) {
    ++revision_;
    // A reference from choices() stays valid but now reads the new contents.
    lists_ = std::move(lists);
}

}  // namespace velmar::velmar_client

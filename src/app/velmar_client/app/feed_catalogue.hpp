#pragma once
// The App's index of the live feeds the wire slot knows, shared by the data-view tabs that show
// a feed: a label per channel and a description per (channel, topic). The pump refreshes it when
// the wire model or the landing context moves. Beside the names it keeps the feed choices the
// configure dialogs offer: the listed channels and each published data view's row.
//
//   catalogue.refresh({labels, entries, choices});   // the pump, on a change
//   const FeedCatalogue::Names names = catalogue.lookup(tab_source);
//   dialog.feeds_changed(catalogue.choices());
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dataview/configure_model/feed_catalogue.hpp"
#include "dataview/dataview/spec/view_spec.hpp"

namespace velmar::velmar_client {

struct CatalogueEntry {
    std::string channel;
    std::string topic;
    std::string label;
    std::string description;
};

struct CatalogueLists {
    std::vector<std::pair<std::string, std::string>> labels;  // (channel, label)
    std::vector<CatalogueEntry> entries;
    configure_model::FeedCatalogue choices;  // what the configure dialogs' Source offers
};

class FeedCatalogue {
public:
    struct Names {
        std::optional<std::string> label;
        std::optional<std::string> description;
    };
    // The first matching label and entry; copies.
    Names lookup(const dataview::FeedAddress& source) const;
    // Replaces both lists; every refresh counts, even one that changes nothing.
    void refresh(CatalogueLists lists);
    std::uint64_t revision() const noexcept { return revision_; }
    const configure_model::FeedCatalogue& choices() const noexcept { return lists_.choices; }

private:
    CatalogueLists lists_;
    std::uint64_t revision_ = 0;
};

}  // namespace velmar::velmar_client

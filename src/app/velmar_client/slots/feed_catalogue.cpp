/*
 * Answers a feed's label and description from two lists that are replaced together, and turns a
 * dashboard listing into styled text lines.
 */
#include "app/velmar_client/slots/feed_catalogue.hpp"

#include <algorithm>

namespace velmar::velmar_client {

// The two searches are independent: a channel can have a label while its topic has no description,
// and the other way round. The label comes from the channel list, not from the entry's own
// `label`.
FeedCatalogue::Names FeedCatalogue::lookup(const dataview::FeedAddress& source) const {
    Names names;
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
    lists_ = std::move(lists);
}

std::vector<DockedLine> docked_browser_lines(const std::vector<std::pair<std::string, std::string>>& rows,
                                             std::uint32_t colour) {
    // Swaps the alpha byte and keeps the colour: 0xFF203040 becomes 0xAA203040.
    const std::uint32_t secondary = (colour & 0x00FFFFFFu) | 0xAA000000u;
    std::vector<DockedLine> lines;
    lines.push_back({"Docked browser (prototype -- the drawer [B] is the live surface)", 11.0f, 18.0f, secondary});
    // The hint follows the heading, so an empty listing gives two lines and three rows give seven.
    if (rows.empty()) lines.push_back({"no listing yet: open the drawer [B] once, then spawn again", 11.0f, 18.0f, secondary});
    for (const auto& [name, detail] : rows) {
        lines.push_back({name, 13.0f, 18.0f, colour});
        lines.push_back({detail, 11.0f, 18.0f, secondary});
    }
    return lines;
}

}  // namespace velmar::velmar_client

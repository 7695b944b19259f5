#pragma once
// The App's index of the live feeds the wire slot knows, shared by the data-view tabs that show
// a feed: a label per channel and a description per (channel, topic). The pump refreshes it when
// the wire model or the landing context moves. Beside it, the docked browser's text: the last
// dashboard listing as plain lines.
//
//   catalogue.refresh({labels, entries});            // the pump, on a change
//   const FeedCatalogue::Names names = catalogue.lookup(tab_source);
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

private:
    CatalogueLists lists_;
    std::uint64_t revision_ = 0;
};

struct DockedLine {
    std::string text;
    float size = 11.0f;
    float line_height = 18.0f;
    std::uint32_t colour = 0;  // 0xAARRGGBB
};

// The prototype docked browser: a heading, a hint while there is no listing, then each row's
// dashboard name and detail line. Secondary lines take the colour with alpha 0xAA.
std::vector<DockedLine> docked_browser_lines(const std::vector<std::pair<std::string, std::string>>& rows,
                                             std::uint32_t colour);

}  // namespace velmar::velmar_client

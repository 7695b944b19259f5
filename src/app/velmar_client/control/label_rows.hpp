#pragma once
// A tab that shows a fixed list of one-line texts, a row each, from 16 px inside its top-left
// corner: the docked browser's lines, the text of a tile that stands in for a dashboard. Rows
// below the tab's bottom are not drawn.
//
//   LabelRows rows(std::vector<std::string>{"No listing yet"}, 13.0f, 18.0f, 0xFF8A8F98, 22.0f, fonts);
//   rows.set_rect({x, y, w, h});
//   rows.draw(labels);   // the sink's label list
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/velmar_client/persist/docked_browser.hpp"
#include "paint/ui_paint/label.hpp"
#include "ui/tabpane/component.hpp"

namespace velmar::velmar_client {

class LabelRows final : public tabpane::Component {
public:
    LabelRows(std::span<const std::string> texts, float font_size, float line_height, std::uint32_t colour,
              float row_height, tabpane::FontSystem& fonts);
    // Each line with its own size and colour.
    LabelRows(std::span<const DockedLine> lines, float row_height, tabpane::FontSystem& fonts);

    void set_rect(tabpane::Rect rect) override { rect_ = rect; }
    void paint(tabpane::Painter&, tabpane::Records& records, tabpane::Rect, tabpane::FontSystem&) override {
        draw(records.labels);
    }
    void refit_labels(tabpane::FontSystem& fonts) override;
    std::optional<tabpane::Description> describe() const override { return std::nullopt; }
    // The rows never change: the tab stands still and its dashboard can tell it did not move.
    bool is_animating() const override { return false; }
    std::optional<std::uint64_t> signature() const override { return 0; }

    // Places each row's label and appends it to `labels`, stopping at the first row whose top
    // lies below the bottom edge.
    void draw(tabpane::LabelList& labels);

    const std::vector<ui_paint::Label>& labels() const { return labels_; }

private:
    std::vector<ui_paint::Label> labels_;
    tabpane::Rect rect_{};
    float row_height_ = 0.0f;
};

}  // namespace velmar::velmar_client

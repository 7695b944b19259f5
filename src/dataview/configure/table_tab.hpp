#pragma once
// The configure dialog's Table tab: how the view's table is drawn, not the specification. Row
// shading, row and column lines and fitting the grouping column are check boxes; "Freeze
// columns through" and, for a view fed by a live feed, "Expand to" are lists. The dialog keeps
// the settings, hands them over at every sync and applies each event the tab reports.
//
//   tab.set_columns(names);  tab.sync_settings(options);  tab.set_expand(value);
//   each frame:  tab.rect = page;  tab.layout(fonts);  tab.paint(sink, colours, e);
//   if (auto event = tab.press(at)) apply(*event);  if (auto event = tab.click(at)) apply(*event);
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dataview/configure/option_list.hpp"
#include "dataview/dataview_pane/table_options.hpp"

namespace velmar::configure {

// The level the tree opens to: not offered (the view has no live feed), as delivered, or a level.
struct ExpandValue {
    enum class Kind : std::uint8_t { kNotAvailable, kAsDelivered, kLevel };
    Kind kind = Kind::kNotAvailable;
    std::uint64_t level = 0;  // read for kLevel only
    // As-delivered values are equal whatever their level.
    friend bool operator==(const ExpandValue& a, const ExpandValue& b) {
        return a.kind == b.kind && (a.kind != Kind::kLevel || a.level == b.level);
    }
};

struct TablePaneEvent {
    enum class Setting : std::uint8_t { kRowShading, kRowLines, kColumnLines, kFit, kFrozen, kExpand };
    Setting setting = Setting::kRowShading;
    bool on = false;          // the check boxes
    std::uint64_t frozen = 0;  // kFrozen: leading columns, 0 none
    ExpandValue expand{};      // kExpand
};

// "Collapse", "1 level", "{} levels".
std::string expand_label(std::uint64_t level);

class TablePane {
public:
    TablePane();

    Rect rect{0.0f, 0.0f, 900.0f, 600.0f};
    Rect dialog_rect{0.0f, 0.0f, 1280.0f, 800.0f};
    ConfigMetrics look{};

    void set_columns(std::vector<std::string> names);
    void sync_settings(const dataview_pane::TableOptions& options);
    void set_expand(ExpandValue value);

    void layout(FontSystem& fonts);
    void paint(ui_paint::PaintSink& sink, const ConfigColours& colours, float opacity) const;
    void paint_lists(ui_paint::PaintSink& sink, const ConfigColours& colours) const;

    std::optional<TablePaneEvent> press(Point at, FontSystem& fonts);
    std::optional<TablePaneEvent> click(Point at);
    bool hover(Point at, FontSystem& fonts);
    bool wheel(Point at, float delta);
    // Advances each open list's animation; true while one still moves.
    bool tick(float dt) { return freeze_.tick(dt) | expand_.tick(dt); }
    bool close_lists();
    bool is_busy() const { return freeze_.is_open() || expand_.is_open(); }

    // --- What the tests read ------------------------------------------------------------------
    const OptionList& freeze_list() const { return freeze_; }
    const OptionList& expand_list() const { return expand_; }
    const CheckBox& check(std::size_t index) const { return boxes_[index]; }
    const std::string& freeze_text() const { return freeze_text_; }
    const std::string& expand_text() const { return expand_text_; }

private:
    void rebuild_freeze(FontSystem& fonts);
    void rebuild_expand(FontSystem& fonts);
    std::optional<std::size_t> freeze_selection() const;
    std::size_t expand_selection() const;

    OptionList freeze_, expand_;
    std::array<CheckBox, 4> boxes_{};
    std::vector<std::string> columns_;
    std::uint64_t frozen_ = 0;
    ExpandValue expand_value_{};
    std::string freeze_text_, expand_text_;
    bool labels_dirty_ = true, freeze_dirty_ = true, expand_dirty_ = true;
    std::optional<Label> header_, freeze_caption_, expand_caption_;
    std::array<std::optional<Label>, 4> box_captions_;
};

}  // namespace velmar::configure

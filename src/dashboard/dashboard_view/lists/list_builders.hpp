#pragma once
// Small list builders the viewer and its neighbours call every frame or on every command: footer
// layout items, the chrome strip's rows, pose snapshots, indices by class, label widths, the per-panel record references
// of a scene, a dashboard's pane paths and the pane labels.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dashboard/dashboard/scene/animation.hpp"
#include "dashboard/dashboard_view/chrome/chrome.hpp"
#include "dashboard/dashboard_view/records/retained.hpp"
#include "paint/ui_paint/text.hpp"
#include "ui/docking/tree.hpp"

namespace velmar::dashboard_view {

struct Footer {
    float item_height = 28.0f;
    float padding = 10.0f;
    float tight_gap = 2.0f;
    float gap = 8.0f;
    float rect_height = 28.0f;
};
struct FooterItem {
    bool icon = false;  // a square item
    float label_width = 0.0f;
    std::optional<std::uint32_t> group;
};
struct FooterLayoutItem {
    float width = 0.0f;
    float height = 0.0f;
    float gap_after = 0.0f;
};
void footer_items(const Footer& footer, std::span<const FooterItem> items, std::size_t lo, std::size_t hi,
                  std::vector<FooterLayoutItem>& out);

// One row of the chrome strip (the rail): an entry with its laid-out rectangle, the number kept
// for its text, its interaction state (0 rest, 1 hovered, 2 pressed; 0 while disabled) and
// whether it is the active entry.
struct StripRow {
    std::string_view text;
    const RailEntry* entry = nullptr;
    Rect rect{};
    std::uint32_t number = 0;
    std::uint8_t state = 0;
    bool active = false;
};
// Rows of the chrome's entries lo..hi; the chrome must outlive them.
void strip_rows(const Chrome& chrome, const ChromeView& view, const RailLayout& layout, std::size_t lo,
                std::size_t hi, std::vector<StripRow>& out);

struct PoseSnapshot {
    dashboard::Quat rotation;
    std::uint64_t id = 0;
    dashboard::Vec3 position;
};
// Poses of panels lo..hi; an end before the start gives nothing.
std::vector<PoseSnapshot> pose_snapshot(std::span<const dashboard::Pose> poses, std::span<const std::uint64_t> ids,
                                        std::size_t lo, std::size_t hi);

std::vector<std::size_t> indices_of_class(std::span<const std::uint8_t> classes, std::size_t lo, std::size_t hi,
                                          std::uint8_t key);

std::vector<float> label_widths(std::span<const std::string> texts, float size, float line_height,
                                ui_paint::FontSystem& fonts);

// A scene's record reference: the panel key (two words), the record and its generation. The
// layers keep the records alive while the scene frame is in use.
struct RecordKey {
    std::uint64_t first = 0, second = 0;
    bool operator==(const RecordKey&) const = default;
};
struct RecordKeyHash {
    std::size_t operator()(const RecordKey& key) const noexcept;
};
struct SceneRecord {
    RecordKey key;
    const Retained* record = nullptr;
    std::uint64_t generation = 0;
};
std::vector<SceneRecord> scene_records(std::span<const std::pair<RecordKey, SharedRecord>> panels);
std::unordered_map<RecordKey, const Retained*, RecordKeyHash> scene_key_map(std::span<const SceneRecord> entries);

// Depth first, "a" for a split's first child and "b" for its second; the root is "".
std::vector<std::pair<std::string, docking::PanelId>> pane_paths(const std::optional<docking::DockNode>& tree);

struct PaneComponent {
    std::optional<std::string> type_id;
    std::optional<std::string> title;
};
std::string pane_label(std::string_view path, const std::optional<PaneComponent>& component);

}  // namespace velmar::dashboard_view

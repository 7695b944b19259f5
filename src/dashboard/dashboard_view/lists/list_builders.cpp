#include "dashboard/dashboard_view/lists/list_builders.hpp"

#include <algorithm>
#include <functional>
#include <random>

#include <fmt/format.h>

#include "base/utf8.hpp"
#include "paint/ui_paint/label.hpp"

namespace velmar::dashboard_view {

void footer_items(const Footer& footer, std::span<const FooterItem> items, std::size_t lo, std::size_t hi,
                  std::vector<FooterLayoutItem>& out) {
    hi = std::min(hi, items.size());
    for (std::size_t index = lo; index < hi; ++index) {
        const FooterItem& item = items[index];
        FooterLayoutItem laid;
        laid.width = item.icon ? footer.item_height : 2.0f * footer.padding + item.label_width;
        laid.height = std::min(footer.item_height, footer.rect_height);
        if (index + 1 < items.size()) {
            const FooterItem& next = items[index + 1];
            laid.gap_after = item.group && next.group && *item.group == *next.group ? footer.tight_gap : footer.gap;
        }
        out.push_back(laid);
    }
}

std::vector<PoseSnapshot> pose_snapshot(std::span<const dashboard::Pose> poses, std::span<const std::uint64_t> ids,
                                        std::size_t lo, std::size_t hi) {
    std::vector<PoseSnapshot> out;
    for (std::size_t index = lo; index < hi && index < poses.size(); ++index)
        out.push_back(PoseSnapshot{poses[index].rotation, ids[index], poses[index].position});
    return out;
}

std::vector<std::size_t> indices_of_class(std::span<const std::uint8_t> classes, std::size_t lo, std::size_t hi,
                                          std::uint8_t key) {
    std::vector<std::size_t> out;
    for (std::size_t index = lo; index < hi && index < classes.size(); ++index)
        if (classes[index] == key) out.push_back(index);
    return out;
}

std::vector<float> label_widths(std::span<const std::string> texts, float size, float line_height,
                                ui_paint::FontSystem& fonts) {
    std::vector<float> out;
    out.reserve(texts.size());
    for (const std::string& text : texts) {
        ui_paint::Label label(text, size, line_height, fonts);
        label.fit(fonts);
        out.push_back(label.fitted_width(fonts));
    }
    return out;
}

std::size_t RecordKeyHash::operator()(const RecordKey& key) const noexcept {
    // Seeded once a process so that key patterns cannot line up with the buckets.
    static const std::size_t seed = std::random_device{}();
    const std::hash<std::uint64_t> hash;
    return hash(key.first ^ seed) * 31 + hash(key.second);
}

std::vector<SceneRecord> scene_records(std::span<const std::pair<RecordKey, SharedRecord>> panels) {
    std::vector<SceneRecord> out;
    out.reserve(panels.size());
    for (const auto& [key, record] : panels) out.push_back(SceneRecord{key, record.get(), record->generation});
    return out;
}

std::unordered_map<RecordKey, const Retained*, RecordKeyHash> scene_key_map(std::span<const SceneRecord> entries) {
    std::unordered_map<RecordKey, const Retained*, RecordKeyHash> out(entries.size());
    for (const SceneRecord& entry : entries) out.emplace(entry.key, entry.record);
    return out;
}

namespace {

// Bytes of the first `count` characters of the text (all of it when it is shorter).
std::size_t prefix_bytes(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (; count > 0 && at < text.size(); --count) at += std::max<std::size_t>(utf8::sequence_length(text, at), 1);
    return std::min(at, text.size());
}

void walk(const docking::DockNode& node, std::string& path, std::vector<std::pair<std::string, docking::PanelId>>& out) {
    if (node.is_leaf()) {
        out.emplace_back(path, node.id);
        return;
    }
    path.push_back('a');
    walk(*node.a, path, out);
    path.back() = 'b';
    walk(*node.b, path, out);
    path.pop_back();
}

}  // namespace

std::vector<std::pair<std::string, docking::PanelId>> pane_paths(const std::optional<docking::DockNode>& tree) {
    std::vector<std::pair<std::string, docking::PanelId>> out;
    if (!tree) return out;
    std::string path;
    walk(*tree, path, out);
    return out;
}

std::string pane_label(std::string_view path, const std::optional<PaneComponent>& component) {
    const std::string pane = fmt::format("pane:{}", path.empty() ? std::string_view("(root)") : path);
    if (!component) return pane + " \u00b7 \u2014";
    std::string comp = "comp:\u2014";
    if (component->type_id) {
        const std::string& type_id = *component->type_id;
        const std::size_t cut = prefix_bytes(type_id, 8);
        comp = cut < type_id.size() ? fmt::format("comp:{}\u2026", std::string_view(type_id).substr(0, cut))
                                    : fmt::format("comp:{}", type_id);
    }
    if (component->title) return fmt::format("{} \u00b7 {} \u00b7 {}", pane, comp, *component->title);
    return fmt::format("{} \u00b7 {}", pane, comp);
}

}  // namespace velmar::dashboard_view

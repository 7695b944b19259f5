/*
 * Turns the embedded documents into triangle meshes and finds them again by name. A slot number
 * ties everything together: the name table, the document list and the mesh array are all read at
 * the same index, so a document has to stand at the slot of its name. Lookups go through an index
 * computed at compile time, and a name that is not found falls back to slot 0.
 */
#include "paint/ui_icons/icon_set.hpp"


#include "base/log.hpp"
#include "base/panic.hpp"
#include "paint/ui_icons/documents.hpp"
#include "paint/ui_icons/tessellate.hpp"

namespace velmar::ui_icons {
namespace {

// Slot 0 doubles as the fallback of get(), so moving another name to the front changes what
// unknown names show.
constexpr std::string_view kNames[IconSet::kCount] = {
    "caret-right", "caret-down", "sparkle", "x", "plus", "dots-three", "corners-out", "arrow-square-out",
    "arrows-out-simple", "arrows-in-simple", "arrow-square-in", "house", "minus", "minus-bold", "plus-bold",
    "corners-in", "monitor", "grid-four", "rows", "arrows-clockwise", "wave-sine", "tag", "folder", "lock",
    "globe", "user", "clock-counter-clockwise", "caret-up", "check", "arrow-left", "arrow-right", "robot",
    "target", "git-branch", "magic-wand", "book-open-text", "gear", "code", "development", "wrench",
    "database", "pencil-simple", "eye", "warning", "x-circle", "calendar-blank", "caret-left",
    "square-split-horizontal", "envelope-simple", "caret-double-left-bold", "caret-double-right-bold",
    "caret-double-up-bold", "caret-double-down-bold", "table", "chart-bar", "info", "dots-three-vertical",
    "graph", "chats-circle", "cube", "brackets-curly", "plugs", "play", "pause", "trash", "magnifying-glass",
    "tree-structure", "brain", "list-bullets", "arrows-out-line-horizontal", "arrows-out-line-vertical",
    "sliders-horizontal", "arrow-clockwise", "users", "shield", "hash", "squares-four", "lightning",
    "buildings", "copy-simple", "clipboard-text", "dravolt-mark", "platform-wordmark"};

// The length of "arrows-out-line-horizontal". It sizes the index below, so a longer name needs a
// larger value here.
constexpr std::size_t kLongestName = 26;

// Names grouped by length, so a lookup compares bytes only against names of its own length.
struct LengthIndex {
    std::array<std::array<std::uint8_t, IconSet::kCount>, kLongestName + 1> slots{};
    std::array<std::uint8_t, kLongestName + 1> counts{};
};

constexpr LengthIndex make_length_index() {
    LengthIndex index;
    for (std::size_t slot = 0; slot < IconSet::kCount; ++slot) {
        const std::size_t length = kNames[slot].size();
        // A byte holds any slot because there are 83. For example "x", slot 3 and the one name of
        // length 1, gives slots[1][0] = 3 and counts[1] = 1.
        index.slots[length][index.counts[length]++] = static_cast<std::uint8_t>(slot);
    }
    return index;
}
constexpr LengthIndex kByLength = make_length_index();

// A document that does not parse is a defect of the build, never a run-time condition.
[[noreturn]] void fail_build(std::string_view name, const std::string& error) {
    log::error("ui_icons", "icon {}: {}", name, error);
    panic("embedded icon SVG should tessellate");
}

}  // namespace

std::span<const std::string_view> IconSet::names() noexcept { return kNames; }

IconSet IconSet::build() {
    // Every owner asks for the same meshes, several of them while the client starts: the
    // documents are tessellated once a process and later owners get a copy.
    static const IconSet built = [] {
        IconSet set;
        const auto documents = icon_documents();
        // The list has to hold at least kCount documents, since the slots are read without a
        // bounds check.
        for (std::size_t slot = 0; slot < kCount; ++slot) {
            auto mesh = tessellate_svg(documents[slot].svg);
            if (!mesh) fail_build(documents[slot].name, mesh.error());
            set.meshes_[slot] = std::move(*mesh);
        }
        return set;
    }();
    return built;
}

const IconMesh& IconSet::get(std::string_view name) const noexcept {
    // The length indexes counts and slots, so anything beyond kLongestName has to leave before the
    // loop.
    if (name.empty() || name.size() > kLongestName) return meshes_[0];
    const std::size_t length = name.size();
    for (std::size_t at = 0; at < kByLength.counts[length]; ++at) {
        const std::uint8_t slot = kByLength.slots[length][at];
        if (kNames[slot] == name) return meshes_[slot];
    }
    return meshes_[0];
}

}  // namespace velmar::ui_icons

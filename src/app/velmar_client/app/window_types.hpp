#pragma once
// Small values that pass between the App's window side and the panes, viewers and hosts it
// drives: cursors, window drags, rectangles, the panel marks and the visiting banner, and the
// opaque dashboard content that moves between windows.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <set>
#include <string>

namespace velmar::velmar_client {

// The modifier keys held, one bit each as the shell reports them. The input map's two tests are
// `control_only` and `no_ctrl_super` (app/keys.hpp).
using Modifiers = std::uint32_t;
inline constexpr Modifiers kShiftBit = 0x4, kControlBit = 0x20, kAltBit = 0x100, kSuperBit = 0x800;

enum class CursorShape : std::uint8_t { kDefault, kPointer, kEwResize, kNsResize, kNeswResize, kNwseResize, kColResize, kRowResize, kMove };

// A move of the window, or a resize from an edge or corner (-1 left or top, +1 right or bottom).
struct WindowDrag {
    bool resize = false;
    std::int8_t horizontal = 0, vertical = 0;
    friend bool operator==(const WindowDrag&, const WindowDrag&) = default;
};

// The ids of the tool windows that have arrived, shared with the loop's observer; an id is added
// when its window arrives and never removed.
class ToolWindows {
public:
    void insert(std::uint64_t id) { ids_.insert(id); }
    // Whether `id` is a tool window's: its position in the set, none when it is not.
    std::optional<std::size_t> contains(std::uint64_t id) const {
        const auto found = ids_.find(id);
        if (found == ids_.end()) return std::nullopt;
        return static_cast<std::size_t>(std::distance(ids_.begin(), found));
    }
    const std::set<std::uint64_t>& ids() const noexcept { return ids_; }

private:
    std::set<std::uint64_t> ids_;
};

struct FrameRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(float px, float py) const { return px >= x && px <= x + width && py >= y && py <= y + height; }
    friend bool operator==(const FrameRect&, const FrameRect&) = default;
};

// Whose dashboards the stage shows while visiting another user.
struct VisitBanner {
    std::string user_id, display_name;
    std::uint64_t number = 0;
    friend bool operator==(const VisitBanner&, const VisitBanner&) = default;
};

// A panel's persistence status as its caption badge shows it: who owns the dashboard (none: the
// user), the version it is pinned at, and the state (1 unsaved, 2 following, 3 updated, 4 changed
// and not saved, 5 not saved, 6 unavailable).
struct PanelBadge {
    std::string owner_id, owner_name;
    std::optional<std::uint32_t> pinned;
    std::uint8_t state = 0;
    friend bool operator==(const PanelBadge&, const PanelBadge&) = default;
};

// A dashboard's content while it travels between windows (a panel taken out of a viewer, a pane
// carried out of a panel, a dashboard the workspace record restores); the viewer that takes it
// in knows its real type.
// How a carried pane finds its way back: to its place in its dashboard's layout, as tabs of the
// pane it was torn off (a value the surface keeps), or nowhere (it is dropped).
enum class HomeKind : std::uint8_t { kPlace = 0, kValue = 2, kNone = 3 };

// Where a pane taken out of a dashboard goes back to: with kPlace its place in the layout of
// dashboard `panel_id` (the place itself travels with the content, which that dashboard reads),
// with kValue the pane `value` of that dashboard, which takes it in as tabs; with kNone nowhere.
// A content that never sat in a dashboard has panel 0 and offers itself as a place nobody takes.
struct PanelHome {
    HomeKind kind = HomeKind::kPlace;
    std::uint64_t panel_id = 0;
    std::uint64_t value = 0;
    friend bool operator==(const PanelHome&, const PanelHome&) = default;
};

class DashboardPayload {
public:
    virtual ~DashboardPayload() = default;
    // The content's own title; a panel made of it is captioned "Panel" without one.
    virtual std::optional<std::string> title() const { return std::nullopt; }
    // It leaves its window: pending transient items (popups, drags) go.
    virtual void leave_window() {}
    // Holds nothing now: what it carried is held elsewhere for a while (a drop preview).
    virtual bool empty() const { return false; }
    // A dashboard whose layout holds no pane: a window's close drops it instead of handing it back.
    virtual bool layout_empty() const { return false; }
    // Read as it leaves its dashboard; the carry goes home by it.
    virtual PanelHome home() const { return {}; }
};

}  // namespace velmar::velmar_client

namespace velmar::velmar_client {

// Where a pane carried out of a dashboard came from: home (the root window's ring) or the
// dashboard window that its panel was popped out of.
struct PanePlacement {
    bool home = true;
    std::uint64_t panel_id = 0;
    std::size_t window = 0;
    friend bool operator==(const PanePlacement&, const PanePlacement&) = default;
};

// The one action handed to the persistence host at a time.
struct PersistRequest {
    enum class Kind : std::uint8_t {
        kCloseAll, kHome, kSave, kSaveAs, kRename, kShare, kRevert, kClose, kQuit, kSwitchUser, kAdoptDividers, kVisit,
    };
    Kind kind = Kind::kQuit;
    std::uint64_t panel_id = 0;
    std::string title;  // Save, SaveAs and AdoptDividers: the dashboard's caption
    std::string user_id, display_name;  // Visit
    friend bool operator==(const PersistRequest&, const PersistRequest&) = default;
};

}  // namespace velmar::velmar_client

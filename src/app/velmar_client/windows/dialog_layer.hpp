#pragma once
// A dashboard window's dialog layer: the dialogs that can open over the window (the audience
// picker, the sharing dialog, the settings pop-over, a context menu and the configure-view
// dialog) driven as one. Pointer, wheel and cursor go to the highest open dialog only, in that
// order of priority; the picker's choice becomes an audience change for the item it was opened
// for; the sharing dialog's search caret blinks on a 530 ms period. Frame thread only.
//
//   DialogLayer layer({&picker, &share, &settings, &menu, &configure});
//   if (auto choice = layer.pointer_up(x, y)) run_menu_row(*choice);
//   if (auto change = layer.take_audience_change()) host.apply(*change);
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/velmar_client/app/window_types.hpp"

namespace velmar::velmar_client {

// One dialog as the layer drives it; each operation is asked only while it is the top dialog,
// except `pointer_left` and `animate`, which every dialog hears.
class LayerDialog {
public:
    virtual ~LayerDialog() = default;
    virtual bool is_open() const = 0;
    // True when what it shows changed.
    virtual bool pointer_move(float x, float y) { (void)x, (void)y; return false; }
    // The release; a menu answers the row clicked, the picker the row chosen.
    virtual std::optional<std::size_t> pointer_up(float x, float y) { (void)x, (void)y; return std::nullopt; }
    virtual void scroll(float x, float y, float delta) { (void)x, (void)y, (void)delta; }
    virtual std::optional<CursorShape> cursor_at(float x, float y) { (void)x, (void)y; return std::nullopt; }
    virtual void pointer_left() {}
    // True while it moves.
    virtual bool animate(float dt) { (void)dt; return false; }
};

enum class LayerRoom : std::uint8_t { kPicker = 0, kShare, kSettings, kMenu, kConfigure };
inline constexpr std::size_t kLayerRooms = 5;

// The audience chosen in the picker for the item it was opened for, waiting for the host.
struct LayerAudienceChange {
    std::string item;
    std::size_t audience = 0;
    friend bool operator==(const LayerAudienceChange&, const LayerAudienceChange&) = default;
};

class DialogLayer {
public:
    static constexpr std::uint64_t kCaretPeriodMs = 530;
    static constexpr float kConfigureScrollStep = -60.0f;

    // The dialogs in priority order (picker first); an absent one is never open.
    explicit DialogLayer(std::array<LayerDialog*, kLayerRooms> rooms) : rooms_(rooms) {}

    // The highest open dialog, none while all are closed.
    std::optional<LayerRoom> top() const;

    bool pointer_move(float x, float y);
    // The menu's clicked row, when the menu is on top; a picker choice is kept as an audience change.
    std::optional<std::size_t> pointer_up(float x, float y);
    // `flag` marks the scroll events the sharing dialog ignores.
    void scroll(float x, float y, float delta, bool flag);
    std::optional<CursorShape> cursor_at(float x, float y);
    void pointer_left();
    bool animate(float dt);

    // The item the picker was opened for; a choice without one changes nothing.
    void set_picker_subject(std::optional<std::string> item) { picker_subject_ = std::move(item); }
    std::optional<LayerAudienceChange> take_audience_change() { return std::exchange(audience_change_, std::nullopt); }
    // Run after each release in the sharing dialog (the Teams section follows the team slot).
    std::function<void()> on_share_release;

    // The caret at wall-clock `now_ms` (none: the clock reads before 1970, the caret stays lit);
    // true when its visibility changed.
    bool update_caret(std::optional<std::uint64_t> now_ms);
    bool caret_visible() const noexcept { return caret_visible_; }
    std::uint64_t caret_clock() const noexcept { return caret_clock_; }

    // The configure-view dialog's palette base: white over a light background (Rec. 709 luma of
    // the linear colour at least 0.5), else the theme's own base.
    static bool light_base(const std::array<float, 3>& background) noexcept;

private:
    LayerDialog* room(LayerRoom which) const { return rooms_[static_cast<std::size_t>(which)]; }

    std::array<LayerDialog*, kLayerRooms> rooms_;
    std::optional<std::string> picker_subject_;
    std::optional<LayerAudienceChange> audience_change_;
    std::uint64_t caret_clock_ = 0;
    bool caret_visible_ = true;
};

}  // namespace velmar::velmar_client

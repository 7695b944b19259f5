/*
 * Sends input to one of five optional dialogs, chosen anew at each call by the first open slot, so
 * the array order is the priority. Leaving and animation go to every dialog present. A picker
 * answer is held until the host takes it.
 */
#include "app/velmar_client/windows/dialog_layer.hpp"

namespace velmar::velmar_client {

std::optional<LayerRoom> DialogLayer::top() const {
    for (std::size_t index = 0; index < kLayerRooms; ++index)
        if (rooms_[index] && rooms_[index]->is_open()) return static_cast<LayerRoom>(index);
    return std::nullopt;
}

// With nothing open the move goes to the configure dialog, if there is one.
bool DialogLayer::pointer_move(float x, float y) {
    const LayerRoom target = top().value_or(LayerRoom::kConfigure);
    LayerDialog* dialog = room(target);
    return dialog && dialog->pointer_move(x, y);
}

// The target is fixed before the dialog handles the release, so a dialog that closes itself on it
// still has its answer treated as its own. Only a menu's answer is returned.
std::optional<std::size_t> DialogLayer::pointer_up(float x, float y) {
    const LayerRoom target = top().value_or(LayerRoom::kConfigure);
    LayerDialog* dialog = room(target);
    if (!dialog) return std::nullopt;
    const std::optional<std::size_t> answer = dialog->pointer_up(x, y);
    switch (target) {
    case LayerRoom::kPicker:
        // A later choice replaces one the host has not taken yet.
        if (answer && picker_subject_) audience_change_ = LayerAudienceChange{*std::exchange(picker_subject_, std::nullopt), *answer};
        return std::nullopt;
    case LayerRoom::kShare:
        if (on_share_release) on_share_release();
        return std::nullopt;
    case LayerRoom::kMenu: return answer;
    default: return std::nullopt;
    }
}

// An open picker swallows the wheel. Without a picker or sharing dialog on top the turn goes to
// the configure dialog, multiplied by -60: a delta of 2 becomes -120.
void DialogLayer::scroll(float x, float y, float delta, bool flag) {
    const std::optional<LayerRoom> target = top();
    if (target == LayerRoom::kPicker) return;
    if (target == LayerRoom::kShare) {
        if (!flag) room(LayerRoom::kShare)->scroll(x, y, delta);
        return;
    }
    if (LayerDialog* configure = room(LayerRoom::kConfigure)) configure->scroll(x, y, delta * kConfigureScrollStep);
}

std::optional<CursorShape> DialogLayer::cursor_at(float x, float y) {
    const std::optional<LayerRoom> target = top();
    if (target == LayerRoom::kPicker || target == LayerRoom::kShare || target == LayerRoom::kSettings)
        return room(*target)->cursor_at(x, y);
    LayerDialog* configure = room(LayerRoom::kConfigure);
    return configure ? configure->cursor_at(x, y) : std::nullopt;
}

void DialogLayer::pointer_left() {
    for (LayerDialog* dialog : rooms_)
        if (dialog) dialog->pointer_left();
}

bool DialogLayer::animate(float dt) {
    bool moving = false;
    // The dialog's call stands left of the or, so one that moves does not keep the later ones from
    // being stepped.
    for (LayerDialog* dialog : rooms_)
        if (dialog) moving = dialog->animate(dt) || moving;
    return moving;
}

// Lit in even periods: 0 to 529 ms lit, 530 to 1059 dark, lit again at 1060.
bool DialogLayer::update_caret(std::optional<std::uint64_t> now_ms) {
    const bool before = caret_visible_;
    caret_clock_ = now_ms.value_or(0);
    caret_visible_ = !now_ms || (*now_ms / kCaretPeriodMs) % 2 == 0;
    return caret_visible_ != before;
}

// Pure green weighs 0.7152 and counts as light; red and blue together reach 0.2848 and do not.
bool DialogLayer::light_base(const std::array<float, 3>& background) noexcept {
    return 0.2126f * background[0] + 0.7152f * background[1] + 0.0722f * background[2] >= 0.5f;
}

}  // namespace velmar::velmar_client

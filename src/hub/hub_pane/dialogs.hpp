#pragma once
// The small popups the pane puts over its rail to administer channels and sections: the rail
// header's "…" button and the section popup it opens, the name dialog of a new section or
// channel, the channel menu of a secondary click on a rail row, and the delete confirmation.
// The layer keeps their state and paints them; what the user chose leaves as a DialogAction.
//
//   DialogAction action = dialogs.pointer_pressed(at, more, host, sections, fonts);
//   if (!std::holds_alternative<dialog_action::NotHandled>(action)) return apply(action);
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "hub/hub/helpers.hpp"
#include "hub/hub/metrics.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/ui_core/menu.hpp"
#include "ui/ui_edit/edit_paint.hpp"
#include "ui/ui_edit/text_field.hpp"
#include "ui/ui_frames/frame_paint.hpp"
#include "ui/ui_frames/prompt.hpp"

namespace velmar::hub_pane {

namespace dialog_action {
struct NotHandled {
    friend bool operator==(NotHandled, NotHandled) = default;
};
struct Handled {
    friend bool operator==(Handled, Handled) = default;
};
struct AddSection {
    std::string name;
    friend bool operator==(const AddSection&, const AddSection&) = default;
};
struct RemoveSection {
    std::string path;
    friend bool operator==(const RemoveSection&, const RemoveSection&) = default;
};
struct HideChannels {
    friend bool operator==(HideChannels, HideChannels) = default;
};
struct CreateChannel {
    std::string name;
    friend bool operator==(const CreateChannel&, const CreateChannel&) = default;
};
struct DeleteChannel {
    std::uint64_t channel = 0;
    friend bool operator==(const DeleteChannel&, const DeleteChannel&) = default;
};
struct ShowAccess {
    std::uint64_t channel = 0;
    std::string name;
    friend bool operator==(const ShowAccess&, const ShowAccess&) = default;
};
struct MenuCommand {
    std::uint64_t channel = 0;
    std::string command;
    friend bool operator==(const MenuCommand&, const MenuCommand&) = default;
};
}  // namespace dialog_action
using DialogAction = std::variant<dialog_action::NotHandled, dialog_action::Handled, dialog_action::AddSection,
                                  dialog_action::RemoveSection, dialog_action::HideChannels, dialog_action::CreateChannel,
                                  dialog_action::DeleteChannel, dialog_action::ShowAccess, dialog_action::MenuCommand>;

enum class NameDialogKind : std::uint8_t { kSection = 0, kChannel = 1 };

// A section the user may remove: its path and the label the popup names it by.
struct RemovableSection {
    std::string path;
    std::string label;
};

class HubDialogs {
public:
    static constexpr float kMenuMinWidth = 146.0f;
    static constexpr float kPopupMinWidth = 170.0f;

    explicit HubDialogs(const hub::HubMetrics& metrics = hub::HubMetrics::preset(hub::HubTextSize::kMedium));

    // New sizes: stored and, when they differ from the stored ones, `reset`.
    void set_metrics(const hub::HubMetrics& metrics);
    // Closes every dialog (section popup, name dialog, channel menu, pending delete and its
    // confirmation) and drops their labels; the menu row height, the name dialog's input and the
    // prompt are built afresh from the stored metrics. Runs on new metrics and whenever the pane
    // drops its layout caches.
    void reset();

    void open_section_popup(std::span<const RemovableSection> removable, ui_paint::FontSystem& fonts);
    void open_name_dialog(NameDialogKind kind, ui_paint::FontSystem& fonts);
    // False, with everything closed, for a channel neither administrable nor with extras.
    bool open_channel_menu(ui_paint::Point at, std::uint64_t channel, std::string name, bool administrable,
                           std::span<const hub::MenuExtra> extras, const ui_paint::Rect& host, ui_paint::FontSystem& fonts);
    void close_all();

    DialogAction pointer_pressed(ui_paint::Point at, const ui_paint::Rect& more, const ui_paint::Rect& host,
                                 std::span<const RemovableSection> removable, ui_paint::FontSystem& fonts);
    DialogAction pointer_released(const ui_paint::Rect& host);
    // A move with the button held: the prompt, an open menu's hover or the name dialog's text
    // selection follows it. True when one of them took it.
    bool pointer_dragged(ui_paint::Point at, const ui_paint::Rect& more, const ui_paint::Rect& host,
                         ui_paint::FontSystem& fonts);
    // The host lost the pointer: presses, drags and menu hover end without acting.
    void cancel_pointer(const ui_paint::Rect& host);
    bool pointer_moved(ui_paint::Point at, bool reveal, const ui_paint::Rect& more, const ui_paint::Rect& host);
    DialogAction enter(ui_paint::FontSystem& fonts);
    bool escape();  // true when something closed
    // Keys while the name dialog is open and its input has the focus; false (nothing done)
    // otherwise. Copy and cut hand back the selected text for the clipboard.
    bool insert_text(std::string_view text, ui_paint::FontSystem& fonts);
    bool backspace(ui_paint::FontSystem& fonts);
    bool delete_forward(ui_paint::FontSystem& fonts);
    bool select_all(ui_paint::FontSystem& fonts);
    bool move_cursor(ui_edit::Motion motion, bool shift, ui_paint::FontSystem& fonts);
    std::optional<std::string> copy() const;
    std::optional<std::string> cut(ui_paint::FontSystem& fonts);

    // Once a frame before painting: the prompt takes the display scale, the open name dialog is
    // laid out, and a pending delete becomes the confirmation, hovered at the last pointer.
    void prepare(ui_paint::FontSystem& fonts, const ui_paint::Rect& more, const ui_paint::Rect& host, float scale);
    bool tick(float dt);
    // `show_caret`: the host's window has the keys and its blink is in the lit phase.
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const ui_paint::Rect& host,
               const ui_paint::Rect& more, ui_paint::FontSystem& fonts, bool show_caret);
    void paint_more_button(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const ui_paint::Rect& more) const;

    bool any_open() const;
    bool popup_open() const { return popup_.has_value(); }
    bool name_dialog_open() const { return input_ && input_->open; }
    bool input_focused() const { return name_dialog_open() && input_->input.focused; }
    bool menu_open() const { return menu_.open; }
    bool confirming() const { return confirming_.has_value(); }
    const ui_core::Menu& menu() const { return menu_; }
    ui_core::MenuMetrics menu_metrics() const { return {row_height_, 12.0f, 5.0f, menu_width_}; }
    ui_paint::Rect popup_rect(const ui_paint::Rect& more, const ui_paint::Rect& host) const;
    std::optional<ui_edit::InputBoxGeometry> name_dialog_rect(const ui_paint::Rect& more, const ui_paint::Rect& host) const;
    float more_fade() const { return more_fade_; }

private:
    struct PopupRow {
        enum class Kind : std::uint8_t { kAddSection, kAddChannel, kRemoveSection, kHideChannels };
        ui_paint::TextBuffer label;
        Kind kind;
        std::string path;
    };
    DialogAction prompt_outcome();

    std::optional<std::vector<PopupRow>> popup_;
    std::optional<ui_edit::InputBox> input_;
    NameDialogKind name_kind_ = NameDialogKind::kSection;
    ui_core::Menu menu_;
    std::vector<ui_paint::TextBuffer> menu_labels_;
    float menu_width_ = kMenuMinWidth;
    std::optional<std::pair<std::uint64_t, std::string>> menu_target_, pending_delete_;
    std::optional<std::uint64_t> confirming_;
    ui_frames::Prompt prompt_;
    std::optional<ui_frames::PromptTexts> prompt_texts_;
    ui_edit::EditPaint edit_paint_;
    float more_fade_ = 0.0f;
    bool reveal_ = false, more_hovered_ = false;
    bool input_selecting_ = false;  // a press in the name dialog's field, until the release
    ui_paint::Point pointer_{-10000.0f, -10000.0f};
    hub::HubMetrics metrics_;
    float row_height_ = 26.0f;
};

}  // namespace velmar::hub_pane

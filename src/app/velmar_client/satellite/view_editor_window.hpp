#pragma once
// The data view editor window's content: the asset editor filling the satellite window, on the
// document it is opened with (a data view's definition). Closing the window with changed text
// asks "Discard your changes?" first; the window hides once the editor has closed. It follows the
// App's look: the theme and its darkness every frame, the metrics of the text size and a markdown
// style rebuilt only when the look's change count or the darkness moved. Frame thread only.
#include <functional>
#include <memory>
#include <optional>

#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/satellite/satellite_frame.hpp"
#include "app/velmar_client/slots/asset_slot.hpp"
#include "explorer/asset_editor/asset_editor.hpp"
#include "explorer/explorer/metrics.hpp"
#include "ui/ui_core/button.hpp"

namespace velmar::velmar_client {

class EditorWindow final : public SatelliteContent {
public:
    EditorWindow(std::shared_ptr<ui_paint::FontSystem> fonts, std::shared_ptr<const ui_paint::IconSource> icons);

    // The palette of the App's theme, asked every frame, and the App's shared look; without them
    // the window keeps the light look at the middle size.
    void set_look_source(std::function<ui_paint::Palette()> palette, std::shared_ptr<const LookCell> look);
    bool dark() const noexcept { return dark_; }
    const ui_paint::Theme& theme() const noexcept { return theme_; }
    const explorer::ExplorerMetrics& metrics() const noexcept { return metrics_; }
    const ui_paint::Rect& host() const noexcept { return host_; }
    // Counts the markdown styles built for the editor (one a look change, not one a frame).
    std::uint64_t style_builds() const noexcept { return style_builds_; }
    // Counts what reached the editor: each document opened, commit answer, press and key command
    // but Escape's dismissal.
    std::uint64_t revision() const noexcept { return revision_; }
    // Something shown changed since the last frame was painted.
    bool dirty() const noexcept { return dirty_; }

    // Opens the editor on `document` (read-only with `view_only`) and asks for the window.
    void open_document(asset_editor::EditorDocument document, bool view_only = false);
    asset_editor::AssetEditor& editor() { return editor_; }
    // The editor's commit or close, taken once, for the host that opened it.
    asset_editor::EditorOutcome take_outcome() { return std::exchange(outcome_, asset_editor::NoOutcome{}); }
    // One ask of the asset slot for `asset` (the asset under edit); each counts in the revision.
    void apply_ask(const EditorAsk& ask, const std::string& asset);
    // The asset slot's answers to the last commit taken from the editor.
    void commit_landed();
    void commit_refused(std::string message);
    // A newer version was committed meanwhile: the refusal, then "Commit again" saves over `latest`.
    void commit_conflicted(std::string message, std::uint64_t latest, std::string subtitle);

    // ---- SatelliteContent
    void relayout_fonts(const Fonts&) override {}
    bool step(FrameRect area, float dt, float scale) override;
    void paint_body(ui_paint::PaintSink& sink, const ui_paint::Rect& host) override;
    void paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Rect& host) override;
    bool pointer_moved(float x, float y) override;
    std::optional<std::uint8_t> cursor_kind(float x, float y) override;
    // Drops a frame drag the pointer lost outside the window and the hover marks.
    void pointer_entered() override;
    // Releases a press still held where no button can be (so none fires) and clears the hover.
    void pointer_left() override;
    // In its own window a press on the title row or an edge moves or resizes that window (taken
    // through `take_drag`) and reaches the editor no further.
    void press(float x, float y, bool shift) override;
    void release(float x, float y, std::uint64_t now_ms) override;
    bool wheel(float x, float y, float delta, bool control_only, bool shift) override;
    void editor_key(const EditorKey& key) override;
    std::optional<std::string> take_clipboard_text() override { return std::exchange(clipboard_, std::nullopt); }
    std::optional<WindowDrag> take_drag() override { return std::exchange(drag_, std::nullopt); }
    // The editor fills its own OS window from now on.
    void set_windowed() override {
        editor_.set_windowed(true);
        dirty_ = true;
    }
    bool take_show_request() override { return std::exchange(show_requested_, false); }
    bool shows_change() const override { return dirty_; }
    bool close_window() override;
    bool take_hide_request() override;
    bool content_open() const override { return editor_.is_open(); }

private:
    void collect_outcome();
    // True when what the editor shows changed with the look.
    bool follow_look();

    explorer::ExplorerMetrics metrics_;
    asset_editor::AssetEditor editor_{metrics_};
    asset_editor::EditorOutcome outcome_ = asset_editor::NoOutcome{};
    ui_paint::Rect host_{0.0f, 0.0f, asset_editor::AssetEditor::kMaxWidth, asset_editor::AssetEditor::kMaxHeight};
    std::optional<std::string> clipboard_;
    std::optional<WindowDrag> drag_;  // a move or resize of the OS window, asked by the last press
    bool press_pending_ = false;      // a press reached the editor and its release is still owed
    ui_core::Button close_{.label = "x"};  // windowed: the close square on the title row
    std::uint64_t revision_ = 0;
    bool dirty_ = true;
    std::string commit_asset_;  // the commit the slot's next answer is for
    std::uint64_t commit_token_ = 0;
    bool shown_ = false, show_requested_ = false;

    std::function<ui_paint::Palette()> palette_;
    std::shared_ptr<const LookCell> look_;
    ui_paint::Theme theme_ = satellite_theme();
    std::optional<std::uint64_t> look_stamp_;  // the look's change count the metrics and style were made for
    bool dark_ = false;
    std::uint64_t style_builds_ = 0;
};

}  // namespace velmar::velmar_client

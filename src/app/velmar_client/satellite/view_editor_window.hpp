#pragma once
// The data view editor window's content: the asset editor filling the satellite window, on the
// document it is opened with (a data view's definition). Closing the window with changed text
// asks "Discard your changes?" first; the window hides once the editor has closed. Frame thread
// only.
#include <memory>

#include "app/velmar_client/satellite/satellite_frame.hpp"
#include "explorer/asset_editor/asset_editor.hpp"
#include "explorer/explorer/metrics.hpp"

namespace velmar::velmar_client {

class ViewEditorWindow final : public SatelliteContent {
public:
    ViewEditorWindow(std::shared_ptr<ui_paint::FontSystem> fonts, std::shared_ptr<const ui_paint::IconSource> icons);

    // Opens the editor on `document` (read-only with `view_only`) and asks for the window.
    void open_document(asset_editor::EditorDocument document, bool view_only = false);
    asset_editor::AssetEditor& editor() { return editor_; }
    // The editor's commit or close, taken once, for the host that opened it.
    asset_editor::EditorOutcome take_outcome() { return std::exchange(outcome_, asset_editor::NoOutcome{}); }

    // ---- SatelliteContent
    void relayout_fonts(const Fonts&) override {}
    bool step(FrameRect area, float dt, float scale) override;
    void paint_body(ui_paint::PaintSink& sink, const ui_paint::Rect& host) override;
    void paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Rect& host) override;
    bool pointer_moved(float x, float y) override;
    std::optional<std::uint8_t> cursor_kind(float x, float y) override;
    void press(float x, float y, bool shift) override;
    void release(float x, float y, std::uint64_t now_ms) override;
    bool wheel(float x, float y, float delta, bool control_only, bool shift) override;
    void editor_key(const EditorKey& key) override;
    std::optional<std::string> take_clipboard_text() override { return std::exchange(clipboard_, std::nullopt); }
    bool take_show_request() override { return std::exchange(show_requested_, false); }
    bool close_window() override;
    bool take_hide_request() override;

private:
    void collect_outcome();

    explorer::ExplorerMetrics metrics_;
    asset_editor::AssetEditor editor_{metrics_};
    asset_editor::EditorOutcome outcome_ = asset_editor::NoOutcome{};
    ui_paint::Rect host_{0.0f, 0.0f, asset_editor::AssetEditor::kMaxWidth, asset_editor::AssetEditor::kMaxHeight};
    std::optional<std::string> clipboard_;
    bool shown_ = false, show_requested_ = false;
};

}  // namespace velmar::velmar_client

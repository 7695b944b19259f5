/*
 * Holds the pane's state between frames as a retained object: the set_ calls and show_preview()
 * store data, layout() is the one public step that receives a FontSystem, and paint() is const and
 * draws from what is already there. So layout() has to follow a change of data or bounds before
 * the next paint(). Both halves take their place from one Split, which also carries the divider
 * drag. Pointer calls change only the pane itself; what the user chose comes back from release()
 * as a variant for the caller to act on.
 */
#pragma once
// The explorer's right-hand pane: the inspected asset's connections above a draggable divider,
// then a header bar ("Preview", the edit or view button, the versions button) and the preview of
// the asset's payload. A Markdown preview is only reported: the host draws it itself. A new
// preview fades the old one out and itself in.
//
//   inspector.set_connections(build_connections(model, index, config.edge_kinds));
//   inspector.show_preview(payload, InspectorAction::kEdit);
//   inspector.layout(fonts, metrics);  inspector.paint(sink, metrics, colours, theme);
//   if (auto click = inspector.release(x, y, metrics)) ...
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "explorer/explorer/connections.hpp"
#include "explorer/explorer/metrics.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/highlight/highlighter.hpp"
#include "ui/ui_splits/split.hpp"

namespace velmar::explorer_view {

using explorer::ExplorerMetrics;
using explorer::PreviewPayload;
using ui_paint::Rect;
using ui_paint::Rgba;

// Equality covers the label and the number, so comparing two row vectors also notices a version
// that was merely relabelled.
struct VersionRow {
    std::string label;
    std::uint64_t version = 0;
    friend bool operator==(const VersionRow&, const VersionRow&) = default;
};

// One value is held at a time, so a preview offers the edit button or the view button, not both;
// kNone is the state before a preview is shown.
enum class InspectorAction : std::uint8_t { kNone = 0, kEdit = 1, kView = 2 };

// Owns its id, so the result stays valid even if the caller replaces the connections while
// handling it.
struct SelectClick {
    std::string id;
};
struct OpenVersionsClick {
    float x = 0, y = 0;
};
// Empty on purpose: the variant's active alternative is the whole message, so EditClick and
// ViewClick must stay distinct types.
struct EditClick {};
struct ViewClick {};
using InspectorClick = std::variant<SelectClick, OpenVersionsClick, EditClick, ViewClick>;

// Handed to each paint() and not stored, so a theme change needs no setter here. The syntax
// palette is different: the inspector keeps it, and it is set through set_syntax_palette().
struct InspectorColours {
    Rgba label, text, missing, divider;
    float veil_alpha = 1;
    Rgba veil;
};

enum class FadePhase : std::uint8_t { kIdle = 0, kFadingOut = 1, kFadingIn = 2 };

class AssetInspector {
public:
    AssetInspector();

    // Writes straight into the split, the one place the bounds are kept; no rebuild flag is
    // touched here.
    void set_bounds(const Rect& rect) { split_.rect = rect; }
    void set_connections(std::vector<explorer::ConnectionGroup> groups);
    void show_preview(PreviewPayload payload, InspectorAction action);
    void set_versions(std::vector<VersionRow> rows, std::optional<std::uint64_t> chosen);
    // Empties the rows only; the chosen version and the label already made for the button are left
    // as they are.
    void clear_versions() { versions_.clear(); }
    void drop_caches();
    // Colours of YAML and JSON previews by span kind (0xAARRGGBB words); a change re-colours them.
    void set_syntax_palette(const highlight::SyntaxPalette& palette);

    // No copy of the metrics is kept. Pass the same ones to layout(), paint() and the pointer
    // calls of a frame, or the drawn buttons and the rectangles tested for hits drift apart.
    void layout(ui_paint::FontSystem& fonts, const ExplorerMetrics& metrics);
    void paint(ui_paint::PaintSink& sink, const ExplorerMetrics& metrics, const InspectorColours& colours,
               const ui_paint::Theme& theme) const;
    bool hover(float x, float y, const ExplorerMetrics& metrics);
    void press(float x, float y, const ExplorerMetrics& metrics);
    // An empty result means there is nothing for the caller to do; otherwise exactly one of the
    // four click types is held.
    std::optional<InspectorClick> release(float x, float y, const ExplorerMetrics& metrics);
    void scroll(float x, float y, float delta, const ExplorerMetrics& metrics);
    bool animate(float dt);

    // Callers must handle an empty result, which stands for no button, before using the rectangle.
    std::optional<Rect> versions_button_rect(const ExplorerMetrics& metrics) const;
    std::optional<Rect> action_button_rect(const ExplorerMetrics& metrics) const;
    // The lower side less the header bar: where the preview shows.
    Rect content_rect(const ExplorerMetrics& metrics) const;
    Rect preview_pane() const { return split_.second_rect(); }
    // The split's optional drag is itself the flag, so there is no second state to keep in step;
    // end_drag() is harmless when no drag is running.
    bool dragging() const noexcept { return split_.drag.has_value(); }
    void end_drag() noexcept { split_.drag.reset(); }
    bool on_divider(float x, float y) const { return split_.hit_divider({x, y}); }

    // The three accessors from here return references to live members: copy what must outlast the
    // next call that replaces them.
    const std::optional<PreviewPayload>& preview() const noexcept { return preview_; }
    const std::vector<VersionRow>& versions() const noexcept { return versions_; }
    const std::vector<explorer::ConnectionGroup>& connections() const noexcept { return connections_; }
    InspectorAction action() const noexcept { return action_; }
    float fade() const noexcept { return fade_; }
    FadePhase fade_phase() const noexcept { return fade_phase_; }
    float preview_scroll() const noexcept { return preview_scroll_; }
    float connections_scroll() const noexcept { return connections_scroll_; }

private:
    // Carries its own id and button state, so a link can be hit-tested and reported without a
    // search through connections_.
    struct Link {
        ui_paint::Label label;
        std::string id;
        ui_paint::ButtonView button;
        float fitted_width = 0;
        bool missing = false;
    };
    struct GroupView {
        ui_paint::Label heading;
        std::vector<Link> links;
    };
    enum class DetailKind : std::uint8_t { kHeading, kPair, kParameter, kNote };
    // A row with a single label leaves `second` empty.
    struct DetailRow {
        ui_paint::Label first;
        std::optional<ui_paint::Label> second;
        float indent = 0;
        float advance = 0;
        DetailKind kind = DetailKind::kNote;
    };
    // A run of a highlighted line: one colour, placed after the runs before it on its line.
    struct CodeRun {
        ui_paint::TextBuffer buffer;
        float x = 0;
        std::size_t line = 0;
        std::optional<std::uint32_t> colour;  // none: the text colour
    };
    // kNone comes last, so a value-initialised PressTarget would mean kVersions; press_target_
    // therefore names its starting value explicitly.
    enum class PressTarget : std::uint8_t { kVersions, kAction, kBody, kNone };

    void install(PreviewPayload payload);
    void build_code(ui_paint::FontSystem& fonts, const ExplorerMetrics& m, std::string_view text, bool yaml);
    void build_content(ui_paint::FontSystem& fonts, const ExplorerMetrics& m, float width);
    void parameter_rows(ui_paint::FontSystem& fonts, const ExplorerMetrics& m, const explorer::ParameterSpec& p,
                        float indent);
    float connections_height(const ExplorerMetrics& m) const;

    ui_splits::Split split_;
    std::vector<explorer::ConnectionGroup> connections_;
    std::vector<GroupView> views_;
    // Starts true because an empty connection list has no views to build, whereas code_built_
    // starts false.
    bool views_built_ = true;
    float connections_scroll_ = 0;
    // Empty means no version is chosen, which differs from having chosen version 0.
    std::optional<std::uint64_t> chosen_version_;
    std::vector<VersionRow> versions_;
    bool versions_stale_ = false;
    std::optional<ui_paint::Label> version_label_;
    std::optional<std::string> version_text_;
    float version_button_width_ = 110;
    bool versions_hovered_ = false;
    std::optional<ui_paint::Label> preview_caption_;
    std::optional<ui_paint::Label> empty_caption_;
    // preview() exposes this slot alone. The pending slot below lets a new payload wait while the
    // old one is still fading out.
    std::optional<PreviewPayload> preview_;
    std::optional<PreviewPayload> pending_preview_;
    InspectorAction action_ = InspectorAction::kNone;
    ui_paint::ButtonView action_button_;
    PressTarget press_target_ = PressTarget::kNone;
    float fade_ = 1;
    float fade_duration_ = 0.15f;
    FadePhase fade_phase_ = FadePhase::kIdle;
    std::optional<ui_paint::TextBuffer> body_;
    std::vector<CodeRun> code_runs_;
    std::size_t code_lines_ = 0;
    bool code_built_ = false;
    highlight::SyntaxPalette palette_{};
    // An empty optional equals no palette, so "not coloured yet" can be told from "coloured with
    // the default palette".
    std::optional<highlight::SyntaxPalette> palette_cache_;
    float body_width_ = 0;
    std::vector<std::pair<ui_paint::Label, ui_paint::Label>> pair_rows_;
    std::vector<DetailRow> detail_rows_;
    float body_height_ = 0;
    float code_line_height_ = 0;
    float preview_scroll_ = 0;
    // The lower pane keeps its scroll limit in a field, while the upper pane's height is worked
    // out on demand by connections_height().
    float preview_max_scroll_ = 0;
};

}  // namespace velmar::explorer_view

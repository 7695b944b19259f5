#pragma once
// The modal asset editor: one asset's payload in the text editor (with its undo history and line
// highlighting), committed on top of a
// base version through the host, which answers with a close, a refusal or a conflict. Every
// commit carries the asset id and a fresh token, and an answer that names another document or an
// older commit is dropped. Discarding changed text (Cancel, Escape, the window closing, a press
// outside) asks first.
//
//   editor.load(EditorDocument{"role/pricer", "Pricer", "Based on v3", text, 3, DocumentKind::kMarkdown}, metrics, fonts);
//   editor.press(host, metrics, x, y);  editor.pointer_up(x, y);
//   for (EditorOutcome outcome; !std::holds_alternative<NoOutcome>(outcome = editor.take_outcome());) ...
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "explorer/explorer/metrics.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/editor_panes/editor_paint.hpp"
#include "ui/editor_panes/markdown_pane.hpp"
#include "ui/editor_panes/template_view.hpp"
#include "ui/text/editor.hpp"
#include "ui/tree_template/node_style.hpp"
#include "ui/treechart/tree_chart.hpp"
#include "ui/ui_frames/edit_preview.hpp"
#include "ui/ui_frames/float_window.hpp"
#include "ui/ui_lists/scroll.hpp"

namespace velmar::asset_editor {

using explorer::ExplorerMetrics;
using ui_paint::Rect;

enum class DocumentKind : std::uint8_t { kPlainText = 0, kMarkdown = 1, kYaml = 2, kTreeData = 3, kJson = 4 };

struct EditorDocument {
    std::string asset;  // the asset's id; answers are matched against it
    std::string title;
    std::string subtitle;
    std::string text;
    std::uint64_t base_version = 0;
    DocumentKind kind = DocumentKind::kPlainText;
};

struct NoOutcome {
    friend bool operator==(const NoOutcome&, const NoOutcome&) = default;
};
struct ClosedOutcome {
    std::string asset;
    friend bool operator==(const ClosedOutcome&, const ClosedOutcome&) = default;
};
struct CommitOutcome {
    std::string asset;
    std::uint64_t token = 0;  // the host hands it back with its answer
    std::string text;
    std::uint64_t base_version = 0;
    friend bool operator==(const CommitOutcome&, const CommitOutcome&) = default;
};
using EditorOutcome = std::variant<NoOutcome, ClosedOutcome, CommitOutcome>;

// Carriage returns before a line feed go, the others become line feeds.
std::string normalise_line_ends(std::string text);

struct FooterButton {
    Rect rect{};
    bool hovered = false;
    bool pressed = false;
    bool enabled = true;
};

// The window and its rows, computed from the host rectangle on every call.
struct EditorFrame {
    Rect window, title, subtitle, body, status, commit, cancel;
};

class AssetEditor {
public:
    static constexpr float kMinWidth = 320, kMinHeight = 240, kMaxWidth = 720, kMaxHeight = 560;
    static constexpr std::size_t kHighlightLinesPerFrame = 2000;

    explicit AssetEditor(const ExplorerMetrics& metrics);

    void load(EditorDocument document, const ExplorerMetrics& metrics, ui_edit::FontSystem& fonts);
    // Node kinds of tree-chart templates, copied into every chart built afterwards.
    void set_node_kinds(std::vector<treechart::NodeStyle> kinds) { node_kinds_ = std::move(kinds); }
    const std::vector<treechart::NodeStyle>& node_kinds() const noexcept { return node_kinds_; }
    // Colours of highlighted spans in YAML, JSON and template documents, from the host's look.
    void set_syntax_palette(const highlight::SyntaxPalette& palette);
    // The look of Markdown previews; the same handle again changes nothing.
    void set_markdown_theme(markdown::StyleHandle theme);
    void open_view(EditorDocument document, const ExplorerMetrics& metrics, ui_edit::FontSystem& fonts);

    // The host's answers to a commit; an answer for another asset or commit token is dropped.
    void close(std::string_view asset, std::uint64_t token);
    void commit_refused(std::string_view asset, std::uint64_t token, std::string message);
    void rebase(std::string_view asset, std::uint64_t token, std::uint64_t base_version, std::string subtitle);
    EditorOutcome take_outcome() { return std::exchange(outcome_, NoOutcome{}); }

    // Editing; each does nothing unless the editor is open, not committing and not read-only.
    void insert_text(std::string_view text, ui_edit::FontSystem& fonts);
    void newline(ui_edit::FontSystem& fonts);
    void backspace(ui_edit::FontSystem& fonts);
    void delete_forward(ui_edit::FontSystem& fonts);
    void indent(ui_edit::FontSystem& fonts);
    void unindent(ui_edit::FontSystem& fonts);
    bool undo(ui_edit::FontSystem& fonts);
    bool redo(ui_edit::FontSystem& fonts);
    std::optional<std::string> cut(ui_edit::FontSystem& fonts);
    std::optional<std::string> copy() const;
    void select_all();
    void move_cursor(text::Motion motion, bool extend, ui_edit::FontSystem& fonts);

    // The wheel with Shift held: the text scrolls sideways by `dx` pixels (positive towards the
    // line ends) wherever the pointer is; an unwrapped document's long lines need it.
    void scroll_horizontal(float dx);
    // After a change of fonts or look: labels are shaped again and the text and chart laid out anew.
    void restyle(ui_edit::FontSystem& fonts);

    bool can_commit() const;
    // Cancel, Escape and the window closing: closes at once when nothing would be lost, else asks.
    void dismiss();
    void confirm_discard();  // the prompt's Discard
    void keep_editing();     // the prompt's Keep editing

    EditorFrame frame(const Rect& host, const ExplorerMetrics& metrics) const;
    // Windowed, the editor fills the host (its own OS window) instead of standing centred in it;
    // its title row and edges still answer `hit_test`, so the host can move and resize the window.
    void set_windowed(bool windowed);
    bool windowed() const noexcept { return windowed_; }
    // How far the window's open motion has come, 0 closed to 1 open.
    float open_progress() const noexcept { return window_.progress; }
    // Where the point falls on the window's chrome: title row, an edge with its direction, the
    // body or outside; outside while closed.
    ui_frames::WindowHit hit_test(const Rect& host, const ExplorerMetrics& metrics, float x, float y) const;
    // The box of the question asked before changed text is discarded, while it is asked: a press
    // there is the question's, never a move of the window.
    std::optional<Rect> modal_rect(const Rect& host, const ExplorerMetrics& metrics) const;
    // The edit / preview switch at the right of the title row; none for plain bodies, in a
    // read-only view and while a commit runs.
    std::optional<Rect> switch_rect(const Rect& host, const ExplorerMetrics& metrics) const;
    // Windowed, the host's close square at the right end of the title row; none otherwise.
    std::optional<Rect> close_rect(const Rect& host, const ExplorerMetrics& metrics) const;
    // A press on the window: the switch, footer buttons, the divider, the scrollbars, the text, the
    // preview, or outside (a dismissal). Presses in the text within 0.4 s and 4 px of each other
    // count up to a double and a triple click.
    void press(const Rect& host, const ExplorerMetrics& metrics, float x, float y, ui_edit::FontSystem& fonts,
               bool extend = false);
    bool pointer_move(const Rect& host, const ExplorerMetrics& metrics, float x, float y, ui_edit::FontSystem& fonts);
    // Move and resize cursors over the window's title and edges; none elsewhere or while closed.
    std::optional<ui_frames::CursorKind> cursor_at(const Rect& host, const ExplorerMetrics& metrics, float x, float y) const;
    void pointer_up(float x, float y);
    // The pointer came back into the window: a frame drag it lost outside ends, the hover goes.
    void pointer_entered() noexcept;
    bool animate(float dt);
    // The wheel: `dy` pixels, positive towards the end. Over a shown preview it scrolls the
    // preview, elsewhere the text (kept within it).
    void scroll(const Rect& host, const ExplorerMetrics& metrics, float x, float y, float dy);
    float scroll_offset() const noexcept { return active().vscroll().offset; }
    float horizontal_offset() const noexcept { return active().hscroll().offset; }
    void paint(ui_paint::PaintSink& sink, const Rect& host, const ExplorerMetrics& metrics, const ui_paint::Theme& theme,
               ui_edit::FontSystem& fonts);
    // Over what paint() drew (its own layer, so the text and preview below stay under it): the
    // veil over the preview while a commit runs, the scrollbars, and the question asked before
    // changed text is discarded.
    void paint_overlay(ui_paint::PaintSink& sink, const Rect& host, const ExplorerMetrics& metrics,
                       const ui_paint::Theme& theme, ui_edit::FontSystem& fonts);

    bool is_open() const noexcept { return open_; }
    bool committing() const noexcept { return committing_; }
    bool read_only() const noexcept { return read_only_; }
    bool asking_to_discard() const noexcept { return asking_; }
    bool changed() const { return active().text() != baseline_; }
    std::string text() const { return active().text(); }
    const std::string& title() const noexcept { return title_; }
    const std::string& subtitle() const noexcept { return subtitle_; }
    const std::optional<std::string>& message() const noexcept { return message_; }
    std::uint64_t base_version() const noexcept { return base_version_; }
    DocumentKind kind() const noexcept { return kind_; }
    const text::TextEditor& body() const noexcept { return active(); }
    const FooterButton& commit_button() const noexcept { return commit_; }
    const FooterButton& cancel_button() const noexcept { return cancel_; }
    float caret_phase() const noexcept { return caret_phase_; }
    // The caret the frame loop blinks while the text can be edited: a key that moves with every
    // edit, so the blink restarts lit; none while nothing can be typed.
    std::optional<std::uint64_t> caret_owner() const;
    // The frame loop's blink: the phase's lit or dark half, so an editor at rest blinks too.
    void show_caret(bool visible) noexcept { caret_phase_ = visible ? 0.0f : 0.53f; }
    float hover_fade() const noexcept { return hover_fade_; }
    // The last parse error of a tree-chart template, shown in the status line.
    const std::optional<std::string>& parse_error() const noexcept { return parse_error_; }
    // The edit/preview switch of a Markdown or tree-chart body; none for the other kinds.
    const ui_frames::EditPreview* switcher() const noexcept;
    // Whether the mode buttons stand in the title row: a Markdown pane's own header stays hidden,
    // so its switch shows here whenever the document is editable.
    bool title_switch_shown() const noexcept;
    // Where the text is edited: the body, or the switch's editor pane (none in preview-only mode).
    std::optional<Rect> editor_area(const Rect& host, const ExplorerMetrics& metrics);
    // Where the preview shows, when it does.
    std::optional<Rect> preview_area(const Rect& host, const ExplorerMetrics& metrics);
    // The template view of a tree-chart template; none for the other kinds.
    const editor_panes::AgentDocView* template_view() const noexcept { return template_ ? &*template_ : nullptr; }
    // The Markdown preview, for a Markdown body.
    const editor_panes::MarkdownPane* markdown() const noexcept { return markdown_ ? &*markdown_ : nullptr; }

private:
    enum class PressTarget : std::uint8_t { kText, kSwitch, kPreview, kNone };
    bool editable() const {
        return open_ && !committing_ && !read_only_ && !asking_ && (!switcher() || switcher()->pane_rects().editor);
    }
    text::TextEditor& active() noexcept {
        return markdown_ ? markdown_->editor() : template_ ? template_->editor : text_;
    }
    const text::TextEditor& active() const noexcept {
        return markdown_ ? markdown_->editor() : template_ ? template_->editor : text_;
    }
    // The editor that takes the code colours (a Markdown body's has none).
    text::TextEditor& code_editor() noexcept { return template_ ? template_->editor : text_; }
    // Lays the body's panes out in the frame's body and its switch buttons in the title row.
    void lay_out_body(const EditorFrame& frame);
    ui_frames::EditPreviewRects panes() const;
    float switch_width(const ExplorerMetrics& metrics) const;
    // The scrollbar tracks beside and under the editor area.
    Rect vertical_track(const Rect& area) const;
    Rect horizontal_track(const Rect& area) const;
    void edited() { caret_phase_ = 0; }
    // Runs an editing command when editing is allowed; the caret shows again after it.
    template <class Command>
    void edit(Command command) {
        if (!editable()) return;
        command();
        edited();
    }
    void cancel();
    void shut();  // the document ends: open, committing and the per-frame flags cleared
    void commit();
    bool answers_commit(std::string_view asset, std::uint64_t token) const;
    void paint_switch(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, float alpha);
    void paint_preview(ui_paint::PaintSink& sink, const ui_paint::Theme& theme);
    void paint_button(ui_paint::PaintSink& sink, FooterButton& record, const Rect& rect, ui_paint::Label& caption,
                      ui_paint::ButtonStyle style, const ui_paint::Theme& theme, float alpha, ui_edit::FontSystem& fonts);
    void paint_chart(ui_paint::PaintSink& sink, const Rect& area, const ui_paint::Theme& theme);
    // Reads a changed template into its chart; painted with the switch's buttons, every frame.
    void reparse_template(ui_edit::FontSystem& fonts);

    text::TextEditor text_{text::EditorStyle{}};
    editor_panes::EditorPaint text_paint_;
    std::optional<highlight::SyntaxPalette> palette_;
    highlight::SyntaxPalette palette_cache_{};  // what the text editor was last given
    std::array<float, 2> button_widths_{84, 84};  // natural caption widths plus 28
    // A Markdown body: its own editor, preview and switch. A tree-chart template: the template
    // view with its editor, switch and live chart.
    std::optional<editor_panes::MarkdownPane> markdown_;
    std::optional<editor_panes::AgentDocView> template_;
    ui_lists::Scrollbar vscroll_{.axis = ui_lists::Scrollbar::Axis::Vertical};
    ui_lists::Scrollbar hscroll_{.axis = ui_lists::Scrollbar::Axis::Horizontal};
    std::vector<treechart::NodeStyle> node_kinds_;
    std::optional<std::string> parse_error_;
    markdown::StyleHandle markdown_theme_;
    // Shaped labels by place, kept while their text stays (sinks also hold references to them
    // until the frame is drawn): the header, status and captions.
    std::deque<ui_paint::Label> painted_labels_;

    std::deque<ui_paint::Label> overlay_labels_;
    std::string asset_;
    std::string title_;
    std::string subtitle_;
    std::string baseline_;
    std::optional<std::string> message_;
    EditorOutcome outcome_ = NoOutcome{};
    FooterButton commit_, cancel_;
    FooterButton discard_, keep_;  // the discard prompt's buttons
    std::uint64_t base_version_ = 0;
    std::uint64_t token_ = 0;  // of the commit in flight, or the last one
    DocumentKind kind_ = DocumentKind::kPlainText;
    PressTarget press_target_ = PressTarget::kNone;
    // Placement, open and close motion, and the user's moves and resizes of the window.
    ui_frames::FloatWindow window_ = ui_frames::FloatWindow::new_centered("", 0, 0);
    float caret_phase_ = 0;
    float hover_fade_ = 0;  // how much the scrollbars show
    bool editor_hovered_ = false;
    bool windowed_ = false;
    float pending_dt_ = 0;  // time the body has not yet been advanced by
    ui_paint::Point pointer_{};  // where the last move left the pointer; a chart's pan follows it
    bool body_animating_ = false;
    bool fit_pending_ = false;  // the chart is fitted once its document first reads
    float click_clock_ = 0;  // seconds the editor has been open
    struct LastClick {
        float x = 0, y = 0, clock = 0;
    };
    std::optional<LastClick> last_click_;
    std::uint32_t click_count_ = 0;

    bool open_ = false;
    bool committing_ = false;
    bool read_only_ = false;
    bool asking_ = false;
    bool highlight_pending_ = false;  // lines still wait for their colours
};

}  // namespace velmar::asset_editor

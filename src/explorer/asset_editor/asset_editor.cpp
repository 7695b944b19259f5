/*
 * Runs a floating editor that holds one document at a time, from loading through editing to a
 * commit or a close. load picks plain text, Markdown with a preview or a template with a chart,
 * and the input calls then work on whichever editor active() gives. Geometry is not stored:
 * frame() derives it from the host rectangle and metrics, and lay_out_body() must run before
 * panes() is read. animate() gathers time and paint() spends it, and paint() also reparses,
 * highlights and measures. A commit leaves its text in outcome_, and its answer comes back later
 * through close, commit_refused or rebase, matched by asset and token.
 */
#include "explorer/asset_editor/asset_editor.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/ease.hpp"
#include "base/unicode.hpp"
#include "ui/highlight/json_highlighter.hpp"
#include "ui/highlight/yaml_highlighter.hpp"
#include "ui/markdown/shaping_fonts.hpp"
#include "ui/treechart/text_measure.hpp"

namespace velmar::asset_editor {

namespace {

// The discard question's box over the body's middle.
Rect discard_box(const Rect& body) { return {body.x + body.width / 2 - 150, body.y + body.height / 2 - 50, 300, 100}; }

// The editor's floating frame, without a close square of its own (the footer closes it). In its
// own OS window the frame is a fixed fill of that window that shows and hides at once (the OS
// window itself appears and goes); its title and edges still answer move and resize hits, which
// the window turns into system moves and resizes of itself.
ui_frames::FloatWindow editor_frame(bool windowed) {
    // No size is given here because frame() hands the wanted size to rect_for_size whenever it
    // lays the editor out.
    if (!windowed) {
        ui_frames::FloatWindow window = ui_frames::FloatWindow::new_centered("", 0, 0);
        window.has_close = false;
        return window;
    }
    ui_frames::FloatWindow window = ui_frames::FloatWindow::new_fill("");
    window.movable = true;
    window.resize_edges = ui_frames::ResizeEdges::All;
    window.animate = false;
    return window;
}

}  // namespace

namespace {

constexpr std::string_view kDiscardQuestion = "Discard your changes?";

// All four edges count as inside, so a point on the shared edge of two rectangles hits both, and
// the order of the tests in the caller decides which one wins.
bool inside(const Rect& rect, float x, float y) {
    return x >= rect.x && x <= rect.x + rect.width && y >= rect.y && y <= rect.y + rect.height;
}

// Multiplies the alpha already there, so fades stack: an alpha of 0.5 faded by 0.4 ends at 0.2.
// The colour is a copy, and the caller's own stays as it was.
ui_paint::Rgba faded(ui_paint::Rgba colour, float factor) {
    colour.a *= factor;
    return colour;
}

// The alpha is taken straight from the fourth linear component times the factor and replaces
// whatever from_linear left there.
ui_paint::Rgba of_linear(const ui_paint::Linear& colour, float factor) {
    ui_paint::Rgba out = ui_paint::from_linear(colour);
    out.a = colour[3] * factor;
    return out;
}


// Switch buttons and their gaps follow the text size: 20/6 at 12, 22/8 at 13, 26/10 at 15.
std::pair<float, float> switch_metrics(float text_size) {
    // Half a unit of tolerance is part of the match: 12.5 still counts as 12, while 14.4 is too
    // far from 15 and gets the middle pair.
    if (std::abs(text_size - 12) <= 0.5f) return {20, 6};
    if (std::abs(text_size - 15) <= 0.5f) return {26, 10};
    return {22, 8};
}

render_core::RectF track_of(const Rect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

// Moves `value` towards `target` by `step`, never past it.
float approach(float value, float target, float step) {
    // Lands exactly on the target, which animate() and pointer_move() rely on when they compare
    // the fade with 0 or 1 by equality. From 0.9 towards 1 with a step of 0.25 the result is 1,
    // not 1.15. The step must not be negative.
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

// The corners of `region` that lie on the matching corners of `frame` are rounded.
ui_paint::Radii corners_on(const Rect& region, const Rect& frame, float radius) {
    // The half unit absorbs float rounding in the layout. An editor pane that fills the left half
    // of the body matches at left, top and bottom but not at right, so it gets round corners at
    // its top left and bottom left, and square ones where it meets the preview.
    const auto near = [](float a, float b) { return std::abs(a - b) <= 0.5f; };
    const bool left = near(region.x, frame.x), right = near(region.x + region.width, frame.x + frame.width);
    const bool top = near(region.y, frame.y), bottom = near(region.y + region.height, frame.y + frame.height);
    return ui_paint::Radii{left && top ? radius : 0, right && top ? radius : 0, right && bottom ? radius : 0,
                           left && bottom ? radius : 0};
}


}  // namespace

// Turns CR LF pairs and lone CRs into single line feeds: "a\r\nb\rc" becomes "a\nb\nc", and
// "\r\r\n" becomes two line feeds. Text without a CR is returned as it came, without a second
// buffer.
std::string normalise_line_ends(std::string text) {
    if (text.find('\r') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\r') {
            out += text[at];
        } else if (at + 1 < text.size() && text[at + 1] == '\n') {
            continue;  // the line feed that follows stands for both
        } else {
            out += '\n';
        }
    }
    return out;
}

// Only the plain editor is set up here; load() replaces it with one styled for the kind of
// document.
AssetEditor::AssetEditor(const ExplorerMetrics& metrics)
    : text_(text::EditorStyle{.font_size = metrics.text_size, .line_height = metrics.line_height, .inset = metrics.padding}) {}

// Drops the state of the previous document before it builds the new one. The order matters further
// down: the kind settles the style, the style builds the editor, and only then can highlighter,
// palette and text go into it.
void AssetEditor::load(EditorDocument document, const ExplorerMetrics& metrics, ui_edit::FontSystem& fonts) {
    open_ = true;
    committing_ = false;
    read_only_ = false;
    asking_ = false;
    asset_ = std::move(document.asset);
    title_ = std::move(document.title);
    subtitle_ = std::move(document.subtitle);
    base_version_ = document.base_version;
    kind_ = document.kind;
    message_.reset();
    outcome_ = NoOutcome{};
    press_target_ = PressTarget::kNone;
    caret_phase_ = 0;
    last_click_.reset();
    click_count_ = 0;
    // A release that arrives after the load must not fire a footer button that was pressed for the
    // previous document.
    commit_.pressed = cancel_.pressed = false;
    // A new document invalidates the answer of any commit still in flight.
    ++token_;

    ui_frames::FloatWindow window = editor_frame(windowed_);
    window.min_size = ui_frames::Size{kMinWidth, kMinHeight};
    // This is the distance from the window's top edge to the bottom of the subtitle and must agree
    // with frame(). With padding 8, a title row of 24 and a small line of 14 it is 48, and the
    // body starts one padding lower, at 56.
    window.title_height = metrics.title_row_height + metrics.padding + 2 + metrics.small_line_height;
    window.carry_motion(window_);
    window_ = std::move(window);
    window_.open();

    // The three code kinds get a monospace face and no wrapping, so their long lines scroll
    // sideways; other kinds use the sans face and wrap.
    const bool code = kind_ == DocumentKind::kYaml || kind_ == DocumentKind::kTreeData || kind_ == DocumentKind::kJson;
    const text::EditorStyle style{.family = std::string(code ? ui_paint::kMonospace : ui_paint::kSansSerif),
                                  .font_size = metrics.text_size,
                                  .line_height = metrics.line_height,
                                  .inset = metrics.padding,
                                  .tab_width = 2,
                                  .no_wrap = code};
    // Both are cleared first and at most one is filled below. switcher() and the many pairs of
    // tests on markdown_ and template_ depend on the two never being set together.
    markdown_.reset();
    template_.reset();
    parse_error_.reset();
    // Stays set until reparse_template() first reads the text without an error, so a document that
    // opens broken still gets its chart fitted once it is mended.
    fit_pending_ = true;
    vscroll_.dragging = hscroll_.dragging = 0;
    hover_fade_ = 0;
    editor_hovered_ = false;
    // Time gathered for the previous document must not reach the first tick of the new one.
    pending_dt_ = 0;
    body_animating_ = false;
    const auto [size, gap] = switch_metrics(metrics.text_size);
    if (kind_ == DocumentKind::kMarkdown) {
        // The light theme is a stand-by for when set_markdown_theme() has given none; once made,
        // it is kept for later loads until another theme replaces it.
        if (!markdown_theme_)
            markdown_theme_ = std::make_shared<const markdown::MarkdownStyle>(
                markdown::MarkdownStyle::from_theme(ui_paint::Theme::light(), false));
        markdown_.emplace(markdown_theme_, style);
        // The switch sits in the title row, so the body keeps its whole height for the panes.
        markdown_->set_header_metrics(0, size, gap);
        markdown_->set_header_hidden(true);
        // The pane has its own editor, so the plain one is emptied and does not hold on to the
        // text of the previous document.
        text_ = text::TextEditor(text::EditorStyle{});
    } else if (kind_ == DocumentKind::kTreeData) {
        // A template is edited in the template view: its own editor, switch and live chart.
        template_.emplace(style, std::make_unique<highlight::YamlHighlighter>(), node_kinds_);
        template_->mode_switch.set_switch_metrics(0, size, gap);
        template_->set_mode(ui_frames::EditPreviewMode::Split);
        text_ = text::TextEditor(text::EditorStyle{});
    } else {
        text_ = text::TextEditor(style);
    }
    // Comes after text_ has been replaced, since a highlighter set earlier would go with the old
    // editor. A template received its highlighter when it was built.
    if (kind_ == DocumentKind::kJson) text_.set_highlighter(std::make_unique<highlight::JsonHighlighter>());
    if (kind_ == DocumentKind::kYaml) text_.set_highlighter(std::make_unique<highlight::YamlHighlighter>());
    if (palette_) code_editor().set_palette(*palette_);
    // Baseline and editor start from the same normalised string. can_commit() compares the two, so
    // CR LF line ends in the source do not count as a change by themselves.
    baseline_ = normalise_line_ends(std::move(document.text));
    active().set_text(baseline_);
    active().reshape(fonts);

    if (template_) {
        // The chart's look follows the text size: 12, 13 (and any other) and 15.
        treechart::ChartLook look{13, 18, 11, 15, 8, 14, 1.2f};
        // Uses the same half unit of tolerance as switch_metrics(), so the chart and the switch
        // buttons change size at the same text sizes.
        if (std::abs(metrics.text_size - 12) <= 0.5f) look = {11, 15, 10, 14, 6, 12, 1.0f};
        if (std::abs(metrics.text_size - 15) <= 0.5f) look = {15, 20, 12, 16, 10, 16, 1.4f};
        treechart::TextMeasure measure(fonts);
        template_->preview_chart.set_look(look, measure);
    }
}

// The cache records what the editor was last given. If the window is fading or a commit runs, the
// next paint finds its dimmed palette different from the cache and sends that one.
void AssetEditor::set_syntax_palette(const highlight::SyntaxPalette& palette) {
    palette_ = palette;
    palette_cache_ = palette;
    code_editor().set_palette(palette);
}

// Compares handles, so passing the theme already in use costs nothing. Without a Markdown document
// the theme just waits for the next load().
void AssetEditor::set_markdown_theme(markdown::StyleHandle theme) {
    if (theme == markdown_theme_) return;
    markdown_theme_ = std::move(theme);
    if (markdown_) markdown_->view().set_theme(markdown_theme_);
}

// For a change of fonts. The painted labels must go because paint() reuses a label whose text,
// size and line height are equal, and a new font alters none of these.
void AssetEditor::restyle(ui_edit::FontSystem& fonts) {
    painted_labels_.clear();
    overlay_labels_.clear();
    active().reshape(fonts);
    if (markdown_) markdown_->view().set_theme(markdown_theme_);  // measured and shaped again
    if (template_) {
        treechart::TextMeasure measure(fonts);
        template_->preview_chart.relayout(measure);
    }
}

// Null means that the body is one plain editor, and callers use it as that test. The pointer
// reaches into the current pane or view, so it must not be kept across a load().
const ui_frames::EditPreview* AssetEditor::switcher() const noexcept {
    if (markdown_) return &markdown_->mode_switch();
    return template_ ? &template_->mode_switch : nullptr;
}

// A Markdown switch is hidden by read_only_, a template's by its own flag, which open_view() sets.
// A document without a preview has no switch, so the answer is false.
bool AssetEditor::title_switch_shown() const noexcept {
    if (markdown_) return !read_only_;
    return template_ && template_->mode_switch.switch_shown();
}

// No metrics reach this call, so the title height is carried over from the frame being replaced
// instead of being worked out again.
void AssetEditor::set_windowed(bool windowed) {
    windowed_ = windowed;
    // An open editor takes the new placement at once; its title and edges keep their reach.
    const float title_height = window_.title_height;
    ui_frames::FloatWindow window = editor_frame(windowed);
    window.min_size = ui_frames::Size{kMinWidth, kMinHeight};
    window.title_height = title_height;
    // Must run while window_ still holds the old frame, because the motion is read from it.
    window.carry_motion(window_);
    // A frame that does not animate finishes a motion it took over at once.
    if (!window.animate) window.progress = window.target;
    window_ = std::move(window);
}

// Answers for the window system, so it changes nothing and uses switch_rect(), which needs no body
// layout. A closed editor gives the default hit.
ui_frames::WindowHit AssetEditor::hit_test(const Rect& host, const ExplorerMetrics& m, float x, float y) const {
    if (!open_) return {};
    // The mode buttons stand in the title row; a press on them is the body's, not a window move.
    if (const std::optional<Rect> strip = switch_rect(host, m); strip && inside(*strip, x, y))
        return ui_frames::WindowHit{.kind = ui_frames::WindowHit::Kind::Body};
    return window_.hit_test(frame(host, m).window, {x, y});
}

// Set only while the discard question is up. It uses the same discard_box() as paint_overlay(), so
// the reported area and the drawn box agree.
std::optional<Rect> AssetEditor::modal_rect(const Rect& host, const ExplorerMetrics& m) const {
    if (!open_ || !asking_) return std::nullopt;
    const Rect b = frame(host, m).body;
    return discard_box(b);
}

// Shows a document without letting it be edited. The flag and the modes are set after load(),
// because load() clears read_only_ and puts a template in split mode.
void AssetEditor::open_view(EditorDocument document, const ExplorerMetrics& metrics, ui_edit::FontSystem& fonts) {
    document.base_version = 0;
    load(std::move(document), metrics, fonts);
    read_only_ = true;
    if (markdown_) {
        markdown_->set_mode(ui_frames::EditPreviewMode::Preview);
        markdown_->set_header_hidden(true);
    }
    if (template_) {
        template_->set_mode(ui_frames::EditPreviewMode::Preview, true);
        template_->mode_switch.hide_switch(true);
    }
}

// Drops answers that come too late. If a commit went out with token 5 and another document was
// loaded since, token_ is at least 6 and the answer for 5 is ignored; an answer after a cancel
// fails on open_, and a second one after a refusal fails on committing_.
bool AssetEditor::answers_commit(std::string_view asset, std::uint64_t token) const {
    return open_ && committing_ && asset == asset_ && token == token_;
}

// The commit went through. Unlike cancel() this writes no outcome. The window still plays its
// closing motion, since paint() goes by hidden() and not by open_.
void AssetEditor::close(std::string_view asset, std::uint64_t token) {
    if (!answers_commit(asset, token)) return;
    shut();
    window_.close();
}

// Unlocks the editor with the user's text in place and leaves token_ alone, so that a rebase() for
// the same commit can still follow.
void AssetEditor::commit_refused(std::string_view asset, std::uint64_t token, std::string message) {
    if (!answers_commit(asset, token)) return;
    committing_ = false;
    message_ = std::move(message);
}

void AssetEditor::rebase(std::string_view asset, std::uint64_t token, std::uint64_t base_version, std::string subtitle) {
    // The refusal that comes first has ended the commit; the token still names it.
    if (!open_ || asset != asset_ || token != token_) return;
    // Only the version and the subtitle move. The text and baseline_ stay, so the edit still
    // counts as a change and the next commit() sends it against the new version.
    base_version_ = base_version;
    subtitle_ = std::move(subtitle);
}

// The typing calls hand their change to edit() as a callable, so what surrounds a change is
// written once. undo, redo and cut test editable() themselves, because they must report whether
// anything happened.
void AssetEditor::insert_text(std::string_view text, ui_edit::FontSystem&) {
    edit([&] { active().insert_text(text); });
}
void AssetEditor::newline(ui_edit::FontSystem&) { edit([&] { active().newline(); }); }
void AssetEditor::backspace(ui_edit::FontSystem&) { edit([&] { active().backspace(); }); }
void AssetEditor::delete_forward(ui_edit::FontSystem&) { edit([&] { active().delete_forward(); }); }
void AssetEditor::indent(ui_edit::FontSystem&) { edit([&] { active().indent(); }); }
void AssetEditor::unindent(ui_edit::FontSystem&) { edit([&] { active().unindent(); }); }

// editable() is tested first, so a locked editor's history is not touched, and edited() runs only
// when a step was really taken back.
bool AssetEditor::undo(ui_edit::FontSystem&) {
    if (!editable() || !active().undo()) return false;
    edited();
    return true;
}

bool AssetEditor::redo(ui_edit::FontSystem&) {
    if (!editable() || !active().redo()) return false;
    edited();
    return true;
}

// An empty result means either that the editor is locked or that active() had nothing to cut; in
// both cases edited() is not called.
std::optional<std::string> AssetEditor::cut(ui_edit::FontSystem&) {
    if (!editable()) return std::nullopt;
    std::optional<std::string> taken = active().cut();
    if (taken) edited();
    return taken;
}

std::optional<std::string> AssetEditor::copy() const {
    if (!open_) return std::nullopt;
    // A selection in the preview is what the user last picked out there.
    if (markdown_ && markdown_->view().has_selection()) return markdown_->view().selected_text();
    return active().copy();
}

void AssetEditor::scroll_horizontal(float dx) {
    if (open_) active().hscroll().scroll_by(dx);
}

// Works in a read-only view too, so that its text can be copied, but not while a commit runs.
void AssetEditor::select_all() {
    if (open_ && !committing_) active().select_all();
}

void AssetEditor::move_cursor(text::Motion motion, bool extend, ui_edit::FontSystem& fonts) {
    if (!open_ || committing_) return;
    active().move_cursor(motion, extend, fonts);
    edited();
}

// Trimming serves only the test for blank text, not the comparison: "a" changed to "a " may be
// committed, while a text of nothing but spaces and line feeds may not. The whole text is fetched
// for this, once for each paint.
bool AssetEditor::can_commit() const {
    if (!open_ || committing_ || read_only_ || asking_) return false;
    const std::string text = active().text();
    return text != baseline_ && !unicode::trim(text).empty();
}

// Checks nothing itself; pointer_up() asks can_commit() first. The token is raised before the
// outcome is built, so the outcome carries the number its answer must bring back. The editor then
// stays open and locked until close() or commit_refused().
void AssetEditor::commit() {
    committing_ = true;
    message_.reset();
    ++token_;
    outcome_ = CommitOutcome{asset_, token_, active().text(), base_version_};
}

// The part that close() and cancel() share. The text and panes are kept, because the window still
// shows them while it fades out.
void AssetEditor::shut() {
    open_ = false;
    committing_ = false;
    // Only paint recomputes these, and a hidden window is not painted: left set, a closed editor
    // would ask for frames for ever.
    body_animating_ = false;
    highlight_pending_ = false;
}

// Throws the text away without asking, so it is reached through dismiss() and confirm_discard(),
// which do the asking.
void AssetEditor::cancel() {
    window_.close();
    shut();
    asking_ = false;
    outcome_ = ClosedOutcome{asset_};
}

// With unsaved changes this only raises the question, and the editor stays open until an answer
// comes. A read-only view closes at once, and a running commit blocks the call.
void AssetEditor::dismiss() {
    if (!open_ || committing_) return;
    if (!read_only_ && changed()) {
        asking_ = true;
        return;
    }
    cancel();
}

void AssetEditor::confirm_discard() {
    if (asking_) cancel();
}

void AssetEditor::keep_editing() { asking_ = false; }

// Pure geometry, worked out afresh from the host, the metrics and window_. A host 1000 wide with
// padding 8 asks for 936 before the limits apply; the minimum holds even when the host is smaller.
EditorFrame AssetEditor::frame(const Rect& host, const ExplorerMetrics& m) const {
    const float pad = m.padding;
    float w = std::max(host.width - 8 * pad, kMinWidth), h = std::max(host.height - 8 * pad, kMinHeight);
    w = std::min(w, kMaxWidth);
    h = std::min(h, kMaxHeight);
    EditorFrame f;
    // The window decides its final place and size, so everything below is measured from this
    // rectangle and not from w and h.
    f.window = window_.rect_for_size(host, w, h);
    const Rect& r = f.window;
    const float inner_x = r.x + pad, inner_w = r.width - 2 * pad;
    // In its own window the close square stands at the title row's right end.
    const float close_room = windowed_ ? m.title_row_height + pad / 2 : 0.0f;
    f.title = Rect{inner_x, r.y + pad, std::max(inner_w - close_room, 0.0f), m.title_row_height};
    f.subtitle = Rect{inner_x, r.y + pad + m.title_row_height + 2, std::max(inner_w, 0.0f), m.small_line_height};
    const float body_top = r.y + pad + m.title_row_height + 2 + m.small_line_height + pad;
    // The lower part is laid out from the bottom up: buttons, then the status line, and the body
    // takes what is left. A row height of 24 gives buttons 30 high, and 26 is the least.
    const float bh = std::max(m.row_height + 6, 26.0f);
    const float footer_y = r.y + r.height - pad - bh;
    // The caption widths were measured in the last paint, so a new caption moves the buttons one
    // frame later. No button gets narrower than 84.
    const float commit_w = std::max(button_widths_[0], 84.0f), cancel_w = std::max(button_widths_[1], 84.0f);
    f.cancel = Rect{r.x + r.width - pad - cancel_w, footer_y, cancel_w, bh};
    f.commit = Rect{f.cancel.x - 8 - commit_w, footer_y, commit_w, bh};
    const float status_y = footer_y - 6 - m.small_line_height;
    f.status = Rect{inner_x, status_y, std::max(inner_w, 0.0f), m.small_line_height};
    f.body = Rect{inner_x, body_top, std::max(inner_w, 0.0f), std::max(status_y - 6 - body_top, 3 * m.line_height)};
    return f;
}

// A square as high as the title row, one padding in from the right edge. frame() ends the title
// half a padding before it. An editor inside the host has none, because its footer closes it.
std::optional<Rect> AssetEditor::close_rect(const Rect& host, const ExplorerMetrics& m) const {
    if (!windowed_ || window_.hidden()) return std::nullopt;
    const Rect& r = frame(host, m).window;
    return Rect{r.x + r.width - m.padding - m.title_row_height, r.y + m.padding, m.title_row_height, m.title_row_height};
}

// Three buttons, each with one gap: at text size 13 that is 3 * (22 + 8) = 90.
float AssetEditor::switch_width(const ExplorerMetrics& m) const {
    const auto [size, gap] = switch_metrics(m.text_size);
    return 3 * (size + gap);
}

// The strip at the right end of the title row. While a commit runs there is none, so a press there
// is treated like one on the rest of the title.
std::optional<Rect> AssetEditor::switch_rect(const Rect& host, const ExplorerMetrics& m) const {
    const ui_frames::EditPreview* mode_switch = switcher();
    if (!open_ || !mode_switch || !title_switch_shown() || committing_) return std::nullopt;
    const EditorFrame f = frame(host, m);
    const float width = switch_width(m);
    return Rect{f.title.x + f.title.width - width, f.title.y, width, m.title_row_height};
}

// Puts the pane or view in place so that panes() and the button rectangles are valid. It is cheap
// to repeat, and callers run it again after a press or a drag that may have moved the panes.
void AssetEditor::lay_out_body(const EditorFrame& f) {
    // The window draws no close button of its own, so the title row is the switch's whole row.
    const Rect row = f.title;
    if (markdown_) {
        markdown_->layout(f.body);
        if (title_switch_shown()) markdown_->place_header_buttons(row.x, row.y, row.width, row.height);
    }
    if (template_) {
        template_->set_rect(f.body);
        // Set in each layout pass, so a commit that starts or ends changes the template's focus
        // without a call of its own.
        template_->set_focus(editable());
        if (template_->mode_switch.switch_shown()) template_->place_header_buttons(row);
        // A pan of the chart follows the pointer from the press that began it.
        if (press_target_ == PressTarget::kPreview) template_->drag(pointer_.x, pointer_.y);
    }
}

// A plain body gives empty rectangles, so code that needs the editor's area asks switcher() first
// and falls back to the whole body.
ui_frames::EditPreviewRects AssetEditor::panes() const {
    const ui_frames::EditPreview* mode_switch = switcher();
    return mode_switch ? mode_switch->pane_rects() : ui_frames::EditPreviewRects{};
}

// Empty when the current mode shows no editor pane. It lays the body out first, so the answer fits
// the given host and not the last paint.
std::optional<Rect> AssetEditor::editor_area(const Rect& host, const ExplorerMetrics& m) {
    const EditorFrame f = frame(host, m);
    if (!switcher()) return f.body;
    lay_out_body(f);
    return panes().editor;
}

std::optional<Rect> AssetEditor::preview_area(const Rect& host, const ExplorerMetrics& m) {
    if (!switcher()) return std::nullopt;
    lay_out_body(frame(host, m));
    return panes().preview;
}

// Ten wide and one unit in from the right edge. When lines are wider than the view, it stops ten
// units earlier to leave the corner to the horizontal bar: an area 300 high gives 286 instead of
// 296.
Rect AssetEditor::vertical_track(const Rect& area) const {
    const ui_lists::Scroll& across = active().hscroll();
    const float under = across.content > across.view ? 10.0f : 0.0f;
    return Rect{area.x + area.width - 11, area.y + 2, 10, area.height - 4 - under};
}

// Ends 12 units before the right edge, where the vertical track begins at 11, so the two never
// overlap.
Rect AssetEditor::horizontal_track(const Rect& area) const {
    return Rect{area.x + 2, area.y + area.height - 11, area.width - 14, 10};
}

// The divider line is drawn before the test for the switch, so hiding the buttons does not hide
// the line between two panes.
void AssetEditor::paint_switch(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, float alpha) {
    const ui_frames::EditPreview* mode_switch = switcher();
    if (!mode_switch) return;
    const ui_frames::EditPreviewRects rects = mode_switch->pane_rects();
    if (rects.divider) {
        const Rect& d = *rects.divider;
        // The divider's rectangle is wide enough to grab; only a line one unit wide in its middle
        // is drawn.
        sink.fill_rect(Rect{d.x + d.width / 2 - 0.5f, d.y, 1, d.height}, of_linear(theme.border, alpha));
    }
    if (!title_switch_shown()) return;
    const float r = theme.corner_radius;
    const ui_paint::ButtonLook pressed =
        ui_paint::ButtonLook::for_style(theme, ui_paint::ButtonStyle::Plain, ui_paint::LookState::Down);
    for (const ui_core::Button* button : {&mode_switch->edit_button, &mode_switch->split_button, &mode_switch->preview_button}) {
        const Rect& b = button->rect;
        if (button->active) {
            // The framed shape is one unit larger on each side, so the border lies around the
            // button and the fill keeps the button's own size.
            if (pressed.has_border)
                sink.fill_framed_rect(Rect{b.x - 1, b.y - 1, b.width + 2, b.height + 2}, 1.0f,
                                      ui_paint::Radii{r + 1, r + 1, r + 1, r + 1}, of_linear(pressed.border, alpha),
                                      of_linear(pressed.fill, alpha));
            else
                sink.fill_rounded_rect(b, ui_paint::Radii{r, r, r, r}, of_linear(pressed.fill, alpha));
        } else if (button->hovered) {
            sink.fill_rounded_rect(b, ui_paint::Radii{r, r, r, r}, of_linear(theme.hover, alpha));
        }
        const std::uint32_t ink = button->active    ? pressed.text
                                  : button->hovered ? theme.text_word
                                                    : theme.muted_text_word;
        const float inset = 3;
        sink.icon(button->label, Rect{b.x + inset, b.y + inset, b.width - 2 * inset, b.height - 2 * inset}, b,
                  faded(ui_paint::from_word(ink), alpha));
    }
}

void AssetEditor::paint_preview(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) {
    const std::optional<Rect> preview = panes().preview;
    if (!preview) return;
    if (template_) paint_chart(sink, *preview, theme);
    if (markdown_) markdown_->view().paint(sink);
}

// Offers the press to one target after another, and the first that takes it ends the call:
// question, mode switch, window frame, footer, divider, scrollbars, text, preview. Footer buttons
// and answers are only marked here and act on release in pointer_up().
void AssetEditor::press(const Rect& host, const ExplorerMetrics& m, float x, float y, ui_edit::FontSystem& fonts,
                        bool extend) {
    if (!open_) return;
    const EditorFrame f = frame(host, m);
    // While the question is up it takes every press, even one beside its box. The two rectangles
    // are those that paint_overlay() last drew.
    if (asking_) {
        discard_.pressed = inside(discard_.rect, x, y);
        keep_.pressed = inside(keep_.rect, x, y);
        return;
    }
    press_target_ = PressTarget::kNone;
    // The host may have changed size since the last paint, so the footer's rectangles are set
    // again before they are tested.
    commit_.rect = f.commit;
    cancel_.rect = f.cancel;
    lay_out_body(f);
    // Must come before window_.press(), which would take a press in the title row as the start of
    // a move. The second layout is needed because the press may have changed the mode and with it
    // the panes.
    if (const std::optional<Rect> strip = switch_rect(host, m); strip && inside(*strip, x, y)) {
        if (markdown_) markdown_->press(x, y);
        if (template_) template_->press_switch(x, y);
        lay_out_body(f);
        return;
    }
    const ui_frames::PressResult window_press = window_.press(f.window, {x, y});
    if (window_press == ui_frames::PressResult::DragStarted) return;
    if (window_press == ui_frames::PressResult::Outside) {
        // A press outside closes an editor with nothing to lose; with unsaved text it is ignored.
        const bool fills = window_.placement.kind == ui_frames::Placement::Kind::Fill;
        // dismiss() cannot raise the question from here, because it is called only when there is
        // nothing to lose.
        if (!fills && !committing_ && (read_only_ || !changed())) dismiss();
        return;
    }
    // The enabled flags are those of the last paint. A read-only view draws no commit button, so
    // its place must not react either.
    commit_.pressed = !read_only_ && commit_.enabled && inside(f.commit, x, y);
    cancel_.pressed = !commit_.pressed && cancel_.enabled && inside(f.cancel, x, y);
    if (commit_.pressed || cancel_.pressed) return;
    if (!committing_) {
        bool divider = false;
        if (markdown_) divider = markdown_->press(x, y) == editor_panes::MarkdownPane::kPressedDivider;
        if (template_) divider = std::holds_alternative<ui_frames::DividerPressed>(template_->press_switch(x, y));
        if (divider) {
            press_target_ = PressTarget::kSwitch;
            return;
        }
    }
    const std::optional<Rect> area = switcher() ? panes().editor : std::optional<Rect>(f.body);
    if (area) {
        // The scrollbars lie over the text, so they are tried first; otherwise grabbing one would
        // move the caret. They stand before the test of committing_ and so keep working while a
        // commit runs.
        if (vscroll_.press(active().vscroll(), track_of(vertical_track(*area)), x, y)) return;
        if (hscroll_.press(active().hscroll(), track_of(horizontal_track(*area)), x, y)) return;
    }
    if (area && inside(*area, x, y) && !committing_) {
        if (markdown_) markdown_->view().drop_selection();
        // Each press is compared with the one just before it, within 0.4 seconds and 4 units each
        // way. click_clock_ moves only in animate(), so the times are those of the last frame.
        const bool follows = last_click_ && click_clock_ - last_click_->clock <= 0.4f &&
                             std::abs(x - last_click_->x) <= 4 && std::abs(y - last_click_->y) <= 4;
        // Quick presses count 1, 2, 3 and then 1 again: 3 % 3 + 1 is 1, so a fourth quick press
        // places the caret like a single one.
        click_count_ = follows ? click_count_ % 3 + 1 : 1;
        last_click_ = LastClick{x, y, click_clock_};
        if (click_count_ == 2) {
            active().double_click(x - area->x, y - area->y, fonts);
        } else if (click_count_ == 3) {
            active().triple_click(x - area->x, y - area->y, fonts);
        } else {
            active().click(x - area->x, y - area->y, extend, fonts);
        }
        press_target_ = PressTarget::kText;
        // The caret is lit for the first half of its cycle, so starting the phase at 0 shows it at
        // once in its new place.
        caret_phase_ = 0;
        return;
    }
    const std::optional<Rect> preview = panes().preview;
    if (committing_ || !preview || !inside(*preview, x, y)) return;
    if (markdown_) markdown_->pointer_pressed(x, y);
    if (template_) {
        // Must be set together with kPreview: from now on lay_out_body() drags the chart to
        // pointer_, and an old position would make it jump.
        pointer_ = ui_paint::Point{x, y};
        template_->press(x, y);
    }
    press_target_ = PressTarget::kPreview;
}

// Returns whether the editor needs painting again. A drag in progress goes to its owner first, in
// the order window, scrollbars, divider, preview, and hover is worked out only when none of these
// is active.
bool AssetEditor::pointer_move(const Rect& host, const ExplorerMetrics& m, float x, float y, ui_edit::FontSystem& fonts) {
    if (!open_) return false;
    if (window_.drag.kind != ui_frames::DragState::Kind::None) {
        window_.drag_to(host.x, host.y, x, y);
        return true;
    }
    const EditorFrame f = frame(host, m);
    // Must be set before the layout pass, which passes it on to a chart being panned.
    pointer_ = ui_paint::Point{x, y};
    lay_out_body(f);
    const std::optional<Rect> area = switcher() ? panes().editor : std::optional<Rect>(f.body);
    if (vscroll_.is_dragging() && area) {
        vscroll_.drag_to(active().vscroll(), track_of(vertical_track(*area)), y);
        return true;
    }
    if (hscroll_.is_dragging() && area) {
        hscroll_.drag_to(active().hscroll(), track_of(horizontal_track(*area)), x);
        return true;
    }
    if (press_target_ == PressTarget::kSwitch) {
        if (markdown_) markdown_->drag_divider(x, y);
        if (template_) template_->drag_divider(x, y);
        // The panes have changed with the divider, so they are laid out again for whoever reads
        // them before the next paint.
        lay_out_body(f);
        return true;
    }
    if (press_target_ == PressTarget::kPreview) {
        // A chart's pan has followed the pointer in the layout pass above.
        if (markdown_) markdown_->pointer_dragged(x, y);
        return true;
    }

    const bool hovered = area && inside(*area, x, y);
    editor_hovered_ = hovered;
    // True from the moment the pointer enters or leaves until the fade has reached its end, which
    // approach() hits exactly.
    const bool fade_moves = (hovered ? 1.0f : 0.0f) != hover_fade_;
    bool body_hover = false;
    if (markdown_) {
        body_hover = markdown_->hover_header_buttons(x, y);
        // The call stands left of the || on purpose: with body_hover first, a hovered button would
        // skip it and the view would not learn where the pointer is. The template line below keeps
        // the same order.
        body_hover = markdown_->view().hover(x, y) || body_hover;
    }
    if (template_ && template_->mode_switch.switch_shown()) body_hover = template_->hover(x, y) || body_hover;
    commit_.rect = f.commit;
    cancel_.rect = f.cancel;
    bool changed_hover = false;
    for (FooterButton* button : {&commit_, &cancel_, &discard_, &keep_}) {
        const bool now = button->enabled && inside(button->rect, x, y);
        // Compares with the state of the last move, so a repaint is asked for when a button gains
        // or loses the pointer, not for each move over it.
        changed_hover = changed_hover || now != button->hovered;
        button->hovered = now;
    }
    if (press_target_ == PressTarget::kText) {
        // A selection goes on when the pointer leaves the pane, so no test for being inside is
        // made. If the pane is gone, positions are taken from the body's corner.
        const Rect origin = area.value_or(f.body);
        active().drag_to(x - origin.x, y - origin.y, fonts);
        return true;
    }
    return fade_moves || body_hover || changed_hover;
}

void AssetEditor::reparse_template(ui_edit::FontSystem& fonts) {
    treechart::TextMeasure measure(fonts);
    // When reparse() reports nothing new, the previous error or its absence stays as it is.
    if (!template_->reparse(measure)) return;
    // The status line shows a refused template's error; the chart keeps the last one that read.
    const std::optional<treechart::TemplateError>& error = template_->error();
    parse_error_ = error ? std::optional<std::string>(error->display()) : std::nullopt;
    // A document opens on its whole chart; afterwards the chart keeps the user's view while it fits.
    if (!error && std::exchange(fit_pending_, false)) template_->preview_chart.fit_view();
}

void AssetEditor::paint_chart(ui_paint::PaintSink& sink, const Rect& area, const ui_paint::Theme& theme) {
    const treechart::TreeChart& chart = template_->preview_chart;
    // The chart paints in its own coordinates: the frame's painter is moved onto the preview
    // pane, scaled by the chart's zoom and cut to the pane for this pass.
    auto* painter = dynamic_cast<ui_paint::PainterSink*>(&sink);
    // Only a painter has the offset, scale and clip changed below, so on another kind of sink the
    // chart is left out.
    if (!painter) return;
    const ui_paint::Point offset = painter->offset;
    const float scale = painter->scale;
    const Rect clip = painter->clip;
    // The pan is in pane units and is scaled by the frame alone, while the zoom enters only the
    // scale below. With offset 0, frame scale 2, pane x 100, pan 10 and zoom 1.5, the chart's
    // origin lands at 220 and its units are drawn at 3. The clip leaves the zoom out, since the
    // pane does not grow with it.
    painter->offset = {offset.x + (area.x + chart.pan().x) * scale, offset.y + (area.y + chart.pan().y) * scale};
    painter->scale = scale * chart.scale();
    painter->clip = ui_paint::intersect(clip, Rect{offset.x + area.x * scale, offset.y + area.y * scale,
                                                   area.width * scale, area.height * scale});
    chart.paint(*painter, theme, !theme.is_light());
    // The sink is shared with the rest of the frame, so the old offset, scale and clip must be
    // back before anything else is drawn.
    painter->offset = offset;
    painter->scale = scale;
    painter->clip = clip;
}

// Over the switch no cursor is named, because the resize and move cursors of the title row would
// be misleading there.
std::optional<ui_frames::CursorKind> AssetEditor::cursor_at(const Rect& host, const ExplorerMetrics& m, float x,
                                                           float y) const {
    if (!open_) return std::nullopt;
    if (const std::optional<Rect> strip = switch_rect(host, m); strip && inside(*strip, x, y)) return std::nullopt;
    return window_.cursor_at(frame(host, m).window, {x, y});
}

// Ends a window drag still held from before. pointer_move() looks at the drag first, so the window
// would otherwise follow the pointer as soon as it came back.
void AssetEditor::pointer_entered() noexcept {
    if (!open_) return;
    window_.end_drag();
    editor_hovered_ = false;
}

// A button fires only when it was pressed and the release is on it too, so sliding off before
// letting go calls the press off.
void AssetEditor::pointer_up(float x, float y) {
    if (!open_) return;
    window_.end_drag();
    if (asking_) {
        const bool discard = discard_.pressed && inside(discard_.rect, x, y);
        const bool keep = keep_.pressed && inside(keep_.rect, x, y);
        // The results are taken before the flags are cleared, and the flags are cleared before an
        // answer runs, so no press outlives its question.
        discard_.pressed = keep_.pressed = false;
        if (discard) confirm_discard();
        if (keep) keep_editing();
        return;
    }
    vscroll_.dragging = hscroll_.dragging = 0;
    if (markdown_) markdown_->release_divider();
    if (template_) template_->release_divider();
    if (press_target_ == PressTarget::kPreview) {
        if (markdown_) markdown_->pointer_released();
        if (template_) {
            // Read before release(), because the press it asks about ends there.
            const bool on_node = std::holds_alternative<treechart::NodePressed>(template_->preview_chart.press());
            // A clicked node shows where it is written.
            template_->release(x, y);
            if (on_node) caret_phase_ = 0;
        }
    }
    const bool commit_hit = commit_.pressed && commit_.enabled && inside(commit_.rect, x, y);
    const bool cancel_hit = cancel_.pressed && cancel_.enabled && inside(cancel_.rect, x, y);
    commit_.pressed = cancel_.pressed = false;
    press_target_ = PressTarget::kNone;
    // Asked again because commit_.enabled dates from the last paint and the text may have changed
    // since. Cancel goes through dismiss(), so unsaved text still brings up the question.
    if (commit_hit && can_commit()) {
        commit();
    } else if (cancel_hit && !committing_) {
        dismiss();
    }
}

// Over the preview the wheel moves the preview; anywhere else, even over the footer, it scrolls
// the text.
void AssetEditor::scroll(const Rect& host, const ExplorerMetrics& m, float x, float y, float dy) {
    if (!open_) return;
    if (const std::optional<Rect> preview = preview_area(host, m); preview && inside(*preview, x, y)) {
        if (markdown_) markdown_->scroll_by(dy);
        if (template_) template_->wheel(x, y, dy);
        return;
    }
    active().scroll_by(dy);
}

std::optional<std::uint64_t> AssetEditor::caret_owner() const {
    if (!editable()) return std::nullopt;
    const text::TextPosition cursor = active().cursor();
    return 1 + active().generation() * 4'099u + cursor.line * 1'000'003u + cursor.index * 8'191u;
}

// Returns whether another frame is needed. An open editor always says yes, because its caret
// blinks; a closed one does so until its window has come to rest.
bool AssetEditor::animate(float dt) {
    bool fading = false;
    if (open_) {
        caret_phase_ = std::fmod(caret_phase_ + dt, 1.06f);
        click_clock_ += dt;
        // Added up and not replaced, so that several ticks between two paints all reach the
        // Markdown pane.
        pending_dt_ += dt;
        // The scrollbars come in quickly over the text and leave slowly.
        const float target = editor_hovered_ ? 1.0f : 0.0f;
        // The fade takes 0.24 seconds to come in and 0.6 to leave: with a dt of 0.06 the step is
        // 0.25 on the way in and 0.1 on the way out.
        hover_fade_ = approach(hover_fade_, target, dt / (target > hover_fade_ ? 0.24f : 0.6f));
        fading = hover_fade_ != target;
    }
    // Ticked outside the block above so that a window that was shut can finish closing. Window and
    // template are ticked into variables first, since inside the || below one could be skipped.
    const bool moving = window_.tick(dt);
    const bool chart_moving = template_ && template_->animate(dt);
    return moving || fading || open_ || chart_moving || highlight_pending_ || body_animating_;
}

// Besides drawing, this brings the editor up to date: it reparses the template, syncs the preview,
// continues highlighting, wraps the text and sets which footer buttons are enabled. Only a hidden
// window skips it, so one that is closing is still painted.
void AssetEditor::paint(ui_paint::PaintSink& sink, const Rect& host, const ExplorerMetrics& m,
                        const ui_paint::Theme& theme, ui_edit::FontSystem& fonts) {
    if (window_.hidden()) return;
    const float v = smoothstep(window_.progress);
    std::size_t label_slot = 0;
    // Labels are found again by the order in which they are asked for, so a text shaped in one
    // frame is reused in the next. A call that comes and goes would shift the slots after it and
    // have them shaped again. commit_caption is still in use after cancel_caption is added, so
    // painted_labels_ must keep its references valid as it grows.
    const auto label = [&](std::string_view text, float size, float line) -> ui_paint::Label& {
        const std::size_t slot = label_slot++;
        if (slot == painted_labels_.size()) return painted_labels_.emplace_back(text, size, line, fonts);
        ui_paint::Label& kept = painted_labels_[slot];
        if (kept.text() != text || kept.font_size() != size || kept.line_height() != line)
            kept = ui_paint::Label(text, size, line, fonts);
        return kept;
    };
    const EditorFrame f = frame(host, m);
    lay_out_body(f);
    const float r = theme.corner_radius;
    const ui_paint::Radii round{r + 1, r + 1, r + 1, r + 1};
    const bool light = ui_paint::luminance(theme.panel) >= 0.5f;
    const ui_paint::Rgba modal = light ? ui_paint::Rgba{255, 255, 255, v} : of_linear(theme.surface, v);
    const ui_paint::Rgba border = of_linear(theme.border, v);
    const ui_paint::Rgba text = faded(ui_paint::from_word(theme.text_word), v);
    const ui_paint::Rgba muted = faded(ui_paint::from_word(theme.muted_text_word), v);

    const Rect& w = f.window;
    if (window_.placement.kind == ui_frames::Placement::Kind::Fill) {
        sink.fill_rect(w, modal);
    } else {
        // The host dims under a centred window, which stands on four soft shadows.
        sink.fill_rect(host, ui_paint::Rgba{0, 0, 0, 0.45f * v});
        // One layer of the shadow: how far it reaches past the window, how far it is moved down,
        // and its strength. The wider layers are the fainter ones, which together make a soft
        // edge.
        struct Shadow {
            float grow, drop, alpha;
        };
        for (const Shadow s : {Shadow{2, 1, 0.1f}, Shadow{5, 2, 0.07f}, Shadow{9, 3, 0.045f}, Shadow{14, 4, 0.025f}}) {
            const float radius = r + s.grow;
            sink.fill_rounded_rect(Rect{w.x - s.grow, w.y - s.grow + s.drop, w.width + 2 * s.grow, w.height + 2 * s.grow},
                                   ui_paint::Radii{radius, radius, radius, radius}, ui_paint::Rgba{0, 0, 0, s.alpha * v});
        }
        sink.fill_framed_rect(Rect{w.x - 1, w.y - 1, w.width + 2, w.height + 2}, 1.0f, round, border, modal);
    }

    const ui_frames::EditPreview* mode_switch = switcher();
    // Keeps a long title from running under the mode buttons: at text size 13 it gives up 90 + 8 =
    // 98 units.
    const float switch_reserve = mode_switch && title_switch_shown() ? switch_width(m) + 8 : 0.0f;
    ui_paint::Label& title = label(title_, m.title_text_size, m.title_row_height);
    title.set_weight(600, fonts);
    title.max_width = std::max(f.title.width - switch_reserve, 10.0f);
    title.fit(fonts);
    sink.text(title.buffer(), f.title.x, f.title.y, w, text);
    ui_paint::Label& subtitle = label(subtitle_, m.small_text_size, m.small_line_height);
    subtitle.max_width = std::max(f.subtitle.width, 10.0f);
    subtitle.fit(fonts);
    sink.text(subtitle.buffer(), f.subtitle.x, f.subtitle.y, w, muted);

    // A plain body is one input field; a body with a preview is the window's own surface with the
    // editor pane in it as the field.
    const Rect& b = f.body;
    sink.fill_framed_rect(Rect{b.x - 1, b.y - 1, b.width + 2, b.height + 2}, 1.0f, round, border,
                          mode_switch ? modal : of_linear(theme.surface, v));
    std::optional<Rect> area = f.body;
    if (mode_switch) {
        area = panes().editor;
        if (area) sink.fill_rounded_rect(*area, corners_on(*area, b, r), of_linear(theme.surface, v));
        paint_switch(sink, theme, v);
        // Must run before paint_preview() draws the chart and before the status line below reads
        // parse_error_, so both show the text of this frame.
        if (template_) reparse_template(fonts);
        // The body catches up with the time that passed; the preview follows the text.
        const float dt = std::exchange(pending_dt_, 0.0f);
        if (markdown_) {
            // The order is needed: the preview takes the new text, then the tick works on it, and
            // only then is it painted. body_animating_ makes animate() ask for more frames until
            // the tick has nothing left to do.
            markdown_->sync_preview();
            const markdown::ShapingFonts shaping(fonts);
            body_animating_ = markdown_->tick(dt, shaping);
        }
        paint_preview(sink, theme);
    }
    // Code colours fade with the window and stand at 40 % while a commit runs; the text editor
    // hears of them only when they change.
    if (palette_ && !markdown_) {
        const float factor = v * (committing_ ? 0.4f : 1.0f);
        highlight::SyntaxPalette shown = *palette_;
        if (factor < 1)
            for (std::uint32_t& word : shown) {
                // The top byte is the alpha and the lower 24 bits are the colour, which stays. A
                // full alpha of 255 at a factor of 0.4 becomes 102, or 0x66.
                const auto alpha = static_cast<std::uint32_t>(std::clamp((word >> 24) * factor, 0.0f, 255.0f));
                word = (word & 0x00FFFFFFu) | (alpha << 24);
            }
        if (shown != palette_cache_) {
            code_editor().set_palette(shown);
            palette_cache_ = shown;
        }
    }
    // Highlighting continues where it stopped, a bounded number of lines a frame.
    highlight_pending_ = active().rehighlight(kHighlightLinesPerFrame);
    if (area) {
        // The width goes first, because it decides where lines wrap and so how high the text is.
        active().set_width(area->width);
        active().measure(fonts);
        active().set_size(area->height, area->width, fonts);
        editor_panes::EditorColours colours = editor_panes::EditorColours::from(theme);
        // Text and selection are dimmed during a commit as well as by the window's fade; the caret
        // follows the window's fade alone.
        const float text_alpha = v * (committing_ ? 0.4f : 1.0f);
        colours.text = faded(colours.text, text_alpha);
        colours.selection = faded(colours.selection, text_alpha);
        colours.caret = faded(colours.caret, v);
        const bool typing = template_ ? template_->focused() : editable();
        text_paint_.paint(sink, active(), *area, colours, typing && caret_phase_ < 0.53f, fonts);
    }

    std::string status;
    // One line serves four purposes, in order of urgency: a running commit, a refusal, a template
    // that does not read, and otherwise the caret's place. The last refusal therefore hides a
    // parse error until it is cleared.
    if (committing_) {
        status = "Committing\xE2\x80\xA6";
    } else if (message_) {
        status = *message_;
    } else if (parse_error_) {
        status = *parse_error_;
    } else {
        const auto [line, column] = active().cursor_line_column();
        status = fmt::format("Ln {}, Col {}", line, column);
    }
    ui_paint::Label& status_label = label(status, m.small_text_size, m.small_line_height);
    status_label.max_width = std::max(f.status.width, 10.0f);
    status_label.fit(fonts);
    const ui_paint::Rgba error{220, 38, 38, v};
    sink.text(status_label.buffer(), f.status.x, f.status.y, w, !committing_ && (message_ || parse_error_) ? error : muted);

    // Set here once per frame; press(), pointer_move() and pointer_up() use these values until the
    // next paint.
    commit_.enabled = can_commit();
    cancel_.enabled = !committing_;
    const float m1 = m.text_size, m2 = m.line_height;
    ui_paint::Label& commit_caption = label("Commit", m1, m2);
    ui_paint::Label& cancel_caption = label(read_only_ ? "Close" : "Cancel", m1, m2);
    // The footer sizes its buttons by their captions; a change shows from the next frame.
    button_widths_ = {commit_caption.natural_width(fonts) + 28, cancel_caption.natural_width(fonts) + 28};
    if (!read_only_) paint_button(sink, commit_, f.commit, commit_caption, ui_paint::ButtonStyle::Primary, theme, v, fonts);
    paint_button(sink, cancel_, f.cancel, cancel_caption, ui_paint::ButtonStyle::Plain, theme, v, fonts);
}

void AssetEditor::paint_button(ui_paint::PaintSink& sink, FooterButton& record, const Rect& rect, ui_paint::Label& caption,
                               ui_paint::ButtonStyle style, const ui_paint::Theme& theme, float alpha,
                               ui_edit::FontSystem& fonts) {
    // The rectangle is remembered for hit testing. For discard_ and keep_ this is the one place
    // where it is set, so they can be hit only where they were drawn.
    record.rect = rect;
    // The down look needs both flags, so a pressed button springs back when the pointer slides off
    // it, which matches what a release there would do.
    const ui_paint::LookState state = record.pressed && record.hovered ? ui_paint::LookState::Down
                                      : record.hovered                  ? ui_paint::LookState::Hover
                                                                        : ui_paint::LookState::Rest;
    const ui_paint::ButtonLook look = ui_paint::ButtonLook::for_style(theme, style, state);
    const float shown = alpha * (record.enabled ? 1.0f : 0.4f);
    const float r = theme.corner_radius;
    // A look without a border draws its frame in the fill colour, so the button keeps its size and
    // shows no edge.
    sink.fill_framed_rect(rect, 1.0f, ui_paint::Radii{r, r, r, r}, of_linear(look.has_border ? look.border : look.fill, shown),
                          of_linear(look.fill, shown));
    caption.fit(fonts);
    sink.text(caption.buffer(), rect.x + (rect.width - caption.shown_width()) / 2,
              rect.y + (rect.height - caption.line_height()) / 2, rect, faded(ui_paint::from_word(look.text), shown));
}

// The second pass, for what lies over the text and the preview: the veil, the scrollbars and the
// question, in that order, so that the question ends on top.
void AssetEditor::paint_overlay(ui_paint::PaintSink& sink, const Rect& host, const ExplorerMetrics& m,
                                const ui_paint::Theme& theme, ui_edit::FontSystem& fonts) {
    overlay_labels_.clear();
    if (window_.hidden()) return;
    const float e = smoothstep(window_.progress);
    const EditorFrame f = frame(host, m);
    lay_out_body(f);
    const Rect b = f.body;
    const float r = theme.corner_radius;
    const bool light = ui_paint::luminance(theme.panel) >= 0.5f;
    const ui_paint::Rgba modal = light ? ui_paint::Rgba{255, 255, 255, 1} : of_linear(theme.surface, 1);

    // The preview fades in with the window and lies under a veil while a commit runs.
    const float veil = std::max(1 - e, committing_ && open_ ? 0.6f : 0.0f);
    // At a quarter of the opening motion the veil is 0.75; with the window at rest it is 0 and
    // nothing is drawn, unless a commit holds it at 0.6 or more.
    if (const std::optional<Rect> preview = panes().preview; veil > 0 && preview) {
        const Rect& p = *preview;
        // The veil covers only the part of the pane that lies in the body; with no overlap the
        // size comes out as 0 instead of negative.
        const float x0 = std::max(p.x, b.x), y0 = std::max(p.y, b.y);
        const float x1 = std::min(p.x + p.width, b.x + b.width), y1 = std::min(p.y + p.height, b.y + b.height);
        const Rect region{x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
        sink.fill_rounded_rect(region, corners_on(region, b, r), faded(modal, veil));
    }

    const std::optional<Rect> area = switcher() ? panes().editor : std::optional<Rect>(b);
    const bool dragging = vscroll_.is_dragging() || hscroll_.is_dragging();
    // A bar being dragged stays at full strength even when the pointer has left the text, where
    // the hover fade would take it away.
    const float shown = dragging ? e : e * smoothstep(hover_fade_);
    if (area && shown > 0) {
        const ui_paint::Rgba ink = ui_paint::from_word(theme.muted_text_word);
        const auto thumb = [&](const ui_lists::Scroll& scroll, const Rect& track, bool vertical, bool active_drag) {
            if (!(scroll.view < scroll.content)) return;
            const float length = vertical ? track.height : track.width;
            // With a view of 200, a content of 800 and a track of 100 the thumb is 25 long, unless
            // kMinThumb asks for more. At offset 300 of a travel of 600 it then stands at 75 * 0.5
            // = 37.5. Dividing by the travel puts the thumb exactly at the track's end when the
            // text is at its end.
            const float thumb_length = std::max(std::min(scroll.view / scroll.content, 1.0f) * length, ui_lists::kMinThumb);
            const float travel = std::max(scroll.content - scroll.view, 0.0f);
            const float at = travel > 0 ? (length - thumb_length) * scroll.offset / travel : 0.0f;
            // The bar is 4 wide in a track of 10, so the area that press() tests is broader than
            // what is seen.
            const Rect bar = vertical ? Rect{track.x + 4, track.y + at, 4, thumb_length}
                                      : Rect{track.x + at, track.y + 4, thumb_length, 4};
            sink.fill_rounded_rect(bar, ui_paint::Radii{2, 2, 2, 2}, faded(ink, (active_drag ? 0.85f : 0.55f) * shown));
        };
        thumb(active().vscroll(), vertical_track(*area), true, vscroll_.is_dragging());
        thumb(active().hscroll(), horizontal_track(*area), false, hscroll_.is_dragging());
    }

    if (!asking_) return;
    const float v = e;
    const ui_paint::Rgba prompt = faded(modal, v);
    // The question sits over the body's middle, with its two answers under it.
    const Rect box = discard_box(b);
    // From here on it is drawn over everything else, which fits press(), where an open question
    // takes every press.
    sink.fill_framed_rect(box, 1.0f, ui_paint::Radii{r + 1, r + 1, r + 1, r + 1}, of_linear(theme.border, v), prompt);
    ui_paint::Label& question = overlay_labels_.emplace_back(kDiscardQuestion, m.text_size, m.line_height, fonts);
    question.fit(fonts);
    sink.text(question.buffer(), box.x + m.padding * 1.5f, box.y + m.padding * 1.5f, box,
              faded(ui_paint::from_word(theme.text_word), v));
    const float bh = std::max(m.row_height + 6, 26.0f);
    // Must be painted before the discard button, whose place is taken from keep_.rect. In the box
    // of 300 with padding 8, this button starts at 300 - 8 - 110 = 182 and the other at 182 - 8 -
    // 84 = 90.
    paint_button(sink, keep_, Rect{box.x + box.width - m.padding - 110, box.y + box.height - m.padding - bh, 110, bh},
                 overlay_labels_.emplace_back("Keep editing", m.text_size, m.line_height, fonts),
                 ui_paint::ButtonStyle::Plain, theme, v, fonts);
    paint_button(sink, discard_, Rect{keep_.rect.x - 8 - 84, keep_.rect.y, 84, bh},
                 overlay_labels_.emplace_back("Discard", m.text_size, m.line_height, fonts), ui_paint::ButtonStyle::Primary,
                 theme, v, fonts);
}

}  // namespace velmar::asset_editor

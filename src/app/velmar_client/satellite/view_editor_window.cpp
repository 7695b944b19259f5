/*
 * Hosts one asset editor in a satellite window and carries events between the two. Pointer, wheel
 * and key input goes to the editor, and what it decides comes back through collect_outcome, which
 * keeps it in outcome_ until the host takes it. The asset slot's answers return through apply_ask
 * and are addressed with the asset and token remembered from the last commit, so a commit has to
 * be collected before its answer is applied. Hit tests use host_, set by step and paint_body, and
 * dirty_ stays set from a change until paint_body clears it.
 */
#include "app/velmar_client/satellite/view_editor_window.hpp"

#include "app/velmar_client/studio/explorer_metrics.hpp"
#include "app/velmar_client/studio/sections.hpp"
#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/app/look.hpp"
#include "explorer/velmar_explorer/vocabulary.hpp"
#include "paint/ui_paint/theme.hpp"
#include "paint/ui_paint/widgets.hpp"
#include "ui/markdown/look.hpp"

namespace velmar::velmar_client {
namespace {

// Where no button of the editor can be: a release or hover there touches nothing.
constexpr float kNowhere = -10000.0f;

// The editor's body follows the asset's node kind; a body of another shape is shown as it reads.
asset_editor::DocumentKind document_kind(std::uint64_t node_kind, std::string_view body) {
    using asset_editor::DocumentKind;
    // The node kind decides first here: a template or prompt keeps its own document kind even when
    // its body starts with a brace.
    if (node_kind == velmar_explorer::kTemplateKind) return DocumentKind::kTreeData;
    if (node_kind == velmar_explorer::kPromptKind) return DocumentKind::kMarkdown;
    // The first non-blank character is tried before the YAML kinds, so a configuration whose body
    // starts with "{" after some blank lines opens as JSON, and one starting with "name:" opens as
    // YAML. An empty or blank body gives npos, which must be ruled out before indexing.
    const auto first = body.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && (body[first] == '{' || body[first] == '[')) return DocumentKind::kJson;
    if (node_kind == velmar_explorer::kRecordSpecKind || node_kind == velmar_explorer::kConfigurationKind ||
        node_kind == velmar_explorer::kDataSchemaKind)
        return DocumentKind::kYaml;
    return DocumentKind::kPlainText;
}

}  // namespace

EditorWindow::EditorWindow(std::shared_ptr<ui_paint::FontSystem> fonts,
                                   std::shared_ptr<const ui_paint::IconSource> icons)
    : SatelliteContent(std::move(fonts), std::move(icons)) {
    // Behaviour-tree templates preview with their node types coloured and labelled.
    editor_.set_node_kinds(behaviour_tree_chart_styles());
    follow_look();
}

void EditorWindow::set_look_source(std::function<ui_paint::Palette()> palette, std::shared_ptr<const LookCell> look) {
    palette_ = std::move(palette);
    look_ = std::move(look);
    look_stamp_.reset();  // the next frame builds the metrics and the style from the new source
}

// Derives the theme on each call, but rebuilds the markdown style only when the look's change
// count or the darkness differs from the last build. The result tells step whether the open text
// has to be restyled.
bool EditorWindow::follow_look() {
    const ui_paint::Palette palette = palette_ ? palette_() : ui_paint::Theme::light_palette();
    const bool dark = palette_is_dark(palette);
    const std::uint64_t changes = look_ ? look_->changes : 0;
    const bool restyle = !look_stamp_ || *look_stamp_ != changes || dark != dark_;
    dark_ = dark;
    theme_ = ui_paint::Theme::derive(palette);
    if (!restyle) return false;
    // Size and font are capped at index 2, so a ui_size of 7 is treated as 2. Without a look the
    // size is 1.
    const std::uint64_t size = look_ ? std::min<std::uint64_t>(look_->ui_size, 2) : 1;
    // A switch from light to dark with an unchanged count skips this: the metrics depend on the
    // text size, not on the colours.
    if (!look_stamp_ || *look_stamp_ != changes) {
        metrics_ = studio_explorer_metrics(size);
        look_stamp_ = changes;
    }
    const markdown::TextSettings settings{
        .size_index = static_cast<std::uint8_t>(size),
        .font = static_cast<platform::FontChoice>(look_ ? std::min<std::uint64_t>(look_->font, 2) : 0),
        .generation = changes};
    editor_.set_markdown_theme(
        std::make_shared<const markdown::MarkdownStyle>(markdown::look_markdown_style(theme_, dark_, settings)));
    ++style_builds_;
    return true;
}

// show_requested_ is handed over once by take_show_request, while shown_ stays true so that
// take_hide_request can notice later that the editor has closed.
void EditorWindow::open_document(asset_editor::EditorDocument document, bool view_only) {
    if (view_only) editor_.open_view(std::move(document), metrics_, fonts());
    else editor_.load(std::move(document), metrics_, fonts());
    shown_ = true;
    show_requested_ = true;
    ++revision_;
    dirty_ = true;
}

bool EditorWindow::step(FrameRect area, float dt, float) {
    const ui_paint::Rect host{area.x, area.y, area.width, area.height};
    if (host.x != host_.x || host.y != host_.y || host.width != host_.width || host.height != host_.height) dirty_ = true;
    host_ = host;
    if (follow_look()) {
        editor_.restyle(fonts());
        dirty_ = true;
    }
    // The return value reports animation only; a moved host or a changed look is reported through
    // dirty_.
    const bool moving = editor_.animate(dt);
    if (moving) dirty_ = true;
    collect_outcome();
    return moving;
}

void EditorWindow::paint_body(ui_paint::PaintSink& sink, const ui_paint::Rect& host) {
    host_ = host;
    editor_.paint(sink, host, metrics_, theme_, fonts());
    if (const std::optional<ui_paint::Rect> square = editor_.close_rect(host_, metrics_)) {
        close_.rect = *square;
        // The look's second spacing step insets the close's fill inside its square.
        const float inset = text_scale(look_ ? look_->ui_size : 1)[19];
        ui_paint::paint_chip_close(sink, /*selected=*/true, host, close_.view(), inset, theme_, 1.0f);
    }
    dirty_ = false;
}

void EditorWindow::paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Rect& host) {
    editor_.paint_overlay(sink, host, metrics_, theme_, fonts());
}

bool EditorWindow::pointer_moved(float x, float y) {
    const std::optional<ui_paint::Rect> square = editor_.close_rect(host_, metrics_);
    const bool over = square && ui_paint::contains(*square, ui_paint::Point{x, y});
    // The exchange yields the previous hover, so this is true only when the pointer crosses the
    // border of the close square.
    bool changed = std::exchange(close_.hovered, over) != over;
    // The |= runs pointer_move even when the hover has already changed; a short-circuiting ||
    // would skip the editor's update on that move.
    if (editor_.is_open()) changed |= editor_.pointer_move(host_, metrics_, x, y, fonts());
    if (changed) dirty_ = true;
    return changed;
}

std::optional<std::uint8_t> EditorWindow::cursor_kind(float x, float y) {
    const auto cursor = editor_.cursor_at(host_, metrics_, x, y);
    if (!cursor) return std::nullopt;
    return static_cast<std::uint8_t>(*cursor);
}

void EditorWindow::pointer_entered() {
    close_.hovered = false;
    editor_.pointer_entered();
    dirty_ = true;
}

void EditorWindow::pointer_left() {
    if (std::exchange(press_pending_, false)) {
        editor_.pointer_up(kNowhere, kNowhere);
        collect_outcome();
    }
    // Dropping the pressed mark as well means that a close press carried out of the window no
    // longer dismisses the editor when the button comes up.
    close_.hovered = close_.pressed = false;
    if (editor_.is_open()) editor_.pointer_move(host_, metrics_, kNowhere, kNowhere, fonts());
    dirty_ = true;
}

// Targets are tried in order: the close square, then for a windowed editor its title row and
// edges, then the editor itself. The first arms close_, the second fills drag_ for take_drag, and
// only the last sets press_pending_ and raises the revision.
void EditorWindow::press(float x, float y, bool shift) {
    if (!editor_.is_open()) return;
    dirty_ = true;
    if (const std::optional<ui_paint::Rect> square = editor_.close_rect(host_, metrics_);
        square && ui_paint::contains(*square, ui_paint::Point{x, y})) {
        close_.pressed = close_.hovered = true;
        return;
    }
    if (editor_.windowed()) {
        const ui_frames::WindowHit hit = editor_.hit_test(host_, metrics_, x, y);
        // A modal can overlap the title row; without this test a press on that part of it would
        // move the window instead of reaching the editor.
        const std::optional<ui_paint::Rect> modal = editor_.modal_rect(host_, metrics_);
        const bool in_modal = modal && x >= modal->x && x <= modal->x + modal->width && y >= modal->y &&
                              y <= modal->y + modal->height;  // edges included
        if (hit.kind == ui_frames::WindowHit::Kind::Title && !in_modal) {
            drag_ = WindowDrag{};
            return;
        }
        if (hit.kind == ui_frames::WindowHit::Kind::Edge) {
            // A default WindowDrag asks for a move. Here the leading true marks a resize, and the
            // two directions from the hit say which edge or corner is pulled.
            drag_ = WindowDrag{true, static_cast<std::int8_t>(hit.horizontal), static_cast<std::int8_t>(hit.vertical)};
            return;
        }
    }
    press_pending_ = true;
    ++revision_;
    editor_.press(host_, metrics_, x, y, fonts(), shift);
    collect_outcome();
}

// A release follows its press: when the close square was armed, the editor's pointer_up is not
// called, and the dismissal needs the pointer to be still over the square.
void EditorWindow::release(float x, float y, std::uint64_t) {
    if (std::exchange(close_.pressed, false)) {
        // Closes as Escape does: changed text is asked about first.
        if (close_.contains({x, y}) && editor_.is_open()) editor_.dismiss();
        collect_outcome();
        dirty_ = true;
        return;
    }
    // The exchange stands first so that the flag is cleared in either case. A release is dropped
    // only when none is owed and the editor is closed; if the press itself closed the editor,
    // pointer_up still runs.
    if (!std::exchange(press_pending_, false) && !editor_.is_open()) return;
    dirty_ = true;
    editor_.pointer_up(x, y);
    collect_outcome();
}

bool EditorWindow::wheel(float x, float y, float lines, bool, bool shift) {
    if (!editor_.is_open()) return false;
    // 40 pixels a line; up the wheel is up the text. Shift scrolls sideways wherever the pointer is.
    const float amount = lines * -40.0f;
    // Three lines up give 3 * -40 = -120, a step towards the start of the text.
    if (shift) editor_.scroll_horizontal(amount);
    else editor_.scroll(host_, metrics_, x, y, amount);
    dirty_ = true;
    return true;
}

void EditorWindow::editor_key(const EditorKey& key) {
    using Kind = EditorKey::Kind;
    using text::Motion;
    ui_paint::FontSystem& f = fonts();
    if (!editor_.is_open()) return;
    dirty_ = true;
    // Counted before the discard question is looked at, so a letter typed while it is up raises
    // the revision although the text stays as it was.
    if (key.kind != Kind::kEscape) ++revision_;
    // While the discard question is up, Enter discards and Escape keeps editing.
    if (editor_.asking_to_discard()) {
        // Other keys end at the return below, which keeps typing away from the text behind the
        // question.
        if (key.kind == Kind::kNewline) editor_.confirm_discard();
        else if (key.kind == Kind::kEscape) editor_.keep_editing();
        collect_outcome();
        return;
    }
    // The meaning of key.flag depends on the kind: movements pass it on to move_cursor, kIndent
    // uses it to choose unindent, and the remaining kinds ignore it.
    switch (key.kind) {
    case Kind::kMoveLeft: editor_.move_cursor(Motion::kLeft, key.flag, f); break;
    case Kind::kMoveRight: editor_.move_cursor(Motion::kRight, key.flag, f); break;
    case Kind::kMoveUp: editor_.move_cursor(Motion::kUp, key.flag, f); break;
    case Kind::kMoveDown: editor_.move_cursor(Motion::kDown, key.flag, f); break;
    case Kind::kHome: editor_.move_cursor(Motion::kLineStart, key.flag, f); break;
    case Kind::kEnd: editor_.move_cursor(Motion::kLineEnd, key.flag, f); break;
    case Kind::kPageUp: editor_.move_cursor(Motion::kPageUp, key.flag, f); break;
    case Kind::kPageDown: editor_.move_cursor(Motion::kPageDown, key.flag, f); break;
    case Kind::kInsert: editor_.insert_text(key.text, f); break;
    case Kind::kNewline: editor_.newline(f); break;
    case Kind::kBackspace: editor_.backspace(f); break;
    case Kind::kDelete: editor_.delete_forward(f); break;
    case Kind::kIndent:
        if (key.flag) editor_.unindent(f);
        else editor_.indent(f);
        break;
    case Kind::kSelectAll: editor_.select_all(); break;
    case Kind::kUndo: editor_.undo(f); break;
    case Kind::kRedo: editor_.redo(f); break;
    // Copy and cut only fill clipboard_, which waits for take_clipboard_text; a second copy before
    // that replaces the first.
    case Kind::kCopy: clipboard_ = editor_.copy(); break;
    case Kind::kCut: clipboard_ = editor_.cut(f); break;
    case Kind::kEscape: editor_.dismiss(); break;
    }
    collect_outcome();
}

// Asset and token are copied out before the move because the slot's answer needs them after the
// host has taken outcome_. An empty result is not stored, so a waiting commit survives frames in
// which the editor reports nothing; a newer real outcome does replace it.
void EditorWindow::collect_outcome() {
    auto outcome = editor_.take_outcome();
    if (const auto* commit = std::get_if<asset_editor::CommitOutcome>(&outcome)) {
        commit_asset_ = commit->asset;
        commit_token_ = commit->token;
    }
    if (!std::holds_alternative<asset_editor::NoOutcome>(outcome)) outcome_ = std::move(outcome);
}

// Load and OpenWith open a document for `asset`. Close, Notice and Open instead answer the
// remembered commit and do not use `asset`; Open here means a conflict, not a new document.
void EditorWindow::apply_ask(const EditorAsk& ask, const std::string& asset) {
    if (const auto* load = std::get_if<editor_ask::Load>(&ask)) {
        open_document(
            {asset, load->heading, load->subtitle, load->body, load->version, document_kind(load->kind, load->body)});
    } else if (const auto* with = std::get_if<editor_ask::OpenWith>(&ask)) {
        open_document({asset, with->heading, with->subtitle, with->body, 0, document_kind(with->kind, with->body)}, true);
    } else if (std::holds_alternative<editor_ask::Close>(ask)) {
        commit_landed();
    } else if (const auto* notice = std::get_if<editor_ask::Notice>(&ask)) {
        commit_refused(notice->message);
    } else if (const auto* open = std::get_if<editor_ask::Open>(&ask)) {
        commit_conflicted(open->message, open->latest, open->subtitle);
    }
}

// The window is not hidden here: once the editor is closed, take_hide_request reports it.
void EditorWindow::commit_landed() {
    editor_.close(commit_asset_, commit_token_);
    ++revision_;
    dirty_ = true;
}

void EditorWindow::commit_refused(std::string message) {
    editor_.commit_refused(commit_asset_, commit_token_, std::move(message));
    ++revision_;
    dirty_ = true;
}

void EditorWindow::commit_conflicted(std::string message, std::uint64_t latest, std::string subtitle) {
    ++revision_;
    dirty_ = true;
    // Both calls name the same commit. The refusal ends it with the message, then the rebase moves
    // the document to `latest`: text based on v1 that meets v2 is kept and commits next as v3.
    editor_.commit_refused(commit_asset_, commit_token_, std::move(message));
    editor_.rebase(commit_asset_, commit_token_, latest, std::move(subtitle));
}

// False means the discard question went up instead: shown_ stays set, so a later Discard is
// noticed by take_hide_request. Otherwise the editor is dismissed at once and shown_ is cleared
// here, which keeps take_hide_request from reporting the same closing again.
bool EditorWindow::close_window() {
    dirty_ = true;
    // Changed text is never dropped by closing the window: the editor asks first.
    if (editor_.is_open() && editor_.changed() && !editor_.read_only()) {
        editor_.dismiss();
        collect_outcome();
        return false;
    }
    if (editor_.is_open()) editor_.dismiss();
    collect_outcome();
    shown_ = false;
    return true;
}

bool EditorWindow::take_hide_request() {
    // The editor closed itself (Discard answered, Cancel, a commit landed): its window goes too.
    if (!shown_ || editor_.is_open()) return false;
    shown_ = false;
    return true;
}

}  // namespace velmar::velmar_client

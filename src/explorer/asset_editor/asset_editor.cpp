#include "explorer/asset_editor/asset_editor.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/unicode.hpp"
#include "ui/highlight/json_highlighter.hpp"
#include "ui/highlight/yaml_highlighter.hpp"
#include "ui/markdown/shaping_fonts.hpp"

namespace velmar::asset_editor {

namespace {

constexpr std::string_view kDiscardQuestion = "Discard your changes?";

bool inside(const Rect& rect, float x, float y) {
    return x >= rect.x && x <= rect.x + rect.width && y >= rect.y && y <= rect.y + rect.height;
}

ui_paint::Rgba faded(ui_paint::Rgba colour, float factor) {
    colour.a *= factor;
    return colour;
}

ui_paint::Rgba of_linear(const ui_paint::Linear& colour, float factor) {
    ui_paint::Rgba out = ui_paint::from_linear(colour);
    out.a = colour[3] * factor;
    return out;
}


}  // namespace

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

AssetEditor::AssetEditor(const ExplorerMetrics& metrics)
    : text_(text::EditorStyle{.font_size = metrics.text_size, .line_height = metrics.line_height, .inset = metrics.padding}) {}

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
    commit_.pressed = cancel_.pressed = false;
    // A new document invalidates the answer of any commit still in flight.
    ++token_;

    ui_frames::FloatWindow window = ui_frames::FloatWindow::new_centered("", 0, 0);
    window.has_close = false;
    window.min_size = ui_frames::Size{kMinWidth, kMinHeight};
    window.title_height = metrics.title_row_height + metrics.padding + 2 + metrics.small_line_height;
    window.carry_motion(window_);
    window_ = std::move(window);
    window_.open();

    const bool code = kind_ == DocumentKind::kYaml || kind_ == DocumentKind::kTreeData || kind_ == DocumentKind::kJson;
    text_ = text::TextEditor(text::EditorStyle{.family = std::string(code ? ui_paint::kMonospace : ui_paint::kSansSerif),
                                               .font_size = metrics.text_size,
                                               .line_height = metrics.line_height,
                                               .inset = metrics.padding,
                                               .tab_width = 2,
                                               .no_wrap = code});
    if (kind_ == DocumentKind::kJson) text_.set_highlighter(std::make_unique<highlight::JsonHighlighter>());
    if (kind_ == DocumentKind::kYaml || kind_ == DocumentKind::kTreeData)
        text_.set_highlighter(std::make_unique<highlight::YamlHighlighter>());
    if (palette_) text_.set_palette(*palette_);
    baseline_ = normalise_line_ends(std::move(document.text));
    text_.set_text(baseline_);
    text_.reshape(fonts);

    switch_.reset();
    preview_.reset();
    chart_.reset();
    parse_error_.reset();
    previewed_.clear();
    if (kind_ == DocumentKind::kMarkdown || kind_ == DocumentKind::kTreeData) {
        switch_.emplace();
        // Switch sizes follow the text size: 20/6 at 12, 22/8 at 13, 26/10 at 15.
        const float size = std::abs(metrics.text_size - 12) <= 0.5f ? 20.0f : std::abs(metrics.text_size - 15) <= 0.5f ? 26.0f : 22.0f;
        const float gap = size == 20.0f ? 6.0f : size == 26.0f ? 10.0f : 8.0f;
        switch_->set_switch_metrics(size + gap, size, gap);
    }
    if (kind_ == DocumentKind::kMarkdown) {
        if (!markdown_theme_)
            markdown_theme_ = std::make_shared<const markdown::MarkdownStyle>(
                markdown::MarkdownStyle::from_theme(ui_paint::Theme::light(), false));
        preview_.emplace(markdown_theme_);
    }
    if (kind_ == DocumentKind::kTreeData) {
        chart_.emplace(node_kinds_);
        // The chart's look follows the text size: 12, 13 (and any other) and 15.
        treechart::ChartLook look{13, 18, 11, 15, 8, 14, 1.2f};
        if (std::abs(metrics.text_size - 12) <= 0.5f) look = {11, 15, 10, 14, 6, 12, 1.0f};
        if (std::abs(metrics.text_size - 15) <= 0.5f) look = {15, 20, 12, 16, 10, 16, 1.4f};
        treechart::TextMeasure measure(fonts);
        chart_->set_look(look, measure);
    }
}

void AssetEditor::set_syntax_palette(const highlight::SyntaxPalette& palette) {
    palette_ = palette;
    text_.set_palette(palette);
}

void AssetEditor::set_markdown_theme(markdown::StyleHandle theme) {
    if (theme == markdown_theme_) return;
    markdown_theme_ = std::move(theme);
    if (preview_) preview_->set_theme(markdown_theme_);
}

void AssetEditor::open_view(EditorDocument document, const ExplorerMetrics& metrics, ui_edit::FontSystem& fonts) {
    document.base_version = 0;
    load(std::move(document), metrics, fonts);
    read_only_ = true;
    if (switch_) {
        switch_->set_mode(ui_frames::EditPreviewMode::Preview);
        switch_->hide_switch(true);
    }
}

bool AssetEditor::answers_commit(std::string_view asset, std::uint64_t token) const {
    return open_ && committing_ && asset == asset_ && token == token_;
}

void AssetEditor::close(std::string_view asset, std::uint64_t token) {
    if (!answers_commit(asset, token)) return;
    open_ = false;
    committing_ = false;
    window_.close();
}

void AssetEditor::commit_refused(std::string_view asset, std::uint64_t token, std::string message) {
    if (!answers_commit(asset, token)) return;
    committing_ = false;
    message_ = std::move(message);
}

void AssetEditor::rebase(std::string_view asset, std::uint64_t token, std::uint64_t base_version, std::string subtitle) {
    // The refusal that comes first has ended the commit; the token still names it.
    if (!open_ || asset != asset_ || token != token_) return;
    base_version_ = base_version;
    subtitle_ = std::move(subtitle);
}

void AssetEditor::insert_text(std::string_view text, ui_edit::FontSystem&) {
    edit([&] { text_.insert_text(text); });
}
void AssetEditor::newline(ui_edit::FontSystem&) { edit([&] { text_.newline(); }); }
void AssetEditor::backspace(ui_edit::FontSystem&) { edit([&] { text_.backspace(); }); }
void AssetEditor::delete_forward(ui_edit::FontSystem&) { edit([&] { text_.delete_forward(); }); }
void AssetEditor::indent(ui_edit::FontSystem&) { edit([&] { text_.indent(); }); }
void AssetEditor::unindent(ui_edit::FontSystem&) { edit([&] { text_.unindent(); }); }

bool AssetEditor::undo(ui_edit::FontSystem&) {
    if (!editable() || !text_.undo()) return false;
    edited();
    return true;
}

bool AssetEditor::redo(ui_edit::FontSystem&) {
    if (!editable() || !text_.redo()) return false;
    edited();
    return true;
}

std::optional<std::string> AssetEditor::cut(ui_edit::FontSystem&) {
    if (!editable()) return std::nullopt;
    std::optional<std::string> taken = text_.cut();
    if (taken) edited();
    return taken;
}

std::optional<std::string> AssetEditor::copy() const {
    if (!open_) return std::nullopt;
    return text_.copy();
}

void AssetEditor::select_all() {
    if (open_ && !committing_) text_.select_all();
}

void AssetEditor::move_cursor(text::Motion motion, bool extend, ui_edit::FontSystem& fonts) {
    if (!open_ || committing_) return;
    text_.move_cursor(motion, extend, fonts);
    edited();
}

bool AssetEditor::can_commit() const {
    if (!open_ || committing_ || read_only_ || asking_) return false;
    const std::string text = text_.text();
    return text != baseline_ && !unicode::trim(text).empty();
}

void AssetEditor::commit() {
    committing_ = true;
    message_.reset();
    ++token_;
    outcome_ = CommitOutcome{asset_, token_, text_.text(), base_version_};
}

void AssetEditor::cancel() {
    window_.close();
    open_ = false;
    committing_ = false;
    asking_ = false;
    outcome_ = ClosedOutcome{asset_};
}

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

EditorFrame AssetEditor::frame(const Rect& host, const ExplorerMetrics& m) const {
    const float pad = m.padding;
    float w = std::max(host.width - 8 * pad, kMinWidth), h = std::max(host.height - 8 * pad, kMinHeight);
    w = std::min(w, kMaxWidth);
    h = std::min(h, kMaxHeight);
    EditorFrame f;
    f.window = window_.rect_for_size(host, w, h);
    const Rect& r = f.window;
    const float inner_x = r.x + pad, inner_w = r.width - 2 * pad;
    f.title = Rect{inner_x, r.y + pad, std::max(inner_w, 0.0f), m.title_row_height};
    f.subtitle = Rect{inner_x, r.y + pad + m.title_row_height + 2, std::max(inner_w, 0.0f), m.small_line_height};
    const float body_top = r.y + pad + m.title_row_height + 2 + m.small_line_height + pad;
    const float bh = std::max(m.row_height + 6, 26.0f);
    const float footer_y = r.y + r.height - pad - bh;
    const float cancel_w = 84, commit_w = 84;
    f.cancel = Rect{r.x + r.width - pad - cancel_w, footer_y, cancel_w, bh};
    f.commit = Rect{f.cancel.x - 8 - commit_w, footer_y, commit_w, bh};
    const float status_y = footer_y - 6 - m.small_line_height;
    f.status = Rect{inner_x, status_y, std::max(inner_w, 0.0f), m.small_line_height};
    f.body = Rect{inner_x, body_top, std::max(inner_w, 0.0f), std::max(status_y - 6 - body_top, 3 * m.line_height)};
    return f;
}

std::optional<Rect> AssetEditor::editor_area(const Rect& host, const ExplorerMetrics& m) {
    const EditorFrame f = frame(host, m);
    if (!switch_) return f.body;
    switch_->layout(f.body);
    return switch_->pane_rects().editor;
}

void AssetEditor::paint_preview(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_edit::FontSystem& fonts,
                                float alpha) {
    if (!switch_) return;
    const ui_frames::EditPreviewRects panes = switch_->pane_rects();
    const ui_paint::Rgba border = of_linear(theme.border, alpha);
    if (panes.divider) {
        const Rect& d = *panes.divider;
        sink.fill_rect(Rect{d.x + d.width / 2 - 0.5f, d.y, 1, d.height}, border);
    }
    if (switch_->switch_shown()) {
        for (const ui_core::Button* button : {&switch_->edit_button, &switch_->split_button, &switch_->preview_button}) {
            if (button->active) {
                const ui_paint::ButtonLook look =
                    ui_paint::ButtonLook::for_style(theme, ui_paint::ButtonStyle::Plain, ui_paint::LookState::Down);
                const float r = theme.corner_radius;
                sink.fill_rounded_rect(button->rect, ui_paint::Radii{r, r, r, r}, of_linear(look.fill, alpha));
            }
            const float inset = 3;
            sink.icon(button->label,
                      Rect{button->rect.x + inset, button->rect.y + inset, button->rect.width - 2 * inset,
                           button->rect.height - 2 * inset},
                      button->rect, faded(ui_paint::from_word(button->active ? theme.text_word : theme.muted_text_word), alpha));
        }
    }
    if (!panes.preview) return;
    if (chart_) {
        paint_chart(sink, *panes.preview, theme, fonts);
        return;
    }
    if (!preview_) return;
    const std::string text = text_.text();
    if (text != previewed_) {
        preview_->set_text(text);
        previewed_ = text;
    }
    const Rect area = *panes.preview;
    const markdown::ShapingFonts shaping(fonts);
    const float inset = 10;
    preview_->layout(std::max(area.width - 2 * inset, 10.0f), shaping);
    preview_->paint(area.x + inset, area.y + inset, area, sink);
}

void AssetEditor::press(const Rect& host, const ExplorerMetrics& m, float x, float y, ui_edit::FontSystem& fonts,
                        bool extend) {
    if (!open_) return;
    const EditorFrame f = frame(host, m);
    if (asking_) {
        discard_.pressed = inside(discard_.rect, x, y);
        keep_.pressed = inside(keep_.rect, x, y);
        return;
    }
    const ui_frames::PressResult window_press = window_.press(f.window, {x, y});
    if (window_press == ui_frames::PressResult::DragStarted) return;
    if (window_press == ui_frames::PressResult::Outside) {
        // A press outside closes an editor with nothing to lose; with unsaved text it is ignored.
        if (read_only_ || !changed()) dismiss();
        return;
    }
    commit_.rect = f.commit;
    cancel_.rect = f.cancel;
    commit_.pressed = !read_only_ && commit_.enabled && inside(f.commit, x, y);
    cancel_.pressed = cancel_.enabled && inside(f.cancel, x, y);
    if (commit_.pressed || cancel_.pressed) return;
    if (switch_ && !committing_) {
        switch_->layout(f.body);
        const ui_frames::EditPreviewPress pressed = switch_->press({x, y});
        if (pressed.kind == ui_frames::EditPreviewPress::Kind::Mode) return;
        if (pressed.kind == ui_frames::EditPreviewPress::Kind::DividerPressed) {
            press_target_ = PressTarget::kSwitch;
            return;
        }
    }
    const std::optional<Rect> area = editor_area(host, m);
    if (area && inside(*area, x, y) && !committing_) {
        const bool follows = last_click_ && click_clock_ - last_click_->clock <= 0.4f &&
                             std::abs(x - last_click_->x) <= 4 && std::abs(y - last_click_->y) <= 4;
        click_count_ = follows ? click_count_ % 3 + 1 : 1;
        last_click_ = LastClick{x, y, click_clock_};
        if (click_count_ == 2) {
            text_.double_click(x - area->x, y - area->y, fonts);
        } else if (click_count_ == 3) {
            text_.triple_click(x - area->x, y - area->y, fonts);
        } else {
            text_.click(x - area->x, y - area->y, extend, fonts);
        }
        press_target_ = PressTarget::kText;
        caret_phase_ = 0;
    }
}

bool AssetEditor::pointer_move(const Rect& host, const ExplorerMetrics& m, float x, float y, ui_edit::FontSystem& fonts) {
    if (!open_) return false;
    if (window_.drag.kind != ui_frames::DragState::Kind::None) {
        window_.drag_to(host.x, host.y, x, y);
        return true;
    }
    const EditorFrame f = frame(host, m);
    commit_.rect = f.commit;
    cancel_.rect = f.cancel;
    bool changed_hover = false;
    for (FooterButton* button : {&commit_, &cancel_, &discard_, &keep_}) {
        const bool now = button->enabled && inside(button->rect, x, y);
        changed_hover = changed_hover || now != button->hovered;
        button->hovered = now;
    }
    if (press_target_ == PressTarget::kSwitch && switch_) {
        switch_->drag_divider({x, y});
        return true;
    }
    if (press_target_ == PressTarget::kText) {
        const Rect area = editor_area(host, m).value_or(f.body);
        text_.drag_to(x - area.x, y - area.y, fonts);
        return true;
    }
    return changed_hover;
}

void AssetEditor::paint_chart(ui_paint::PaintSink& sink, const Rect& area, const ui_paint::Theme& theme,
                              ui_edit::FontSystem& fonts) {
    treechart::TextMeasure measure(fonts);
    const std::string text = text_.text();
    const bool resized = chart_->view_size().width != area.width || chart_->view_size().height != area.height;
    chart_->set_view_size(area.width, area.height);
    if (text != previewed_) {
        previewed_ = text;
        auto parsed = treechart::TreeChartTemplate::parse(text);
        if (parsed) {
            parse_error_.reset();
            chart_->set_spec(std::move(*parsed), measure);
            chart_->fit_view();
        } else {
            // The chart keeps the last template that parsed.
            parse_error_ = parsed.error().display();
        }
    } else if (resized) {
        chart_->fit_view();
    }
    // The chart paints in its own coordinates: the frame's painter is moved onto the preview
    // pane, scaled by the chart's zoom and cut to the pane for this pass.
    auto* painter = dynamic_cast<ui_paint::PainterSink*>(&sink);
    if (!painter) return;
    const ui_paint::Point offset = painter->offset;
    const float scale = painter->scale;
    const Rect clip = painter->clip;
    painter->offset = {offset.x + (area.x + chart_->pan().x) * scale, offset.y + (area.y + chart_->pan().y) * scale};
    painter->scale = scale * chart_->scale();
    painter->clip = ui_paint::intersect(clip, Rect{offset.x + area.x * scale, offset.y + area.y * scale,
                                                   area.width * scale, area.height * scale});
    chart_->paint(*painter, theme, !theme.is_light());
    painter->offset = offset;
    painter->scale = scale;
    painter->clip = clip;
}

std::optional<ui_frames::CursorKind> AssetEditor::cursor_at(const Rect& host, const ExplorerMetrics& m, float x,
                                                           float y) const {
    if (!open_) return std::nullopt;
    return window_.cursor_at(frame(host, m).window, {x, y});
}

void AssetEditor::pointer_up(float x, float y) {
    if (!open_) return;
    window_.end_drag();
    if (asking_) {
        const bool discard = discard_.pressed && inside(discard_.rect, x, y);
        const bool keep = keep_.pressed && inside(keep_.rect, x, y);
        discard_.pressed = keep_.pressed = false;
        if (discard) confirm_discard();
        if (keep) keep_editing();
        return;
    }
    const bool commit_hit = commit_.pressed && commit_.enabled && inside(commit_.rect, x, y);
    const bool cancel_hit = cancel_.pressed && cancel_.enabled && inside(cancel_.rect, x, y);
    commit_.pressed = cancel_.pressed = false;
    if (press_target_ == PressTarget::kSwitch && switch_) switch_->split.drag.reset();
    press_target_ = PressTarget::kNone;
    if (commit_hit && can_commit()) {
        commit();
    } else if (cancel_hit && !committing_) {
        dismiss();
    }
}

bool AssetEditor::animate(float dt) {
    if (open_) {
        caret_phase_ = std::fmod(caret_phase_ + dt, 1.06f);
        click_clock_ += dt;
    }
    const bool moving = window_.tick(dt);
    const bool chart_moving = chart_ && chart_->animate(dt);
    return moving || open_ || chart_moving || highlight_pending_;
}

void AssetEditor::paint(ui_paint::PaintSink& sink, const Rect& host, const ExplorerMetrics& m,
                        const ui_paint::Theme& theme, ui_edit::FontSystem& fonts) {
    if (window_.hidden()) return;
    const float p = window_.progress;
    const float v = p * p * (3 - 2 * p);
    std::size_t label_slot = 0;
    const auto label = [&](std::string_view text, float size, float line) -> ui_paint::Label& {
        const std::size_t slot = label_slot++;
        if (slot == painted_labels_.size()) return painted_labels_.emplace_back(text, size, line, fonts);
        ui_paint::Label& kept = painted_labels_[slot];
        if (kept.text() != text || kept.font_size() != size || kept.line_height() != line)
            kept = ui_paint::Label(text, size, line, fonts);
        return kept;
    };
    const EditorFrame f = frame(host, m);
    const float r = theme.corner_radius;
    const ui_paint::Radii round{r + 1, r + 1, r + 1, r + 1};
    const bool light = ui_paint::luminance(theme.panel) >= 0.5f;
    const ui_paint::Rgba modal = light ? ui_paint::Rgba{255, 255, 255, v} : of_linear(theme.surface, v);
    const ui_paint::Rgba border = of_linear(theme.border, v);
    const ui_paint::Rgba text = faded(ui_paint::from_word(theme.text_word), v);
    const ui_paint::Rgba muted = faded(ui_paint::from_word(theme.muted_text_word), v);

    sink.fill_rect(host, ui_paint::Rgba{0, 0, 0, 0.45f * v});
    const Rect& w = f.window;
    sink.fill_framed_rect(Rect{w.x - 1, w.y - 1, w.width + 2, w.height + 2}, 1.0f, round, border, modal);

    ui_paint::Label& title = label(title_, m.title_text_size, m.title_row_height);
    title.set_weight(600, fonts);
    title.max_width = std::max(f.title.width, 10.0f);
    title.fit(fonts);
    sink.text(title.buffer(), f.title.x, f.title.y, w, text);
    ui_paint::Label& subtitle = label(subtitle_, m.small_text_size, m.small_line_height);
    subtitle.max_width = std::max(f.subtitle.width, 10.0f);
    subtitle.fit(fonts);
    sink.text(subtitle.buffer(), f.subtitle.x, f.subtitle.y, w, muted);

    const Rect& b = f.body;
    sink.fill_framed_rect(Rect{b.x - 1, b.y - 1, b.width + 2, b.height + 2}, 1.0f, round, border,
                          of_linear(theme.surface, v));
    const std::optional<Rect> area = editor_area(host, m);
    paint_preview(sink, theme, fonts, v);
    // Highlighting continues where it stopped, a bounded number of lines a frame.
    highlight_pending_ = text_.rehighlight(kHighlightLinesPerFrame);
    if (area) {
        text_.set_width(area->width);
        text_.measure(fonts);
        text_.set_size(area->height, area->width, fonts);
        editor_panes::EditorColours colours = editor_panes::EditorColours::from(theme);
        const float text_alpha = v * (committing_ ? 0.4f : 1.0f);
        colours.text = faded(colours.text, text_alpha);
        colours.selection = faded(colours.selection, text_alpha);
        colours.caret = faded(colours.caret, v);
        text_paint_.paint(sink, text_, *area, colours, editable() && caret_phase_ < 0.53f, fonts);
    }

    std::string status;
    if (committing_) {
        status = "Committing\xE2\x80\xA6";
    } else if (message_) {
        status = *message_;
    } else if (parse_error_) {
        status = *parse_error_;
    } else {
        const auto [line, column] = text_.cursor_line_column();
        status = fmt::format("Ln {}, Col {}", line, column);
    }
    ui_paint::Label& status_label = label(status, m.small_text_size, m.small_line_height);
    status_label.max_width = std::max(f.status.width, 10.0f);
    status_label.fit(fonts);
    const ui_paint::Rgba error{220, 38, 38, v};
    sink.text(status_label.buffer(), f.status.x, f.status.y, w, !committing_ && (message_ || parse_error_) ? error : muted);

    commit_.enabled = can_commit();
    const float m1 = m.text_size, m2 = m.line_height;
    if (!read_only_)
        paint_button(sink, commit_, f.commit, label("Commit", m1, m2), ui_paint::ButtonStyle::Primary, theme, v, fonts);
    paint_button(sink, cancel_, f.cancel, label(read_only_ ? "Close" : "Cancel", m1, m2), ui_paint::ButtonStyle::Plain,
                 theme, v, fonts);
}

void AssetEditor::paint_button(ui_paint::PaintSink& sink, FooterButton& record, const Rect& rect, ui_paint::Label& caption,
                               ui_paint::ButtonStyle style, const ui_paint::Theme& theme, float alpha,
                               ui_edit::FontSystem& fonts) {
    record.rect = rect;
    const ui_paint::LookState state = record.pressed && record.hovered ? ui_paint::LookState::Down
                                      : record.hovered                  ? ui_paint::LookState::Hover
                                                                        : ui_paint::LookState::Rest;
    const ui_paint::ButtonLook look = ui_paint::ButtonLook::for_style(theme, style, state);
    const float shown = alpha * (record.enabled ? 1.0f : 0.4f);
    const float r = theme.corner_radius;
    sink.fill_framed_rect(rect, 1.0f, ui_paint::Radii{r, r, r, r}, of_linear(look.has_border ? look.border : look.fill, shown),
                          of_linear(look.fill, shown));
    caption.fit(fonts);
    sink.text(caption.buffer(), rect.x + (rect.width - caption.shown_width()) / 2,
              rect.y + (rect.height - caption.line_height()) / 2, rect, faded(ui_paint::from_word(look.text), shown));
}

void AssetEditor::paint_overlay(ui_paint::PaintSink& sink, const Rect& host, const ExplorerMetrics& m,
                                const ui_paint::Theme& theme, ui_edit::FontSystem& fonts) {
    overlay_labels_.clear();
    if (!asking_ || window_.hidden()) return;
    const float p = window_.progress;
    const float v = p * p * (3 - 2 * p);
    const Rect b = frame(host, m).body;
    const float r = theme.corner_radius;
    const bool light = ui_paint::luminance(theme.panel) >= 0.5f;
    const ui_paint::Rgba modal = light ? ui_paint::Rgba{255, 255, 255, v} : of_linear(theme.surface, v);
    // The question sits over the body's middle, with its two answers under it.
    const Rect box{b.x + b.width / 2 - 150, b.y + b.height / 2 - 50, 300, 100};
    sink.fill_framed_rect(box, 1.0f, ui_paint::Radii{r + 1, r + 1, r + 1, r + 1}, of_linear(theme.border, v), modal);
    ui_paint::Label& question = overlay_labels_.emplace_back(kDiscardQuestion, m.text_size, m.line_height, fonts);
    question.fit(fonts);
    sink.text(question.buffer(), box.x + m.padding * 1.5f, box.y + m.padding * 1.5f, box,
              faded(ui_paint::from_word(theme.text_word), v));
    const float bh = std::max(m.row_height + 6, 26.0f);
    paint_button(sink, keep_, Rect{box.x + box.width - m.padding - 110, box.y + box.height - m.padding - bh, 110, bh},
                 overlay_labels_.emplace_back("Keep editing", m.text_size, m.line_height, fonts),
                 ui_paint::ButtonStyle::Plain, theme, v, fonts);
    paint_button(sink, discard_, Rect{keep_.rect.x - 8 - 84, keep_.rect.y, 84, bh},
                 overlay_labels_.emplace_back("Discard", m.text_size, m.line_height, fonts), ui_paint::ButtonStyle::Primary,
                 theme, v, fonts);
}

}  // namespace velmar::asset_editor

/*
 * Shows an asset in two stacked parts: links to connected assets above a draggable divider, and a
 * preview with its buttons below. The setters mostly store data and mark what is out of date;
 * layout() then shapes the text, finds the scroll limit of the preview and places the links, so it
 * has to run before painting or hit tests can reflect a change. A press records its target, and
 * the matching release turns it into an InspectorClick for the caller to act on. A preview that
 * replaces another waits until animate() has faded the old one out.
 */
#include "explorer/explorer_view/inspector.hpp"

#include <algorithm>
#include <cmath>

#include "base/ease.hpp"
#include "base/panic.hpp"
#include "base/unicode.hpp"
#include "explorer/explorer_view/view_helpers.hpp"
#include "ui/highlight/json_highlighter.hpp"
#include "ui/highlight/yaml_highlighter.hpp"

namespace velmar::explorer_view {

namespace {

// Gives the part of the button that lies inside the area, or nothing when 1 pixel or less is left
// in either direction. Painting and hit tests both use the result, so a button squeezed out of
// view cannot be pressed.
std::optional<Rect> clipped_button(const Rect& button, const Rect& area) {
    const Rect cut = ui_paint::intersect(button, area);
    if (cut.width > 1 && cut.height > 1) return cut;
    return std::nullopt;
}

Rgba with_alpha(Rgba colour, float alpha) {
    colour.a = alpha;
    return colour;
}

// Wrapped by words at `width`; the buffer keeps one line a line feed.
ui_paint::TextBuffer wrapped_body(std::string_view text, float width, const ExplorerMetrics& m,
                                  ui_paint::FontSystem& fonts) {
    std::string joined;
    std::size_t start = 0;
    // The comparison includes the end so that empty text, or text ending in a line feed, still
    // yields its last empty line.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const auto lines = ui_paint::wrap_text(text.substr(start, end - start), m.text_size, m.line_height, width, fonts);
        // A blank source line may wrap to no lines at all, and the added feed keeps it. "a", a
        // blank line and "b" therefore stay three lines.
        if (lines.empty()) joined += '\n';
        for (const std::string& line : lines) joined += line + '\n';
        if (end == text.size()) break;
        start = end + 1;
    }
    // Each line has added a feed, and the last one would otherwise count as an extra empty line in
    // the text height.
    if (!joined.empty()) joined.pop_back();
    ui_paint::TextBuffer buffer(m.text_size, m.line_height);
    buffer.set_text(joined, ui_paint::TextAttrs{});
    buffer.shape(fonts);
    return buffer;
}

}  // namespace

AssetInspector::AssetInspector() {
    // The divider is drawn 1 pixel thick but can be grabbed over 11. The upper part starts with
    // 0.42 of the height, and the minimums keep either part from being dragged shut.
    split_.vertical = true;
    split_.fraction = 0.42f;
    split_.divider = 1;
    split_.grab_thickness = 11;
    split_.min_first = 60;
    split_.min_second = 80;
}

// Starts a new asset. The old versions and preview stay on show until their replacements come, but
// the action button is hidden and the versions button gives no click while versions_stale_ is set,
// so neither can act on the wrong asset.
void AssetInspector::set_connections(std::vector<explorer::ConnectionGroup> groups) {
    connections_ = std::move(groups);
    views_built_ = false;
    versions_stale_ = true;
    connections_scroll_ = 0;
    action_ = InspectorAction::kNone;
    pending_preview_.reset();
    // The preview this fade was making way for has just been dropped, so the old one fades back
    // in. fade_ is left as it is, which lets the change of direction start from the present level
    // without a jump.
    if (fade_phase_ == FadePhase::kFadingOut) {
        fade_phase_ = FadePhase::kFadingIn;
        fade_duration_ = 0.15f;
    }
}

// Nothing is recoloured here. The next layout() finds that palette_cache_ differs and builds the
// code again.
void AssetInspector::set_syntax_palette(const highlight::SyntaxPalette& palette) { palette_ = palette; }

// Cuts the text into separately shaped runs, one for each highlighted span and each gap between
// spans. Every run stores its line number and x offset, from which paint() places it. Lines are
// not wrapped, so the result does not depend on the pane's width.
void AssetInspector::build_code(ui_paint::FontSystem& fonts, const ExplorerMetrics& m, std::string_view text, bool yaml) {
    code_runs_.clear();
    code_lines_ = 0;
    code_line_height_ = m.line_height;
    const highlight::YamlHighlighter yaml_lexer;
    const highlight::JsonHighlighter json_lexer;
    const highlight::Highlighter& lexer = yaml ? static_cast<const highlight::Highlighter&>(yaml_lexer) : json_lexer;
    // The state is handed from each line to the next, so a construct that spans lines keeps its
    // colour. The lines must therefore be read in order from the first.
    std::uint32_t state = lexer.initial_state();
    std::vector<highlight::HighlightSpan> spans;
    ui_paint::TextAttrs plain;
    plain.family = std::string(ui_paint::kMonospace);
    const auto run = [&](std::string_view piece, std::optional<std::uint32_t> colour, float& x) {
        if (piece.empty()) return;
        ui_paint::TextAttrs attrs = plain;
        attrs.colour = colour;
        CodeRun out{ui_paint::TextBuffer(m.text_size, m.line_height), x, code_lines_, colour};
        out.buffer.set_text(piece, attrs);
        out.buffer.shape(fonts);
        // The width is known only after shaping. Adding it to x makes the next run start where
        // this one ends.
        x += out.buffer.first_line_width();
        code_runs_.push_back(std::move(out));
    };
    std::size_t start = 0;
    // A final line feed adds no line here, unlike in wrapped_body(): "a" and "b", each followed by
    // a feed, count as 2 lines, and empty text counts as 0.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Text with Windows line endings leaves a carriage return at the end of each line, which
        // must not be shaped or measured.
        if (line.ends_with('\r')) line.remove_suffix(1);
        spans.clear();
        state = lexer.highlight_line(line, state, spans);
        float x = 0;
        std::size_t at = 0;
        // The spans have to come sorted and without overlap, since "at" only moves forward. For
        // the line "a: 1" with one span from 3 to 4, the runs are a plain "a: " and a coloured
        // "1".
        for (const highlight::HighlightSpan& span : spans) {
            run(line.substr(at, span.start - at), std::nullopt, x);
            run(line.substr(span.start, span.end - span.start), palette_[static_cast<std::size_t>(span.kind)], x);
            at = span.end;
        }
        run(line.substr(at), std::nullopt, x);
        ++code_lines_;
        start = end + 1;
    }
    code_built_ = true;
    palette_cache_ = palette_;
}

// Clears everything built from the previous preview and scrolls back to the top. Emptying
// pair_rows_ matters most: build_content() compares only the number of pairs, so rows left from a
// preview of equal length would stay on show.
void AssetInspector::install(PreviewPayload payload) {
    preview_ = std::move(payload);
    body_.reset();
    code_runs_.clear();
    code_lines_ = 0;
    code_built_ = false;
    body_width_ = 0;
    preview_scroll_ = 0;
    pair_rows_.clear();
    detail_rows_.clear();
    body_height_ = 0;
}

// Takes a payload in one of three ways: at once if nothing is shown, after a fade-out if it
// differs from what is shown, or by calling off a pending change if it equals what is shown. The
// action changes at once in each case.
void AssetInspector::show_preview(PreviewPayload payload, InspectorAction action) {
    action_ = action;
    // The payload is already on its way, so its fade runs on instead of starting again.
    if (pending_preview_ && *pending_preview_ == payload) return;
    if (!preview_) {
        install(std::move(payload));
        fade_ = 0;
        fade_duration_ = 0.15f;
        fade_phase_ = FadePhase::kFadingIn;
    } else if (!(*preview_ == payload)) {
        // A newer payload replaces one still waiting, so only the latest is ever installed. The
        // fade starts from the current level, even in the middle of a fade-in.
        pending_preview_ = std::move(payload);
        fade_duration_ = 0.1f;
        // The shown preview is wanted again while another was waiting. The waiting one is dropped
        // and the fade climbs back from where it stands; with nothing waiting there is nothing to
        // do.
        fade_phase_ = FadePhase::kFadingOut;
    } else if (std::exchange(pending_preview_, std::nullopt)) {
        fade_duration_ = 0.15f;
        fade_phase_ = FadePhase::kFadingIn;
    }
}

// Ends the stale state begun by set_connections(), so the versions button answers clicks again.
// The button's label is brought up to date by the next layout().
void AssetInspector::set_versions(std::vector<VersionRow> rows, std::optional<std::uint64_t> chosen) {
    versions_ = std::move(rows);
    chosen_version_ = chosen;
    versions_stale_ = false;
}

// Throws away shaped text but keeps the data and scroll positions, so the next layout() can
// rebuild it all. This is needed when text sizes change, because layout() otherwise keeps labels
// it has already built.
void AssetInspector::drop_caches() {
    code_runs_.clear();
    code_built_ = false;
    version_label_.reset();
    version_text_.reset();
    preview_caption_.reset();
    empty_caption_.reset();
    body_.reset();
    body_width_ = 0;
    pair_rows_.clear();
    detail_rows_.clear();
    views_built_ = false;
}

// Returns whether another frame is needed. dt is in the same unit as fade_duration_: a step of
// 0.05 in a fade of 0.1 moves fade_ by half its range.
bool AssetInspector::animate(float dt) {
    switch (fade_phase_) {
        case FadePhase::kIdle:
            return false;
        case FadePhase::kFadingOut:
            fade_ = std::max(fade_ - dt / fade_duration_, 0.0f);
            if (fade_ <= 0) {
                // The swap is made at fade level 0, where the veil, if one is drawn, hides the
                // content completely. The change of text and the jump to the top are then not
                // seen. A fade-in always follows, even with nothing to install.
                if (pending_preview_) install(*std::exchange(pending_preview_, std::nullopt));
                fade_ = 0;
                fade_duration_ = 0.15f;
                fade_phase_ = FadePhase::kFadingIn;
            }
            return true;
        case FadePhase::kFadingIn:
            fade_ = std::min(fade_ + dt / fade_duration_, 1.0f);
            if (fade_ >= 1) {
                fade_phase_ = FadePhase::kIdle;
                return false;
            }
            return true;
    }
    return false;
}

// Painting, hover, press and release all ask here, so what is drawn and what can be hit agree.
// There is no button without versions.
std::optional<Rect> AssetInspector::versions_button_rect(const ExplorerMetrics& m) const {
    if (versions_.empty()) return std::nullopt;
    const Rect t = split_.second_rect();
    const float u = std::max(m.row_height, 18.0f);
    // Leaves room for the caption and the action button on the left. With padding 12, rows of 24
    // and a pane 300 wide, 300 - (36 + 72 + 24) = 168 remain, so a button of 200 is cut to 168. In
    // a narrow pane the width reaches 0 and clipped_button() drops it.
    const float b = std::min(version_button_width_, std::max(0.0f, t.width - (3 * m.padding + 72 + u)));
    return clipped_button(Rect{t.x + t.width - m.padding - b, t.y + m.padding / 2, b, u}, t);
}

std::optional<Rect> AssetInspector::action_button_rect(const ExplorerMetrics& m) const {
    if (action_ == InspectorAction::kNone || !preview_) return std::nullopt;
    const Rect t = split_.second_rect();
    const float u = std::max(m.row_height, 18.0f);
    const std::optional<Rect> versions = versions_button_rect(m);
    // The button stands to the left of the versions button, or moves to the right edge when there
    // is none.
    const float right = versions ? versions->x - m.padding : t.x + t.width - m.padding;
    return clipped_button(Rect{right - u, t.y + m.padding / 2, u, u}, t);
}

// The area below the caption row. A lower part 200 high with rows of 24 and padding 12 leaves 164.
// layout() works out the same height for the scroll limit, so the two must change together.
Rect AssetInspector::content_rect(const ExplorerMetrics& m) const {
    const Rect t = split_.second_rect();
    return Rect{t.x + m.padding, t.y + m.row_height + m.padding / 2, std::max(t.width - 2 * m.padding, 0.0f),
                std::max(t.height - m.row_height - m.padding, 0.0f)};
}

// Adds a row with the name and type, then a note for the description and one for the allowed
// values, each only if there is something to say.
void AssetInspector::parameter_rows(ui_paint::FontSystem& fonts, const ExplorerMetrics& m,
                                    const explorer::ParameterSpec& p, float indent) {
    const std::string type = p.required ? p.type + std::string(kMiddleDot) + "required" : p.type;
    detail_rows_.push_back(DetailRow{ui_paint::Label(p.name, m.text_size, m.line_height, fonts),
                                     ui_paint::Label(type, m.small_text_size, m.small_line_height, fonts), indent,
                                     m.row_height, DetailKind::kParameter});
    // Notes carry no second label, which tells layout() to fit them to the full width instead of a
    // column. They sit 8 further in than their parameter.
    const auto note = [&](const std::string& text) {
        detail_rows_.push_back(DetailRow{ui_paint::Label(text, m.small_text_size, m.small_line_height, fonts),
                                         std::nullopt, indent + 8, m.small_line_height + 2, DetailKind::kNote});
    };
    if (!p.description.empty()) note(p.description);
    if (!p.allowed.empty()) {
        std::string joined = "one of: ";
        for (std::size_t at = 0; at < p.allowed.size(); ++at) {
            if (at > 0) joined += kMiddleDot;
            joined += p.allowed[at];
        }
        note(joined);
    }
}

// Runs at every layout(), so each kind of preview has its own test for whether its text is still
// good. A kind with no branch here, such as MarkdownPreview, builds nothing.
void AssetInspector::build_content(ui_paint::FontSystem& fonts, const ExplorerMetrics& m, float width) {
    if (!preview_) return;
    // Half a pixel of tolerance spares wrapping the text again for a rounding difference in the
    // width.
    const bool stale_width = !body_ || std::abs(body_width_ - width) > 0.5f;
    std::visit(
        [&](const auto& payload) {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, explorer::PlainTextPreview> || std::is_same_v<T, explorer::NoticePreview>) {
                if (stale_width) body_ = wrapped_body(payload.text, width, m, fonts), body_width_ = width;
            } else if constexpr (std::is_same_v<T, explorer::YamlPreview> || std::is_same_v<T, explorer::JsonPreview>) {
                if (!code_built_ || palette_cache_ != palette_)
                    build_code(fonts, m, payload.text, std::is_same_v<T, explorer::YamlPreview>);
            } else if constexpr (std::is_same_v<T, explorer::PairsPreview>) {
                // Equal counts are taken to mean the rows are current, which holds because
                // install() empties them for each new payload.
                if (pair_rows_.size() == payload.pairs.size()) return;
                pair_rows_.clear();
                for (const auto& [key, value] : payload.pairs)
                    pair_rows_.emplace_back(ui_paint::Label(key, m.small_text_size, m.small_line_height, fonts),
                                            ui_paint::Label(value, m.text_size, m.line_height, fonts));
            } else if constexpr (std::is_same_v<T, explorer::DescriptionPreview>) {
                // The rows are built together with the body and share its test, so a change of
                // width rebuilds both.
                if (!stale_width) return;
                body_ = wrapped_body(unicode::trim(payload.text), width, m, fonts);
                body_width_ = width;
                detail_rows_.clear();
                const auto heading = [&](std::string_view text) {
                    detail_rows_.push_back(DetailRow{ui_paint::Label(text, m.small_text_size, m.small_line_height, fonts),
                                                     std::nullopt, 0, m.small_line_height + 4, DetailKind::kHeading});
                };
                if (!payload.details.empty()) {
                    heading("Details");
                    for (const auto& [key, value] : payload.details)
                        detail_rows_.push_back(
                            DetailRow{ui_paint::Label(key, m.small_text_size, m.small_line_height, fonts),
                                      ui_paint::Label(value, m.text_size, m.line_height, fonts), 0, m.row_height,
                                      DetailKind::kPair});
                }
                heading("Parameters");
                if (payload.parameters.empty())
                    detail_rows_.push_back(
                        DetailRow{ui_paint::Label("No parameters.", m.small_text_size, m.small_line_height, fonts),
                                  std::nullopt, 0, m.small_line_height + 2, DetailKind::kNote});
                for (const explorer::ParameterSpec& parameter : payload.parameters) {
                    parameter_rows(fonts, m, parameter, 0);
                    // Children are listed one level deep, set in by 12.
                    for (const explorer::ParameterSpec& child : parameter.children) parameter_rows(fonts, m, child, 12);
                }
            }
        },
        *preview_);
}

// The order matters: labels are built first, then the version button's width, then the content,
// and only then is everything fitted and measured for the scroll limit. Labels are fitted on each
// call because a moved divider or a resize changes the room they have.
void AssetInspector::layout(ui_paint::FontSystem& fonts, const ExplorerMetrics& m) {
    if (!preview_caption_) preview_caption_.emplace("Preview", m.small_text_size, m.small_line_height, fonts);
    if (!empty_caption_) empty_caption_.emplace("No connections in the current graph.", m.text_size, m.line_height, fonts);
    if (!views_built_) {
        views_.clear();
        for (const explorer::ConnectionGroup& group : connections_) {
            GroupView view{ui_paint::Label(group.label, m.small_text_size, m.small_line_height, fonts), {}};
            for (const explorer::ConnectionEntry& entry : group.entries) {
                Link link{ui_paint::Label(entry.label, m.text_size, m.line_height, fonts), entry.id, {}, 0, entry.missing};
                // A missing asset keeps its row, but as a disabled button it never lights up or
                // gives a click.
                link.button.enabled = !entry.missing;
                view.links.push_back(std::move(link));
            }
            views_.push_back(std::move(view));
        }
        views_built_ = true;
    }
    // The chosen version is shown if it is in the list, and otherwise the first row.
    const VersionRow* shown = nullptr;
    for (const VersionRow& row : versions_)
        if (chosen_version_ && row.version == *chosen_version_) shown = &row;
    if (!shown && !versions_.empty()) shown = &versions_.front();
    if (!shown) {
        version_label_.reset();
        version_text_.reset();
    } else if (!version_label_ || version_text_ != shown->label) {
        version_label_.emplace(shown->label, m.text_size, m.line_height, fonts);
        // The label's width plus the caret and 22 for spacing, held between 72 and 220. With small
        // text of 12, a label of 40 gives 74. A label of 300 gives 220 and is later fitted to 190.
        version_button_width_ = std::clamp(version_label_->natural_width(fonts) + m.small_text_size + 22, 72.0f, 220.0f);
        version_text_ = shown->label;
    }

    const Rect upper = split_.first_rect(), lower = split_.second_rect();
    // The floor of 10 keeps wrapping and fitting from getting a zero or negative width in a very
    // narrow pane.
    const float content_width = std::max(lower.width - 2 * m.padding, 10.0f);
    build_content(fonts, m, content_width);

    const float w = std::max(upper.width - 2 * m.padding, 10.0f);
    fit_label(*empty_caption_, w, fonts);
    fit_label(*preview_caption_, content_width, fonts);
    if (version_label_) fit_label(*version_label_, std::max(version_button_width_ - m.small_text_size - 18, 10.0f), fonts);
    for (GroupView& view : views_) {
        fit_label(view.heading, w, fonts);
        for (Link& link : view.links) {
            fit_label(link.label, std::max(w - 8, 10.0f), fonts);
            // Kept so that paint() can underline just the text that is shown.
            link.fitted_width = link.label.shown_width();
        }
    }
    for (auto& [key, value] : pair_rows_) {
        fit_label(key, content_width, fonts);
        fit_label(value, content_width, fonts);
    }
    for (DetailRow& row : detail_rows_) {
        // The first column's share of the width. paint() starts the second column at the same 0.35
        // or 0.45, so these must match. For a pair in 400, the first label gets 0.35 * 400 - 4 =
        // 136 and the second 0.65 * 400 - 4 = 256.
        const float f = row.kind == DetailKind::kPair ? 0.35f : 0.45f;
        if (!row.second) {
            fit_label(row.first, std::max(content_width - 2 * row.indent - 4, 10.0f), fonts);
        } else {
            fit_label(row.first, std::max(f * content_width - row.indent - 4, 10.0f), fonts);
            fit_label(*row.second, std::max((1 - f) * content_width - 4, 10.0f), fonts);
        }
    }

    const float visible = lower.height - m.row_height - m.padding;
    const float body_height = body_ ? body_->text_height() : 0.0f;
    float content = static_cast<float>(pair_rows_.size()) * m.row_height;
    // Descriptions are tested before body_ because they have a body as well as rows. body_height_
    // is saved for paint(), which starts the rows there.
    if (preview_ && std::holds_alternative<explorer::DescriptionPreview>(*preview_)) {
        body_height_ = body_height;
        content = m.padding / 2 + body_height;
        for (const DetailRow& row : detail_rows_) content += row.advance;
    } else if (body_) {
        content = body_height;
    } else if (code_built_) {
        content = static_cast<float>(code_lines_) * code_line_height_;
    }
    preview_max_scroll_ = std::max(content - visible, 0.0f);
    // The content may have become shorter or the pane taller since the last scroll, so the old
    // position is pulled back into range.
    preview_scroll_ = std::clamp(preview_scroll_, 0.0f, preview_max_scroll_);

    // Walks down the groups in the same steps as paint() and connections_height(). If one of them
    // changes alone, links stop matching their text or the scroll limit goes wrong.
    float y = upper.y + m.padding - connections_scroll_;
    const float left = std::max(upper.x + m.padding, upper.x);
    const float link_width = std::max(std::min(upper.x + m.padding + w, upper.x + upper.width) - left, 0.0f);
    for (GroupView& view : views_) {
        y += m.small_line_height + 2;
        for (Link& link : view.links) {
            const float top = std::max(y, upper.y);
            // The rectangle is cut to the upper part, so a link scrolled out of view has no height
            // and cannot be hit. A row of 24 at y 90 in a part starting at 100 keeps its lower 14.
            link.button.rect = Rect{left, top, link_width, std::max(std::min(y + m.row_height, upper.y + upper.height) - top, 0.0f)};
            y += m.row_height;
        }
        y += m.padding;
    }
}

float AssetInspector::connections_height(const ExplorerMetrics& m) const {
    // With padding 12, small lines of 16 and rows of 24, one group of 2 links gives 12 + 18 + 48 +
    // 12 = 90.
    float height = m.padding;
    for (const GroupView& view : views_)
        height += m.small_line_height + 2 + static_cast<float>(view.links.size()) * m.row_height + m.padding;
    return height;
}

// Also moves the divider while it is held. That movement is not part of the result; Explorer sets
// dirty_ at the press and so repaints anyway.
bool AssetInspector::hover(float x, float y, const ExplorerMetrics& m) {
    if (split_.drag) split_.drag_to({x, y});
    bool changed = false;
    const std::optional<Rect> action = action_button_rect(m);
    if (action) action_button_.rect = *action;
    const bool on_action = action && inside(*action, x, y);
    changed = changed || on_action != action_button_.hovered;
    action_button_.hovered = on_action;
    const std::optional<Rect> versions = versions_button_rect(m);
    const bool on_versions = versions && inside(*versions, x, y);
    changed = changed || on_versions != versions_hovered_;
    versions_hovered_ = on_versions;
    // Visits all links rather than stopping at the one hit, so that the link the pointer has left
    // goes dark.
    for (GroupView& view : views_) {
        for (Link& link : view.links) {
            const bool now = link.button.enabled && inside(link.button.rect, x, y);
            changed = changed || now != link.button.hovered;
            link.button.hovered = now;
        }
    }
    return changed;
}

// Tests the divider first, then the two buttons, then the links. A press that hits none of them
// still counts as kBody, because kNone tells release() that no press was made here.
void AssetInspector::press(float x, float y, const ExplorerMetrics& m) {
    if (split_.press({x, y})) {
        press_target_ = PressTarget::kBody;
        return;
    }
    if (const auto versions = versions_button_rect(m); versions && inside(*versions, x, y)) {
        press_target_ = PressTarget::kVersions;
        return;
    }
    if (const auto action = action_button_rect(m); action && inside(*action, x, y)) {
        action_button_.pressed = true;
        press_target_ = PressTarget::kAction;
        return;
    }
    for (GroupView& view : views_)
        for (Link& link : view.links) link.button.pressed = link.button.enabled && inside(link.button.rect, x, y);
    press_target_ = PressTarget::kBody;
}

// The drag, the action button and the target are reset before any return, so a release outside, or
// at a NaN point, still ends the press. A click needs the release to land on what was pressed.
std::optional<InspectorClick> AssetInspector::release(float x, float y, const ExplorerMetrics& m) {
    split_.drag.reset();
    action_button_.pressed = false;
    const PressTarget target = std::exchange(press_target_, PressTarget::kNone);
    if (target == PressTarget::kNone) return std::nullopt;
    // While versions_stale_ is set the list still belongs to the previous asset, so the button
    // gives no click.
    if (target == PressTarget::kVersions && !versions_stale_ && !versions_.empty()) {
        if (const auto versions = versions_button_rect(m); versions && inside(*versions, x, y)) {
            const auto anchor = versions_button_rect(m);
            VELMAR_ASSERT(anchor.has_value(), "guarded");
            // The button's lower left corner, where the caller opens the menu.
            return OpenVersionsClick{anchor->x, anchor->y + anchor->height};
        }
    }
    if (target == PressTarget::kAction) {
        if (const auto action = action_button_rect(m); action && inside(*action, x, y)) {
            if (action_ == InspectorAction::kView) return ViewClick{};
            return EditClick{};
        }
    }
    std::optional<InspectorClick> click;
    for (GroupView& view : views_) {
        for (Link& link : view.links) {
            // The first match is the click, but the loop goes on so that each link loses its
            // pressed state.
            if (link.button.pressed && link.button.enabled && inside(link.button.rect, x, y) && !click)
                click = SelectClick{link.id};
            link.button.pressed = false;
        }
    }
    return click;
}

// Scrolls the part under the pointer. The links' limit is worked out here from the groups, while
// the preview's is the one layout() stored.
void AssetInspector::scroll(float x, float y, float delta, const ExplorerMetrics& m) {
    const Rect upper = split_.first_rect();
    if (inside(upper, x, y)) {
        connections_scroll_ =
            std::min(std::max(connections_scroll_ + delta, 0.0f), std::max(connections_height(m) - upper.height, 0.0f));
    } else if (inside(split_.second_rect(), x, y)) {
        preview_scroll_ = std::min(std::max(preview_scroll_ + delta, 0.0f), preview_max_scroll_);
    }
}

// Draws only what layout() has prepared. Text is passed the rectangle of its part or button, which
// bounds it, and the veil comes last so that it lies over the content.
void AssetInspector::paint(ui_paint::PaintSink& sink, const ExplorerMetrics& m, const InspectorColours& colours,
                           const ui_paint::Theme& theme) const {
    const Rect upper = split_.first_rect(), lower = split_.second_rect();
    if (views_.empty()) {
        if (empty_caption_) sink.text(empty_caption_->buffer(), upper.x + m.padding, upper.y + m.padding, upper, colours.label);
    } else {
        float y = upper.y + m.padding - connections_scroll_;
        const float text_x = upper.x + m.padding + 4;
        for (const GroupView& view : views_) {
            sink.text(view.heading.buffer(), upper.x + m.padding, y, upper, colours.label);
            y += m.small_line_height + 2;
            for (const Link& link : view.links) {
                const Rgba colour = link.missing ? colours.missing
                                                 : ui_paint::from_word(ui_paint::button_colours(link.button, theme).word);
                sink.text(link.label.buffer(), text_x, y + (m.row_height - m.line_height) / 2, upper, colour);
                if (link.button.enabled && (link.button.hovered || link.button.active)) {
                    // The underline is as long as the fitted text but never runs past the pane's
                    // inner width.
                    const float width = std::min(link.fitted_width, std::max(std::max(upper.width - 2 * m.padding, 0.0f) - 4, 0.0f));
                    sink.fill_rect(Rect{text_x, y + (m.line_height + m.row_height) / 2 - 1, width, 1}, colour);
                }
                // A line through the middle of the row, at most 120 long, marks the asset as
                // missing.
                if (link.missing)
                    sink.fill_rect(Rect{text_x, y + m.row_height / 2, std::min(std::max(upper.width - 2 * m.padding, 0.0f), 120.0f), 1},
                                   colours.missing);
                y += m.row_height;
            }
            y += m.padding;
        }
    }
    sink.fill_rect(split_.divider_rect(), colours.divider);

    const float u = std::max(m.row_height, 18.0f);
    if (preview_caption_)
        sink.text(preview_caption_->buffer(), lower.x + m.padding, lower.y + m.padding / 2 + (u - m.small_line_height) / 2,
                  lower, colours.label);
    if (const auto action = action_button_rect(m)) {
        const ui_paint::Rgba hover = ui_paint::from_linear(theme.hover);
        if (action_button_.hovered || action_button_.active) {
            const float radius = std::min(theme.corner_radius, 0.3f * action->height);
            sink.fill_rounded_rect(*action, ui_paint::Radii{radius, radius, radius, radius},
                                   with_alpha(hover, theme.hover[3] * (action_button_.pressed && action_button_.hovered ? 1.0f : 0.6f)));
        }
        const float inset = 0.2f * action->width;
        sink.icon(action_ == InspectorAction::kView ? "eye" : "pencil-simple",
                  Rect{action->x + inset, action->y + inset, action->width - 2 * inset, action->height - 2 * inset}, *action,
                  colours.label);
    }
    if (const auto versions = versions_button_rect(m); versions && version_label_) {
        ui_paint::Linear fill = theme.surface;
        if (versions_hovered_) {
            const float a = theme.hover[3];
            // The hover colour is mixed into the fill by its alpha: a surface of 0.2 and a hover
            // of 1.0 at alpha 0.1 give 0.18 + 0.1 = 0.28. Mixing here leaves the fill's own alpha
            // alone.
            for (int channel = 0; channel < 3; ++channel) fill[channel] = fill[channel] * (1 - a) + theme.hover[channel] * a;
        }
        const float radius = theme.corner_radius + 1;
        // The frame is drawn 1 pixel outside the button on each side, so the border takes nothing
        // from the area that can be pressed. The radius grows by the same 1.
        sink.fill_framed_rect(Rect{versions->x - 1, versions->y - 1, versions->width + 2, versions->height + 2}, 1.0f,
                              ui_paint::Radii{radius, radius, radius, radius}, ui_paint::from_linear(theme.border),
                              ui_paint::from_linear(fill));
        sink.text(version_label_->buffer(), versions->x + 6, versions->y + (versions->height - m.line_height) / 2, *versions,
                  colours.text);
        sink.icon("caret-down",
                  Rect{versions->x + versions->width - m.small_text_size - 4,
                       versions->y + (versions->height - m.small_text_size) / 2, m.small_text_size, m.small_text_size},
                  *versions, colours.label);
    }

    const Rect c = content_rect(m);
    if (preview_) {
        const bool notice = std::holds_alternative<explorer::NoticePreview>(*preview_);
        // The blocks that follow need no test for the kind of preview: install() empties them all,
        // and build_content() fills just those the payload uses. Notices take the label colour.
        if (body_) sink.text(*body_, c.x, c.y - preview_scroll_, c, notice ? colours.label : colours.text);
        for (const CodeRun& run : code_runs_) {
            const float y = c.y - preview_scroll_ + static_cast<float>(run.line) * code_line_height_;
            // Runs wholly above or below the area are skipped. One that is partly visible is drawn
            // and bounded by c.
            if (y + code_line_height_ < c.y || y > c.y + c.height) continue;
            sink.text(run.buffer, c.x + run.x, y, c, run.colour ? ui_paint::from_word(*run.colour) : colours.text);
        }
        float y = c.y - preview_scroll_;
        for (const auto& [key, value] : pair_rows_) {
            sink.text(key.buffer(), c.x, y, c, colours.label);
            sink.text(value.buffer(), c.x + 0.35f * c.width, y, c, colours.text);
            y += m.row_height;
        }
        // Rows follow directly below the body text and scroll with it.
        y = c.y + body_height_ - preview_scroll_;
        for (const DetailRow& row : detail_rows_) {
            const float x = c.x + row.indent;
            switch (row.kind) {
                case DetailKind::kHeading:
                    sink.text(row.first.buffer(), x, y + 2, c, colours.label);
                    break;
                case DetailKind::kPair:
                    sink.text(row.first.buffer(), x, y + (row.advance - m.small_line_height) / 2, c, colours.label);
                    if (row.second)
                        sink.text(row.second->buffer(), c.x + 0.35f * c.width, y + (row.advance - m.line_height) / 2, c, colours.text);
                    break;
                case DetailKind::kParameter:
                    sink.text(row.first.buffer(), x, y + (row.advance - m.line_height) / 2, c, colours.text);
                    if (row.second)
                        sink.text(row.second->buffer(), c.x + 0.45f * c.width, y + (row.advance - m.small_line_height) / 2, c,
                                  colours.label);
                    break;
                case DetailKind::kNote:
                    sink.text(row.first.buffer(), x, y, c, colours.label);
                    break;
            }
            y += row.advance;
        }
    }
    // At fade level 0 the veil has its full strength, and at 1 it is gone and not drawn. It covers
    // only the content area, so the caption and buttons stay visible, and Markdown previews get no
    // veil here.
    const float s = smoothstep(fade_);
    const bool markdown = preview_ && std::holds_alternative<explorer::MarkdownPreview>(*preview_);
    if (s < 1 && !markdown) sink.fill_rect(c, with_alpha(colours.veil, (1 - s) * colours.veil_alpha));
}

}  // namespace velmar::explorer_view

/*
 * Lays out the explorer's panes, refreshes cached text labels once a frame, and keeps focus,
 * selection and previews in step. set_bounds derives the rectangles from the outside in. Building
 * a label needs the font system, so the other methods only drop a label or raise header_pending_,
 * and prepare_frame rebuilds what is missing before painting. focus, back, forward and a
 * successful adopt with a usable node go through set_focus, which lays out the graph around the
 * focus and queues a preview load for the selection. Answers come back with an id and a generation
 * and are dropped unless they match pending_.
 */
#include "explorer/explorer_view/explorer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "base/decimal.hpp"
#include "base/log_line.hpp"
#include "base/quoted.hpp"
#include "explorer/explorer/ego_graph.hpp"
#include "explorer/explorer_view/view_helpers.hpp"
#include "ui/table/paint/table_palette.hpp"

namespace velmar::explorer_view {

namespace {

// Span colours of YAML and JSON previews: keyword, string, number, literal, comment,
// punctuation, special, invalid.
constexpr highlight::SyntaxPalette kLightSyntax{0xFF7C3AED, 0xFF047857, 0xFFB45309, 0xFF2563EB,
                                                0xFF6B7280, 0xFF4B5563, 0xFFDB2777, 0xFFDC2626};
// Same slot order as kLightSyntax, since the values are positional. prepare_frame picks this
// palette when the theme background's luminance is below 0.5.
constexpr highlight::SyntaxPalette kDarkSyntax{0xFFC4B5FD, 0xFF6EE7B7, 0xFFFCD34D, 0xFF93C5FD,
                                               0xFF9CA3AF, 0xFFD1D5DB, 0xFFF9A8D4, 0xFFF87171};

// Style of the split between the canvas with its legend and the issue list. The header belongs to
// the second pane, so it stays on show when the list is collapsed. The grab thickness is far wider
// than the one-unit divider, which would be hard to hit by itself.
ui_splits::SplitPaneStyle issues_pane_style() {
    ui_splits::SplitPaneStyle style;
    style.divider = 1;
    style.grab_thickness = 11;
    style.min_first = 120;
    style.min_second = 60;
    style.collapse_duration = 0.28f;
    style.pane_size = 180;
    style.header_on_second = true;
    return style;
}

}  // namespace

std::optional<std::uint64_t> parse_version_item(std::string_view id) {
    if (!id.starts_with("v:")) return std::nullopt;
    // The prefix check guarantees at least two characters, so substr(2) cannot throw; a bare "v:"
    // passes an empty text to the parser. "v:12" gives 12, while "12" was already turned away
    // above.
    return parse_decimal<std::uint64_t>(id.substr(2));
}

ui_paint::Rgba linear_to_packed(const std::array<double, 4>& rgba) {
    const auto channel = [](double c) {
        // The max comes before pow because a negative base with a fractional exponent gives NaN.
        // 0.5 encodes to about 186.1 and rounds to 186; 1.5 encodes to about 307, which the clamp
        // below brings to 255 before the narrowing cast.
        const double encoded = std::round(std::pow(std::max(c, 0.0), 1.0 / 2.2) * 255.0);
        return static_cast<std::uint8_t>(std::clamp(encoded, 0.0, 255.0));
    };
    return ui_paint::Rgba{channel(rgba[0]), channel(rgba[1]), channel(rgba[2]), static_cast<float>(rgba[3])};
}

// config_ is declared before navigator_, so it is already built when its spine label is read here;
// swapping the two members would read an unbuilt config.
Explorer::Explorer(explorer::ExplorerConfig config)
    : config_(std::move(config)), navigator_(config_.spine_label), issues_pane_(issues_pane_style(), "Issues") {
    issues_pane_.set_collapsed(true);
    canvas_.auto_fit = config_.auto_fit;
    // The order must match HeaderButtonIndex, because set_bounds and prepare_frame reach the
    // buttons through those indices.
    header_buttons_ = {HeaderButton{{}, "caret-right"}, HeaderButton{{}, "caret-down"}, HeaderButton{{}, "arrow-left"},
                       HeaderButton{{}, "arrow-right"}};
    // The outer split sets the navigator apart from the rest; the inner one divides that rest
    // between graph column and inspector. set_bounds must therefore place the outer split first.
    outer_split_.divider = 1;
    outer_split_.grab_thickness = 11;
    outer_split_.min_first = 180;
    outer_split_.min_second = 320;
    outer_split_.fraction = 0.2f;
    inner_split_.divider = 1;
    inner_split_.grab_thickness = 11;
    inner_split_.min_first = 260;
    inner_split_.min_second = 240;
    inner_split_.fraction = 0.62f;
}

void Explorer::set_metrics(const ExplorerMetrics& metrics) {
    metrics_ = metrics;
    drop_label_caches();
}

void Explorer::drop_label_caches() {
    canvas_.relayout();
    navigator_.drop_labels();
    header_pending_ = true;
    // An empty legend makes the next prepare_frame measure the kinds again and call set_bounds,
    // which is also how changed metrics reach the pane rectangles.
    legend_ = Legend{};
    inspector_.drop_caches();
    menu_labels_.clear();
    status_label_.reset();
    spine_label_.reset();
    issues_pane_.set_title("Issues");
    issue_list_.adopt(issue_list_.groups(), issue_list_.summary());
}

// --- layout --------------------------------------------------------------------------------------

void Explorer::flow_legend() {
    // Needs graph_column_ to be current, so set_bounds assigns it before calling this.
    const float row_width = graph_column_.width - 2 * metrics_.padding;
    const float chip = metrics_.legend_chip_size;
    legend_.places.clear();
    float x = 0, y = 0, bottom = 0;
    for (std::size_t kind = 0; kind < legend_.widths.size(); ++kind) {
        const float width = chip + 6 + legend_.widths[kind];
        // The x > 0 test keeps a chip wider than the row on its own line instead of leaving an
        // empty row before it. With a row of 200, chips of 10 and labels of 60, 70 and 50, the
        // first two start at x 0 and 92; the third would end at 260, so it wraps to x 0, y 16. The
        // bottom is then 26 and the height 32, unless the minimum is larger.
        if (x > 0 && x + width > row_width) {
            x = 0;
            y += chip + 6;
        }
        legend_.places.push_back(Point{x, y});
        bottom = std::max(bottom, y + chip);
        x += width + 16;
    }
    legend_.height = std::max(6 + bottom, metrics_.legend_min_height);
}

void Explorer::set_bounds(const Rect& rect) {
    const ExplorerMetrics& m = metrics_;
    bounds_ = rect;
    outer_split_.rect = rect;
    navigator_.set_bounds(outer_split_.first_rect(), m);
    inner_split_.rect = outer_split_.second_rect();
    graph_column_ = inner_split_.first_rect();
    const Rect& c = graph_column_;
    flow_legend();
    header_rect_ = Rect{c.x, c.y, c.width, m.graph_header_height};
    const float button_y = c.y + 0.6f * m.padding, b = m.row_height;
    header_buttons_[kArrowLeft].view.rect = Rect{c.x + m.padding, button_y, b, b};
    header_buttons_[kArrowRight].view.rect = Rect{c.x + m.padding + b + 6, button_y, b, b};
    header_buttons_[kCaretDown].view.rect = Rect{c.x + c.width - m.padding - b, button_y, b, b};
    // The buttons sit in pairs: history arrows from the left edge, layer direction carets from the
    // right, each pair 6 apart. prepare_frame subtracts the same sizes when it works out the room
    // for the header text.
    header_buttons_[kCaretRight].view.rect = Rect{c.x + c.width - m.padding - 2 * b - 6, button_y, b, b};

    // The Issues pane: its header always shows; the open list lies under it at the column's foot.
    const Rect pane{c.x, c.y + m.graph_header_height, c.width, std::max(c.height - m.graph_header_height, 0.0f)};
    issues_pane_.layout(pane, outer_split_.scale,
                        ui_splits::SplitHeaderMetrics{m.header_height, m.text_size, m.line_height, m.padding,
                                                      m.small_text_size + 1, std::max(m.row_height, 18.0f), 5, 600});
    // Read only after the layout call above, which is given the pane these rectangles are cut
    // from.
    first_pane_ = issues_pane_.split.first_rect();
    issues_rect_ = issues_pane_.body_rect();
    const float legend = legend_.height;
    // The legend takes the foot of the first pane and the canvas what remains. A pane 500 high
    // with a legend of 40 gives a canvas of 460; a pane of 30 gives a canvas of height 0, never a
    // negative one.
    legend_.rect = Rect{first_pane_.x, first_pane_.y + std::max(first_pane_.height - legend, 0.0f), first_pane_.width, legend};
    canvas_area_ = Rect{first_pane_.x, first_pane_.y, first_pane_.width, std::max(first_pane_.height - legend, 0.0f)};
    issue_list_.set_bounds(issues_rect_);

    const explorer_canvas::Size viewport{canvas_area_.width, canvas_area_.height};
    const explorer_canvas::Size old = canvas_.viewport();
    // prepare_frame also calls set_bounds when it rebuilds the legend, so a refit happens only if
    // the canvas size really changed, by more than half a unit.
    if (std::abs(viewport.width - old.width) > 0.5f || std::abs(viewport.height - old.height) > 0.5f) {
        canvas_.set_viewport(viewport);
        canvas_.refit();
    }
    inspector_.set_bounds(inner_split_.second_rect());
}

Rect Explorer::canvas_rect() const { return canvas_area_; }

bool Explorer::in_canvas(float x, float y) const {
    // Half-open on both axes: the left and top edges are inside, the right and bottom ones are
    // not, so a point on the border with the legend is not in the canvas.
    return x >= canvas_area_.x && x < canvas_area_.x + canvas_area_.width && y >= canvas_area_.y &&
           y < canvas_area_.y + canvas_area_.height;
}

// --- per frame -----------------------------------------------------------------------------------

void Explorer::prepare_frame(ui_paint::FontSystem& fonts, const ui_paint::Theme& theme) {
    const ExplorerMetrics& m = metrics_;
    header_buttons_[kCaretRight].view.active = canvas_.horizontal();
    header_buttons_[kCaretDown].view.active = !canvas_.horizontal();
    header_buttons_[kArrowLeft].view.enabled = !back_.empty();
    header_buttons_[kArrowRight].view.enabled = !forward_.empty();
    dark_ = ui_paint::luminance(theme.background) < 0.5f;
    theme_ = theme;

    navigator_.sync_style(m, config_.kinds, dark_, kErrorInk, kWarningInk);
    const table::TablePalette palette = table::table_palette_for_theme(theme);
    navigator_.update(fonts, NavRowColours{palette.text, palette.group_text, palette.icon}, m);
    canvas_.prepare(fonts, m);
    // Taken before the status label is built further down, so a failed layout shows its message in
    // this same frame.
    if (canvas_.take_layout_failed()) set_status(GraphFailed{std::string(kLayoutFailed)});

    if (header_pending_) {
        header_labels_.clear();
        // header_texts_ holds either nothing or exactly three entries, and the fixed indices below
        // rely on that. An empty list leaves the header without labels.
        if (!header_texts_.empty()) {
            header_labels_.emplace_back(header_texts_[0], m.title_text_size, m.title_row_height, fonts);
            header_labels_.emplace_back(header_texts_[1], m.small_text_size, m.small_line_height, fonts);
            header_labels_.emplace_back(header_texts_[2], m.text_size, m.line_height, fonts);
            header_labels_[0].set_weight(600, fonts);
        }
        header_pending_ = false;
    }
    // Room left between the two button pairs: 44 covers their two inner gaps of 6 and 32 of
    // spacing. A header 400 wide with padding 10 and rows of 24 leaves 400 - 20 - 96 - 44 = 240.
    // The floor of 10 keeps the width positive in a narrow column.
    const float header_width = std::max(header_rect_.width - 2 * m.padding - 4 * m.row_height - 44, 10.0f);
    for (ui_paint::Label& label : header_labels_) fit_label(label, header_width, fonts);

    // The kind count stands in for the whole legend: a change of names at the same count is picked
    // up only after drop_label_caches empties the labels.
    if (legend_.built_for != config_.kinds.size() || legend_.labels.empty()) {
        legend_.labels.clear();
        legend_.widths.clear();
        for (const explorer::KindSpec& kind : config_.kinds) {
            legend_.labels.emplace_back(kind.display, m.small_text_size, m.small_line_height, fonts);
            legend_.widths.push_back(legend_.labels.back().natural_width(fonts));
        }
        legend_.built_for = config_.kinds.size();
        // Legend height depends on the label widths just measured, and the canvas height depends
        // on the legend, so the panes are laid out again.
        set_bounds(bounds_);
    }
    for (ui_paint::Label& label : legend_.labels) label.fit(fonts);
    issue_list_.prepare(fonts, m);
    inspector_.set_syntax_palette(dark_ ? kDarkSyntax : kLightSyntax);
    inspector_.layout(fonts, m);

    if (!status_label_ && status_) status_label_.emplace(*status_, m.text_size, m.line_height, fonts);
    if (!spine_label_) spine_label_.emplace(navigator_.spine_label(), m.small_text_size, m.small_line_height, fonts);
    issues_pane_.update_title(fonts);
    if (status_label_) fit_label(*status_label_, std::max(first_pane_.width - 2 * m.padding, 10.0f), fonts);
    const Rect nav = navigator_.bounds();
    fit_label(*spine_label_, std::max(nav.width - m.row_height - 3 * m.padding, 10.0f), fonts);
    const float spine_width = spine_label_->text().empty() ? 0.0f : spine_label_->shown_width();
    // The label's width is known only after fitting, so the navigator receives it here and is then
    // given its unchanged bounds again.
    navigator_.set_spine_label_width(spine_width);
    navigator_.set_bounds(nav, m);

    // Only the number of items is compared, so replacing an open menu's items with as many others
    // needs menu_labels_ cleared first.
    if (menu_.open && menu_.items.size() != menu_labels_.size()) {
        menu_labels_.clear();
        float widest = 0;
        for (const ui_core::MenuItem& item : menu_.items) {
            menu_labels_.emplace_back(item.label, m.text_size, m.line_height, fonts);
            widest = std::max(widest, menu_labels_.back().natural_width(fonts));
        }
        // A widest label of 100 gives 124, raised to 140; one of 400 is held at 320.
        menu_geometry_.content_width = std::clamp(24 + widest, 140.0f, 320.0f);
        menu_geometry_.row_height = m.menu_row_height;
    }
}

bool Explorer::animate(float dt) {
    // Each call stands to the left of ||, so it runs even when a frame is already owed. Written
    // the other way round, short-circuiting would stop the later animations while an earlier one
    // is moving.
    bool owed = canvas_.animate(dt);
    owed = navigator_.result_waiting() || owed;
    owed = outer_split_.tick(dt) || owed;
    owed = inner_split_.tick(dt) || owed;
    owed = issues_pane_.tick(dt) || owed;
    owed = inspector_.animate(dt) || owed;
    return owed;
}

// --- data ----------------------------------------------------------------------------------------

bool Explorer::adopt(explorer::PreparedView prepared) {
    // Checked before anything is moved or reset, so a refusal leaves the current model, focus and
    // status as they were.
    if (config_.fingerprint() != prepared.fingerprint) {
        log::line("explorer_view", "explorer: adopt refused -- the prepared value was derived under another config (its "
                                   "navigator rows would not match this explorer's tables)");
        return false;
    }
    canvas_.model_adopted();
    model_ = std::move(prepared.model);
    graph_ = GraphReady{};
    status_.reset();
    status_label_.reset();
    issue_list_.adopt(std::move(prepared.groups), prepared.summary);
    navigator_.set_items(std::move(prepared.items), config_.skeleton);

    std::optional<std::string> next;
    // An index alone is not enough, since node_at can have no node for it; both are checked here
    // and in the other lookups. The current focus wins over the prepared default if it survived
    // the new model.
    if (focus_ && model_.find_node(*focus_) && model_.node_at(*model_.find_node(*focus_))) {
        next = focus_;
    } else if (prepared.default_focus) {
        next = prepared.default_focus;
    }
    if (next) {
        if (selection_ && !(model_.find_node(*selection_) && model_.node_at(*model_.find_node(*selection_))))
            selection_.reset();
        // Keeps a selection that is still in the model; if it was dropped above, set_focus selects
        // the focus instead. The history stacks are not pruned here, because step_history skips
        // ids that have gone.
        set_focus(*next, true);
    } else {
        focus_.reset();
        selection_.reset();
        // Replaces the GraphReady set earlier: with no node to centre on, there is no graph to
        // show.
        set_status(GraphLoading{});
    }
    return true;
}

void Explorer::set_status(GraphState state) {
    if (std::holds_alternative<GraphLoading>(state)) {
        status_ = std::string(kLoadingStatus);
    } else if (const auto* failed = std::get_if<GraphFailed>(&state)) {
        status_ = "Couldn't load the graph.\n\n" + failed->message;
    } else {
        status_.reset();
    }
    graph_ = std::move(state);
    // The label holds the old text, and prepare_frame builds a new one only when none exists.
    status_label_.reset();
}

void Explorer::focus(const std::string& id) {
    const auto index = model_.find_node(id);
    if (!index || !model_.node_at(*index)) {
        log::line("explorer_view",
                  fmt::format("explorer: focus({}) ignored \xE2\x80\x94 no such node in the current model", quoted(id)));
        return;
    }
    // Focusing the current node again adds no history. With b focused and a on the back stack,
    // focusing c leaves a, b behind and empties the forward stack.
    if (focus_ && *focus_ != id) {
        back_.push_back(*focus_);
        forward_.clear();
    }
    set_focus(id, false);
}

bool Explorer::step_history(std::vector<std::string>& from, std::vector<std::string>& to) {
    while (!from.empty()) {
        std::string id = std::move(from.back());
        from.pop_back();
        const auto index = model_.find_node(id);
        if (!index || !model_.node_at(*index)) continue;  // left the model
        if (focus_) to.push_back(*focus_);
        // Calls set_focus and not focus, which would clear the forward stack and record the step
        // as a new visit. Going back from c with a, b behind focuses b, leaves a, and puts c on
        // the other stack.
        set_focus(id, false);
        return true;
    }
    return false;
}

bool Explorer::back() { return step_history(back_, forward_); }

bool Explorer::forward() { return step_history(forward_, back_); }

void Explorer::set_focus(const std::string& id, bool keep_selection) {
    focus_ = id;
    // Focus is the node the graph is built around; selection is the one the inspector shows. They
    // differ only when the caller keeps an existing selection.
    if (!(keep_selection && selection_)) selection_ = id;
    // Must be cleared before the inspection below asks for a preview, because apply_preview reads
    // it to choose the action.
    viewed_version_.reset();
    refocus();
    navigator_.reveal(selection_ ? *selection_ : id);
    inspect_selection();
}

void Explorer::refocus() {
    if (!focus_) return;
    const auto index = model_.find_node(*focus_);
    if (!index || !model_.node_at(*index)) return;
    // Only the part of the model around the focus is laid out, limited by the configured edge
    // kinds and the spine-only switch, so a change to that switch shows up only after another call
    // here.
    const explorer::EgoGraph ego = explorer::ego_graph(model_, *index, config_.edge_kinds, spine_only_);
    canvas_.request_layout(explorer::layout_request(model_, config_, ego));
    canvas_.selected = selection_;
}

bool Explorer::editable_selection() const {
    if (!selection_) return false;
    const auto index = model_.find_node(*selection_);
    const explorer::ExplorerNode* node = index ? model_.node_at(*index) : nullptr;
    return node && node->writable && config_.kind_spec(node->kind).editable;
}

void Explorer::inspect_selection() {
    if (!selection_) {
        // Empty texts together with the pending flag make the next prepare_frame remove the header
        // labels.
        header_texts_.clear();
        header_pending_ = true;
        return;
    }
    const auto index = model_.find_node(*selection_);
    const explorer::ExplorerNode* node = index ? model_.node_at(*index) : nullptr;
    if (!node) return;
    std::string kind_line = config_.kind_spec(node->kind).display;
    if (node->badge && !node->badge->empty()) kind_line += std::string(kMiddleDot) + *node->badge;
    header_texts_ = {node->title, std::move(kind_line), node->subtitle};
    header_pending_ = true;
    inspector_.set_connections(explorer::build_connections(model_, *index, config_.edge_kinds));
    canvas_.selected = selection_;
    request_preview(*selection_, std::nullopt);
}

void Explorer::request_preview(const std::string& id, std::optional<std::uint64_t> version) {
    // The number tells apart two requests for the same id. After a refresh the pending generation
    // is 2, so a late answer to generation 1 is ignored. Earlier requests stay queued and are
    // still handed to the host.
    ++preview_generation_;
    pending_ = std::make_pair(id, preview_generation_);
    requests_.push_back(LoadPreview{version, id, preview_generation_});
}

void Explorer::refresh_preview() {
    if (!selection_) return;
    viewed_version_.reset();
    request_preview(*selection_, std::nullopt);
}

void Explorer::apply_preview(const std::string& id, std::uint64_t generation, explorer::PreviewPayload answer) {
    if (!pending_ || pending_->first != id || pending_->second != generation) return;
    const bool editable = editable_selection();
    InspectorAction action = InspectorAction::kNone;
    const auto& versions = inspector_.versions();
    if (!versions.empty()) {
        // The front of the list counts as the current version. With 5 at the front, viewing 3
        // offers view; viewing 5, or no chosen version, offers edit if the node is editable and
        // nothing otherwise. When the list is empty, any chosen version offers view.
        if (viewed_version_ && *viewed_version_ != versions.front().version) {
            action = InspectorAction::kView;
        } else if (editable) {
            action = InspectorAction::kEdit;
        }
    } else if (viewed_version_) {
        action = InspectorAction::kView;
    } else if (editable) {
        action = InspectorAction::kEdit;
    }
    inspector_.show_preview(std::move(answer), action);
    // Versions may arrive before or after the preview. If they came first for this id they are
    // kept and only the viewed mark is renewed; otherwise the list belongs to another node and is
    // cleared until apply_versions fills it.
    if (versions_for_ == id) {
        inspector_.set_versions(inspector_.versions(), viewed_version_);
        return;
    }
    versions_for_.reset();
    inspector_.clear_versions();
}

void Explorer::apply_versions(const std::string& id, std::uint64_t generation, std::vector<VersionRow> versions) {
    // Versions carry the generation of the preview request, so they are accepted only for the
    // latest request and while its node is still selected.
    if (selection_ != id || !pending_ || pending_->first != id || pending_->second != generation) return;
    versions_for_ = id;
    inspector_.set_versions(std::move(versions), viewed_version_);
}

std::optional<ExplorerRequest> Explorer::take_request() {
    if (requests_.empty()) return std::nullopt;
    // Requests leave in the order they were queued; the host calls this until it returns nothing.
    ExplorerRequest request = std::move(requests_.front());
    requests_.pop_front();
    return request;
}

std::optional<std::pair<std::string, Rect>> Explorer::preview_markdown() const {
    const auto& preview = inspector_.preview();
    if (!preview) return std::nullopt;
    const auto* markdown = std::get_if<explorer::MarkdownPreview>(&*preview);
    if (!markdown) return std::nullopt;
    const Rect pane = inspector_.preview_pane();
    // The top inset leaves one extra row above the text. With padding 10 and rows of 24, a pane of
    // 300 by 200 gives an area of 280 by 156, starting 34 below the pane's top; a pane too small
    // gives zero sizes.
    const float inset = metrics_.padding, top = inset + metrics_.row_height;
    const Rect area{pane.x + inset, pane.y + top, std::max(pane.width - 2 * inset, 0.0f),
                    std::max(pane.height - inset - top, 0.0f)};
    return std::make_pair(markdown->text, area);
}

}  // namespace velmar::explorer_view

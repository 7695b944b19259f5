#include "hub/hub_pane/pane.hpp"

#include <algorithm>
#include <cmath>

#include "base/unicode.hpp"
#include "fmt/format.h"
#include "ui/markdown/shaping_fonts.hpp"

namespace velmar::hub_pane {
namespace {

Rgba from_word(std::uint32_t word) { return ui_paint::from_word(word); }
Rgba solid(const ui_paint::Linear& colour) { return ui_paint::from_linear(colour); }

hub::HubPaneOutput as_output(RailAction action) {
    using hub::HubPaneOutput;
    if (auto* select = std::get_if<rail_action::SelectChannel>(&action)) return {HubPaneOutput::Selected{select->channel}};
    if (auto* move = std::get_if<rail_action::MoveChannel>(&action)) {
        return {HubPaneOutput::Change{hub::change::SetChannelSection{std::move(move->path), move->channel}}};
    }
    if (auto* collapse = std::get_if<rail_action::SetCollapsed>(&action)) {
        return {HubPaneOutput::Change{hub::change::SetSectionCollapsed{std::move(collapse->path), collapse->collapsed}}};
    }
    auto& order = std::get<rail_action::SetOrder>(action);
    return {HubPaneOutput::Change{hub::change::SetSectionOrder{std::move(order.path), std::move(order.order)}}};
}

}  // namespace

HubPaneLook HubPaneLook::from_theme(const ui_paint::Theme& theme) {
    HubPaneLook look;
    look.canvas = solid(theme.background);
    look.rail = solid(theme.panel);
    look.side = solid(theme.panel);
    look.text = from_word(theme.text_word);
    look.muted = from_word(theme.muted_text_word);
    look.accent = solid(theme.accent);
    look.divider = solid(theme.divider);
    look.hover = solid(theme.hover);
    look.composer = solid(theme.surface);
    look.composer_border = solid(theme.border);
    look.badge_text = Rgba{255, 255, 255, 1.0f};
    look.needs_you = Rgba{214, 92, 40, 1.0f};
    return look;
}

HubPane::HubPane(hub::HubMetrics metrics) : metrics_(metrics) {}

void HubPane::set_theme(const ui_paint::Theme& theme, markdown::StyleHandle style) {
    look_ = HubPaneLook::from_theme(theme);
    theme_ = theme;
    style_ = std::move(style);
    // Bodies keep the style they were built with; a new look rebuilds them at the next update.
    views_.clear();
}

const TranscriptView* HubPane::transcript() const {
    if (!selected_) return nullptr;
    const auto it = views_.find(*selected_);
    return it != views_.end() ? &it->second : nullptr;
}

void HubPane::push_change(hub::HubChange change) {
    outputs_.push_back(hub::HubPaneOutput{hub::HubPaneOutput::Change{std::move(change)}});
}

void HubPane::update(const hub::HubModel& model) {
    rows_ = model.rows;
    members_ = model.members;
    RailContent content;
    content.channels = model.rows;
    content.needs = model.attention;
    content.hide_muted = model.hide_muted;
    content.section_order = model.sections;
    if (model.explicit_sections != nullptr) content.declared = *model.explicit_sections;
    if (model.collapsed_sections != nullptr) content.collapsed = *model.collapsed_sections;
    rail_.set_content(std::move(content));
    const std::optional<std::uint64_t> selection =
        model.has_selection ? std::optional<std::uint64_t>(model.selected) : std::nullopt;
    if (selection != selected_) composer_ = model.draft ? std::string(*model.draft) : std::string();
    selected_ = selection;
    rail_.select_channel(selected_);
    std::optional<hub::PendingQuestion> question = model.has_selection ? model.question : std::nullopt;
    if (question && question->id == answered_) question.reset();
    card_.set_request(question);
    mentions_.update(composer_, members_);
    title_.clear();
    if (!selected_ || !style_) return;
    for (const hub::RailRow& row : rows_) {
        if (row.channel == *selected_) title_ = hub::channel_title(row.kind, row.name);
    }
    static const std::unordered_set<std::uint64_t> kNoneExpanded;
    TranscriptView& view = views_[*selected_];
    view.sync(model.entries, renderers_, style_, model.expanded_items ? *model.expanded_items : kNoneExpanded);
    if (!model.entries.empty()) {
        const hub::TranscriptEntry& last = *model.entries.back();
        push_change(hub::change::MarkRead{*selected_, last.time, last.id});
    }
}

void HubPane::layout(const Rect& rect, ui_paint::FontSystem& fonts) {
    fonts_ = &fonts;
    labels_.clear();
    rect_ = rect;
    const float header = metrics_.header_height;
    rail_rect_ = {rect.x, rect.y, std::min(kRailWidth, rect.width), rect.height};
    side_ = {rect.x + rect.width - kSideWidth, rect.y, kSideWidth, rect.height};
    middle_ = {rail_rect_.x + rail_rect_.width, rect.y, std::max(0.0f, side_.x - rail_rect_.x - rail_rect_.width), rect.height};

    const float composer_height = std::clamp(metrics_.composer_line + 2 * metrics_.composer_pad, 36.0f, metrics_.composer_max);
    composer_rect_ = {middle_.x + metrics_.side_pad, middle_.y + middle_.height - composer_height - metrics_.footer_pad,
                      middle_.width - 2 * metrics_.side_pad, composer_height};
    send_rect_ = {composer_rect_.x + composer_rect_.width - metrics_.send_width - 5,
                  composer_rect_.y + (composer_height - metrics_.send_height) * 0.5f, metrics_.send_width,
                  metrics_.send_height};
    transcript_rect_ = {middle_.x + metrics_.inset_x, middle_.y + header + metrics_.inset_y,
                        middle_.width - 2 * metrics_.inset_x,
                        composer_rect_.y - metrics_.footer_pad - (middle_.y + header + metrics_.inset_y)};

    rail_.layout({rail_rect_.x, rail_rect_.y + header, rail_rect_.width, std::max(rail_rect_.height - header, 0.0f)});
    rail_.prepare(fonts, theme_);

    const hub::TextPair body = metrics_.text[5];
    card_.prepare(fonts, theme_, body.size, body.line, composer_rect_.width);
    card_.layout(transcript_rect_, composer_rect_, body.line, metrics_.mention_row);

    if (selected_) {
        if (auto it = views_.find(*selected_); it != views_.end()) {
            const markdown::ShapingFonts measure(fonts);
            it->second.layout(transcript_rect_.width, measure);
            it->second.clamp_scroll(transcript_rect_.height);
        }
    }
}

const ui_paint::TextBuffer& HubPane::label(std::string_view text, float size, float line, std::uint16_t weight) const {
    labels_.emplace_back(size, line);
    ui_paint::TextAttrs attrs;
    attrs.weight = weight;
    labels_.back().set_text(text, attrs);
    if (fonts_ != nullptr) labels_.back().shape(*fonts_);
    return labels_.back();
}

void HubPane::paint(ui_paint::PaintSink& sink) const {
    sink.fill_rect(rect_, look_.canvas);
    paint_rail(sink);
    paint_middle(sink);
    paint_side(sink);
}

void HubPane::paint_rail(ui_paint::PaintSink& sink) const {
    sink.fill_rect(rail_rect_, look_.rail);
    sink.fill_rect({rail_rect_.x + rail_rect_.width - 1, rail_rect_.y, 1, rail_rect_.height}, look_.divider);
    const float header = metrics_.header_height;
    const auto& heading = label("Channels", metrics_.text[4].size, metrics_.text[4].line, 600);
    sink.text(heading, rail_rect_.x + metrics_.region_pad, rail_rect_.y + (header - heading.line_height()) * 0.5f,
              rail_rect_, look_.text);
    sink.fill_rect({rail_rect_.x, rail_rect_.y + header - 1, rail_rect_.width, 1}, look_.divider);
    rail_.paint(sink);
}

void HubPane::paint_middle(ui_paint::PaintSink& sink) const {
    const float header = metrics_.header_height;
    if (!title_.empty()) {
        const auto& title = label(title_, metrics_.text[4].size, metrics_.text[4].line, 600);
        sink.text(title, middle_.x + metrics_.region_pad, middle_.y + (header - title.line_height()) * 0.5f, middle_,
                  look_.text);
    }
    sink.fill_rect({middle_.x, middle_.y + header - 1, middle_.width, 1}, look_.divider);
    if (const TranscriptView* view = transcript()) view->paint(sink, transcript_rect_);

    sink.fill_framed_rect(composer_rect_, 1, {8, 8, 8, 8}, look_.composer_border, look_.composer);
    const bool empty = composer_.empty();
    const auto& text = label(empty ? std::string_view("Write a message…") : std::string_view(composer_),
                             metrics_.composer_font, metrics_.composer_line);
    const Rect inner{composer_rect_.x + metrics_.composer_pad, composer_rect_.y, send_rect_.x - composer_rect_.x - 2 * metrics_.composer_pad,
                     composer_rect_.height};
    sink.text(text, inner.x, composer_rect_.y + metrics_.composer_pad, inner, empty ? look_.muted : look_.text);
    const bool can_send = !unicode::trim(composer_).empty() && selected_.has_value();
    sink.fill_rounded_rect_uniform(send_rect_, 6, can_send ? look_.accent : look_.divider);
    const auto& send = label("Send", metrics_.small_font, metrics_.small_line, 600);
    sink.text(send, send_rect_.x + (send_rect_.width - send.first_line_width()) * 0.5f,
              send_rect_.y + (send_rect_.height - send.line_height()) * 0.5f, send_rect_,
              can_send ? look_.badge_text : look_.muted);
}

void HubPane::paint_overlays(ui_paint::PaintSink& sink) const {
    card_.paint(sink);
    paint_mentions(sink);
}

void HubPane::paint_side(ui_paint::PaintSink& sink) const {
    sink.fill_rect(side_, look_.side);
    sink.fill_rect({side_.x, side_.y, 1, side_.height}, look_.divider);
    const float header = metrics_.header_height;
    const auto& heading = label("Members", metrics_.text[4].size, metrics_.text[4].line, 600);
    sink.text(heading, side_.x + metrics_.region_pad, side_.y + (header - heading.line_height()) * 0.5f, side_, look_.text);
    sink.fill_rect({side_.x, side_.y + header - 1, side_.width, 1}, look_.divider);
    float y = side_.y + header + 6;
    const float row = metrics_.table_style.row_height();
    for (const hub::MemberRow& member : members_) {
        const float x = side_.x + metrics_.region_pad;
        const Rect dot{x, y + (row - 8) * 0.5f, 8, 8};
        sink.fill_rounded_rect_uniform(dot, 4, member.online ? Rgba{46, 160, 67, 1.0f} : look_.divider);
        const auto& name = label(member.name, metrics_.small_font, metrics_.small_line);
        sink.text(name, x + 16, y + (row - name.line_height()) * 0.5f, side_, look_.text);
        if (member.agent) {
            const auto& tag = label("agent", metrics_.small_font - 2, metrics_.small_line - 2);
            sink.text(tag, x + 20 + name.first_line_width(), y + (row - tag.line_height()) * 0.5f, side_, look_.muted);
        }
        y += row;
    }
}

void HubPane::press(Point at) {
    if (mentions_.open()) {
        const Rect rect = mention_rect();
        std::optional<std::size_t> row;
        if (at.x >= rect.x && at.x <= rect.x + rect.width && at.y >= rect.y && at.y <= rect.y + rect.height) {
            row = static_cast<std::size_t>(std::max(0.0f, std::floor((at.y - rect.y - 4) / metrics_.mention_row)));
        }
        if (std::optional<std::string> handle = mentions_.pick(row)) {
            accept_mention(*handle);
            return;
        }
    }
    if (card_.showing() && contains(card_.rect(), at)) {
        card_.press(at.x, at.y);
        return;
    }
    if (contains(rail_rect_, at)) rail_.press(at.x, at.y);
}

void HubPane::pointer_move(Point at) {
    rail_.pointer_move(at.x, at.y);
    (void)card_.pointer_moved(at.x, at.y);
}

void HubPane::release(Point at) {
    if (card_.showing()) {
        const QuestionCard::Release done = card_.release(at.x, at.y);
        if (done.choice) {
            outputs_.push_back(hub::HubPaneOutput{hub::HubPaneOutput::Answer{*card_.prepared_id(), done.choice, std::nullopt}});
        }
        if (done.choice || done.closed) {
            answered_ = card_.prepared_id();
            card_.set_request(std::nullopt);
            return;
        }
    }
    if (std::optional<RailAction> action = rail_.click(at.x, at.y)) {
        if (auto* select = std::get_if<rail_action::SelectChannel>(&*action); select && select->channel == selected_) return;
        outputs_.push_back(as_output(std::move(*action)));
    }
}

std::vector<hub::HubPaneOutput> HubPane::take_outputs() {
    take_rail_actions();
    return std::exchange(outputs_, {});
}

void HubPane::take_rail_actions() {
    for (RailAction& action : rail_.take_actions()) outputs_.push_back(as_output(std::move(action)));
    rail_.retry_pending();
}

void HubPane::scroll(Point at, float delta) {
    if (!selected_ || !contains(transcript_rect_, at)) return;
    if (auto it = views_.find(*selected_); it != views_.end()) it->second.scroll_by(delta, transcript_rect_.height);
}

void HubPane::draft_changed() {
    mentions_.update(composer_, members_);
    if (selected_) push_change(hub::change::SetDraft{composer_, *selected_});
}

void HubPane::accept_mention(const std::string& handle) {
    // The typed "@" and query give way to the member's handle and a space.
    const std::size_t at = composer_.rfind('@');
    composer_.erase(at == std::string::npos ? composer_.size() : at);
    composer_ += "@" + handle + " ";
    draft_changed();
}

void HubPane::arrow(int step) {
    if (!mentions_.open()) return;
    const auto count = static_cast<int>(mentions_.rows().size());
    mentions_.select(static_cast<std::size_t>((static_cast<int>(mentions_.selected()) + step % count + count) % count));
}

Rect HubPane::mention_rect() const {
    const float height = static_cast<float>(mentions_.rows().size()) * metrics_.mention_row + 8;
    return {composer_rect_.x, composer_rect_.y - height - 4, std::min(280.0f, composer_rect_.width), height};
}

void HubPane::paint_mentions(ui_paint::PaintSink& sink) const {
    if (!mentions_.open()) return;
    const Rect rect = mention_rect();
    sink.fill_rounded_rect_uniform(rect, 8, look_.composer_border);
    sink.fill_rounded_rect_uniform({rect.x + 1, rect.y + 1, rect.width - 2, rect.height - 2}, 7, look_.composer);
    const float row_height = metrics_.mention_row, line = metrics_.small_font + 6;
    for (std::size_t index = 0; index < mentions_.rows().size(); ++index) {
        const hub::MemberRow& member = mentions_.rows()[index];
        const Rect row{rect.x + 3, rect.y + 4 + static_cast<float>(index) * row_height, rect.width - 6, row_height};
        if (index == mentions_.selected()) {
            Rgba wash = look_.accent;
            wash.a = 0.18f;
            sink.fill_rounded_rect_uniform(row, 5, wash);
        }
        const auto& handle = label("@" + member.handle, metrics_.small_font, line, 600);
        const float y = row.y + (row_height - line) * 0.5f;
        sink.text(handle, row.x + 8, y, row, look_.text);
        const auto& name = label(member.name, metrics_.small_font, line);
        sink.text(name, row.x + 8 + handle.first_line_width() + 10, y, row, look_.muted);
    }
}

void HubPane::type_text(std::string_view text) {
    composer_ += text;
    draft_changed();
}

void HubPane::backspace() {
    if (composer_.empty()) return;
    std::size_t at = composer_.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(composer_[at]) & 0xC0) == 0x80) --at;
    composer_.erase(at);
    draft_changed();
}

void HubPane::enter() {
    if (mentions_.open()) {
        accept_mention(mentions_.rows()[mentions_.selected()].handle);
        return;
    }
    if (!selected_ || unicode::trim(composer_).empty()) return;
    // The draft goes first, so that the host never keeps a draft of a message already sent.
    push_change(hub::change::SetDraft{"", *selected_});
    outputs_.push_back(hub::HubPaneOutput{hub::HubPaneOutput::Send{std::exchange(composer_, {}), *selected_}});
}

}  // namespace velmar::hub_pane

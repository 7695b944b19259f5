#include "app/velmar_client/studio/studio.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "app/velmar_client/slots/demo_users.hpp"
#include "app/velmar_client/slots/agent_section.hpp"
#include "app/velmar_client/slots/data_slot.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "app/velmar_client/slots/wire_slot.hpp"
#include "app/velmar_client/app/keys.hpp"
#include "base/clock.hpp"
#include "base/ease.hpp"
#include "base/log_line.hpp"
#include "base/utf8.hpp"
#include "platform/event_loop.hpp"
#include "platform/fonts.hpp"
#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "ui/markdown/look.hpp"
#include "ui/markdown/style.hpp"

namespace velmar::velmar_client {

using ui_paint::Point;
using ui_paint::Rect;
using ui_paint::Rgba;

namespace {

constexpr Point kFarAway{-10000.0f, -10000.0f};

float nearest(float value) { return std::round(value); }  // halves away from zero

std::uint64_t wall_ms() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

void say_to_stderr(std::string_view line) { log::line("velmar_client::studio", line); }

// One section's refresh: the look for the bound text size when its generation moved, then the
// dark flag; true when the dark flag changed. A pane adopts a look only when it differs.
template <typename Restyle>
bool refresh_section(SectionLook& look, bool dark, bool& dirty, Restyle restyle) {
    const markdown::TextSettings settings = look.settings();
    if (look.generation != settings.generation) {
        look.generation = settings.generation;
        assert(settings.size_index <= 2 && "a text size is S, M or L");
        restyle(settings.size_index);
        dirty = true;
    }
    if (look.dark == dark) return false;
    look.dark = dark;
    dirty = true;
    return true;
}

// A painter sink for a pass in other coordinates (the canvas, the chart, the result grid): the
// same painter, moved to `origin`, clipped to `clip` (both in the parent's coordinates) and scaled.
std::optional<ui_paint::PainterSink> child_sink(ui_paint::PaintSink& parent, Point origin, const Rect& clip, float scale) {
    auto* painter = dynamic_cast<ui_paint::PainterSink*>(&parent);
    if (painter == nullptr) return std::nullopt;
    const float s = painter->scale;
    const Rect screen_clip{painter->offset.x + clip.x * s, painter->offset.y + clip.y * s, clip.width * s, clip.height * s};
    std::optional<ui_paint::PainterSink> child(std::in_place, painter->painter, painter->records, painter->icons,
                                               Point{painter->offset.x + origin.x * s, painter->offset.y + origin.y * s},
                                               ui_paint::intersect(screen_clip, painter->clip));
    child->scale = s * scale;
    child->density = painter->density;
    child->glyph_delegate = painter->glyph_delegate;
    return child;
}

struct TabStyle {
    Rgba fill, text;
};
// Idle, hovered and pressed looks of a tab that is not the open section's.
std::array<TabStyle, 3> tab_styles(const ui_paint::Theme& theme) {
    const Rgba text = ui_paint::from_word(theme.text_word);
    const auto with = [](Rgba colour, float alpha) { return Rgba{colour.r, colour.g, colour.b, alpha}; };
    if (ui_paint::luminance(theme.background) < 0.5f) {
        return {{{Rgba{0, 0, 0, 0.0f}, with(text, 0.75f)},
                 {Rgba{255, 255, 255, 0.08f}, with(text, 0.75f)},
                 {Rgba{255, 255, 255, 0.12f}, with(text, 1.0f)}}};
    }
    return {{{Rgba{0, 0, 0, 0.0f}, Rgba{96, 100, 108, 1.0f}},
             {Rgba{0, 0, 51, 0.06f}, Rgba{96, 100, 108, 1.0f}},
             {Rgba{0, 0, 45, 0.09f}, Rgba{28, 32, 36, 1.0f}}}};
}

// The windowing library's key names are read once, by the tool windows' translator.
std::optional<sql_pane::Key> sql_key(const KeyEvent& key) {
    using sql_pane::Key;
    if (!key.named) return std::nullopt;
    switch (*key.named) {
        case NamedKey::kEnter: return Key::kEnter;
        case NamedKey::kBackspace: return Key::kBackspace;
        case NamedKey::kDelete: return Key::kDelete;
        case NamedKey::kArrowLeft: return Key::kLeft;
        case NamedKey::kArrowRight: return Key::kRight;
        case NamedKey::kArrowUp: return Key::kUp;
        case NamedKey::kArrowDown: return Key::kDown;
        case NamedKey::kHome: return Key::kHome;
        case NamedKey::kEnd: return Key::kEnd;
        case NamedKey::kTab: return Key::kTab;
        case NamedKey::kEscape: return Key::kEscape;
        default: return std::nullopt;
    }
}

// The Data section's shortcuts: Ctrl+Z undo, Ctrl+Shift+Z or Ctrl+Y redo, Ctrl+X cut,
// Shift+Tab outdent; Ctrl+Enter runs and Ctrl+Shift+Enter explains (the pane reads those two).
std::optional<sql_pane::KeyPress> sql_press(const KeyEvent& key, bool ctrl, bool shift) {
    using sql_pane::Key;
    if (ctrl && key.is_char('a')) return sql_pane::KeyPress{Key::kSelectAll, true, false};
    if (ctrl && key.is_char('c')) return sql_pane::KeyPress{Key::kCopy, true, false};
    if (ctrl && key.is_char('x')) return sql_pane::KeyPress{Key::kCut, true, false};
    if (ctrl && key.is_char('z')) return sql_pane::KeyPress{shift ? Key::kRedo : Key::kUndo, true, shift};
    if (ctrl && key.is_char('y')) return sql_pane::KeyPress{Key::kRedo, true, false};
    if (shift && key.is(NamedKey::kTab)) return sql_pane::KeyPress{Key::kOutdent, ctrl, true};
    if (auto named = sql_key(key)) return sql_pane::KeyPress{*named, ctrl, shift};
    return std::nullopt;
}

std::optional<wire_pane::FormKey> wire_key(const KeyEvent& key) {
    using wire_pane::FormKey;
    if (!key.named) return std::nullopt;
    switch (*key.named) {
        case NamedKey::kEnter: return FormKey::kEnter;
        case NamedKey::kBackspace: return FormKey::kBackspace;
        case NamedKey::kDelete: return FormKey::kDelete;
        case NamedKey::kEscape: return FormKey::kEscape;
        case NamedKey::kArrowUp: return FormKey::kUp;
        case NamedKey::kArrowDown: return FormKey::kDown;
        case NamedKey::kTab: return FormKey::kTab;
        case NamedKey::kHome: return FormKey::kHome;
        case NamedKey::kEnd: return FormKey::kEnd;
        case NamedKey::kArrowLeft: return FormKey::kLeft;
        case NamedKey::kArrowRight: return FormKey::kRight;
        default: return std::nullopt;
    }
}

}  // namespace

explorer::ExplorerMetrics studio_explorer_metrics(std::uint64_t text_size) {
    assert(text_size <= 2 && "a text size is S, M or L");
    using Row = std::array<float, 22>;
    static constexpr std::array<Row, 3> kRows{{
        {21, 12, 16, 10, 14, 15, 20, 12, 10, 6, 14, 5, 84, 210, 50, 26, 16, 26, 20, 8, 3, 23},
        {24, 13, 18, 11, 15, 17, 22, 13, 11, 8, 16, 6, 96, 240, 58, 30, 18, 30, 22, 10, 3.5f, 26},
        {28, 15, 21, 12, 17, 19, 25, 15, 12, 10, 19, 7, 110, 280, 66, 34, 21, 34, 26, 12, 4, 30},
    }};
    const Row& v = kRows[text_size];
    return explorer::ExplorerMetrics{v[0],  v[1],  v[2],  v[3],  v[4],  v[5],  v[6],  v[7],  v[8],  v[9],  v[10],
                                     v[11], v[12], v[13], v[14], v[15], v[16], v[17], v[18], v[19], v[20], v[21]};
}

void JobFontFamilies::follow(const ui_paint::FontSystem& fonts) {
    const std::lock_guard held(lock_);
    sans_ = fonts.generic_family(platform::Generic::kSansSerif);
    mono_ = fonts.generic_family(platform::Generic::kMonospace);
}

void JobFontFamilies::install(ui_paint::FontSystem& fonts) const {
    const std::lock_guard held(lock_);
    fonts.set_generic_family(platform::Generic::kSansSerif, sans_);
    fonts.set_generic_family(platform::Generic::kMonospace, mono_);
}

StudioHost::StudioHost(LookSource look, StudioServices services)
    : look_(std::move(look)), services_(std::move(services)), theme_(ui_paint::Theme::derive(look_())) {
    if (!services_.outbox) services_.outbox = std::make_shared<StudioOut>();
    if (!services_.links) services_.links = std::make_shared<StudioLinks>();
    if (!services_.now_ms) services_.now_ms = wall_ms;
    if (!services_.say) services_.say = say_to_stderr;
    // Without the App's slots (a Studio on its own) the Studio keeps mock ones; their preparations
    // run inline, so what it shows does not wait on a pool.
    if (!services_.agents) {
        own_agent_ = mock_agent_slot(nullptr);
        services_.agents = [slot = own_agent_.get()] { return slot; };
    }
    if (!services_.data) {
        own_data_ = data_slot_over_mock(system_clock_source(), nullptr);
        services_.data = [slot = own_data_.get()] { return slot; };
    }
    if (!services_.wire) {
        own_wire_ = mock_wire_slot(nullptr);
        services_.wire = [slot = own_wire_.get()] { return slot; };
    }
}

StudioHost::~StudioHost() = default;

void StudioHost::build(FontSystem& fonts) {
    define_ = std::make_unique<DefineSection>(services_.pool, services_.outbox, services_.assets, services_.say);
    run_ = std::make_unique<RunSection>(services_.agents);
    run_->slot().set_run_tab_current(current_ == StudioSection::kRun);
    // The host's one entry in the agent menu; the Run apply step turns it into the Share room.
    run_->pane.set_host_entries({{"share", "Share\xE2\x80\xA6"}});
    // With a pool the overview and memory texts are shaped there, by a font system holding the
    // same embedded faces as the frame's; without one the pane lays them out inline.
    if (services_.pool) {
        run_fonts_ = std::make_shared<JobFontFamilies>();
        run_fonts_->follow(fonts);
        run_->pane.attach_text_prep(services_.pool, [families = run_fonts_] {
            auto made = std::make_unique<ui_paint::FontSystem>();
            platform::install_embedded_fonts(*made);
            families->install(*made);
            return made;
        });
    }
    data_ = std::make_unique<DataSection>(services_.data, fonts, services_.clipboard);
    wire_ = std::make_unique<WireSection>(look_, services_.wire, services_.outbox, fonts);
    studio_tabs(kStudioSections, static_cast<std::size_t>(current_), 13.0f, 18.0f, fonts, tabs_);
    // Every section starts on its own settings (M, the first font) until `refresh` binds the App's.
    theme_ = ui_paint::Theme::derive(look_());
    const bool dark = theme_is_dark(theme_);
    const markdown::TextSettings own{};
    for (SectionLook* look : {&header_look_, &run_->look, &data_->look}) {
        look->generation = own.generation;
        look->dark = dark;
    }
    define_->explorer().set_metrics(studio_explorer_metrics(own.size_index));
    run_->pane.set_density(agents_pane::DensityMetrics::for_size(own.size_index));
    data_->pane.set_look(sql_pane::SqlPaneLook::for_size(own.size_index));
    doc_background_ = theme_.background;
    doc_ = std::make_unique<explorer_view::InspectorDoc>(
        std::make_shared<const markdown::MarkdownStyle>(markdown::look_markdown_style(theme_, dark, own)));
    // The models answer at their first pump: the sections open with their lists.
    tick(0.0f);
}

Rect StudioHost::section_rect() const noexcept { return {0.0f, top(), width_, std::max(height_ - top(), 0.0f)}; }

bool StudioHost::layout(float width, float height, const HeaderMetrics& header, FontSystem& fonts) {
    width_ = width;
    height_ = height;
    header_ = header;
    if (!built()) {
        build(fonts);
        refresh(fonts);
    }
    frame_.layout(width, height, header, fonts);
    layout_header(fonts);
    layout_section(fonts);
    dirty_ = true;
    return true;
}

void StudioHost::layout_header(FontSystem&) {
    title_width_ = frame_.bar() ? frame_.bar()->title_width() : 0.0f;
    float total = 0.0f;
    for (const StudioTab& tab : tabs_) total += nearest(tab.width + kTabPadding);
    if (!tabs_.empty()) total += kTabGap * static_cast<float>(tabs_.size() - 1);
    const float y = nearest((top() - kTabHeight) * 0.5f);
    const float centred = nearest((std::max(width_ - header_.values[4], 0.0f) - total) * 0.5f);
    const float title_end = nearest(header_.values[1] + title_width_ + 16.0f);
    // The strip is centred but never runs over the title.
    float x = std::isnan(centred) ? centred : std::max(centred, title_end);
    for (StudioTab& tab : tabs_) {
        const float w = nearest(tab.width + kTabPadding);
        tab.button.rect = {x, y, w, kTabHeight};
        x += w + kTabGap;
    }
}

float StudioHost::header_extent() const {
    // The strip is centred: what it takes of the bar reaches to its last tab's right edge.
    if (!tabs_.empty() && tabs_.back().button.rect.width > 0.0f)
        return nearest(tabs_.back().button.rect.x + tabs_.back().button.rect.width);
    float total = 0.0f;
    for (const StudioTab& tab : tabs_) total += nearest(tab.width + kTabPadding);
    if (!tabs_.empty()) total += kTabGap * static_cast<float>(tabs_.size() - 1);
    if (total <= 0.0f) return 0.0f;
    return total + nearest(header_.values[1] + title_width_ + 16.0f);
}

bool StudioHost::header_hit(Point at) const {
    if (at.y >= top()) return false;
    for (const StudioTab& tab : tabs_) {
        const Rect& r = tab.button.rect;
        if (at.x >= r.x && at.x <= r.x + r.width && at.y >= r.y && at.y <= r.y + r.height) return true;
    }
    return false;
}

void StudioHost::layout_section(FontSystem& fonts) {
    if (!built()) return;
    const Rect rect = section_rect();
    switch (current_) {
        case StudioSection::kDefine: define_->explorer().set_bounds(rect); break;
        case StudioSection::kWire: wire_->layout(width_, height_, header_, fonts); break;
        case StudioSection::kRun: run_->pane.layout(rect); break;
        case StudioSection::kData: data_->pane.layout(rect); break;
    }
}

void StudioHost::switch_tab(StudioSection section) {
    if (section == current_) return;
    if (built()) {
        switch (current_) {
            case StudioSection::kDefine:
                define_->explorer().hover(kFarAway.x, kFarAway.y);
                define_click_.reset();
                break;
            case StudioSection::kWire: wire_->dirty |= wire_->pane.pointer_left(); break;
            case StudioSection::kRun: run_->dirty |= run_->pane.clear_pointer_state(); break;
            case StudioSection::kData: data_->dirty |= data_->pane.clear_pointer_state(); break;
        }
    }
    current_ = section;
    if (built()) run_->slot().set_run_tab_current(section == StudioSection::kRun);
    for (std::size_t index = 0; index < tabs_.size(); ++index)
        tabs_[index].button.active = index == static_cast<std::size_t>(section);
    if (built()) {
        run_->dirty = data_->dirty = wire_->dirty = true;
        define_->mark_repaint();
    }
    pointer_held_ = false;
    dirty_ = true;
}

void StudioHost::act_on_links(FontSystem& fonts) {
    for (StudioLink& link : services_.links->take()) {
        dirty_ = true;
        if (const auto* define = std::get_if<studio_link::OpenInDefine>(&link)) {
            if (define_->reveal(define->asset_id)) {
                switch_tab(StudioSection::kDefine);
            } else {
                services_.say(fmt::format("[studio] Open in Define: asset {} names no node in the Define navigator (the "
                                          "world has not landed, or it is not listed) -- staying put",
                                          define->asset_id));
            }
        } else if (const auto* open = std::get_if<studio_link::OpenInWire>(&link)) {
            switch_tab(StudioSection::kWire);
            sync_wire_pane(fonts);
            if (!wire_->pane.select_feed(dataview::FeedAddress::make(open->channel, open->topic), fonts)) {
                services_.say(fmt::format("[studio] Open in Wire: no listed schedule publishes on {} \xC2\xB7 {} (the list "
                                          "has not landed, or the feed is gone) -- the Wire section shows, nothing "
                                          "selected",
                                          open->channel, open->topic));
            }
            wire_->dirty = true;
        } else {
            switch_tab(StudioSection::kWire);
            sync_wire_pane(fonts);
            wire_->pane.open_form_with_view(std::get<studio_link::SeedSubscription>(link).offer, fonts);
            wire_->promotion_pending = true;
            wire_->dirty = true;
        }
    }
}

std::pair<const principals::Directory*, std::uint64_t> StudioHost::wire_directory() const {
    const DemoUsers* people = services_.people ? services_.people() : nullptr;
    if (!people) return {nullptr, 0};
    return {&people->directory, people->revision};
}

void StudioHost::sync_wire_pane(FontSystem& fonts) {
    const auto [directory, directory_gen] = wire_directory();
    wire_->pane.sync(wire_->model(), directory, directory_gen, fonts);
}

std::function<markdown::TextSettings()> StudioHost::shared_settings() const {
    if (services_.text_settings) return services_.text_settings;
    // Only a size and a font: the pair itself stands for the generation.
    return [size = services_.text_size, font = services_.text_font] {
        const std::uint64_t index = size ? std::min<std::uint64_t>(size(), 2) : 1;
        const std::uint64_t choice = font ? std::min<std::uint64_t>(font(), 2) : 0;
        return markdown::TextSettings{.size_index = static_cast<std::uint8_t>(index),
                                      .font = static_cast<platform::FontChoice>(choice),
                                      .generation = 1 + index * 3 + choice};
    };
}

void StudioHost::refresh(FontSystem& fonts) {
    if (!built()) return;
    theme_ = ui_paint::Theme::derive(look_());
    const std::function<markdown::TextSettings()> settings = shared_settings();
    for (SectionLook* look : {&header_look_, &run_->look, &data_->look, &wire_->look}) {
        look->settings = settings;
        look->generation.reset();
    }
    refresh_define();
    refresh_run();
    refresh_data();
    refresh_wire(fonts);
}

bool StudioHost::refresh_run() {
    return refresh_section(run_->look, theme_is_dark(theme_), run_->dirty, [this](std::uint8_t size) {
        run_->pane.set_density(agents_pane::DensityMetrics::for_size(size));
    });
}

bool StudioHost::refresh_data() {
    return refresh_section(data_->look, theme_is_dark(theme_), data_->dirty, [this](std::uint8_t size) {
        data_->pane.set_look(sql_pane::SqlPaneLook::for_size(size));
    });
}

bool StudioHost::refresh_wire(FontSystem& fonts) {
    return refresh_section(wire_->look, theme_is_dark(theme_), wire_->dirty, [this, &fonts](std::uint8_t size) {
        wire_->pane.set_look(wire::Look::for_density(size), fonts);
    });
}

void StudioHost::refresh_define() {
    const markdown::TextSettings settings = header_look_.settings();
    const bool dark = theme_is_dark(theme_);
    const bool moved = header_look_.generation != settings.generation;
    // A turn between two themes of the same darkness restyles the previews too: they take its colours.
    if (!moved && dark == header_look_.dark && doc_background_ == theme_.background) return;
    header_look_.dark = dark;
    doc_background_ = theme_.background;
    if (moved) {
        header_look_.generation = settings.generation;
        assert(settings.size_index <= 2 && "a text size is S, M or L");
        define_->explorer().set_metrics(studio_explorer_metrics(settings.size_index));
    }
    auto style = std::make_shared<const markdown::MarkdownStyle>(markdown::look_markdown_style(theme_, dark, settings));
    if (doc_) doc_->set_theme(std::move(style));
    else doc_ = std::make_unique<explorer_view::InspectorDoc>(std::move(style));
    define_->mark_repaint();
    dirty_ = true;
}

void StudioHost::refresh_current(FontSystem& fonts) {
    switch (current_) {
        case StudioSection::kDefine: break;
        case StudioSection::kWire: refresh_wire(fonts); break;
        case StudioSection::kRun: refresh_run(); break;
        case StudioSection::kData: refresh_data(); break;
    }
}

void StudioHost::paint(ui_paint::PaintSink& sink, const Rect& clip, float scale, FontSystem& fonts) {
    theme_ = ui_paint::Theme::derive(look_());
    if (!built()) return;
    refresh_define();
    refresh_current(fonts);
    define_->assetsection_prepare();
    act_on_links(fonts);
    layout_header(fonts);
    frame_.paint(sink, theme_);
    paint_tabs(sink);
    paint_section(sink, clip, scale, fonts);
    dirty_ = false;
}

void StudioHost::paint_tabs(ui_paint::PaintSink& sink) const {
    const std::array<TabStyle, 3> styles = tab_styles(theme_);
    const ui_paint::ButtonLook selected =
        ui_paint::ButtonLook::for_style(theme_, ui_paint::ButtonStyle::Segment, ui_paint::LookState::Down);
    const float radius = 6.0f;
    for (const StudioTab& tab : tabs_) {
        const TabButton& button = tab.button;
        TabStyle style;
        if (button.active) {
            style = {ui_paint::from_linear(selected.fill), ui_paint::from_word(selected.text)};
        } else {
            const std::size_t state = !button.enabled ? 0 : button.pressed && button.hovered ? 2 : button.hovered ? 1 : 0;
            style = styles[state];
            if (!button.enabled) {
                style.fill.a *= 0.4f;
                style.text.a *= 0.4f;
            }
        }
        const Rect& r = button.rect;
        if (style.fill.a > 0.0f) sink.fill_rounded_rect_uniform(r, radius, style.fill);
        const Rect icon{r.x + 12.0f, r.y + (r.height - 16.0f) / 2.0f, 16.0f, 16.0f};
        sink.icon(button.icon, icon, r, style.text);
        const float line = 18.0f;
        sink.text(tab.label.buffer(), r.x + 36.0f, r.y + (r.height - line) / 2.0f, r, style.text);
    }
}

void StudioHost::paint_section(ui_paint::PaintSink& sink, const Rect& clip, float scale, FontSystem& fonts) {
    const Rect rect = section_rect();
    if (ui_paint::is_empty(rect)) return;
    switch (current_) {
        case StudioSection::kDefine: {
            explorer_view::Explorer& explorer = define_->explorer();
            explorer.set_bounds(rect);
            explorer.prepare_frame(fonts, theme_);
            define_->assetsection_apply();
            explorer.paint(sink, theme_);
            if (const auto preview = explorer.preview_markdown(); preview && doc_) {
                const Point at = doc_->set_source(preview->first, preview->second, fonts);
                doc_->body().paint(at.x, at.y, preview->second, sink);
                // The inspector veils the previews it draws while they fade; this one is ours.
                const explorer_view::AssetInspector& inspector = explorer.inspector();
                if (inspector.fade_phase() != explorer_view::FadePhase::kIdle) {
                    const double shown = smoothstep(std::clamp(inspector.fade(), 0.0f, 1.0f));
                    const ui_paint::Linear& base = theme_.background;
                    sink.fill_rect(preview->second, explorer_view::linear_to_packed({base[0], base[1], base[2], 1.0 - shown}));
                }
            }
            if (std::holds_alternative<explorer_view::GraphReady>(explorer.graph())) {
                const Rect area = explorer.canvas_rect();
                const auto camera = explorer.canvas().camera();
                if (auto canvas = child_sink(sink, {area.x + camera.pan_x, area.y + camera.pan_y}, area,
                                             std::max(camera.zoom, 0.01f)))
                    explorer.paint_canvas(*canvas, theme_);
            }
            define_->take_repaint();
            break;
        }
        case StudioSection::kWire: {
            WireSection& wire = *wire_;
            const auto [directory, directory_gen] = wire_directory();
            wire.seen_changes = show_wire(wire.slot(), wire.pane, directory, directory_gen, fonts);
            wire.pane.set_pixel_scale(scale);
            wire.layout(width_, height_, header_, fonts);
            wiresection_apply_queued(wire, *wire.outbox);
            // The state above is brought up to date either way; a clip that misses the pane draws nothing.
            if (std::exchange(wire.promotion_pending, false)) wire.slot().note_promotion_seen();
            if (!ui_paint::is_empty(ui_paint::intersect(rect, clip))) wire.pane.paint(sink, theme_, fonts);
            wire.pane.clear_dirty();
            wire.dirty = false;
            break;
        }
        case StudioSection::kRun: {
            RunSection& run = *run_;
            const agent::AgentWorkspace& workspace = run.workspace();
            run.pane.set_memory_palette(theme_.words);  // memory JSON is coloured in the look's words
            run.pane.sync(workspace, fonts);
            run.seen_generation = workspace.counters().generation;
            run.pane.layout(rect);
            run.pane.view(fonts, scale);
            run.pane.paint(sink, theme_);
            if (auto chart = child_sink(sink, {0.0f, 0.0f}, run.pane.chart_clip(), run.pane.chart_scale()))
                run.pane.paint_chart(*chart, theme_);
            run.dirty = false;
            break;
        }
        case StudioSection::kData: {
            DataSection& data = *data_;
            const sql_workspace::SqlWorkspace& workspace = data.workspace();
            data.pane.sync(workspace);
            data.seen_generation = workspace.generations().generation;
            data.pane.layout(rect);
            data.pane.build(theme_, scale);
            // What the pane asked on its own this frame (a tab switch's requests) goes to the
            // model before the paint; what that changes shows in the next frame.
            const std::vector<sql_pane::SqlPaneAction> queued = data.pane.take_actions();
            for (const sql_pane::SqlPaneAction& action : queued) datasection_apply(data, *services_.outbox, action);
            data.pane.paint_body(sink, theme_);
            const Rect table = data.pane.table_rect();
            if (data.pane.table_shown() && !ui_paint::is_empty(table))
                if (auto grid = child_sink(sink, {table.x, table.y}, table, 1.0f)) data.pane.paint_table(*grid);
            // Spent pages are dropped on the pool's retirement thread when there is one; the
            // workspace's own are the slot's to drop.
            auto spent = data.pane.take_retired();
            if (services_.pool && !spent.empty()) services_.pool->retire_payload(std::move(spent));
            data.pane.clear_dirty();
            data.dirty = false;  // what the queued actions changed moves the model's generation
            break;
        }
    }
}

void StudioHost::paint_overlay(ui_paint::PaintSink& sink, const Rect&, float, FontSystem& fonts) {
    if (!built()) return;
    switch (current_) {
        case StudioSection::kDefine: define_->explorer().paint_overlay(sink, theme_); break;
        case StudioSection::kWire: wire_->pane.paint_overlays(sink, theme_, fonts); break;
        // The agents' menu, the restart and delete prompts and the tooltip.
        case StudioSection::kRun: run_->pane.paint_overlays(sink, theme_, fonts); break;
        case StudioSection::kData: data_->pane.paint_overlay(sink, theme_); break;
    }
}

void StudioHost::paint_popups(ui_paint::PaintSink& sink, const Rect&, float, FontSystem& fonts) {
    // The Wire form's open list, over the form's own text.
    if (built() && current_ == StudioSection::kWire) wire_->pane.paint_popups(sink, theme_, fonts);
}

void StudioHost::apply_run(std::vector<agents_pane::AgentsPaneAction> actions) {
    for (const auto& action : actions) runsection_apply(*run_, *services_.outbox, action);
    run_->dirty = true;
}

void StudioHost::apply_data(std::vector<sql_pane::SqlPaneAction> actions) {
    for (const auto& action : actions) datasection_apply(*data_, *services_.outbox, action);
    data_->dirty = true;
}

void StudioHost::press(Point at, FontSystem& fonts, std::uint32_t modifiers) {
    dirty_ = true;
    if (at.y < top()) {
        header_pressed_ = true;
        for (StudioTab& tab : tabs_) tab.button.pressed = tab.button.enabled && ui_paint::contains(tab.button.rect, at);
        return;
    }
    header_pressed_ = false;
    if (!built()) return;
    pointer_held_ = true;
    switch (current_) {
        case StudioSection::kDefine: {
            explorer_view::Explorer& explorer = define_->explorer();
            const bool menu_was_open = explorer.menu().open;
            explorer.pointer_down(at.x, at.y, fonts);
            define_->assetsection_apply();
            // The second press of a double click opens the row menu of the navigator row under
            // it (nothing elsewhere); the release that follows finds the menu open and chooses
            // nothing, since the menu saw no press. A press that closed a menu starts no pair.
            if (define_double_press(at, !menu_was_open)) {
                explorer.double_click(at.x, at.y);
                define_->assetsection_apply();
            }
            break;
        }
        case StudioSection::kWire:
            wire_->pane.press(at, fonts);
            if (wire_->pane.takes_text()) ++wire_->input_count;
            wiresection_apply_queued(*wire_, *wire_->outbox);
            wire_->dirty = true;
            break;
        case StudioSection::kRun:
            if (auto action = run_->pane.pointer_press(at, fonts)) runsection_apply(*run_, *services_.outbox, *action);
            run_->dirty = true;
            break;
        case StudioSection::kData: {
            // Shift extends the result's selection, Ctrl adds a row to it or takes one out.
            const sql_pane::PressMods mods{(modifiers & platform::kModShift) != 0, (modifiers & platform::kModControl) != 0};
            if (auto action = data_->pane.pointer_press(at.x, at.y, services_.now_ms(), mods)) apply_data({std::move(*action)});
            if (data_->pane.holds_focus()) ++data_inputs_;
            data_->dirty = true;
            break;
        }
    }
}

bool StudioHost::define_double_press(Point at, bool counts) {
    const auto now = std::chrono::steady_clock::time_point(std::chrono::milliseconds(services_.now_ms()));
    if (counts && define_click_ && is_double_click(*define_click_, now, at.x, at.y)) {
        define_click_.reset();  // a third quick press starts a new pair
        return true;
    }
    define_click_.reset();
    if (counts) define_click_ = Click{now, at.x, at.y};
    return false;
}

void StudioHost::secondary_press(Point at, FontSystem& fonts) {
    if (at.y < top() || !built()) return;
    if (current_ == StudioSection::kWire) {
        wire_->pane.secondary_press(at, fonts);
        wiresection_apply_queued(*wire_, *wire_->outbox);
        wire_->dirty = true;
    } else if (current_ == StudioSection::kRun) {
        // The menu opens on the agent under the pointer and selects it in the same gesture.
        if (auto action = run_->pane.secondary_press(at, fonts)) runsection_apply(*run_, *services_.outbox, *action);
        run_->dirty = true;
    } else if (current_ == StudioSection::kData) {
        data_->pane.context_click(at.x, at.y);
        data_->dirty = true;
    }
}

bool StudioHost::pointer_move(Point at, FontSystem& fonts) {
    bool changed = false;
    for (StudioTab& tab : tabs_) {
        if (!tab.button.enabled) continue;
        const bool over = at.y < top() && ui_paint::contains(tab.button.rect, at);
        changed |= over != tab.button.hovered;
        tab.button.hovered = over;
    }
    if (header_pressed_ || !built()) {
        dirty_ |= changed;
        return changed;
    }
    const bool tab_pressed = std::ranges::any_of(tabs_, [](const StudioTab& tab) { return tab.button.pressed; });
    if (!tab_pressed) {
        const Point to = at.y >= top() ? at : kFarAway;
        switch (current_) {
            case StudioSection::kDefine: {
                explorer_view::Explorer& explorer = define_->explorer();
                changed |= at.y >= top() ? explorer.pointer_move(to.x, to.y, fonts) : explorer.hover(to.x, to.y);
                break;
            }
            case StudioSection::kWire: {
                const bool moved = at.y >= top() ? wire_->pane.hover(to) : wire_->pane.pointer_left();
                wire_->dirty |= moved;
                changed |= moved;
                break;
            }
            case StudioSection::kRun: {
                const bool moved = at.y >= top() ? run_->pane.pointer_move(to, fonts) : run_->pane.clear_pointer_state();
                run_->dirty |= moved;
                changed |= moved;
                break;
            }
            case StudioSection::kData:
                data_->pane.pointer_move(to.x, to.y);
                changed |= data_->pane.dirty();
                break;
        }
    }
    dirty_ |= changed;
    return changed;
}

void StudioHost::release(Point at, FontSystem& fonts) {
    if (header_pressed_) {
        std::optional<std::size_t> target;
        for (std::size_t index = 0; index < tabs_.size(); ++index) {
            const TabButton& button = tabs_[index].button;
            if (!target && button.pressed && button.enabled && ui_paint::contains(button.rect, at)) target = index;
        }
        for (StudioTab& tab : tabs_) tab.button.pressed = false;
        header_pressed_ = false;
        dirty_ = true;
        if (target && *target < kStudioSections.size()) switch_tab(static_cast<StudioSection>(*target));
        return;
    }
    if (!built() || !pointer_held_) return;
    pointer_held_ = false;
    dirty_ = true;
    switch (current_) {
        case StudioSection::kDefine:
            define_->explorer().pointer_up(at.x, at.y);
            define_->assetsection_apply();
            break;
        case StudioSection::kWire:
            wire_->pane.release(at, fonts);
            wiresection_apply_queued(*wire_, *wire_->outbox);
            wire_->dirty = true;
            break;
        case StudioSection::kRun: apply_run(run_->pane.pointer_release(at, fonts)); break;
        case StudioSection::kData: apply_data(data_->pane.pointer_release(at.x, at.y)); break;
    }
}

void StudioHost::cancel(FontSystem& fonts) {
    header_pressed_ = false;
    for (StudioTab& tab : tabs_) tab.button.pressed = false;
    if (built() && current_ == StudioSection::kDefine) define_->explorer().pointer_cancel();
    pointer_held_ = false;
    leave(fonts);
    dirty_ = true;
}

bool StudioHost::leave(FontSystem&) {
    bool changed = false;
    for (StudioTab& tab : tabs_) {
        if (!tab.button.enabled) continue;
        changed |= tab.button.hovered;
        tab.button.hovered = false;
    }
    if (built()) {
        switch (current_) {
            case StudioSection::kDefine: changed |= define_->explorer().hover(kFarAway.x, kFarAway.y); break;
            case StudioSection::kWire: changed |= wire_->pane.pointer_left(); break;
            case StudioSection::kRun: changed |= run_->pane.clear_pointer_state(); break;
            case StudioSection::kData: changed |= data_->pane.clear_pointer_state(); break;
        }
    }
    dirty_ |= changed;
    return changed;
}

bool StudioHost::wheel(Point at, float delta, std::uint32_t, FontSystem&) {
    if (at.y < top() || !built()) return false;
    bool changed = true;
    switch (current_) {
        case StudioSection::kDefine: {
            const auto preview = define_->explorer().preview_markdown();
            if (doc_ && preview && ui_paint::contains(preview->second, at)) doc_->scroll_lines(delta);
            else define_->explorer().scroll(at.x, at.y, -40.0f * delta);
            define_->mark_repaint();
            break;
        }
        case StudioSection::kWire: changed = wire_->pane.scroll(at, delta); wire_->dirty |= changed; break;
        case StudioSection::kRun: changed = run_->pane.scroll(at, delta); run_->dirty |= changed; break;
        case StudioSection::kData: changed = data_->pane.scroll(at.x, at.y, delta); data_->dirty |= changed; break;
    }
    dirty_ |= changed;
    return changed;
}

bool StudioHost::key(const platform::Event& event, FontSystem& fonts) {
    if (!built()) return false;
    const bool taken = section_key(event, fonts);
    dirty_ |= taken;
    return taken;
}

bool StudioHost::section_key(const platform::Event& event, FontSystem& fonts) {
    const bool text = event.kind == platform::EventKind::kText;
    if (!text && (event.kind != platform::EventKind::kKey || !event.flag)) return false;
    const bool ctrl = (event.modifiers & platform::kModControl) != 0;
    const bool shift = (event.modifiers & platform::kModShift) != 0;
    const std::string_view name = event.text;
    const KeyEvent named = key_event_from_name(name, true, event.repeat);
    switch (current_) {
        case StudioSection::kDefine: {
            explorer_view::Explorer& explorer = define_->explorer();
            bool taken = true;
            if (text) {
                std::u32string characters;
                for (std::size_t at = 0; at < name.size();) {
                    // The explorer's filter takes code points; a malformed byte is one U+FFFD.
                    const utf8::Decoded decoded = utf8::decode(name, at);
                    characters.push_back(decoded.code_point);
                    at += std::max<std::size_t>(1, decoded.length);
                }
                explorer.text_input(characters, fonts);
            } else if (named.is(NamedKey::kBackspace)) {
                explorer.backspace(fonts);
            } else if (named.is(NamedKey::kEscape)) {
                taken = explorer.cancel(fonts);
            } else {
                return false;
            }
            define_->assetsection_apply();
            return taken;
        }
        case StudioSection::kWire: {
            bool taken = false;
            if (text && name == "\t") {
                taken = wire_->pane.key(wire_pane::FormKey::kTab, fonts);  // a typed tab moves between fields
            } else if (text) {
                taken = wire_->pane.type(name, fonts);
            } else if (auto key = wire_key(named)) {
                taken = wire_->pane.key(*key, fonts);
            } else {
                return false;
            }
            if (taken) {
                ++wire_->input_count;
                wiresection_apply_queued(*wire_, *wire_->outbox);
            }
            wire_->dirty = wire_->dirty || taken;
            return taken;
        }
        case StudioSection::kRun: {
            bool taken = false;
            if (text) taken = run_->pane.handle_key(name, true, fonts);
            else if (named.is(NamedKey::kEscape)) taken = run_->pane.handle_key("Escape", false, fonts);
            else if (named.is(NamedKey::kBackspace)) taken = run_->pane.handle_key("Backspace", false, fonts);
            else if (named.is(NamedKey::kEnter)) taken = run_->pane.handle_key("Enter", false, fonts);
            run_->dirty |= taken;
            return taken;
        }
        case StudioSection::kData: {
            std::optional<sql_pane::SqlPaneInput> event;
            if (text) event = sql_pane::input::Text{std::string(name)};
            else if (auto press = sql_press(named, ctrl, shift)) event = sql_pane::input_of(*press);
            if (!event) return false;
            const bool taken = data_->pane.handle_key(*event);
            if (taken) ++data_inputs_;
            apply_data(data_->pane.take_actions());
            // An Escape the pane had no use for goes on to the deck; typed text stays here.
            return taken || text;
        }
    }
    return false;
}

bool StudioHost::takes_text() const {
    if (!built()) return false;
    switch (current_) {
        case StudioSection::kDefine: return true;  // the explorer filters as one types
        case StudioSection::kWire: return wire_->pane.takes_text();
        case StudioSection::kRun: return run_->pane.takes_text();
        case StudioSection::kData: return data_->pane.takes_text();
    }
    return false;
}

std::optional<std::uint64_t> StudioHost::caret_owner() const {
    if (!built()) return std::nullopt;
    switch (current_) {
        case StudioSection::kDefine: {
            // The navigator's filter field: its caret shows while the field has the focus.
            const explorer_view::Navigator& navigator = define_->explorer().navigator();
            if (!navigator.filter_focused()) return std::nullopt;
            return navigator.caret_identity() | 1u;
        }
        case StudioSection::kWire: {
            const std::optional<std::uint8_t> field = wire_->pane.caret_field();
            if (!field) return std::nullopt;
            // Every key or press the pane took restarts the blink lit.
            return ((wire_->input_count * 0x9E3779B97F4A7C15ull) ^ (static_cast<std::uint64_t>(*field) << 56)) | 1u;
        }
        case StudioSection::kRun: return std::nullopt;
        case StudioSection::kData: {
            const sql_pane::SqlPane& pane = data_->pane;
            // The editor (while its tab is open) and the two filter fields show a caret; the result
            // table has none.
            if (!pane.holds_focus()) return std::nullopt;
            const std::uint64_t owner = data_inputs_ * 0x9E3779B97F4A7C15ull;
            return (owner ^ (static_cast<std::uint64_t>(pane.focus()) << 56) ^ pane.current_tab().value_or(0)) | 1u;
        }
    }
    return std::nullopt;
}

void StudioHost::show_caret(bool visible) {
    if (!built()) return;
    switch (current_) {
        case StudioSection::kDefine:
            define_->explorer().set_caret_visible(visible);
            dirty_ = true;
            break;
        case StudioSection::kWire:
            wire_->pane.set_caret_visible(visible);
            wire_->dirty = true;
            break;
        case StudioSection::kRun: break;
        case StudioSection::kData:
            data_->pane.set_caret_visible(visible);
            data_->dirty = true;
            dirty_ = true;
            break;
    }
}

bool StudioHost::tick(float dt) {
    if (!built()) return false;
    const std::uint64_t now = services_.now_ms();
    // The App pumps its slots whether a section shows or not; a Studio on its own pumps the mock
    // ones it holds.
    if (own_agent_) {
        own_agent_->set_shown(true);
        own_agent_->pump(now);
    }
    if (own_data_) own_data_->pump(now);
    if (own_wire_) own_wire_->land_decoded(now);
    follow_slots();
    define_->assetsection_prepare();

    bool motion = false;
    switch (current_) {
        case StudioSection::kDefine: motion = define_->explorer().animate(dt); break;
        case StudioSection::kWire:
            if (wire_->pane.animate(dt)) {
                ui_shell::perf_mark("wire.pane", 1);
                wire_->dirty = true;
                motion = true;
            }
            if (WireSlot* slot = services_.wire(); slot && slot->tick()) {
                ui_shell::perf_mark("wire.ask", 1);
                motion = true;
            }
            break;
        case StudioSection::kRun: {
            motion = run_->pane.advance(dt).first;
            if (motion) ui_shell::perf_mark("run.pane", 1);
            if (AgentSlot* slot = services_.agents(); slot && slot->next_deadline(std::chrono::steady_clock::now(), {})) {
                ui_shell::perf_mark("run.ask", 1);
                motion = true;
            }
            break;
        }
        case StudioSection::kData: {
            motion = data_->pane.advance(dt);
            if (motion) ui_shell::perf_mark("data.pane", 1);
            if (DataSlot* slot = services_.data(); slot && slot->has_pending()) {
                ui_shell::perf_mark("data.ask", 1);
                motion = true;
            }
            break;
        }
    }
    // One more frame after the motion stops, so its end is painted.
    dirty_ |= motion || animating_;
    animating_ = motion;
    return motion;
}

void StudioHost::follow_slots() {
    if (run_->workspace().counters().generation != run_->seen_generation) run_->dirty = true;
    if (data_->workspace().generations().generation != data_->seen_generation) data_->dirty = true;
    const wire::WireModel* feeds = slot_feeds(wire_->slot());
    if (feeds && feeds->changed != wire_->seen_changes) wire_->dirty = true;
}

bool StudioHost::needs_paint() const {
    if (dirty_ || !built() || !services_.links->empty()) return true;
    switch (current_) {
        case StudioSection::kDefine: return define_->job_in_flight() || define_->repaint_pending();
        case StudioSection::kWire: {
            const wire::WireModel* feeds = slot_feeds(wire_->slot());
            return wire_->dirty || wire_->pane.dirty() || (feeds && feeds->changed != wire_->seen_changes);
        }
        case StudioSection::kRun:
            return run_->dirty || run_->pane.needs_repaint() ||
                   run_->workspace().counters().generation != run_->seen_generation;
        case StudioSection::kData:
            return data_->dirty || data_->pane.dirty() ||
                   data_->workspace().generations().generation != data_->seen_generation;
    }
    return false;
}

std::uint8_t StudioHost::cursor_at(Point at) const {
    if (at.y < top() || !built()) return kCursorArrow;
    switch (current_) {
        case StudioSection::kDefine: return static_cast<std::uint8_t>(define_->explorer().cursor(at.x, at.y));
        case StudioSection::kWire: return wire_->pane.cursor_kind(at);
        case StudioSection::kRun: return run_->pane.cursor_kind_at(at);
        case StudioSection::kData: return data_->pane.cursor_kind_at(at.x, at.y);
    }
    return kCursorArrow;
}

void StudioHost::restyle(FontSystem& fonts) {
    if (!built()) return;
    const std::size_t active = static_cast<std::size_t>(current_);
    std::vector<StudioTab> tabs;
    studio_tabs(kStudioSections, active, 13.0f, 18.0f, fonts, tabs);
    for (std::size_t index = 0; index < tabs.size() && index < tabs_.size(); ++index) {
        tabs[index].button.rect = tabs_[index].button.rect;
        tabs[index].button.hovered = tabs_[index].button.hovered;
    }
    tabs_ = std::move(tabs);
    define_->explorer().drop_label_caches();
    wire_->pane.reshape_text(fonts);
    data_->pane.reshape_text();
    // The agents pane's text jobs make their font system again, with the frame's families.
    if (run_fonts_) run_fonts_->follow(fonts);
    run_->pane.restyle(fonts);
    run_->dirty = data_->dirty = wire_->dirty = true;
    layout_header(fonts);
    dirty_ = true;
}

}  // namespace velmar::velmar_client

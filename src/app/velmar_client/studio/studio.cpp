/*
 * Builds the Studio's four sections over shared services, places the tab strip in the header bar
 * and keeps the sections' looks in step with the text settings and theme. `build` starts them on
 * default settings; `refresh` then binds the App's and forces a restyle, after which a section is
 * restyled when its recorded generation differs. `place` stores the size and header that `layout`
 * reads, so it has to come first. `switch_tab` clears the pointer state of the section being left
 * and tells the agent slot whether Run is on show.
 */
#include "app/velmar_client/studio/studio.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "app/velmar_client/slots/agent_section.hpp"
#include "platform/fonts.hpp"
#include "ui/markdown/look.hpp"
#include "ui/markdown/style.hpp"

namespace velmar::velmar_client {

using ui_paint::Point;
using ui_paint::Rect;

namespace {

float nearest(float value) { return std::round(value); }  // halves away from zero

// One section's refresh: the look for the bound text size when its generation moved, then the
// dark flag; true when the dark flag changed. A pane adopts a look only when it differs.
template <typename Restyle>
bool refresh_section(SectionLook& look, bool dark, bool& dirty, Restyle restyle) {
    const markdown::TextSettings settings = look.settings();
    // An empty generation differs from any number, which is how `Studio::refresh` forces the look
    // to be applied again. The result reports the dark flag alone; a new size shows through
    // `dirty`.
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

// Rounds each tab on its own, exactly as `layout_rows` does, so the total matches the strip as
// drawn. Rounding the sum instead could put the centring out. There is one gap fewer than there
// are tabs, and no tabs give 0.
float rows_total(const std::vector<StudioTab>& tabs) {
    float total = 0.0f;
    for (const StudioTab& tab : tabs) total += nearest(tab.width + Studio::kTabPadding);
    if (!tabs.empty()) total += Studio::kTabGap * static_cast<float>(tabs.size() - 1);
    return total;
}

}  // namespace

explorer::ExplorerMetrics studio_explorer_metrics(std::uint64_t text_size) {
    assert(text_size <= 2 && "a text size is S, M or L");
    using Row = std::array<float, 22>;
    // One row per text size, S, M and L, with the values in the order ExplorerMetrics takes them.
    // They are passed by position, so a change to the order there must be made in all three rows.
    static constexpr std::array<Row, 3> kRows{{
        {21, 12, 16, 10, 14, 15, 20, 12, 10, 6, 14, 5, 84, 210, 50, 26, 16, 26, 20, 8, 3, 23},
        {24, 13, 18, 11, 15, 17, 22, 13, 11, 8, 16, 6, 96, 240, 58, 30, 18, 30, 22, 10, 3.5f, 26},
        {28, 15, 21, 12, 17, 19, 25, 15, 12, 10, 19, 7, 110, 280, 66, 34, 21, 34, 26, 12, 4, 30},
    }};
    const Row& v = kRows[text_size];
    return explorer::ExplorerMetrics{v[0],  v[1],  v[2],  v[3],  v[4],  v[5],  v[6],  v[7],  v[8],  v[9],  v[10],
                                     v[11], v[12], v[13], v[14], v[15], v[16], v[17], v[18], v[19], v[20], v[21]};
}

// The families are copied under the lock that `install` also takes, so a font system being made
// for a pool job gets a matching pair and never one old and one new name.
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

// `look_` is called to derive the theme, so it must be declared ahead of `theme_` in the class:
// members are initialised in that order.
Studio::Studio(LookSource look, StudioServices services)
    : look_(std::move(look)), services_(std::move(services)), theme_(ui_paint::Theme::derive(look_())) {}

Studio::~Studio() = default;

std::unique_ptr<Studio> Studio::build(LookSource look, StudioServices services, FontSystem& fonts) {
    assert(services.agents && services.data && services.wire && services.outbox && services.links &&
           "the Studio is built over its slots, outbox and link queue");
    std::unique_ptr<Studio> studio(new Studio(std::move(look), std::move(services)));
    Studio& s = *studio;
    // The parameters have been moved into the Studio by now, so the services are read from its own
    // copy.
    const StudioServices& with = s.services_;
    s.define_ = std::make_unique<DefineSection>(with.pool, with.outbox, with.assets, with.say);
    s.run_ = std::make_unique<RunSection>(with.agents);
    // The slot is told at the start too, because `switch_tab` speaks up only when the section
    // changes.
    s.run_->slot().set_run_shown(s.current_ == StudioSection::kRun);
    // The host's one entry in the agent menu; the Run apply step turns it into the Share room.
    s.run_->pane.set_host_entries({{"share", "Share\xE2\x80\xA6"}});
    // With a pool the overview and memory texts are shaped there, by a font system holding the
    // same embedded faces as the frame's; without one the pane lays them out inline.
    if (with.pool) {
        s.run_fonts_ = std::make_shared<JobFontFamilies>();
        s.run_fonts_->follow(fonts);
        // The factory shares ownership of the families and holds no pointer to the Studio, so it
        // can be called however long the pool keeps it.
        s.run_->pane.attach_text_prep(with.pool, [families = s.run_fonts_] {
            auto made = std::make_unique<ui_paint::FontSystem>();
            platform::install_embedded_fonts(*made);
            families->install(*made);
            return made;
        });
    }
    s.data_ = std::make_unique<DataSection>(with.data, fonts, with.clipboard);
    s.wire_ = std::make_unique<WireSection>(s.look_, with.wire, with.outbox, fonts);
    studio_tabs(kStudioSections, static_cast<std::size_t>(s.current_), 13.0f, 18.0f, fonts, s.tabs_);
    // Every section starts on its own settings (M, the first font) until `refresh` binds the App's.
    s.derive_theme();
    const bool dark = theme_is_dark(s.theme_);
    const markdown::TextSettings own{};
    // The Wire section is left out, as its constructor has already recorded the same settings. The
    // looks noted here are the ones applied to the panes just below.
    for (SectionLook* look : {&s.header_look_, &s.run_->look, &s.data_->look}) {
        look->generation = own.generation;
        look->dark = dark;
    }
    s.define_->explorer().set_metrics(studio_explorer_metrics(own.size_index));
    s.run_->pane.set_density(agents_pane::DensityMetrics::for_size(own.size_index));
    s.data_->pane.set_look(sql_pane::SqlPaneLook::for_size(own.size_index));
    // Kept as the background the document's first style is made from; `refresh_define` compares
    // against it to notice a change of theme.
    s.doc_background_ = s.theme_.background;
    s.doc_ = std::make_unique<explorer_view::InspectorDoc>(
        std::make_shared<const markdown::MarkdownStyle>(markdown::look_markdown_style(s.theme_, dark, own)));
    // The Define view: offline the built-in catalogue now; live, the explorer waits on the first world.
    if (!with.assets || !with.assets->live()) s.prepare_catalogue();
    return studio;
}

void Studio::derive_theme() { theme_ = ui_paint::Theme::derive(look_()); }

Rect Studio::section_rect() const noexcept { return {0.0f, top(), width_, std::max(height_ - top(), 0.0f)}; }

void Studio::place(float width, float height, const HeaderMetrics& header) {
    width_ = width;
    height_ = height;
    header_ = header;
}

void Studio::layout(FontSystem& fonts) {
    // The frame goes first because `layout_rows` reads the title's width from its bar.
    frame_.layout(width_, height_, header_, fonts);
    layout_rows();
}

void Studio::layout_rows() {
    title_width_ = frame_.bar() ? frame_.bar()->title_width() : 0.0f;
    const float total = rows_total(tabs_);
    const float y = nearest((top() - kTabHeight) * 0.5f);
    // With a width of 1000, `values[4]` at 100 and tabs totalling 400, the strip starts at (900 -
    // 400) / 2 = 250. At a width of 400 this gives -50, and the title's end is used instead.
    const float centred = nearest((std::max(width_ - header_.values[4], 0.0f) - total) * 0.5f);
    const float title_end = nearest(header_.values[1] + title_width_ + 16.0f);
    // The strip is centred but never runs over the title.
    float x = std::isnan(centred) ? centred : std::max(centred, title_end);
    for (StudioTab& tab : tabs_) {
        // This rounding has to stay the same as in `rows_total`, or the strip drifts from its
        // centre.
        const float w = nearest(tab.width + kTabPadding);
        tab.button.rect = {x, y, w, kTabHeight};
        x += w + kTabGap;
    }
}

float Studio::header_extent() const {
    // The strip is centred: what it takes of the bar reaches to its last tab's right edge.
    if (!tabs_.empty() && tabs_.back().button.rect.width > 0.0f)
        return nearest(tabs_.back().button.rect.x + tabs_.back().button.rect.width);
    // Until the tabs have been laid out their rectangles are empty, so the extent is worked out
    // with the strip starting at the title's end, the leftmost place `layout_rows` allows it.
    const float total = rows_total(tabs_);
    if (total <= 0.0f) return 0.0f;
    return total + nearest(header_.values[1] + title_width_ + 16.0f);
}

// True over a tab alone, edges included; the gaps between tabs and the rest of the bar give false.
// A point exactly at `top()` already belongs to the section below.
bool Studio::header_hit(Point at) const {
    if (at.y >= top()) return false;
    for (const StudioTab& tab : tabs_) {
        const Rect& r = tab.button.rect;
        if (at.x >= r.x && at.x <= r.x + r.width && at.y >= r.y && at.y <= r.y + r.height) return true;
    }
    return false;
}

// Choosing the current section again returns at once, so its hover state and dirty flags are left
// alone.
void Studio::switch_tab(StudioSection section) {
    if (section == current_) return;
    // Runs before `current_` changes, since it is the old section that must forget the pointer;
    // otherwise its hover would still be there on return. With `|=` the pane's call is made even
    // when the section is already dirty.
    switch (current_) {
        case StudioSection::kDefine: define_->explorer().hover(kPointerAway.x, kPointerAway.y); break;
        case StudioSection::kWire: wire_->dirty |= wire_->pane.pointer_left(); break;
        case StudioSection::kRun: run_->dirty |= run_->pane.clear_pointer_state(); break;
        case StudioSection::kData: data_->dirty |= data_->pane.clear_pointer_state(); break;
    }
    current_ = section;
    run_->slot().set_run_shown(section == StudioSection::kRun);
    for (std::size_t index = 0; index < tabs_.size(); ++index)
        tabs_[index].button.active = index == static_cast<std::size_t>(section);
    run_->dirty = data_->dirty = wire_->dirty = true;
    define_->mark_repaint();
    repaint_ = true;
}

std::function<markdown::TextSettings()> Studio::shared_settings() const {
    if (services_.text_settings) return services_.text_settings;
    // Only a size and a font: the pair itself stands for the generation.
    return [size = services_.text_size, font = services_.text_font] {
        // Without a source the size is M and the font the first. Size 2 with font 1 gives
        // generation 1 + 6 + 1 = 8. Capping both at 2 keeps the nine pairs on distinct numbers
        // from 1 to 9: a font of 3 at size 0 would give 4, the same as size 1 with font 0.
        const std::uint64_t index = size ? std::min<std::uint64_t>(size(), 2) : 1;
        const std::uint64_t choice = font ? std::min<std::uint64_t>(font(), 2) : 0;
        return markdown::TextSettings{.size_index = static_cast<std::uint8_t>(index),
                                      .font = static_cast<platform::FontChoice>(choice),
                                      .generation = 1 + index * 3 + choice};
    };
}

void Studio::refresh(FontSystem& fonts) {
    // Comes first, because the four refreshes below judge darkness by `theme_`.
    derive_theme();
    const std::function<markdown::TextSettings()> settings = shared_settings();
    for (SectionLook* look : {&header_look_, &run_->look, &data_->look, &wire_->look}) {
        look->settings = settings;
        // Two sources may use the same generation number for different settings, so the old number
        // is dropped rather than compared.
        look->generation.reset();
    }
    refresh_define();
    refresh_run();
    refresh_data();
    refresh_wire(fonts);
}

bool Studio::refresh_run() {
    return refresh_section(run_->look, theme_is_dark(theme_), run_->dirty, [this](std::uint8_t size) {
        run_->pane.set_density(agents_pane::DensityMetrics::for_size(size));
    });
}

bool Studio::refresh_data() {
    return refresh_section(data_->look, theme_is_dark(theme_), data_->dirty, [this](std::uint8_t size) {
        data_->pane.set_look(sql_pane::SqlPaneLook::for_size(size));
    });
}

// Differs from Run and Data in needing the font system, which the pane takes along with its new
// look.
bool Studio::refresh_wire(FontSystem& fonts) {
    return refresh_section(wire_->look, theme_is_dark(theme_), wire_->dirty, [this, &fonts](std::uint8_t size) {
        wire_->pane.set_look(wire::Look::for_density(size), fonts);
    });
}

void Studio::refresh_define() {
    const markdown::TextSettings settings = header_look_.settings();
    const bool dark = theme_is_dark(theme_);
    const bool moved = header_look_.generation != settings.generation;
    // A turn between two themes of the same darkness restyles the previews too: they take its colours.
    if (!moved && dark == header_look_.dark && doc_background_ == theme_.background) return;
    // The darkness and background are recorded even when the text settings stood still, so the
    // next call can return early.
    header_look_.dark = dark;
    doc_background_ = theme_.background;
    if (moved) {
        header_look_.generation = settings.generation;
        assert(settings.size_index <= 2 && "a text size is S, M or L");
        // The explorer's metrics depend on the text size alone, so a change of theme leaves them
        // as they are, while the style below is rebuilt in both cases.
        define_->explorer().set_metrics(studio_explorer_metrics(settings.size_index));
    }
    auto style = std::make_shared<const markdown::MarkdownStyle>(markdown::look_markdown_style(theme_, dark, settings));
    doc_->set_theme(std::move(style));
    define_->mark_repaint();
    repaint_ = true;
}

// Refreshes just the section on show, with the theme as last derived. A hidden section keeps its
// old generation and so catches up when this runs with it on show. Define is not handled here; its
// look changes through `refresh_define`.
void Studio::refresh_current(FontSystem& fonts) {
    switch (current_) {
        case StudioSection::kDefine: break;
        case StudioSection::kWire: refresh_wire(fonts); break;
        case StudioSection::kRun: refresh_run(); break;
        case StudioSection::kData: refresh_data(); break;
    }
}

}  // namespace velmar::velmar_client

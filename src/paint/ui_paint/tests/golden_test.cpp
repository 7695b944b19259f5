// The painting layer end to end on SDL's offscreen driver: labels, a caption, toggles, a menu
// and every built-in icon at two sizes go through a PainterSink into the painter and records,
// then through the rect renderer and the glyph ladder; the read-back is compared with
// tests/golden/ui_paint_scene.png (llvmpipe: with a tolerance).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "paint/ui_paint/widgets.hpp"
#include "tests/support/gl/glyph_scene.hpp"

using namespace velmar::ui_paint;
using velmar::ui_paint::testing_fonts::fonts;
using velmar::ui_paint::testing_fonts::shaped;

namespace {

constexpr int kWidth = 560, kHeight = 460;

class Scene : public testing::Test {
protected:
    void SetUp() override {
        auto scene = velmar::gl_test::GlyphScene::create("ui-paint", kWidth, kHeight, fonts());
        ASSERT_TRUE(scene) << scene.error();
        scene_ = std::move(*scene);
    }

    std::unique_ptr<velmar::gl_test::GlyphScene> scene_;
};

}  // namespace

TEST_F(Scene, WidgetsAndIconsMatchTheGolden) {
    const auto icons = velmar::ui_icons::IconSet::build();
    const Theme theme = Theme::light();
    Painter painter;
    Records records;
    PainterSink sink(painter, records, icons, {0, 0}, {0, 0, kWidth, kHeight});

    // Labels: whole, elided, semibold.
    Label whole("Quarterly revenue by region", 13, 18, fonts());
    Label elided("Quarterly revenue by region", 13, 18, fonts());
    Label bold("Semibold heading", 15, 20, fonts());
    bold.set_weight(600, fonts());
    whole.x = elided.x = bold.x = 16;
    whole.y = 12;
    elided.y = 34;
    elided.max_width = 110;
    bold.y = 56;
    for (Label* label : {&whole, &elided, &bold}) {
        label->colour = theme.text_word;
        records.labels.push_back({label, {0, 0, 300, 200}});
    }

    // A caption strip of three icon buttons, the middle one hovered.
    CaptionColours caption_colours;
    caption_colours.fill = {Rgba{0, 0, 0, 0}, Rgba{0, 0, 40, 0.08f}, Rgba{0, 0, 40, 0.16f}};
    caption_colours.icon = {Rgba{90, 96, 104, 1}, Rgba{28, 32, 36, 1}, Rgba{0, 95, 204, 1}};
    const CaptionButtonView caption[] = {{{.rect = {440, 8, 36, 28}}, "minus", 6},
                                         {{.rect = {476, 8, 36, 28}, .hovered = true}, "corners-out", 6},
                                         {{.rect = {512, 8, 36, 28}}, "x", 6}};
    paint_caption(painter, icons, caption, 14, caption_colours);

    // Toggles as segment buttons, a primary button and an icon button.
    const TextBuffer on = shaped("On"), off = shaped("Off"), run = shaped("Run query", 13, 18, 500);
    paint_button_for_state(sink, {.rect = {16, 86, 48, 26}, .active = true}, ButtonStyle::Segment, &on, 18, theme);
    paint_button_for_state(sink, {.rect = {68, 86, 48, 26}}, ButtonStyle::Segment, &off, 18, theme);
    paint_button_for_state(sink, {.rect = {124, 86, 96, 26}}, ButtonStyle::Primary, &run, 18, theme);
    paint_icon_button(sink, {.rect = {228, 86, 26, 26}, .hovered = true}, "gear", {228, 86, 26, 26}, 16,
                      {255, 255, 255, 1}, {60, 60, 60, 1}, theme, 1.0f);

    // An open menu with a separator, a hovered row and a disabled row.
    const TextBuffer rename = shaped("Rename"), copy = shaped("Duplicate"), remove = shaped("Delete"),
                     lock = shaped("Lock");
    const TextBuffer* menu_labels[] = {&rename, &copy, &remove, &lock};
    MenuView menu;
    menu.open = true;
    menu.vertical_inset = 6;
    menu.popup = {300, 50, 180, 24 * 4 + 12 + 13};
    const char* menu_icons[] = {"pencil-simple", "copy-simple", "trash", "lock"};
    for (int row = 0; row < 4; ++row)
        menu.items.push_back({{306, 56 + row * 24.0f + (row >= 2 ? 13.0f : 0.0f), 168, 24}, menu_icons[row], row != 3});
    menu.separator_bands.push_back({306, 56 + 48, 168, 13});
    menu.hovered = 1;
    paint_menu_plain(sink, theme, menu, menu_labels, 16, 8, 1.0f);

    // Every icon at 16 and at 24 pixels.
    const auto names = velmar::ui_icons::IconSet::names();
    const Rgba ink = from_word(theme.text_word);
    for (std::size_t index = 0; index < names.size(); ++index) {
        const float column = static_cast<float>(index % 21), row = static_cast<float>(index / 21);
        sink.icon(names[index], {16 + column * 25, 190 + row * 24, 16, 16}, {0, 0, kWidth, kHeight}, ink);
        const float big_column = static_cast<float>(index % 17), big_row = static_cast<float>(index / 17);
        sink.icon(names[index], {16 + big_column * 31, 300 + big_row * 31, 24, 24}, {0, 0, kWidth, kHeight}, ink);
    }

    scene_->expect_matches_golden(painter, records, theme.clear, "ui_paint_scene.png");
}

// A clip that halves a line of text: the glyphs are cut where the clip ends, not drawn whole
// beyond it (a table row cut at the table's foot must not run under what lies below).
TEST_F(Scene, TextIsCutAtItsClipRectangle) {
    const auto icons = velmar::ui_icons::IconSet::build();
    const Theme theme = Theme::light();
    const TextBuffer text = shaped("HHHH Cut in half", 24, 30);
    struct Case {
        const char* what;
        Rect clip;    // in which the text is drawn at (20, 20)
        Rect beyond;  // where no ink may be
        Rect within;  // where ink must be
    };
    const Case cases[] = {
        {"a clip ending halfway down the line", {0, 0, kWidth, 34}, {0, 35, kWidth, 40}, {20, 20, 200, 14}},
        {"a clip ending halfway along the line", {0, 0, 60, kHeight}, {61, 0, kWidth - 61, 80}, {20, 20, 40, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Painter painter;
        Records records;
        PainterSink sink(painter, records, icons, {0, 0}, {0, 0, kWidth, kHeight});
        sink.text(text, 20, 20, c.clip, Rgba{0, 0, 0, 1.0f});
        const velmar::gl_test::GlyphScene::Layer layer{&painter, &records};
        std::vector<std::uint8_t> rgba;
        scene_->draw(std::span(&layer, 1), theme.clear, rgba);
        ASSERT_EQ(rgba.size(), std::size_t{kWidth} * kHeight * 4);
        const auto ink_in = [&](const Rect& r) {
            int ink = 0;
            for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
                for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
                    const std::uint8_t* p = &rgba[(std::size_t(y) * kWidth + x) * 4];
                    const std::uint8_t* paper = &rgba[0];
                    for (int channel = 0; channel < 3; ++channel)
                        if (std::abs(int(p[channel]) - int(paper[channel])) > 24) {
                            ++ink;
                            break;
                        }
                }
            return ink;
        };
        EXPECT_GT(ink_in(c.within), 20);
        EXPECT_EQ(ink_in(c.beyond), 0);
    }
}

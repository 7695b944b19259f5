/*
 * Checks the widget painters through a RecordingSink, which keeps each draw call as a PaintOp in
 * the order it was made. Tests index ops directly where stacking order matters, since later
 * operations cover earlier ones, and count by kind where only presence matters. The caption test
 * uses a real Painter instead and reads its vertices. A sink that is reused must be cleared
 * between draws.
 */
#include <gtest/gtest.h>

#include "paint/ui_paint/tests/fonts.hpp"
#include "paint/ui_paint/widgets.hpp"
#include "tests/support/paint/recording_sink.hpp"

using namespace velmar::ui_paint;
using velmar::test_support::PaintOp;
using velmar::test_support::RecordingSink;
using Kind = PaintOp::Kind;
using velmar::ui_paint::testing_fonts::fonts;
using velmar::ui_paint::testing_fonts::shaped;

namespace {

// Starts from the light palette and darkens only the slots these tests depend on. Primary text is
// left nearly as dark as the surface on purpose, so that the contrast fallback in pill_colours is
// reached.
Theme dark_theme() {
    Palette palette = Theme::light_palette();
    palette.slots[14] = {0x16, 0x18, 0x1D, 1.0f};  // background
    palette.slots[11] = {0x22, 0x25, 0x2B, 1.0f};  // surface
    palette.slots[9] = {0x1A, 0x1D, 0x22, 1.0f};   // panel
    palette.slots[41] = {0x30, 0x33, 0x38, 1.0f};  // primary text, too dark for a dark pill
    return Theme::derive(palette);
}

// A menu of `rows` items 24 high in a popup at (100, 100), as the menu model would lay it out.
MenuView menu_of(int rows, float popup_height, float scroll) {
    MenuView menu;
    menu.open = true;
    menu.vertical_inset = 6;
    menu.popup = {100, 100, 200, popup_height};
    // Rows plus the 6 inset above and below: 3 rows need 84, and 40 rows need 972, which overflows
    // a 468 popup by 504.
    const float natural = rows * 24.0f + 12.0f;
    menu.overflow = std::max(natural - popup_height, 0.0f);
    // Stored as given, even past the end, while the item rects below use the scroll capped at the
    // overflow. With 40 rows and 1e9 the last row starts at 106 - 504 + 936 = 538 and ends at 562,
    // just above the popup's lower inset.
    menu.scroll = scroll;
    for (int row = 0; row < rows; ++row)
        menu.items.push_back({{108, 106 - std::min(scroll, menu.overflow) + row * 24.0f, 184, 24}, {}, true});
    return menu;
}

}  // namespace

TEST(PaintButton, DisabledDimsUnborderedFillAndLabel) {
    const Theme theme = Theme::light();
    const TextBuffer label = shaped("Run");
    RecordingSink sink;
    // Hovered and disabled at once, to show that the hover look is not used when the button cannot
    // be pressed.
    paint_button_for_state(sink, {.rect = {0, 0, 80, 24}, .hovered = true, .enabled = false}, ButtonStyle::Primary,
                           &label, 18, theme);
    ASSERT_EQ(sink.ops.size(), 2u);
    EXPECT_EQ(sink.ops[0].kind, Kind::kFillRoundedRect);
    EXPECT_FLOAT_EQ(sink.ops[0].colour.a, 0.4f);
    EXPECT_EQ(sink.ops[0].radii[0], 8.0f);
    EXPECT_NEAR(sink.ops[1].colour.a, 0.4f, 1e-6);
    // The label's line is centred by height: (24 - 18) / 2 = 3.
    EXPECT_EQ(sink.ops[1].y, 3.0f);

    sink.clear();  // a bordered look keeps its colours; no overlay while disabled
    paint_button_for_state(sink, {.rect = {0, 0, 80, 24}, .hovered = true, .enabled = false}, ButtonStyle::Plain,
                           &label, 18, theme);
    ASSERT_EQ(sink.count(Kind::kFillFramedRect), 1u);
    // The frame is not dimmed here, unlike the borderless fill above, which went down to 0.4.
    EXPECT_EQ(sink.ops[0].colour.a, 1.0f);
    EXPECT_EQ(sink.count(Kind::kFillRoundedRect), 0u);

    sink.clear();  // hovered and enabled: the overlay goes over the fill
    const TextBuffer wide = shaped("A label much wider than its button");
    paint_button_for_state(sink, {.rect = {0, 0, 40, 24}, .hovered = true}, ButtonStyle::Plain, &wide, 18, theme);
    EXPECT_EQ(sink.count(Kind::kFillRoundedRect), 1u);
    const PaintOp* text = sink.of(Kind::kText).front();
    EXPECT_LT(text->x, 0.0f);  // centred anyway, clipped to the button
    EXPECT_EQ(text->clip.width, 40.0f);
}

TEST(PaintIconButton, ContrastPaletteByBackground) {
    const Theme theme = Theme::light();
    struct Case {
        Rgba background;
        ButtonView button;
        Rgba icon;
        std::size_t fills;
    };
    // A strong colour that no theme field supplies, so a match proves the caller's colour was
    // used.
    const Rgba caller{200, 10, 10, 1.0f};
    const Rgba accent = from_linear(theme.accent);
    const Case cases[] = {
        {{255, 255, 255, 1}, {}, {96, 100, 108, 1.0f}, 0},
        {{0, 0, 0, 1}, {}, {200, 10, 10, 0.75f}, 0},
        {{0, 0, 0, 1}, {.active = true}, accent, 1},
        {{255, 255, 255, 1}, {.hovered = true}, {96, 100, 108, 1.0f}, 1},
        {{255, 255, 255, 1}, {.pressed = true}, {96, 100, 108, 1.0f}, 0},  // pressed, pointer gone: no fill
    };
    // A white background ignores the caller's colour and uses a fixed grey, a black one takes the
    // caller's colour at 0.75 alpha, and an active button takes the accent. A fill appears only
    // for hover or active.
    for (const Case& c : cases) {
        RecordingSink sink;
        ButtonView button = c.button;
        button.rect = {0, 0, 30, 20};
        paint_icon_button(sink, button, "gear", button.rect, 16, c.background, caller, theme, 1.0f);
        EXPECT_EQ(sink.count(Kind::kFillRoundedRect), c.fills);
        const PaintOp* icon = sink.of(Kind::kIcon).front();
        EXPECT_EQ(icon->colour, c.icon);
        // A 16 wide icon centred in 30: (30 - 16) / 2 = 7.
        EXPECT_EQ(icon->rect.x, 7.0f);
        EXPECT_EQ(icon->rect.width, 16.0f);
    }
}

TEST(PaintLink, UnderlineWhenHovered) {
    const Theme theme = Theme::light();
    const TextBuffer label = shaped("Open");
    RecordingSink sink;
    paint_link_button(sink, {.rect = {10, 10, 40, 18}, .hovered = true}, label, theme, 1.0f, {0, 0, 100, 100});
    ASSERT_EQ(sink.count(Kind::kHairline), 1u);
    // The line lies in the last unit of the rect: 10 + 18 - 1 = 27.
    EXPECT_EQ(sink.of(Kind::kHairline).front()->rect.y, 27.0f);
    sink.clear();
    paint_link_at(sink, {.enabled = false}, label, 0, 0, 16, 30, theme, 1.0f, {0, 0, 100, 100});
    EXPECT_EQ(sink.count(Kind::kHairline), 0u);
    EXPECT_NEAR(sink.ops[0].colour.a, 0.4f, 1e-6);
}

TEST(PaintMenu, RowsHighlightsMarksAndScrollArrows) {
    const Theme theme = Theme::light();
    const TextBuffer cut = shaped("Cut"), copy = shaped("Copy"), paste = shaped("Paste");
    const TextBuffer* labels[] = {&cut, &copy, &paste};
    // Exactly the natural height of three rows, so the overflow is 0 and no scroll arrow may
    // appear.
    MenuView menu = menu_of(3, 84, 0);
    menu.items[0].icon = "trash";
    menu.items[2].enabled = false;
    menu.hovered = 1;
    menu.separator_bands.push_back({108, 148 - 13, 184, 13});
    RecordingSink sink;
    // Marks the same row that is hovered, so the two states must merge into one highlight rather
    // than two fills.
    const std::size_t marked[] = {1};
    paint_menu(sink, theme, menu, labels, 16, 8, 0, marked);
    EXPECT_EQ(sink.ops[0].kind, Kind::kFillFramedRect);
    EXPECT_EQ(sink.count(Kind::kHairline), 1u);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Cut", "Copy", "Paste"}));
    EXPECT_EQ(sink.icons(), (std::vector<std::string>{"trash"}));  // a menu that fits has no arrows
    const auto highlight = sink.of(Kind::kFillRoundedRect);
    ASSERT_EQ(highlight.size(), 1u);
    EXPECT_EQ(highlight[0]->colour, from_linear(theme.selected_hover));  // hovered and marked
    const auto texts = sink.of(Kind::kText);
    // The sum is 140, and it applies to this row because at least one item has an icon.
    EXPECT_EQ(texts[0]->x, 108 + 8 + 16 + 8);  // every label makes room for the icons
    EXPECT_EQ(to_word(texts[1]->colour), theme.selected_text_word);
    EXPECT_NEAR(texts[2]->colour.a, 0.4f, 1e-6);  // disabled

    // A closed menu draws nothing, even though its items and labels are still filled in.
    sink.clear();
    menu.open = false;
    paint_menu_plain(sink, theme, menu, labels, 16, 8, 0);
    EXPECT_TRUE(sink.ops.empty());

    // At the top only the arrow down shows, in the middle both, and at the end only the arrow up.
    // The huge scroll stands for any value beyond the overflow.
    constexpr std::pair<float, std::size_t> kScrolls[] = {{0, 1}, {100, 2}, {1e9f, 1}};
    for (auto [scroll, arrows] : kScrolls) {
        sink.clear();
        // No labels are passed for the 40 rows; painting must cope with a label list shorter than
        // the items.
        paint_menu_plain(sink, theme, menu_of(40, 468, scroll), {}, 16, 8, 0);
        EXPECT_EQ(sink.icons().size(), arrows) << scroll;
    }
    sink.clear();
    paint_menu_plain(sink, theme, menu_of(40, 468, 1e9f), {}, 16, 8, 0);
    EXPECT_EQ(sink.icons(), (std::vector<std::string>{"caret-up"}));
}

TEST(PaintPill, SelectedIsRaisedUnselectedIsFlat) {
    const Theme theme = Theme::light();
    RecordingSink sink;
    paint_pill(sink, false, {0, 0, 50, 20}, theme, 1.0f);
    ASSERT_EQ(sink.ops.size(), 1u);
    EXPECT_EQ(sink.ops[0].kind, Kind::kFillRect);
    EXPECT_EQ(sink.ops[0].colour, (Rgba{255, 255, 255, 1.0f}));
    sink.clear();
    paint_pill(sink, true, {0, 0, 50, 20}, theme, 1.0f);
    // Order matters: the first layers are faint and reach outside the pill, the fifth has the
    // border colour, and the last starts at the pill's own left edge and covers the middle of the
    // others.
    ASSERT_EQ(sink.count(Kind::kFillRoundedRect), 6u);
    EXPECT_EQ(sink.ops[0].rect.x, -2.0f);
    EXPECT_EQ(sink.ops[0].rect.y, -1.0f);
    EXPECT_FLOAT_EQ(sink.ops[3].colour.a, 0.025f);
    EXPECT_EQ(sink.ops[4].colour, from_linear(theme.border));
    EXPECT_EQ(sink.ops[5].rect.x, 0.0f);
}

TEST(PillColours, MutedWhenThePrimaryLacksContrast) {
    const Theme dark = dark_theme();
    // The pair comes back as secondary first, then primary.
    const auto [secondary, primary] = pill_colours(false, dark, 0.5f);
    // Alpha is replaced by 1 before packing, because the 0.5 opacity would otherwise change the
    // word's top byte and hide a matching colour.
    EXPECT_EQ(to_word({primary.r, primary.g, primary.b, 1.0f}), dark.muted_text_word);
    EXPECT_FLOAT_EQ(secondary.a, 0.5f);
    const Theme light = Theme::light();
    EXPECT_EQ(to_word(pill_colours(false, light, 1.0f).second), light.primary_text_word);
}

TEST(PaintChipClose, DarkBaseUsesThePrimaryTextColour) {
    const Theme dark = dark_theme();
    RecordingSink sink;
    // The inset of 2 moves the hover fill from x = 70 to 72, inside the close button's rect.
    paint_chip_close(sink, false, {0, 0, 100, 30}, {.rect = {70, 5, 20, 20}, .hovered = true}, 2, dark, 1.0f);
    ASSERT_EQ(sink.ops.size(), 2u);
    EXPECT_EQ(sink.ops[0].rect.x, 72.0f);
    EXPECT_EQ(sink.ops[0].radii[0], 6.0f);
    EXPECT_EQ(sink.ops[1].text, "x");
    EXPECT_EQ(sink.ops[1].rect.width, 14.0f);
    const Rgba primary = from_word(dark.primary_text_word);
    EXPECT_EQ(sink.ops[1].colour, (Rgba{primary.r, primary.g, primary.b, 0.75f}));
}

TEST(PaintCaption, FillOnlyWhereTheStateHasOne) {
    const velmar::test_support::SquareIcons icons;
    Painter painter;
    CaptionColours colours;
    // One entry per state. The resting fill has zero alpha, which must add no quad at all.
    colours.fill = {Rgba{0, 0, 0, 0}, Rgba{0, 0, 0, 0.1f}, Rgba{0, 0, 0, 0.2f}};
    colours.icon = {Rgba{10, 10, 10, 1}, Rgba{20, 20, 20, 1}, Rgba{30, 30, 30, 1}};
    const CaptionButtonView buttons[] = {{{.rect = {0, 0, 40, 30}}, "minus", 4},
                                         {{.rect = {40, 0, 40, 30}, .hovered = true, .enabled = false}, "x", 4}};
    paint_caption(painter, icons, buttons, 16, colours);
    ASSERT_EQ(painter.vertices.size(), 6u + 6u + 6u);  // icon, hover fill, icon
    // The icon is centred in its button: (40 - 16) / 2 = 12.
    EXPECT_EQ(painter.vertices[0].position[0], 12.0f);
    // Vertices 0 to 5 are the first icon, 6 to 11 the second button's fill, and 12 to 17 its icon,
    // so the fill lies under the icon.
    EXPECT_EQ(painter.vertices[6].radii[0], 4.0f);
    EXPECT_EQ(painter.vertices[12].colour[0], linear_channel(20));
}

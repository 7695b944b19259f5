/*
 * Calls the switch readers with literal texts, so no test has to set an environment variable. An
 * absent optional stands for an unset switch and an empty text for one that is set to nothing, a
 * difference the preparation limit depends on. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "app/velmar_client/init/settings.hpp"

using namespace velmar::velmar_client;
using Text = std::optional<std::string_view>;

TEST(RendererSettingsReader, EachSwitchKeepsItsOwnRule) {
    // Each pair of braces makes an absent optional, so this is the result with no switch set.
    const RendererSettings defaults = read_renderer_settings({}, {}, {}, {}, {}, {});
    EXPECT_FALSE(defaults.tex_max);
    EXPECT_EQ(defaults.lod_k, 8u);
    EXPECT_EQ(defaults.lod_ms, 6.0f);
    EXPECT_EQ(defaults.lod_g, 3u);
    EXPECT_EQ(defaults.rebuild_cap, 3u);
    EXPECT_TRUE(defaults.gpu_flag);
    EXPECT_FALSE(defaults.perf);

    EXPECT_EQ(read_renderer_settings(" 8192 ", {}, {}, {}, {}, {}).tex_max, 8192u);  // trimmed
    // The value is above 4294967295 and has to leave the limit absent; narrowing it would give a
    // wrong but plausible number.
    EXPECT_FALSE(read_renderer_settings("99999999999", {}, {}, {}, {}, {}).tex_max);  // past 32 bits
    EXPECT_EQ(read_renderer_settings({}, "12 ", {}, {}, {}, {}).lod_k, 8u);           // not trimmed
    EXPECT_EQ(read_renderer_settings({}, "+12", {}, {}, {}, {}).lod_k, 12u);
    // Zero is a valid value here and does not fall back to 8.
    EXPECT_EQ(read_renderer_settings({}, "0", {}, {}, {}, {}).lod_k, 0u);
    EXPECT_EQ(read_renderer_settings({}, {}, "2.5", {}, {}, {}).lod_ms, 2.5f);
    EXPECT_EQ(read_renderer_settings({}, {}, "abc", {}, {}, {}).lod_ms, 6.0f);
    EXPECT_EQ(read_renderer_settings({}, {}, {}, "-1", {}, {}).lod_g, 3u);
    // The performance switch is compared without trimming, so a trailing blank turns off both
    // flags that depend on it.
    const RendererSettings perf_blank = read_renderer_settings({}, {}, {}, {}, "1 ", {});
    EXPECT_FALSE(perf_blank.perf);
    EXPECT_FALSE(perf_blank.perf_gpu);
    const RendererSettings perf = read_renderer_settings({}, {}, {}, {}, "1", {});
    EXPECT_TRUE(perf.perf);
    EXPECT_TRUE(perf.perf_gpu);
    EXPECT_TRUE(read_renderer_settings({}, {}, {}, {}, {}, "SCRATCH").gpu_bracket_scratch);
    EXPECT_FALSE(read_renderer_settings({}, {}, {}, {}, {}, "scratchy").gpu_bracket_scratch);
}

TEST(PrepLimit, OnlyMinusOneOrOneTo128) {
    EXPECT_EQ(read_prep_limit(std::nullopt)->limit, 4u);
    EXPECT_EQ(read_prep_limit("-1")->limit, std::nullopt);
    EXPECT_EQ(read_prep_limit("128")->limit, 128u);
    EXPECT_EQ(read_prep_limit(" +7 ")->limit, 7u);
    // Set but empty or blank is refused, unlike unset.
    for (std::string_view bad : {"", " \t", "129", "0", "-2", "four", "1.5", "99999999999999999999", "--1"}) {
        SCOPED_TRACE(bad);
        const auto got = read_prep_limit(bad);
        // Stops here on an accepted value, since error() may be read only from a refusal.
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error(), kPrepLimitError);
    }
}

TEST(ViewerSwitches, FillCutsDirectDraw) {
    EXPECT_TRUE(read_fill_legacy(" Legacy "));
    EXPECT_FALSE(read_fill_legacy("legacy2"));
    EXPECT_FALSE(read_fill_legacy(std::nullopt));
    // Zero is kept, while negative, infinite and unreadable texts all give 8.
    constexpr std::pair<const char*, float> kCut[] = {{"-1", 8.0f}, {"0", 0.0f}, {"inf", 8.0f}, {" 3.5 ", 3.5f}, {"x", 8.0f}};
    for (auto [text, want] : kCut) EXPECT_EQ(read_cut_slow_ms(text), want) << text;
    EXPECT_EQ(read_cut_slow_ms(std::nullopt), 8.0f);
    EXPECT_FALSE(read_direct_draw("PICTURE"));
    EXPECT_FALSE(read_direct_draw(" 0 "));
    EXPECT_TRUE(read_direct_draw("no"));
    // An empty text is neither "0" nor "picture", so direct drawing stays on as if unset.
    EXPECT_TRUE(read_direct_draw(""));
    EXPECT_TRUE(read_direct_draw(std::nullopt));
    EXPECT_TRUE(read_cuts_inline("Inline", true));
    EXPECT_TRUE(read_cuts_inline("Inline", false));
    EXPECT_FALSE(read_cuts_inline(std::nullopt, true));
    EXPECT_TRUE(read_cuts_inline(std::nullopt, false));
}

TEST(ViewMenu, GridDisablesRotationAndCurve) {
    const auto items = view_menu_items();
    EXPECT_EQ(items[0].label, "Cylinder");
    EXPECT_EQ(items[2].icon, "arrows-clockwise");
    EXPECT_EQ(items[4].label, "Name labels");
    // All flags are on, to show that the grid disables rotation and curve without clearing their
    // marks.
    const auto grid = view_marks(true, {.auto_rotate = true, .curve = true, .name_labels = true});
    EXPECT_FALSE(grid[0].checked);
    EXPECT_TRUE(grid[1].checked);
    EXPECT_TRUE(grid[2].checked);
    EXPECT_FALSE(grid[2].enabled);
    EXPECT_FALSE(grid[3].enabled);
    EXPECT_TRUE(grid[4].enabled);
    const auto cylinder = view_marks(false, {});
    EXPECT_TRUE(cylinder[0].checked);
    EXPECT_TRUE(cylinder[2].enabled);
}

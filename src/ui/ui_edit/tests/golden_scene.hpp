#pragma once
// Shared by the widget kit's golden tests: the glyph scene of tests/support/gl; a test paints its
// widgets through `sink()` and calls `compare()` with its PNG under tests/golden
// (VELMAR_UPDATE_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include <memory>

#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"
#include "platform/fonts.hpp"
#include "tests/support/gl/glyph_scene.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::ui_edit {

inline platform::FontSystem& fonts() {
    static platform::FontSystem system;
    static const bool installed = (platform::install_embedded_fonts(system), true);
    (void)installed;
    return system;
}

// Text in the scripts the embedded fonts lack, one sample each, for the goldens that show them.
struct ScriptSample {
    const char* script;
    char32_t probe;
};
inline constexpr ScriptSample kFallbackScripts[] = {
    {"Hebrew", U'\u05E9'}, {"Arabic", U'\u0645'}, {"Devanagari", U'\u0928'}, {"Chinese", U'\u4E2D'}, {"emoji", U'\U0001F600'}};
// The first script no installed font covers, or nothing; goldens of those scripts skip then.
inline const char* script_without_font() {
    for (const ScriptSample& sample : kFallbackScripts) {
        const platform::FontFace* primary = fonts().query(platform::Generic::kSansSerif, 400, false);
        if (primary && fonts().covers(*primary, sample.probe)) continue;
        if (!fonts().fallback_for(sample.probe, 0)) return sample.script;
    }
    return nullptr;
}

class GoldenScene : public testing::Test {
protected:
    static constexpr int kWidth = 640, kHeight = 420;

    GoldenScene() = default;
    // Icons drawn from `icons` instead of flat squares.
    explicit GoldenScene(const ui_paint::IconSource& icons) : icon_source_(&icons) {}

    void SetUp() override {
        auto scene = gl_test::GlyphScene::create("ui-core golden", kWidth, kHeight, fonts());
        ASSERT_TRUE(scene) << scene.error();
        scene_ = std::move(*scene);
        sink_ = std::make_unique<ui_paint::PainterSink>(painter_, records_, icon_source_ ? *icon_source_ : icons_,
                                                        ui_paint::Point{0, 0},
                                                        ui_paint::Rect{0, 0, kWidth, kHeight});
    }
    void TearDown() override {
        sink_.reset();
        scene_.reset();
    }

    ui_paint::PaintSink& sink() { return *sink_; }

    void compare(const ui_paint::Theme& theme, const char* png) {
        scene_->expect_matches_golden(painter_, records_, theme.clear, png);
    }

private:
    std::unique_ptr<gl_test::GlyphScene> scene_;
    ui_paint::Painter painter_;
    ui_paint::Records records_;
    test_support::SquareIcons icons_;
    const ui_paint::IconSource* icon_source_ = nullptr;
    std::unique_ptr<ui_paint::PainterSink> sink_;
};

}  // namespace velmar::ui_edit

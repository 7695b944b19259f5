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

// Text in the scripts the embedded fonts lack, one sample each, with the font package of
// scripts/setup that covers it, for the goldens that show them.
struct ScriptSample {
    const char* script;
    char32_t probe;
    const char* package;
};
inline constexpr ScriptSample kFallbackScripts[] = {{"Hebrew", U'\u05E9', "fonts-liberation2"},
                                                    {"Arabic", U'\u0645', "fonts-dejavu-core"},
                                                    {"Devanagari", U'\u0928', "fonts-lohit-deva"},
                                                    {"Chinese", U'\u4E2D', "fonts-wqy-microhei"},
                                                    {"emoji", U'\U0001F600', "fonts-symbola"}};
// The first script no installed font covers, or nothing. scripts/setup installs a font for each,
// so a script without one is a broken set-up: the goldens of those scripts fail on it.
inline const ScriptSample* script_without_font() {
    for (const ScriptSample& sample : kFallbackScripts) {
        const platform::FontFace* primary = fonts().query(platform::Generic::kSansSerif, 400, false);
        if (primary && fonts().covers(*primary, sample.probe)) continue;
        if (!fonts().fallback_for(sample.probe, 0)) return &sample;
    }
    return nullptr;
}

// Success when every script of the goldens has an installed font; else names the script and
// the package that brings its font.
inline testing::AssertionResult script_fonts_installed() {
    const ScriptSample* missing = script_without_font();
    if (!missing) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no installed font has " << missing->script << " text; scripts/setup installs "
                                       << missing->package << " for it";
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

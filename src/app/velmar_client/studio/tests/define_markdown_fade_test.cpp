// The Define section draws a Markdown preview itself, so it fades it as the inspector fades the
// previews it draws: a veil of the base colour over the document, lifting as the preview fades in.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/velmar_client/studio/studio_host.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::velmar_client {
namespace {

using ui_paint::testing_fonts::fonts;

constexpr HeaderMetrics kFadeHeader{{48.0f, 0.0f, 16.0f, 22.0f, 0.0f}};
constexpr ui_paint::Rect kFadeWindow{0, 0, 1200, 700};

// The veil over the Markdown document in one painted frame: its alpha, or none.
std::optional<float> markdown_veil(StudioHost& studio) {
    test_support::RecordingSink sink;
    studio.paint(sink, kFadeWindow, 1.0f, fonts());
    const auto preview = studio.studio().define().explorer().preview_markdown();
    if (!preview) {
        ADD_FAILURE() << "the selection's preview is not Markdown";
        return std::nullopt;
    }
    const ui_paint::Rect& doc = preview->second;
    for (const test_support::PaintOp* op : sink.of(test_support::PaintOp::Kind::kFillRect))
        if (op->rect.x == doc.x && op->rect.y == doc.y && op->rect.width == doc.width && op->rect.height == doc.height)
            return op->colour.a;
    return std::nullopt;
}

TEST(DefineMarkdownFade, AMarkdownPreviewFadesInUnderALiftingVeil) {
    StudioServices services;
    services.now_ms = [] { return std::uint64_t{1'765'000'000'000}; };
    services.say = [](std::string_view) {};
    auto studio = std::make_unique<StudioHost>([] { return ui_paint::Theme::light_palette(); }, std::move(services));
    studio->layout(1200.0f, 700.0f, kFadeHeader, fonts());
    test_support::RecordingSink warmup;
    studio->paint(warmup, kFadeWindow, 1.0f, fonts());
    // A role's body is Markdown.
    ASSERT_TRUE(studio->studio().define().reveal("system/role/orchestrator"));

    // The preview shown fades out first (0.1 s); the role's lands at the end of that.
    for (int frame = 0; frame < 50 && !studio->studio().define().explorer().preview_markdown(); ++frame) {
        test_support::RecordingSink sink;
        studio->paint(sink, kFadeWindow, 1.0f, fonts());
        studio->tick(0.02f);
    }
    const std::optional<float> first = markdown_veil(*studio);
    ASSERT_TRUE(first);
    EXPECT_GT(*first, 0.8f) << "a preview that has just landed is all but hidden";
    studio->tick(0.075f);  // half of the 0.15 s fade-in
    const std::optional<float> halfway = markdown_veil(*studio);
    ASSERT_TRUE(halfway);
    EXPECT_GT(*halfway, 0.0f);
    EXPECT_LT(*halfway, 1.0f);
    for (int frame = 0; frame < 10; ++frame) studio->tick(0.05f);
    EXPECT_EQ(markdown_veil(*studio), std::nullopt) << "a settled preview is not veiled";
}

}  // namespace
}  // namespace velmar::velmar_client

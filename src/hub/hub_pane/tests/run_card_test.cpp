// Run cards: the header's texts with and without a run report, the frame and pill by outcome, the
// collapsed and open heights, and the caret button's press and release rules.
#include "hub/hub_pane/run_card.hpp"

#include <gtest/gtest.h>

#include "hub/hub_pane/glyphs.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/markdown/shaping_fonts.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::hub_pane {
namespace {

using Outcome = RunCardBody::Outcome;
using test_support::PaintOp;

markdown::StyleHandle run_card_style(float body_size = 14.0f) {
    markdown::MarkdownStyle style = markdown::MarkdownStyle::from_theme(ui_paint::Theme::light(), false);
    style.body_size = body_size;
    return std::make_shared<const markdown::MarkdownStyle>(style);
}

hub::RunInfo failed_run() {
    hub::RunInfo run;
    run.label = "Commentary Agent";
    run.detail = "39s";
    run.code = "64839";
    run.badge = std::pair{std::string("Failed"), hub::RunStatus::kFailure};
    return run;
}

std::vector<std::uint32_t> glyph_codes(const test_support::RecordingSink& sink) {
    std::vector<std::uint32_t> codes;
    for (const PaintOp* op : sink.of(PaintOp::Kind::kGlyph)) codes.push_back(op->code);
    return codes;
}

TEST(RunCard, HeaderFollowsTheReportAndTheBodyShowsOnlyWhileOpen) {
    const markdown::ShapingFonts fonts(ui_edit::fonts());
    const hub::RunInfo run = failed_run();
    RunCardBody with_report("Scanned **412** positions.", &run, run_card_style());
    RunCardBody bare("text", nullptr, run_card_style());

    EXPECT_FLOAT_EQ(with_report.min_height(), 36.0f);  // closed: the header row
    EXPECT_GT(with_report.layout(600, fonts), 46.0f);   // the open card, whatever its state
    with_report.set_expanded(true);

    test_support::RecordingSink sink;
    with_report.paint(0, 0, {0, 0, 600, 400}, sink);
    EXPECT_EQ(glyph_codes(sink), (std::vector<std::uint32_t>{kStatusBox + 2, kAgentTile, kPill + 2}));
    const std::vector<std::string> texts = sink.texts();
    for (std::string_view text : {"Commentary Agent", "Failed", "39s", "64839"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    EXPECT_EQ(sink.icons(), std::vector<std::string>{"caret-down"});

    bare.layout(600, fonts);
    test_support::RecordingSink bare_sink;
    bare.paint(0, 0, {0, 0, 600, 400}, bare_sink);
    EXPECT_EQ(glyph_codes(bare_sink), (std::vector<std::uint32_t>{kStatusBox, kAgentTile}));
    const std::vector<std::string> bare_texts = bare_sink.texts();
    EXPECT_EQ(bare_texts.front(), "agent");
    EXPECT_EQ(bare.caret(), "▸");  // and no markdown text while closed
    EXPECT_EQ(std::find(bare_texts.begin(), bare_texts.end(), "text"), bare_texts.end());
}

TEST(RunCard, SizesFollowTheBodySize) {
    const markdown::ShapingFonts fonts(ui_edit::fonts());
    RunCardBody card("x", nullptr, run_card_style(28.0f));
    EXPECT_FLOAT_EQ(card.min_height(), 72.0f);
    EXPECT_GT(card.layout(40, fonts), 92.0f);  // a narrow card still lays its body out at width 1
    // Half open still shows the closed caret, and the body, cut to the half-open frame.
    test_support::RecordingSink half, more;
    card.paint_at(0, 0, {0, 0, 40, 400}, 0.5f, half);
    card.paint_at(0, 0, {0, 0, 40, 400}, 0.51f, more);
    EXPECT_EQ(half.icons(), std::vector<std::string>{"caret-right"});
    EXPECT_EQ(more.icons(), std::vector<std::string>{"caret-down"});
}

TEST(RunCard, CaretActsOnReleaseOverItAndTheHeaderTogglesAtOnce) {
    const markdown::ShapingFonts fonts(ui_edit::fonts());
    const hub::RunInfo run = failed_run();
    RunCardBody card("body", &run, run_card_style());
    card.layout(400, fonts);
    // The caret button spans x 370..394, y 6..30; the code ends 4 left of it.
    struct Step {
        hub::PointerKind kind;
        float x, y;
        Outcome expected;
    };
    const Step steps[] = {
        {hub::PointerKind::kMove, 380, 10, Outcome::kRedraw},    // hover
        {hub::PointerKind::kMove, 381, 11, Outcome::kNone},      // still hovered
        {hub::PointerKind::kPress, 380, 10, Outcome::kRedraw},
        {hub::PointerKind::kMove, 200, 10, Outcome::kRedraw},    // dragged off
        {hub::PointerKind::kRelease, 200, 10, Outcome::kRedraw},  // released outside: no toggle
        {hub::PointerKind::kMove, 380, 10, Outcome::kRedraw},
        {hub::PointerKind::kPress, 380, 10, Outcome::kRedraw},
        {hub::PointerKind::kRelease, 382, 12, Outcome::kToggle},
        {hub::PointerKind::kRelease, 382, 12, Outcome::kNone},   // nothing pressed
        {hub::PointerKind::kPress, 100, 20, Outcome::kToggle},   // the header row
        {hub::PointerKind::kPress, 363, 20, Outcome::kActivate},  // the code
        {hub::PointerKind::kPress, 100, 50, Outcome::kNone},     // below the header
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "x=" << step.x << " y=" << step.y);
        EXPECT_EQ(card.pointer(step.kind, step.x, step.y, 400), step.expected);
    }
}

}  // namespace
}  // namespace velmar::hub_pane

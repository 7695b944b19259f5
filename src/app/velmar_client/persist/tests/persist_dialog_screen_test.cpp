// The persistence host's question on screen: mirrored into the prompt, answered with Enter, and
// painted over a dimmed stage (compared with tests/golden/persist_unsaved_dialog.png;
// VELMAR_UPDATE_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include "app/velmar_client/persist/dialog_screen.hpp"
#include "app/velmar_client/persist/host_step.hpp"
#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/tests/persist_fake_stage.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/gl/glyph_scene.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::velmar_client {
namespace {

using ui_paint::testing_fonts::fonts;

// A mock host is driven by hand, with a clock that moves only when told and a fake stage, until it
// holds an edited dashboard. Each test then calls quit and one step, which puts the unsaved
// question up. From there DialogScreen stands between host and prompt: sync carries the host's
// open question into the prompt, and deliver carries the prompt's answer back. Neither side learns
// of a change on the other until one of these runs.
constexpr int kStageWidth = 560, kStageHeight = 320;
constexpr ui_paint::Rect kStage{0, 0, kStageWidth, kStageHeight};

// A host over the mock corpus with "d-1" open and edited, asked to quit: the unsaved question
// is on screen.
class DialogScreenTest : public testing::Test {
protected:
    // XDG_DATA_HOME already points at the temporary directory when the host opens, so data kept
    // under it stays out of the user's own. The constructor stops before quitting; the tests do
    // that.
    DialogScreenTest() : xdg_("XDG_DATA_HOME", data_.path().string()) {
        clock_.set_wall(std::chrono::system_clock::time_point(std::chrono::milliseconds(1'790'000'000'000)));
        PersistServices services;
        services.clock = &clock_;
        services.say = [this](std::string_view line) { lines_.emplace_back(line); };
        services.stage = &stage_;
        host_ = PersistHost::open_mock("TEST", std::move(services));
        step();
        host_->browser_request({BrowserRequest::Kind::kOpen, "d-1"});
        step();
        // The step above has carried out the open request, so the records now name the panel. With
        // no record panel_ would stay 0.
        for (const auto& [id, record] : host_->records()) panel_ = id;
        stage_.panel(panel_).retitle_first_tab("Exposure (net)");
        clock_.advance(std::chrono::milliseconds(300));
        step();
    }

    // One turn of the host. Panels the pass reports as gone are closed first, so reconcile_all
    // sees a stage without them. show_next_dialog comes last, so a question raised earlier in the
    // turn can be shown in the same turn.
    void step() {
        for (PanelId gone : run_persist_pass(*host_, stage_)) stage_.close(gone);
        host_->reconcile_all(stage_.stage(), false);
        host_->show_next_dialog();
    }

    // The order of these members matters. xdg_ is built from data_'s path, and host_ holds
    // pointers to clock_ and stage_ and a callback that writes lines_, so it is declared after
    // them and destroyed before them.
    test_support::TempDir data_;
    test_support::ScopedEnv xdg_;
    ManualClock clock_;
    testing_persist::FakeStage stage_;
    std::vector<std::string> lines_;
    std::unique_ptr<PersistHost> host_;
    PanelId panel_ = 0;
};

// The question as the viewer paints it: with the screen's texts, none before the first question.
void paint_screen(DialogScreen& screen, ui_paint::PaintSink& sink, const ui_paint::Theme& theme) {
    // The texts stay after the prompt closes, which lets the closing fade still be painted.
    if (DialogTexts* texts = screen.texts()) paint_dialog(sink, screen.prompt(), *texts, kStage, theme, fonts());
}

TEST_F(DialogScreenTest, EnterAnswersTheHostsQuestionWithItsDefaultAndTheNextOneFollows) {
    DialogScreen screen;
    ASSERT_TRUE(host_->quit(stage_.stage()));
    step();
    ASSERT_TRUE(host_->open_dialog());
    // sync returns true when it changed the prompt, by opening a question or closing one, and
    // false when both sides already agree.
    ASSERT_TRUE(screen.sync(*host_, fonts()));
    ASSERT_TRUE(screen.prompt().is_open());
    EXPECT_EQ(screen.prompt().spec()->title, host_->open_dialog()->prompt.title);
    EXPECT_FALSE(screen.sync(*host_, fonts())) << "the same question is not opened twice";

    // Read before the answer is delivered, because the host has no open dialog afterwards to read
    // it from.
    const DialogAnswer expected = host_->open_dialog()->buttons[host_->open_dialog()->prompt.default_index].answer;
    EXPECT_EQ(expected, DialogAnswer::kSaveVersion) << "quitting with an edited own dashboard saves it on Enter";
    ASSERT_TRUE(screen.prompt().confirm());
    ASSERT_TRUE(screen.deliver(*host_));
    EXPECT_FALSE(screen.prompt().is_open());
    EXPECT_FALSE(host_->open_dialog());
    EXPECT_FALSE(screen.deliver(*host_)) << "one answer, delivered once";
    // No step has run since the delivery, so the job that writes the save is still in the list.
    EXPECT_TRUE(std::any_of(host_->pending_jobs().begin(), host_->pending_jobs().end(),
                            [](const PendingJob& job) { return job.writes(); }))
        << "the save is in flight";
}

TEST_F(DialogScreenTest, APromptWhoseQuestionTheHostDroppedClosesAndFadesToNothing) {
    DialogScreen screen;
    test_support::RecordingSink idle;
    paint_screen(screen, idle, ui_paint::Theme::light());
    EXPECT_TRUE(idle.ops.empty()) << "nothing is painted before a question";

    ASSERT_TRUE(host_->quit(stage_.stage()));
    step();
    ASSERT_TRUE(screen.sync(*host_, fonts()));
    screen.prompt().tick(1.0f);
    test_support::RecordingSink shown;
    paint_screen(screen, shown, ui_paint::Theme::light());
    ASSERT_FALSE(shown.ops.empty());
    const auto& backdrop = shown.ops.front();
    EXPECT_EQ(backdrop.kind, test_support::PaintOp::Kind::kFillRect);
    EXPECT_EQ(backdrop.rect.width, kStage.width);
    EXPECT_EQ(backdrop.rect.height, kStage.height);
    EXPECT_FLOAT_EQ(backdrop.colour.a, DialogScreen::kBackdropAlpha);

    // This drops the question on the host's side only; the prompt stays open until the next sync.
    host_->abort_flow("a test");
    ASSERT_FALSE(host_->open_dialog());
    ASSERT_TRUE(screen.sync(*host_, fonts()));
    EXPECT_FALSE(screen.prompt().is_open());
    // A short tick leaves the fade partly run: the backdrop is weaker than its full alpha but not
    // yet gone.
    screen.prompt().tick(0.02f);
    test_support::RecordingSink fading;
    paint_screen(screen, fading, ui_paint::Theme::light());
    ASSERT_FALSE(fading.ops.empty()) << "the closing fade still paints";
    EXPECT_LT(fading.ops.front().colour.a, DialogScreen::kBackdropAlpha);
    screen.prompt().tick(1.0f);
    test_support::RecordingSink faded;
    paint_screen(screen, faded, ui_paint::Theme::light());
    EXPECT_TRUE(faded.ops.empty()) << "a faded prompt paints no backdrop either";
}

TEST_F(DialogScreenTest, TheUnsavedQuestionOverTheStageMatchesItsGolden) {
    auto scene = gl_test::GlyphScene::create("persist-dialog", kStageWidth, kStageHeight, fonts());
    ASSERT_TRUE(scene) << scene.error();
    ASSERT_TRUE(host_->quit(stage_.stage()));
    step();
    DialogScreen screen;
    // Set before sync opens the prompt, so it appears in its final look and the picture needs no
    // tick.
    screen.prompt().animate = false;
    ASSERT_TRUE(screen.sync(*host_, fonts()));
    const auto icons = ui_icons::IconSet::build();
    const ui_paint::Theme theme = ui_paint::Theme::light();
    ui_paint::Painter painter;
    ui_paint::Records records;
    ui_paint::PainterSink sink(painter, records, icons, {0, 0}, kStage);
    sink.fill_rect({24, 24, 240, 120}, ui_paint::from_linear(theme.accent));  // something of the stage under the backdrop
    paint_screen(screen, sink, theme);
    (*scene)->expect_matches_golden(painter, records, theme.clear, "persist_unsaved_dialog.png");
}

}  // namespace
}  // namespace velmar::velmar_client

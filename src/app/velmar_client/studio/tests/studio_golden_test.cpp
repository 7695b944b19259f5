// The Studio's four sections in the deck's page, drawn on SDL's offscreen driver and compared with
// their images under tests/golden (VELMAR_UPDATE_GOLDEN=1 rewrites them): the header with the
// section tabs over Define's explorer of the built-in catalogue, Wire's offline feeds, Run's
// selected agent and Data's result grid; and Wire's "New subscription…" form with its channel
// list open, in the deck's three layers.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "app/velmar_client/studio/studio_host.hpp"
#include "explorer/catalogue/documents.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "platform/event_loop.hpp"
#include "tests/support/gl/glyph_scene.hpp"

namespace velmar::velmar_client {
namespace {

using ui_paint::testing_fonts::fonts;

constexpr int kStudioGoldenWidth = 1280, kStudioGoldenHeight = 720;
constexpr HeaderMetrics kStudioGoldenHeader{{48.0f, 28.0f, 16.0f, 22.0f, 0.0f}};  // the title bar's own defaults

const ui_icons::IconSet& studio_golden_icons() {
    static const ui_icons::IconSet icons = ui_icons::IconSet::build();
    return icons;
}

class StudioGolden : public testing::Test {
protected:
    void SetUp() override {
        StudioServices services;
        services.now_ms = [this] { return now_ms_; };
        services.say = [](std::string_view) {};
        studio_ = std::make_unique<StudioHost>([] { return ui_paint::Theme::light_palette(); }, std::move(services));
        studio_->layout(kStudioGoldenWidth, kStudioGoldenHeight, kStudioGoldenHeader, fonts());
    }
    // Frames until the models and the motion settle, a clock step apart.
    void settle(int frames = 12) {
        for (int frame = 0; frame < frames; ++frame) {
            now_ms_ += 1500;
            studio_->tick(0.25f);
            paint_into(nullptr);
        }
    }
    void paint_into(ui_paint::PaintSink* target) {
        ui_paint::Painter painter;
        ui_paint::Records records;
        ui_paint::PainterSink sink(painter, records, studio_golden_icons(), {0, 0}, host_);
        studio_->paint(target ? *target : sink, host_, 1.0f, fonts());
        studio_->paint_overlay(target ? *target : sink, host_, 1.0f, fonts());
        studio_->paint_popups(target ? *target : sink, host_, 1.0f, fonts());
    }
    // The body, the overlay and the pop-ups each in a layer of their own, as the deck draws them:
    // a layer's fills go under its own text only.
    void compare_layers(const char* png) {
        auto scene = gl_test::GlyphScene::create("studio", kStudioGoldenWidth, kStudioGoldenHeight, fonts());
        ASSERT_TRUE(scene) << scene.error();
        struct Pass {
            ui_paint::Painter painter;
            ui_paint::Records records;
        };
        std::array<Pass, 3> passes;
        for (std::size_t index = 0; index < passes.size(); ++index) {
            ui_paint::PainterSink sink(passes[index].painter, passes[index].records, studio_golden_icons(), {0, 0}, host_);
            if (index == 0) studio_->paint(sink, host_, 1.0f, fonts());
            if (index == 1) studio_->paint_overlay(sink, host_, 1.0f, fonts());
            if (index == 2) studio_->paint_popups(sink, host_, 1.0f, fonts());
        }
        std::vector<gl_test::GlyphScene::Layer> layers;
        for (const Pass& pass : passes) layers.push_back({&pass.painter, &pass.records});
        (*scene)->expect_matches_golden(layers, ui_paint::Theme::light().clear, png);
    }
    void compare(const char* png) {
        auto scene = gl_test::GlyphScene::create("studio", kStudioGoldenWidth, kStudioGoldenHeight, fonts());
        ASSERT_TRUE(scene) << scene.error();
        ui_paint::Painter painter;
        ui_paint::Records records;
        ui_paint::PainterSink sink(painter, records, studio_golden_icons(), {0, 0}, host_);
        paint_into(&sink);
        (*scene)->expect_matches_golden(painter, records, ui_paint::Theme::light().clear, png);
    }
    void click(ui_paint::Point at) {
        studio_->pointer_move(at, fonts());
        studio_->press(at, fonts());
        studio_->release(at, fonts());
    }
    void open(StudioSection section) {
        const auto& rect = studio_->studio().tabs()[static_cast<std::size_t>(section)].button.rect;
        click({rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f});
        ASSERT_EQ(studio_->studio().current(), section);
    }

    std::uint64_t now_ms_ = 1'765'000'000'000;  // a fixed day
    ui_paint::Rect host_{0.0f, 0.0f, kStudioGoldenWidth, kStudioGoldenHeight};
    std::unique_ptr<StudioHost> studio_;
};

TEST_F(StudioGolden, DefineShowsTheCatalogueExplorer) {
    settle();
    // A knowledge document of the catalogue, whose Markdown preview the Studio draws.
    DefineSection& define = studio_->studio().define();
    std::optional<std::string> document;
    for (const explorer::ExplorerNode& node : define.explorer().model().nodes())
        if (!document && define.config().kind_spec(node.kind).payload == explorer::PayloadKind::kMarkdown &&
            catalogue::glossary_document(node.id))
            document = node.id;
    ASSERT_TRUE(document);
    studio_->services().links->push(studio_link::OpenInDefine{*document});
    settle();
    studio_->pointer_move({-100, -100}, fonts());
    compare("studio_define.png");
}

TEST_F(StudioGolden, WireShowsTheOfflineFeeds) {
    open(StudioSection::kWire);
    settle();
    studio_->pointer_move({-100, -100}, fonts());
    compare("studio_wire.png");
}

// The form's open channel list is drawn over the form's own labels and fields, not under them.
TEST_F(StudioGolden, WireFormsOpenListCoversTheFormText) {
    open(StudioSection::kWire);
    settle();
    wire_pane::WirePane& pane = studio_->studio().wire().pane;
    const ui_paint::Rect button = pane.subscription_button();
    click({button.x + button.width / 2.0f, button.y + button.height / 2.0f});
    settle();
    ASSERT_TRUE(pane.form().is_open());
    const ui_paint::Rect box = pane.form().channel_box();
    click({box.x + box.width / 2.0f, box.y + box.height / 2.0f});
    settle();
    ASSERT_FALSE(ui_paint::is_empty(pane.form().open_list()));
    studio_->pointer_move({-100, -100}, fonts());
    compare_layers("studio_wire_form_list.png");
}

TEST_F(StudioGolden, RunShowsTheSelectedAgent) {
    open(StudioSection::kRun);
    runsection_apply(studio_->studio().run(), *studio_->services().outbox, {agents_pane::AgentsPaneAction::Select{"session:1"}});
    settle(16);
    studio_->pointer_move({-100, -100}, fonts());
    settle(2);
    compare("studio_run.png");
}

TEST_F(StudioGolden, DataShowsAResultGrid) {
    open(StudioSection::kData);
    settle();
    DataSection& data = studio_->studio().data();
    ASSERT_TRUE(data.workspace().current_tab());
    // Typed and run as the user would: the editor holds the query the grid answers.
    const ui_paint::Rect editor = data.pane.control_rect(sql_pane::Control::kEditor);
    click({editor.x + 40.0f, editor.y + 20.0f});
    const auto key = [&](std::string name, std::uint32_t modifiers = 0) {
        platform::Event event;
        event.kind = platform::EventKind::kKey;
        event.flag = true;
        event.text = std::move(name);
        event.modifiers = modifiers;
        studio_->key(event, fonts());
    };
    key("A", platform::kModControl);
    platform::Event typed;
    typed.kind = platform::EventKind::kText;
    typed.text = "SELECT id, name, email, team\nFROM person\nORDER BY team, name";
    studio_->key(typed, fonts());
    key("Return", platform::kModControl);
    settle();
    studio_->pointer_move({-100, -100}, fonts());
    ASSERT_TRUE(data.pane.table_shown()) << data.pane.status_text();
    compare("studio_data.png");
}

}  // namespace
}  // namespace velmar::velmar_client

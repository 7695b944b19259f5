#include <cstring>

#include <gtest/gtest.h>

#include <sstream>

#include "dashboard/dashboard/records/record_raster.hpp"
#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_view {
namespace {

using fakes::FakeSurface;
using ui_paint::testing_fonts::fonts;

struct SceneTest : ::testing::Test {
    Stage stage{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), fonts()};
    std::ostringstream lines;
    dashboard::SceneChangeTest gate;
    SceneTest() {
        stage.flat_records = true;  // the renderer shows flat records, as the application reports
        for (int count = 0; count < 3; ++count) {
            Panel panel = fakes::fake_panel();
            stage.add_panel(fonts(), std::move(panel));
            stage.panel_kits().back().forced = true;  // whatever the ring's pose, every panel may repaint
        }
    }
    dashboard::Scene next() {
        const ViewerFrame frame = stage.frame({0, 0, 1280, 800}, 1.0f, lines);
        return stage.scene(frame, 7, {1280, 800}, 1.0f);
    }
};

TEST_F(SceneTest, AnUnchangedStagePublishesNothingNew) {
    const dashboard::Scene first = next();
    EXPECT_TRUE(gate.should_publish(first, false));
    ASSERT_EQ(first.panels.size(), 3u);
    EXPECT_EQ(first.motion.poses.size(), 3u);
    EXPECT_TRUE(first.panels[0].content_raster);
    EXPECT_EQ(first.label_rasters.size(), 10u);
    EXPECT_FALSE(first.label_rasters[1].raster);
    EXPECT_EQ(first.look.render_host, 7u);

    EXPECT_FALSE(gate.should_publish(next(), false));
    stage.panels()[1].dirty = true;  // recorded again: a new record, a new raster
    const dashboard::Scene changed = next();
    EXPECT_TRUE(gate.should_publish(changed, false));
    const auto* raster = dynamic_cast<const RecordRaster*>(changed.panels[1].content_raster.content());
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->record(), stage.panel_kits()[1].layers[0].cut_geometry);
}

// A window not yet on screen stands under an opaque veil: its scene leaves the ring out (its
// raster would be covered whole) until the first picture lifts the veil.
TEST_F(SceneTest, TheRingStaysOutOfTheScenesUnderTheVeilOfAWindowNotYetShown) {
    stage.start_fade_in();
    const dashboard::Scene veiled = next();
    EXPECT_TRUE(veiled.panels.empty());
    EXPECT_TRUE(stage.panel_kits()[0].has_records) << "the panels are recorded all the same, ready for the fade";
    EXPECT_FALSE(veiled.motion.birth.present()) << "a veil held still is no motion";

    ASSERT_TRUE(stage.window_shown());
    const dashboard::Scene lifting = next();
    ASSERT_EQ(lifting.panels.size(), 3u);
    EXPECT_TRUE(lifting.panels[0].content_raster);
    EXPECT_TRUE(lifting.motion.birth.present());
    EXPECT_TRUE(stage.opening());
}

TEST_F(SceneTest, EachPanelCarriesItsPillAndAHoveredLabelRecordsItsCloseCellAnew) {
    const dashboard::Scene first = next();
    const dashboard::ViewerMetrics& m = stage.viewer().metrics;
    ASSERT_TRUE(first.panels[0].band_rasters) << "plate, title and close cell";
    const auto records = [](const dashboard::ScenePanel& panel, std::size_t slot) {
        return dashboard::record_of((*panel.band_rasters)[slot]);
    };
    const float width = first.panels[0].label_width;
    EXPECT_GE(width, 2.0f * m.caption_pad);
    EXPECT_LE(width, m.caption_max_width);
    EXPECT_FLOAT_EQ(records(first.panels[0], 0)->content_width, width);
    EXPECT_FLOAT_EQ(records(first.panels[0], 0)->content_height, 2.0f * m.caption_pad_y + m.caption_line);
    EXPECT_FLOAT_EQ(records(first.panels[0], 2)->content_width, m.caption_icon_size);
    EXPECT_TRUE(first.panels[0].preview_raster) << "the header band's title travels on its own";
    EXPECT_EQ(first.look.panel_metrics, dashboard::label_metrics(m));
    // Each panel carries its surface's spacing unit, gap and text colour.
    const docking::DockStyle& style = stage.panels()[0].surface->look().dock;
    float unit = 0.0f, gap = 0.0f;
    std::uint32_t colour = 0;
    std::memcpy(&unit, first.panels[0].look.data(), 4);
    std::memcpy(&gap, first.panels[0].look.data() + 4, 4);
    std::memcpy(&colour, first.panels[0].look.data() + 8, 4);
    EXPECT_EQ(unit, style.pad);
    EXPECT_EQ(gap, style.metrics[2]);
    EXPECT_EQ(colour, style.packed_colour);

    // The pointer on the hovered panel's label: its close cell is recorded with the hover fill.
    const std::optional<std::size_t> front = stage.hit_panel(640.0f, 424.0f);
    ASSERT_TRUE(front);
    stage.pointer_moved(640.0f, 424.0f, fonts());
    PreviewLabel& label = stage.preview_labels()[*front];  // risen, as a moment later
    label.emphasis.from = label.emphasis.to = label.selection.from = label.selection.to = 1.0f;
    const dashboard::LabelPlacement at = stage.label_geometry(stage.camera(), *front, 1.0f);
    ASSERT_TRUE(at.visible);
    stage.pointer_moved(at.left + 4.0f, at.top + at.height / 2.0f, fonts());
    ASSERT_EQ(stage.hovered_panel, front) << "the hover holds over the panel's label";
    const dashboard::Scene hovered = next();
    EXPECT_NE(records(hovered.panels[*front], 2), records(first.panels[*front], 2));
    EXPECT_GT(records(hovered.panels[*front], 2)->over_rects.size(), records(first.panels[*front], 2)->over_rects.size())
        << "the fill under the icon";
    EXPECT_EQ(records(hovered.panels[*front], 0), records(first.panels[*front], 0)) << "the plate stays";
}

// A clock's minute repaints the top bar alone: the ring's pills keep their records, so a still
// ring's next frame differs only in the window layer; a new theme records them again.
TEST_F(SceneTest, AClockMinuteKeepsThePillsAndANewThemeRecordsThemAgain) {
    const auto pills = [](const dashboard::Scene& scene) {
        std::vector<std::shared_ptr<const Retained>> out;
        for (const dashboard::ScenePanel& panel : scene.panels)
            for (const dashboard::RasterHandle& raster : *panel.band_rasters) out.push_back(dashboard::record_of(raster));
        return out;
    };
    const dashboard::Scene first = next();
    EXPECT_TRUE(gate.should_publish(first, false));
    ASSERT_TRUE(first.panels[0].band_rasters);

    ASSERT_TRUE(stage.set_market_clocks({{"09:01", "Tokyo", "Tokyo", "TYO", false}}));
    const dashboard::Scene minute = next();
    EXPECT_TRUE(gate.should_publish(minute, false)) << "the top bar changed";
    EXPECT_EQ(pills(minute), pills(first));

    stage.set_theme(1);
    const dashboard::Scene themed = next();
    const auto before = pills(first), after = pills(themed);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t index = 0; index < after.size(); ++index) EXPECT_NE(after[index], before[index]) << index;
}

// A rename writes that panel's band and pill title again; the others keep theirs, and a frame
// with nothing new writes none.
TEST_F(SceneTest, ARenameWritesOnlyThatPanelsBandAndPill) {
    const auto written = [](const dashboard::Scene& scene) {
        std::vector<std::pair<const Retained*, std::uint64_t>> out;
        for (const dashboard::ScenePanel& panel : scene.panels) {
            for (const dashboard::RasterHandle* raster : {&panel.preview_raster, &(*panel.band_rasters)[1]}) {
                const auto record = dashboard::record_of(*raster);
                out.emplace_back(record.get(), record ? record->generation : 0);
            }
        }
        return out;
    };
    const auto first = written(next());
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(written(next()), first);
    ASSERT_TRUE(stage.set_caption(1, "Renamed"));
    const auto renamed = written(next());
    ASSERT_EQ(renamed.size(), first.size());
    for (std::size_t entry = 0; entry < first.size(); ++entry)
        EXPECT_EQ(renamed[entry] != first[entry], entry / 2 == 1) << "panel " << entry / 2 << (entry % 2 ? " pill" : " band");
}

// Once the renderer has let go of a published scene, a new theme or caption is written into the
// pills' and the band's own records; records a scene still holds are never written.
TEST_F(SceneTest, PillsAndBandsAreRewrittenInPlaceOnceTheRendererLetsGo) {
    struct Seen {
        const Retained* plate;
        const Retained* band;
        std::uint64_t plate_generation, band_generation;
    };
    const auto seen = [](const dashboard::Scene& scene) {
        const auto plate = dashboard::record_of((*scene.panels[0].band_rasters)[0]);
        const auto band = dashboard::record_of(scene.panels[0].preview_raster);
        return Seen{plate.get(), band.get(), plate->generation, band->generation};
    };
    const Seen first = seen(next());  // the scene is dropped: the renderer let go
    stage.set_theme(1);
    ASSERT_TRUE(stage.set_caption(0, "Renamed"));
    const dashboard::Scene held = next();
    const Seen rewritten = seen(held);
    EXPECT_EQ(rewritten.plate, first.plate);
    EXPECT_GT(rewritten.plate_generation, first.plate_generation);
    EXPECT_EQ(rewritten.band, first.band);
    EXPECT_GT(rewritten.band_generation, first.band_generation);

    stage.set_theme(0);
    ASSERT_TRUE(stage.set_caption(0, "Renamed again"));
    const Seen fresh = seen(next());
    EXPECT_NE(fresh.plate, rewritten.plate) << "the held scene's plate is left as it is";
    EXPECT_NE(fresh.band, rewritten.band);
    EXPECT_EQ(seen(held).band_generation, rewritten.band_generation);
}

// The band's bar is the renderer's quad in the card colour: its record holds the caption alone,
// in the first panel's caption colour, and a theme by itself writes it again.
TEST_F(SceneTest, TheBandTitleTakesTheThemesCaptionColour) {
    ASSERT_TRUE(stage.set_caption(0, "Risk"));
    std::uint64_t generation = 0;
    for (const std::uint64_t theme : {1u, 0u}) {
        SCOPED_TRACE(theme);
        stage.set_theme(theme);
        const dashboard::Scene scene = next();
        const auto band = dashboard::record_of(scene.panels[0].preview_raster);
        ASSERT_TRUE(band);
        EXPECT_GT(band->generation, generation);
        generation = band->generation;
        EXPECT_TRUE(band->opaque_rects.empty() && band->over_rects.empty()) << "no bar of its own";
        ASSERT_FALSE(band->glyphs.empty());
        const std::uint32_t caption = stage.panels()[0].surface->look().dock.packed_colour;
        for (const dashboard::GlyphOp& glyph : band->glyphs) EXPECT_EQ(glyph.colour, caption);
    }
}

TEST_F(SceneTest, ADockedDashboardIsAFlatScene) {
    stage.viewer().selected = 2;
    stage.viewer().docked = true;
    stage.viewer().zoom().blend = dashboard::Blend::at_rest(1.0f);
    const dashboard::Scene scene = next();
    EXPECT_EQ(scene.kind, dashboard::SceneKind::kFlat);
    EXPECT_EQ(scene.flat_panel_id, stage.panels()[2].id);
    EXPECT_TRUE(scene.surface.surface);
}

// A repainted page is published though nothing else on the stage moves (a caret's pressed look,
// the last pixels of a fold); a page left as it was publishes nothing new.
TEST_F(SceneTest, ADockedPageIsPublishedWhenRepaintedAndOnlyThen) {
    stage.viewer().selected = 2;
    stage.viewer().docked = true;
    stage.viewer().zoom().blend = dashboard::Blend::at_rest(1.0f);
    for (PanelKit& kit : stage.panel_kits()) kit.forced = false;
    const dashboard::Scene first = next();
    ASSERT_EQ(first.kind, dashboard::SceneKind::kFlat);
    EXPECT_TRUE(gate.should_publish(first, false));
    EXPECT_FALSE(gate.should_publish(next(), false));

    stage.panels()[2].dirty = true;
    const dashboard::Scene repainted = next();
    EXPECT_NE(repainted.surface.surface.identity(), first.surface.surface.identity());
    EXPECT_TRUE(gate.should_publish(repainted, false));
    EXPECT_FALSE(gate.should_publish(next(), false));
}

}  // namespace
}  // namespace velmar::dashboard_view

namespace velmar::dashboard_view {
namespace {

// The grain follows the stage's brightness, and the two packed colours reach the renderer with
// red and blue swapped: the caption text (the panels' dock highlight word) and the ink.
TEST_F(SceneTest, TheLookCarriesGrainAndPackedColoursForEachTheme) {
    struct Case {
        std::uint64_t theme;
        float first_grain;
    };
    for (const Case& c : {Case{1, 0.00026154373f}, Case{2, 0.00026154373f}, Case{0, 0.04145189f}}) {
        stage.set_theme(c.theme);
        const dashboard::Scene scene = next();
        EXPECT_EQ(scene.look.grain[0], c.first_grain) << c.theme;
        EXPECT_EQ(scene.look.grain[3], 1.0f) << c.theme;
    }
    // The light theme: caption text #0E1116, ink #1C2027.
    const dashboard::Scene light = next();
    EXPECT_EQ(light.look.packed_colours[0], 0xFF16110Eu);
    EXPECT_EQ(light.look.packed_colours[1], 0xFF27201Cu);
}

TEST(StageConstruction, OneEmptyDockedPanelPerCaption) {
    const docking::PanelFactory factory = [](std::uint64_t, const docking::DockStyle&) { return nullptr; };
    Stage none(fonts(), {}, dashboard::ViewerMetrics{}, factory, ViewerSettings{}, std::make_shared<RetainedPool>());
    EXPECT_TRUE(none.panels().empty());
    EXPECT_EQ(none.viewer().view_mode(none.viewer().now_ms()), dashboard::kModeEmpty);
    EXPECT_FALSE(none.viewer().arrangement->is_grid());

    const std::string captions[] = {"Sales", "Ops"};
    Stage two(fonts(), captions, dashboard::ViewerMetrics{}, factory, ViewerSettings{}, std::make_shared<RetainedPool>());
    ASSERT_EQ(two.panels().size(), 2u);
    EXPECT_EQ(two.panel_kits().size(), 2u);
    EXPECT_EQ(two.panels()[1].id, two.panels()[0].id + 1);
    EXPECT_EQ(two.panels()[1].caption, "Ops");
    EXPECT_TRUE(two.panels()[0].dirty);
    EXPECT_TRUE(two.panels()[0].surface->is_empty());
    EXPECT_GT(two.panel_kits()[0].caption_width, 0.0f);
}

}  // namespace
}  // namespace velmar::dashboard_view

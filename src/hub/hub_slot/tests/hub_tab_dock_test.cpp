// The hub tab inside a dock: its pop-ups leave the content pass for the dock's overlay pass, over
// every pane, and both passes fade with the panel.
#include <gtest/gtest.h>

#include <algorithm>

#include "hub/hub_slot/hub_paint.hpp"
#include "hub/hub_slot/hub_tab.hpp"
#include "paint/ui_paint/forwarding_sink.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/docking/dock.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"

namespace velmar::hub_slot {
namespace {

// The alpha of the strongest mention row text ("@" and a name; the composer holds a lone "@")
// among the runs, or none when no row is there.
std::optional<std::uint32_t> mention_alpha(const ui_paint::Records& records) {
    std::optional<std::uint32_t> alpha;
    for (const ui_paint::TextRun& run : records.text_runs) {
        if (run.buffer == nullptr || run.buffer->text().size() < 2 || !run.buffer->text().starts_with("@")) continue;
        alpha = std::max(alpha.value_or(0), run.colour >> 24);
    }
    return alpha;
}

class HubTabInDock : public ::testing::Test {
protected:
    void SetUp() override {
        auto icons = std::make_shared<test_support::SquareIcons>();
        services_ = tabpane::PaneServices{
            [this, icons](tabpane::FontSystem&, const tabpane::TabStyle&) {
                auto made = std::make_unique<HubTab>(slot_, "hub-d", icons);
                tab_ = made.get();
                return tabpane::Tab{"Hub", std::move(made)};
            },
            [](const docking::DockStyle& dock) { return tabpane::TabStyle::derive(dock, tabpane::tab_size_preset(1, true)); },
            tabpane::client_header_actions(), icons};
        dock_.set_viewport({0, 0, 1000, 700});
        auto panel = std::make_unique<tabpane::TabPane>(1, services_, true, dock_.style(), fonts_);
        ASSERT_TRUE(dock_.insert(std::move(panel), 0, std::nullopt).has_value());
        ASSERT_NE(tab_, nullptr);
    }

    struct Frame {
        ui_paint::Painter content, overlay;
        ui_paint::Records content_records, overlay_records;
    };
    void paint(Frame& frame) {
        dock_.paint(frame.content, frame.content_records, fonts_);
        dock_.overlays(0, &frame.overlay, &frame.overlay_records);
    }

    platform::FontSystem& fonts_ = ui_paint::testing_fonts::fonts();
    HubSlot slot_ = HubSlot::new_mock();
    HubTab* tab_ = nullptr;
    tabpane::PaneServices services_;
    docking::Dock dock_{nullptr};
};

TEST_F(HubTabInDock, ItsMentionListFloatsInTheOverlayPassAndFadesWithThePanel) {
    dock_.tick(0.05f);  // the new panel is still fading in
    Frame first;
    paint(first);
    tab_->set_key_focus(true);
    ASSERT_TRUE(tab_->key(tabpane::KeyEvent{0, "@", 0}, fonts_));
    Frame fading;
    paint(fading);
    ASSERT_TRUE(tab_->core().pane().mentions().open());
    EXPECT_FALSE(mention_alpha(fading.content_records)) << "the list is not painted with (and cut to) the tab";
    const std::optional<std::uint32_t> faded = mention_alpha(fading.overlay_records);
    ASSERT_TRUE(faded);
    EXPECT_FALSE(fading.overlay.vertices.empty()) << "the list's frame is on the overlay layer";

    for (int step = 0; step < 40; ++step) dock_.tick(0.1f);
    Frame settled;
    paint(settled);
    const std::optional<std::uint32_t> full = mention_alpha(settled.overlay_records);
    ASSERT_TRUE(full);
    EXPECT_LT(*faded, *full);
    // The pane's own texts take the panel's fade too.
    const auto strongest_text = [](const ui_paint::Records& records) {
        std::uint32_t most = 0;
        for (const ui_paint::TextRun& run : records.text_runs) most = std::max(most, run.colour >> 24);
        return most;
    };
    EXPECT_LT(strongest_text(fading.content_records), strongest_text(settled.content_records));
    EXPECT_EQ(settled.overlay.opacity, 1.0f) << "the layer's own opacity comes back";
}

// A sink that notes, at each text the pane draws through it, what the painter sink under it holds.
class NotingSink final : public ui_paint::ForwardingSink {
public:
    explicit NotingSink(ui_paint::PainterSink& base) : ForwardingSink(base), base_(base) {}
    void text(const ui_paint::TextBuffer& buffer, float x, float y, const ui_paint::Rect& clip, ui_paint::Rgba colour) override {
        glyphs_set = glyphs_set || base_.glyph_delegate != nullptr;
        snapped = snapped || base_.snap_fills;
        ForwardingSink::text(buffer, x, y, clip, colour);
    }
    bool glyphs_set = false, snapped = false;

private:
    ui_paint::PainterSink& base_;
};

TEST(HubPaint, IntoAHostsSinkThePaneDrawsWithItsGlyphsAndTheSinkIsGivenBack) {
    HubCore core(HubSlot::new_mock());
    core.pane().layout({0, 0, 600, 400}, ui_paint::testing_fonts::fonts(), 2.0f);
    ui_paint::Painter painter;
    ui_paint::Records records;
    const test_support::SquareIcons icons;
    ui_paint::PainterSink sink(painter, records, icons, {10, 20}, {10, 20, 600, 400});
    NotingSink noting(sink);

    hub_paint(core, sink, 0.5f, 2.0f, &noting);
    EXPECT_FALSE(records.text_runs.empty()) << "the pane painted through the host's sink";
    EXPECT_TRUE(noting.glyphs_set);
    EXPECT_TRUE(noting.snapped);
    for (const ui_paint::TextRun& run : records.text_runs) EXPECT_LE(run.colour >> 24, 128u);
    EXPECT_EQ(sink.glyph_delegate, nullptr);
    EXPECT_FALSE(sink.snap_fills);
    EXPECT_FALSE(sink.density);
    EXPECT_EQ(sink.opacity, 1.0f);
    EXPECT_EQ(painter.opacity, 1.0f);

    records.clear();
    hub_paint(core, sink, 0.0f);
    EXPECT_TRUE(records.text_runs.empty()) << "nothing shows at no opacity";
}

TEST(HubPaint, AnOpacityIsPassedWithWhetherAnythingShows) {
    EXPECT_EQ(pane_opacity(std::nullopt), std::nullopt);
    EXPECT_EQ(pane_opacity(0.0f), (PaneOpacity{0.0f, false}));
    EXPECT_EQ(pane_opacity(0.4f), (PaneOpacity{0.4f, true}));
}

}  // namespace
}  // namespace velmar::hub_slot

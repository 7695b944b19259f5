// A double click on a navigator row of the Define section, through the Studio's own input path:
// the second quick press opens the row's menu, and a click on one of its items runs that verb.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/velmar_client/studio/studio_host.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::velmar_client {
namespace {

using ui_paint::Point;
using ui_paint::testing_fonts::fonts;

constexpr HeaderMetrics kHeader{{48.0f, 0.0f, 16.0f, 22.0f, 0.0f}};

struct DefineRig {
    std::uint64_t now = 1'765'000'000'000;
    std::vector<std::string> said;
    std::unique_ptr<StudioHost> studio;

    DefineRig() {
        StudioServices services;
        services.now_ms = [this] { return now; };
        services.say = [this](std::string_view line) { said.emplace_back(line); };
        studio = std::make_unique<StudioHost>([] { return ui_paint::Theme::light_palette(); }, std::move(services));
        studio->layout(1200.0f, 700.0f, kHeader, fonts());
        // The navigator's rows are prepared over a few frames.
        for (int frame = 0; frame < 200 && !explorer().navigator().first_asset_rect(); ++frame) paint();
    }
    void paint() {
        test_support::RecordingSink sink;
        studio->paint(sink, {0, 0, 1200, 700}, 1.0f, fonts());
    }
    const explorer_view::Explorer& explorer() { return studio->studio().define().explorer(); }
    void click(Point at) {
        studio->pointer_move(at, fonts());
        studio->press(at, fonts());
        studio->release(at, fonts());
        paint();
    }
    Point first_row() {
        const auto rect = explorer().navigator().first_asset_rect();
        EXPECT_TRUE(rect);
        return rect ? Point{rect->x + 20.0f, rect->y + rect->height / 2.0f} : Point{};
    }
};

// Which second presses count as the second half of a double click.
TEST(DefineRowMenu, OnlyAQuickSecondPressNearTheFirstOpensTheRowMenu) {
    const struct {
        std::uint64_t later_ms;
        float dx, dy;
        bool opens;
        const char* what;
    } cases[] = {
        {120, 0, 0, true, "quick, same spot"},
        {399, 3, -3, true, "at the limits"},
        {400, 0, 0, false, "too slow"},
        {120, 4, 0, false, "too far across"},
        {120, 0, 4, false, "too far down"},
    };
    for (const auto& c : cases) {
        DefineRig rig;
        const Point at = rig.first_row();
        rig.click(at);
        EXPECT_FALSE(rig.explorer().menu().open) << c.what << ": one click opens nothing";
        rig.now += c.later_ms;
        rig.click({at.x + c.dx, at.y + c.dy});
        EXPECT_EQ(rig.explorer().menu().open, c.opens) << c.what;
    }
}

TEST(DefineRowMenu, TheMenuNamesTheRowAndItsItemsRunTheirVerbs) {
    DefineRig rig;
    const Point at = rig.first_row();
    rig.click(at);
    rig.now += 100;
    rig.click(at);
    ASSERT_TRUE(rig.explorer().menu().open);
    const auto& context = rig.explorer().menu_context();
    ASSERT_TRUE(context);
    const auto* row = std::get_if<explorer_view::AssetRowMenu>(&*context);
    ASSERT_NE(row, nullptr) << "an asset row's menu";
    const std::string asset = row->id;
    EXPECT_EQ(rig.explorer().focused(), asset) << "the presses focused the same row";

    // The release of the opening press chose nothing; a click on an item chooses it.
    const auto& menu = rig.explorer().menu();
    std::optional<std::size_t> share;
    for (std::size_t index = 0; index < menu.items.size(); ++index)
        if (menu.items[index].id == "share") share = index;
    ASSERT_TRUE(share) << "an asset row offers Share";
    const ui_paint::Rect item = menu.item_rect(*share, rig.explorer().menu_metrics(), {0, 0, 1200, 700});
    rig.said.clear();
    rig.now += 1000;
    rig.click({item.x + item.width / 2.0f, item.y + item.height / 2.0f});
    EXPECT_FALSE(rig.explorer().menu().open) << "choosing closes the menu";
    ASSERT_EQ(rig.said.size(), 1u);
    EXPECT_NE(rig.said[0].find("share on \"" + asset + "\""), std::string::npos) << rig.said[0];

    // A press that only closes a menu starts no pair: the row press right after it is a first one.
    rig.click(at);
    rig.now += 100;
    rig.click(at);
    ASSERT_TRUE(rig.explorer().menu().open);
    rig.now += 1000;
    rig.click({1190.0f, 690.0f});
    ASSERT_FALSE(rig.explorer().menu().open);
    rig.now += 100;
    rig.click(at);
    EXPECT_FALSE(rig.explorer().menu().open);
    rig.now += 100;
    rig.click(at);
    EXPECT_TRUE(rig.explorer().menu().open);
}

}  // namespace
}  // namespace velmar::velmar_client

namespace velmar::velmar_client {
namespace {

// With the filter holding the keys, an ordinary move (no button held) is the field's: the Studio
// hands it to the explorer's move step, which owes the field a repaint, not to the rows' hover.
TEST(DefineRowMenu, AMoveWithTheFilterFocusedIsTheFieldsWithNoButtonHeld) {
    DefineRig rig;
    const auto field = rig.explorer().navigator().filter_rect();
    rig.click({field.x + field.width / 2.0f, field.y + field.height / 2.0f});
    ASSERT_TRUE(rig.explorer().navigator().filter_focused());
    const Point row = rig.first_row();
    EXPECT_TRUE(rig.studio->pointer_move(row, fonts())) << "the focused field owes a repaint on a move over a row";
    EXPECT_TRUE(rig.studio->pointer_move({row.x, row.y + 1.0f}, fonts())) << "and on the next, though no hover changed";
}

}  // namespace
}  // namespace velmar::velmar_client

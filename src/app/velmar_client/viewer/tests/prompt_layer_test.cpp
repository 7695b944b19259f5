#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/velmar_client/viewer/root_layers.hpp"
#include "app/velmar_client/viewer/root_stage.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client {
namespace {

// On a window of scale 2 the question's buttons snap to half pixels: the pointer must meet them
// laid out the same way, or a click on a button's edge answers Cancel.
TEST(PromptLayer, APressLandsOnTheButtonsAsTheyWereDrawnAtTheWindowScale) {
    std::shared_ptr<ui_paint::FontSystem> fonts{std::shared_ptr<ui_paint::FontSystem>{}, &ui_paint::testing_fonts::fonts()};
    RootPrompt prompt{fonts};
    prompt.prompt().animate = false;
    ui_frames::PromptSpec spec;
    spec.title = "Discard changes?";
    spec.buttons = {ui_frames::DialogButton::plain("Discard"), ui_frames::DialogButton::primary("Keep")};
    spec.cancel_index = 1;
    prompt.open_dialog(std::move(spec));

    const ui_paint::Rect host{0.3f, 0.2f, 801.3f, 601.7f};
    PromptLayer layer(prompt, host);
    std::optional<ui_paint::Rect> drawn;
    layer.set_painting([&](ui_paint::PainterSink&, const ui_paint::Rect& area) {
        drawn = prompt.prompt().layout(area).buttons.at(0);
    });
    ui_paint::Painter painter;
    ui_paint::Records records;
    const auto icons = ui_icons::IconSet::build();
    ui_paint::PainterSink sink(painter, records, icons, {0, 0}, host);
    layer.paint(sink, sink, host, 2.0f);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(prompt.prompt().scale, 2.0f);

    // Just inside the drawn button's right edge.
    const float x = drawn->x + drawn->width - 0.1f, y = drawn->y + drawn->height * 0.5f;
    EXPECT_TRUE(layer.press(x, y));
    layer.release(x, y);
    const std::optional<ui_frames::PromptOutcome> outcome = prompt.prompt().take_outcome();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->index, 0u);
}

}  // namespace
}  // namespace velmar::velmar_client

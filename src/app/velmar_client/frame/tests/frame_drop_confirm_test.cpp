// The drop-schema confirmation asked in the root window's real prompt: the answer drops or
// cancels, a prompt closed by someone else counts as Cancel, and the next drop asks again.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/frame/app_steps.hpp"
#include "app/velmar_client/frame/asks.hpp"
#include "app/velmar_client/viewer/root_stage.hpp"
#include "app/velmar_client/tests/window_port_fakes.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client {
namespace {

struct DropRig {
    DropRig() {
        app.say = [this](std::string_view line) { lines.emplace_back(line); };
        app.root_driver.emplace();
        app.windows.emplace_back();
        ports.set_root_prompt([this] { return &prompt; });
        ports.set_title_ask([this] { return title_ask; });
    }
    // The prompt asks the drop question.
    bool asking() {
        return prompt.open() && prompt.prompt().spec() && prompt.prompt().spec()->title == "Drop schema";
    }

    App app{platform::Waker{}, nullptr, nullptr};
    std::shared_ptr<platform::FontSystem> fonts{std::shared_ptr<platform::FontSystem>{}, &ui_paint::testing_fonts::fonts()};
    RootPrompt prompt{fonts};
    AppAskPorts ports{app};
    AskDrains drains;
    AskQueue asks;
    bool title_ask = false;
    std::vector<std::string> lines;
};

TEST(DropConfirm, TheRootPromptAsksAndItsAnswerIsTaken) {
    struct Case {
        const char* what;
        int answer;  // the button pressed, or -1: another question replaces the prompt
        const char* line;
    };
    const Case cases[] = {
        {"Cancel", 1, "[data] drop schema \"no-such-schema\": cancelled"},
        {"taken over", -1, "[data] drop schema \"no-such-schema\": cancelled"},
        {"Drop schema", 0, nullptr},  // the mock database refuses the unknown schema
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        DropRig rig;
        rig.asks = {DropSchema{"no-such-schema"}, DropSchema{"next"}};
        rig.drains.second(rig.asks, rig.ports);
        ASSERT_TRUE(rig.asking());
        const ui_frames::PromptSpec& spec = *rig.prompt.prompt().spec();
        EXPECT_EQ(spec.message, "Drop this schema and every relation in it?\nno-such-schema\nThe seam keeps the audit "
                                "trail; the data does not come back.");
        ASSERT_EQ(spec.buttons.size(), 2u);
        EXPECT_EQ(spec.buttons[0].label, "Drop schema");
        EXPECT_EQ(spec.buttons[1].label, "Cancel");
        EXPECT_EQ(spec.default_index, 1u);
        EXPECT_EQ(spec.cancel_index, 1u);
        EXPECT_EQ(rig.asks.size(), 1u) << "the second drop waits";

        rig.drains.answer_drop(rig.ports);
        EXPECT_EQ(rig.drains.pending_drop(), "no-such-schema") << "no answer yet";

        // A tab rename in the root prompt holds the answer back.
        rig.title_ask = true;
        rig.prompt.prompt().choose(0);
        rig.drains.answer_drop(rig.ports);
        EXPECT_EQ(rig.drains.pending_drop(), "no-such-schema");
        rig.title_ask = false;

        if (test.answer >= 0) {
            rig.prompt.prompt().choose(static_cast<std::size_t>(test.answer));
        } else {
            ui_frames::PromptSpec other;
            other.title = "Rename tab";
            rig.prompt.open_dialog(std::move(other));
        }
        rig.lines.clear();
        rig.drains.answer_drop(rig.ports);
        EXPECT_FALSE(rig.drains.pending_drop());
        ASSERT_EQ(rig.lines.size(), 1u);
        if (test.line) EXPECT_EQ(rig.lines.front(), test.line);
        else EXPECT_TRUE(rig.lines.front().starts_with("[data] drop schema \"no-such-schema\" refused: "));

        // The prompt is free again (or, taken over, closes later): the next drop asks.
        if (test.answer < 0) rig.prompt.dismiss();
        rig.drains.second(rig.asks, rig.ports);
        EXPECT_EQ(rig.drains.pending_drop(), "next");
        EXPECT_TRUE(rig.asking());
    }
}

// The question takes the main window: a drag or a pop-up in progress there ends before it opens.
TEST(DropConfirm, TheInputInProgressEndsBeforeTheQuestionOpens) {
    DropRig rig;
    auto viewer = std::make_unique<window_fakes::FakeViewer>();
    window_fakes::FakeViewer* seen = viewer.get();
    rig.app.windows.front().viewer = std::move(viewer);
    rig.asks = {DropSchema{"no-such-schema"}};
    rig.drains.second(rig.asks, rig.ports);
    ASSERT_TRUE(rig.asking());
    EXPECT_EQ(std::count(seen->calls.begin(), seen->calls.end(), "route input"), 1);
}

}  // namespace
}  // namespace velmar::velmar_client

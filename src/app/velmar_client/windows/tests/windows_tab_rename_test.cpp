// Renaming a tab through the window's prompt: a double click asks, the prompt opens holding the
// title, "Rename" with text renames the tab and dirties its panel, "Cancel" changes nothing and a
// blank title answers nothing; a second ask waits for the first answer; a frame's serve looks for
// an ask while an input may have made one.
#include <gtest/gtest.h>

#include <memory>

#include "app/velmar_client/viewer/root_stage.hpp"
#include "app/velmar_client/windows/tab_rename.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client {
namespace {

// A pane whose tabs say who asked for a rename and take new titles.
struct AskingTabs final : docking::DockPanel {
    std::vector<std::pair<std::string, std::string>> tabs;  // instance id, title
    std::optional<std::string> asked;
    std::optional<std::string> take_double_click() override { return std::exchange(asked, std::nullopt); }
    docking::TabsInfo tabs_info() const override {
        docking::TabsInfo info;
        for (const auto& [id, title] : tabs) info.tabs.push_back({title, "dataview.v1", id, {}, {}});
        return info;
    }
    bool set_title(std::string_view id, std::string_view title, platform::FontSystem&) override {
        for (auto& tab : tabs)
            if (tab.first == id) {
                tab.second = title;
                return true;
            }
        return false;
    }
};

class TabRename : public testing::Test {
protected:
    TabRename()
        : stage_(dashboard_view::ViewerSettings{.cuts_inline = true}, std::make_shared<dashboard::RetainedPool>(),
                 fonts()) {
        for (const char* caption : {"Risk", "Flows"}) {
            dashboard_view::Panel panel = dashboard_view::Panel::docked(
                caption, [](std::uint64_t, const docking::DockStyle&) { return std::make_unique<docking::DockPanel>(); });
            auto pane = std::make_unique<AskingTabs>();
            panes_.push_back(pane.get());
            pane->tabs = {{"i-1", "Exposure"}, {"i-2", "Limits"}};
            panel.surface->insert(std::move(pane), std::nullopt, docking::Side::kLeft);
            stage_.add_panel(ui_paint::testing_fonts::fonts(), std::move(panel));
        }
        for (dashboard_view::Panel& panel : stage_.panels()) panel.dirty = false;
    }
    static platform::FontSystem& fonts() { return ui_paint::testing_fonts::fonts(); }
    void answer(std::size_t button, std::string_view text) {
        prompt_.select_all();
        prompt_.backspace();
        prompt_.paste(text);
        if (button == 0) prompt_.confirm();
        else prompt_.cancel();
    }

    dashboard_view::Stage stage_;
    std::vector<AskingTabs*> panes_;
    RootPrompt prompt_{std::shared_ptr<platform::FontSystem>(std::shared_ptr<platform::FontSystem>{}, &fonts())};
    TabRenames renames_;
};

TEST_F(TabRename, TheAnswerRenamesTheTabOnlyWithATitle) {
    struct Case {
        std::size_t button;
        const char* typed;
        const char* title;  // of tab i-2 afterwards
        bool dirty;  // and the rename told, so the caller wakes the pump for the walk
    };
    const Case cases[] = {{0, "Net limits", "Net limits", true}, {1, "Net limits", "Limits", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << " typed '" << c.typed << "'");
        panes_[1]->tabs[1].second = "Limits";
        stage_.panels()[1].dirty = false;
        panes_[1]->asked = "i-2";
        ASSERT_TRUE(renames_.serve(7, stage_, prompt_, fonts()));
        ASSERT_TRUE(prompt_.open());
        ASSERT_TRUE(prompt_.prompt().spec());
        EXPECT_EQ(prompt_.prompt().spec()->title, "Rename tab");
        EXPECT_EQ(prompt_.prompt().spec()->input, "Limits");
        EXPECT_EQ(renames_.open(), (TitleAsk{7, stage_.panels()[1].id, "i-2"}));
        EXPECT_FALSE(renames_.serve(7, stage_, prompt_, fonts())) << "no answer yet";
        answer(0, "  ");
        EXPECT_FALSE(renames_.serve(7, stage_, prompt_, fonts())) << "a blank title answers nothing";
        EXPECT_TRUE(renames_.open());
        EXPECT_FALSE(renames_.take_renamed());

        answer(c.button, c.typed);
        EXPECT_TRUE(renames_.serve(7, stage_, prompt_, fonts()));
        EXPECT_FALSE(renames_.open());
        EXPECT_EQ(panes_[1]->tabs[1].second, c.title);
        EXPECT_EQ(stage_.panels()[1].dirty, c.dirty);
        EXPECT_EQ(renames_.take_renamed(), c.dirty);
        EXPECT_FALSE(renames_.take_renamed()) << "told once";
        EXPECT_FALSE(stage_.panels()[0].dirty);
    }
}

TEST_F(TabRename, ASecondAskWaitsForTheFirstAnswer) {
    panes_[0]->asked = "i-1";
    panes_[1]->asked = "i-2";
    ASSERT_TRUE(renames_.serve(7, stage_, prompt_, fonts()));
    EXPECT_EQ(renames_.open()->panel, stage_.panels()[0].id);
    EXPECT_EQ(panes_[1]->asked, "i-2") << "still waiting in its pane";
    // Another window's pump leaves this window's rename alone.
    EXPECT_FALSE(renames_.serve(8, stage_, prompt_, fonts()));
    answer(0, "Gross");
    EXPECT_TRUE(renames_.serve(7, stage_, prompt_, fonts()));
    EXPECT_EQ(panes_[0]->tabs[0].second, "Gross");
    EXPECT_EQ(renames_.open()->panel, stage_.panels()[1].id) << "the waiting ask is served next";
}

TEST_F(TabRename, AFrameAfterAnInputStillFindsTheAsk) {
    // The input's own serve finds nothing: the press lands while its frame runs.
    EXPECT_FALSE(renames_.serve(7, stage_, prompt_, fonts(), true));
    panes_[1]->asked = "i-2";
    ASSERT_TRUE(renames_.serve(7, stage_, prompt_, fonts(), false)) << "the frame's tail looks once more";
    EXPECT_EQ(renames_.open()->panel, stage_.panels()[1].id);
    // An ask that waited behind the open prompt is served by a frame once the answer came.
    panes_[0]->asked = "i-1";
    answer(0, "Gross limits");
    EXPECT_TRUE(renames_.serve(7, stage_, prompt_, fonts(), false));
    EXPECT_EQ(panes_[1]->tabs[1].second, "Gross limits");
    ASSERT_TRUE(renames_.open());
    EXPECT_EQ(renames_.open()->panel, stage_.panels()[0].id);
}

}  // namespace
}  // namespace velmar::velmar_client

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "app/velmar_client/slots/dataview_visitors.hpp"
#include "dataview/dataview/spec/view_spec.hpp"
#include "ui/tabpane/component.hpp"

namespace velmar::velmar_client {
namespace {

class VisitedViewTab final : public tabpane::Component, public DataViewTab {
public:
    VisitedViewTab(bool fed, std::optional<std::string> category) : fed_(fed), category_(std::move(category)) {}
    bool fed() const override { return fed_; }
    std::optional<chart::ChartInput> chart_input() const override {
        if (!category_) return std::nullopt;
        chart::ChartInput input;
        input.data.categories = {*category_};
        return input;
    }
    // Keeps each adopted name, so a test can tell one call from two.
    void adopt_spec(dataview::DataViewSpec spec) override { adopted.push_back(std::move(spec.name)); }

    std::vector<std::string> adopted;

private:
    bool fed_;
    std::optional<std::string> category_;
};

class VisitedHubTab final : public tabpane::Component {};

// A frame around a data-view tab that hands out the tab it wraps.
class FramedViewTab final : public tabpane::Component {
public:
    explicit FramedViewTab(VisitedViewTab& inner) : inner_(inner) {}
    // The frame is no DataViewTab itself; the wrapped tab is reachable only through this override.
    Component* as_any() override { return &inner_; }

private:
    VisitedViewTab& inner_;
};

// The strip holds addresses of the struct's own members, so a copy would still point into the
// source board.
struct VisitedDashboard {
    VisitedViewTab sales{false, "Q1"}, live{true, std::nullopt}, twin{false, "Q2"};
    VisitedHubTab hub;
    FramedViewTab framed{twin};
    // (key, tab) in strip order; "sales" appears twice.
    std::vector<std::pair<std::string, tabpane::Component*>> tabs{
        {"hub", &hub}, {"sales", &sales}, {"live", &live}, {"sales", &framed}};
};

TEST(DataViewVisitors, TheListingHoldsOnlyDataViewTabs) {
    VisitedDashboard board;
    std::vector<TabListing> listed;
    for (auto& [key, tab] : board.tabs) collect_dataview_tabs(listed, key, *tab);
    // The second "sales" is the framed twin: duplicates stay, in strip order.
    EXPECT_EQ(listed, (std::vector<TabListing>{{"sales", false}, {"live", true}, {"sales", false}}));
}

TEST(DataViewVisitors, TheFirstTabOfTheWantedKeyIsActedOnOnce) {
    VisitedDashboard board;
    dataview::DataViewSpec spec;
    spec.name = "Revenue";
    // Shared by all four calls: once "sales" sets it, the later framed "sales" must be left alone.
    bool found = false;
    for (auto& [key, tab] : board.tabs)
        with_dataview_tab(found, "sales", key, *tab, [&](DataViewTab& view) { adopt_spec_in_tab(spec, view); });
    EXPECT_TRUE(found);
    EXPECT_EQ(board.sales.adopted, std::vector<std::string>{"Revenue"});
    EXPECT_TRUE(board.twin.adopted.empty());

    // A hub tab never matches, even under the wanted key; "Sales" is not "sales".
    for (const char* wanted : {"hub", "Sales"}) {
        // Reset for each key, so a hit on one cannot hide a miss on the other.
        bool missed = false;
        for (auto& [key, tab] : board.tabs)
            with_dataview_tab(missed, wanted, key, *tab, [](DataViewTab&) { FAIL() << "acted on a foreign tab"; });
        EXPECT_FALSE(missed) << wanted;
    }
}

TEST(DataViewVisitors, ChartInputAndFedFlagFollowTheTab) {
    VisitedDashboard board;
    std::optional<chart::ChartInput> chart;
    take_chart_input(chart, board.sales);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->data.categories, std::vector<std::string>{"Q1"});
    take_chart_input(chart, board.live);  // no chart: what the slot held goes
    EXPECT_FALSE(chart);

    bool fed = false;
    read_fed_flag(fed, board.live);
    EXPECT_TRUE(fed);
    // Reusing the flag while true shows that false is written too.
    read_fed_flag(fed, board.sales);
    EXPECT_FALSE(fed);
}

}  // namespace
}  // namespace velmar::velmar_client

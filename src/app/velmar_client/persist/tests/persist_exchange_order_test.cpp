// The order in which the data exchange hands the tabs' waiting commands to the service: the
// dashboards on screen first, then the rest, and last every request that serves none of the views
// the dashboards show (a configure dialog's look-ups), even one of a tab that also asks for its own.
#include <gtest/gtest.h>

#include "app/velmar_client/dvtab/tab_swaps.hpp"
#include "app/velmar_client/persist/data_exchange.hpp"
#include "app/velmar_client/tests/dvtab_fixtures.hpp"
#include "dataview/velmar_dataview/mock/mock_service.hpp"

namespace velmar::velmar_client {
namespace {

using OrderedRequestId = velmar_dataview::RequestId;

// The offline service, noting each request as "data <tab>" or "fields <type>" as it arrives.
class OrderRecordingArm final : public velmar_dataview::DataServiceArm {
public:
    OrderedRequestId available_types() override { return service.available_types(); }
    OrderedRequestId available_fields(std::string_view type) override {
        asked.push_back("fields " + std::string(type));
        return service.available_fields(type);
    }
    OrderedRequestId available_properties(std::string_view type) override { return service.available_properties(type); }
    OrderedRequestId available_roles(std::string_view type) override { return service.available_roles(type); }
    OrderedRequestId default_specs(std::string_view type, std::string_view role) override {
        return service.default_specs(type, role);
    }
    OrderedRequestId distinct_values(const velmar_dataview::DataSpec& spec, std::string_view field) override {
        return service.distinct_values(spec, field);
    }
    std::vector<velmar_dataview::DataViewEvent> take_events() override { return service.take_events(); }
    OrderedRequestId request_data(std::string_view key, const dataview::DataViewSpec& spec) override {
        asked.push_back("data " + std::string(key));
        return service.request_data(key, spec);
    }
    void cancel(std::string_view key) override { service.cancel(key); }
    void pump() override { service.pump(); }
    std::vector<velmar_dataview::DataReply> take_replies() override { return service.take_replies(); }

    velmar_dataview::MockService service{"20260913"};
    std::vector<std::string> asked;
};

class ExchangeOrderTest : public testing::Test {
protected:
    void exchange(std::vector<PanelId> shown = {}) {
        ExchangeWindow root;
        for (dashboard_view::Panel& panel : panels_) root.push_back(&panel);
        exchange_.exchange(std::span(&root, 1), true, shown);
    }
    void on_tab(std::size_t panel, std::string_view id, const std::function<void(DvTab&)>& action) {
        visit_panel_dvtab(panels_, panels_[panel].id, id, action);
    }
    std::string lane_of(std::size_t panel, std::string_view id) {
        std::string lane;
        on_tab(panel, id, [&](DvTab& tab) { lane = tab.adapter().request_key(); });
        return lane;
    }

    std::vector<dashboard_view::Panel> panels_ = testing_dvtab::position_dashboards({"t-a", "t-b", "t-c"});
    OrderRecordingArm arm_;
    DataExchange exchange_{arm_, true, [](std::string_view) {}};
};

TEST_F(ExchangeOrderTest, ShownDashboardsFirstAndLookUpsForNoShownViewLast) {
    for (int pump = 0; pump < 12; ++pump) exchange();  // every first answer lands
    arm_.asked.clear();

    // In panel order: a look-up only, an own request, an own request on the dashboard on screen.
    on_tab(0, "t-a", [](DvTab& tab) { ASSERT_TRUE(tab.adapter().request_fields("Trade")); });
    on_tab(1, "t-b", [](DvTab& tab) { tab.adapter().submit(); });
    on_tab(2, "t-c", [](DvTab& tab) { tab.adapter().submit(); });
    exchange({panels_[2].id});
    EXPECT_EQ(arm_.asked, (std::vector<std::string>{"data " + lane_of(2, "t-c"), "data " + lane_of(1, "t-b"),
                                                    "fields Trade"}));

    // A tab that asks for a look-up before its own view: its own request keeps the tab's place,
    // the look-up waits until every tab's own request went.
    for (int pump = 0; pump < 12; ++pump) exchange();
    arm_.asked.clear();
    on_tab(0, "t-a", [](DvTab& tab) {
        ASSERT_TRUE(tab.adapter().request_fields("Position"));
        tab.adapter().submit();
    });
    on_tab(1, "t-b", [](DvTab& tab) { tab.adapter().submit(); });
    exchange();
    EXPECT_EQ(arm_.asked, (std::vector<std::string>{"data " + lane_of(0, "t-a"), "data " + lane_of(1, "t-b"),
                                                    "fields Position"}));
}

}  // namespace
}  // namespace velmar::velmar_client

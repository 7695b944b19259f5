/*
 * Drives the pump against ports that write down each step by name, then compares the resulting
 * journal with a fixed list. Flags on the ports decide what the pump is told, such as which slots
 * moved, and a manual clock brings about the turn of a minute or a day without waiting. The
 * remaining tests leave the pump aside and check the market clocks: local times and sessions
 * worked out from UTC instants, the clock chosen for a system zone, and the lookup of an unknown
 * zone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/velmar_client/frame/pump.hpp"
#include "base/clock.hpp"
#include "shell/ui_shell/perf.hpp"
#include "tests/support/log_capture.hpp"

namespace velmar::velmar_client {
namespace {

using namespace std::chrono_literals;
using std::chrono::sys_days;

// Records every step by name; the slots' moved flags are fields.
class JournalPorts final : public PumpPorts {
public:
    std::vector<std::string> journal;
    // Answers handed to the pump. clocks_differ is what set_clocks returns, and true makes the
    // pump ask for a repaint.
    bool router = false, studio = false, clocks_differ = true;
    // Indexed by the value of PumpedSlot: hub, agent, asset, data. So {false, true, true, true}
    // means that everything but the hub moved.
    std::array<bool, 4> moved{};
    std::vector<ClockRow> shown;

    bool set_clocks(std::span<const ClockRow> rows) override {
        journal.push_back("clocks");
        shown.assign(rows.begin(), rows.end());
        return clocks_differ;
    }
    void promote_wire(std::uint64_t) override { journal.push_back("promote"); }
    void drain() override { journal.push_back("drain"); }
    // The slot's number picks both the name and the moved flag, so kNames has to keep the order of
    // the PumpedSlot values.
    bool pump_slot(PumpedSlot slot, std::uint64_t) override {
        constexpr const char* kNames[] = {"hub", "agent", "asset", "data"};
        journal.push_back(kNames[static_cast<int>(slot)]);
        return moved[static_cast<std::size_t>(slot)];
    }
    // The two questions, this one and deck_on_studio, leave no journal entry, so the expected
    // lists hold steps and not queries.
    bool has_router() override { return router; }
    void grow_hub_lane() override { journal.push_back("hub lane"); }
    void share_channel() override { journal.push_back("share"); }
    bool deck_on_studio() override { return studio; }
    void set_agent_studio_visible(bool visible) override { journal.push_back(visible ? "studio on" : "studio off"); }
    void on_agent_watch(std::string_view place) override { journal.push_back(fmt::format("watch {}", place)); }
    void drain_asks(AskDrain which) override { journal.push_back(which == AskDrain::kFirst ? "asks 1" : "asks 2"); }
    void drain_asset_editor_asks() override { journal.push_back("editor asks"); }
    void announce_catalogue() override { journal.push_back("catalogue"); }
    void answer_drop_schema() override { journal.push_back("drop schema"); }
    void pump_wire_outcomes() override { journal.push_back("wire"); }
    void pump_access() override { journal.push_back("access"); }
    void pump_control() override { journal.push_back("control"); }
    // The target is written as its number: "0 sweep" is target 0 with the reason "sweep".
    void redraw(RedrawTarget target, std::string_view reason) override {
        journal.push_back(fmt::format("{} {}", static_cast<int>(target), reason));
    }
};

// Taking the marks also empties them, so each call covers what was recorded since the last take.
// The names are sorted, and a case has to list its marks alphabetically whatever order the pump
// made them in.
std::vector<std::string> mark_names() {
    std::vector<std::string> names;
    for (const auto& mark : ui_shell::perf_take_marks()) names.emplace_back(mark.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Midnight UTC of the day plus an offset. Hours and minutes convert to seconds by themselves, so
// 600min is 10:00.
std::chrono::system_clock::time_point utc(std::chrono::year_month_day day, std::chrono::seconds at) {
    return sys_days{day} + at;
}

TEST(Pump, RunsEveryStepInItsFixedOrder) {
    struct Case {
        bool router, studio;
        std::array<bool, 4> moved;
        std::vector<std::string> journal;
        std::vector<std::string> marks;
    };
    // With nothing moved, only the fixed steps remain. In the last row the agent's movement brings
    // a sweep and a mark but no "watch" entry, while asset and data bring neither sweep nor mark,
    // since the deck is not on the Studio.
    const Case cases[] = {
        {false, false, {}, {"drain", "hub", "share", "studio off", "agent", "asks 1", "asset", "data", "drop schema", "asks 2", "wire", "access", "control"}, {}},
        {true, true, {true, true, true, true},
         {"drain", "hub", "hub lane", "0 sweep", "2 damage", "3 damage", "share", "studio on", "agent", "watch on the agent frame", "0 sweep",
          "asks 1", "asset", "0 sweep", "editor asks", "data", "0 sweep", "catalogue", "drop schema", "asks 2", "wire", "access", "control"},
         {"live.agent.moved", "live.asset.moved", "live.data.moved", "live.hub.moved"}},
        // Movement away from the Studio: the agent still sweeps; asset and data only hand on their work.
        {false, false, {false, true, true, true},
         {"drain", "hub", "share", "studio off", "agent", "0 sweep", "asks 1", "asset", "editor asks", "data", "catalogue", "drop schema",
          "asks 2", "wire", "access", "control"},
         {"live.agent.moved"}},
    };
    ui_shell::perf_set_recording(true);
    for (const Case& one : cases) {
        // Each case gets its own clock, pump and ports, so no remembered minute or date carries
        // over. The clock stands still between the two runs, which is why neither "clocks" nor
        // "promote" is expected.
        ManualClock clock{utc(std::chrono::year{2026} / 12 / 16, 600min)};
        Pump pump{clock, 1};
        JournalPorts ports;
        ports.router = one.router;
        ports.studio = one.studio;
        ports.moved = one.moved;
        pump.run(ports);
        ports.journal.clear();  // the first pump builds the clocks; the second is the same minute
        // The first run saw the same moved flags and left its own marks, so they are thrown away
        // before the run that is checked.
        ui_shell::perf_take_marks();
        pump.run(ports);
        EXPECT_EQ(ports.journal, one.journal);
        EXPECT_EQ(mark_names(), one.marks);
    }
    std::vector<std::string> spans;
    // Spans are not taken inside the loop, so this covers all the cases together and asks just
    // that each slot's name occurs.
    for (const auto& span : ui_shell::perf_take_spans()) spans.emplace_back(span.name);
    ui_shell::perf_set_recording(false);
    for (const char* name : {"hub.pump", "agent.pump", "asset.pump", "data.pump"})
        EXPECT_NE(std::find(spans.begin(), spans.end(), name), spans.end()) << name;
}

TEST(Pump, ClocksOnceAMinuteAndWireOnceADay) {
    // Midnight in London (the system zone here is UTC, so the local day turns with UTC).
    ManualClock clock{utc(std::chrono::year{2026} / 12 / 16, 23h + 59min + 59s)};
    Pump pump{clock, 1};
    JournalPorts ports;
    pump.run(ports);
    EXPECT_EQ(std::count(ports.journal.begin(), ports.journal.end(), "clocks"), 1);
    EXPECT_EQ(std::count(ports.journal.begin(), ports.journal.end(), "promote"), 0) << "the first pump only records the date";
    // The repaint request comes straight after the clocks step, because set_clocks answered true.
    EXPECT_EQ(ports.journal[1], "0 damage");
    ports.journal.clear();
    // Two seconds on, from 23:59:59 to 00:00:01, both the minute and the date have changed. The
    // run at 00:00:30 falls in the same minute and day, so over the two runs each step is counted
    // once.
    clock.set_wall(utc(std::chrono::year{2026} / 12 / 17, 1s));
    pump.run(ports);
    clock.set_wall(utc(std::chrono::year{2026} / 12 / 17, 30s));
    ports.clocks_differ = false;
    pump.run(ports);
    EXPECT_EQ(std::count(ports.journal.begin(), ports.journal.end(), "clocks"), 1);
    EXPECT_EQ(std::count(ports.journal.begin(), ports.journal.end(), "promote"), 1);
    ports.journal.clear();
    // A new minute on the same day: the clocks step runs again, this time with set_clocks
    // answering false.
    clock.set_wall(utc(std::chrono::year{2026} / 12 / 17, 1min));
    pump.run(ports);
    EXPECT_EQ(ports.journal[0], "clocks");
    EXPECT_NE(ports.journal[1], "0 damage") << "rows equal to those shown ask for no repaint";
}

TEST(MarketClocks, SessionsFollowEachExchangesLocalTime) {
    MarketClockBoard board;
    // 2026-12-16 is a Wednesday; Tokyo is UTC+9 all year, London on GMT, New York on EST.
    const auto wednesday = std::chrono::year{2026} / 12 / 16;
    struct Case {
        std::chrono::system_clock::time_point at;
        std::size_t clock;
        const char* time;
        const char* caption;
    };
    // An opening minute counts as open and a closing minute as closed: Tokyo is open at 11:29,
    // closed at 11:30 and open again at 12:30. On Saturday 10:00 lies within those hours, yet the
    // exchange is closed. Summer time moves the offsets: 15:30 UTC in July is 16:30 in London, and
    // 19:59 UTC is 15:59 in New York.
    const Case cases[] = {
        {utc(wednesday, 0h), 0, "09:00", "Tokyo \u00b7 JST \u00b7 TSE open"},
        {utc(wednesday, 2h + 29min), 0, "11:29", "Tokyo \u00b7 JST \u00b7 TSE open"},
        {utc(wednesday, 2h + 30min), 0, "11:30", "Tokyo \u00b7 JST \u00b7 TSE closed"},
        {utc(wednesday, 3h + 29min), 0, "12:29", "Tokyo \u00b7 JST \u00b7 TSE closed"},
        {utc(wednesday, 3h + 30min), 0, "12:30", "Tokyo \u00b7 JST \u00b7 TSE open"},
        {utc(wednesday, 6h + 30min), 0, "15:30", "Tokyo \u00b7 JST \u00b7 TSE closed"},
        {utc(std::chrono::year{2026} / 12 / 19, 1h), 0, "10:00", "Tokyo \u00b7 JST \u00b7 TSE closed"},  // Saturday
        {utc(wednesday, 8h), 1, "08:00", "London \u00b7 GMT \u00b7 LSE open"},
        {utc(std::chrono::year{2026} / 7 / 15, 15h + 30min), 1, "16:30", "London \u00b7 BST \u00b7 LSE closed"},
        {utc(wednesday, 14h + 30min), 2, "09:30", "New York \u00b7 EST \u00b7 NYSE open"},
        {utc(std::chrono::year{2026} / 7 / 15, 19h + 59min), 2, "15:59", "New York \u00b7 EDT \u00b7 NYSE open"},
    };
    for (const Case& one : cases) {
        // The 2 names the selected clock, so New York's row alone is expected to be marked
        // selected, whatever the instant.
        const auto rows = board.rows_at(one.at, 2);
        const ClockRow& row = rows[one.clock];
        EXPECT_EQ(row.time, one.time);
        EXPECT_EQ(row.caption, one.caption);
        EXPECT_EQ(row.selected, one.clock == 2);
    }
}

TEST(MarketClocks, SystemZoneSelectsItsExchangeElseLondon) {
    EXPECT_EQ(selected_clock_for("Asia/Tokyo"), 0u);
    EXPECT_EQ(selected_clock_for("America/New_York"), 2u);
    // Paris has no clock of its own on the board and nullopt names no zone. Both fall back to
    // index 1, London.
    EXPECT_EQ(selected_clock_for("Europe/Paris"), 1u);
    EXPECT_EQ(selected_clock_for(std::nullopt), 1u);
}

TEST(MarketClocks, AZoneTheDatabaseDoesNotKnowSaysItsClockShowsUtc) {
    // The capture has to exist before the lookup, or the message would be missed.
    test_support::LogCapture log;
    EXPECT_EQ(find_clock_zone("Atlantis/Poseidonia"), nullptr);
    // The text is matched on both sides of the parenthesis, and what stands inside it is left
    // open.
    EXPECT_TRUE(log.contains("[clocks] time zone Atlantis/Poseidonia not found (")) << log.lines().size();
    EXPECT_TRUE(log.contains("); its clock shows UTC"));
    // A known name still resolves, so the null above is due to the name and not to a missing zone
    // database.
    EXPECT_NE(find_clock_zone("Asia/Tokyo"), nullptr);
}

}  // namespace
}  // namespace velmar::velmar_client

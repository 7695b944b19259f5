/*
 * Drives on_wake and on_close_requested through a fake port object and checks which effects they
 * cause. Effect methods append a string to one shared vector, so a single comparison covers both
 * the calls made and their order. Query methods log nothing and answer from fields the test sets
 * before the call, or from fixed values. Each table row gets a new fake, so no row sees another's
 * calls.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "app/velmar_client/frame/wake.hpp"

namespace velmar::velmar_client {
namespace {

class FakeWakePorts final : public WakePorts {
public:
    bool ready = true, persist = false;
    WindowKind kind = WindowKind::kUnknown;
    std::vector<std::string> calls;

    bool initialised() override { return ready; }
    void run_pump() override { calls.push_back("pump"); }
    // Fixed ids that differ from the 42 passed to on_wake, so a row's windows show whether they
    // came from this list or from the argument.
    std::vector<std::uint64_t> dashboard_windows() override { return {1, 5}; }
    bool has_persist_host() override { return persist; }
    void request_quit_flow() override { calls.push_back("quit flow"); }
    void root_redraw(std::string_view reason) override { calls.push_back(fmt::format("root {}", reason)); }
    void exit_loop() override { calls.push_back("exit"); }
    WindowKind window_kind(std::uint64_t) override { return kind; }
    void close_dashboard_window(std::uint64_t window) override { calls.push_back(fmt::format("close dashboard {}", window)); }
    void close_browser() override { calls.push_back("close browser"); }
    // Logs the enum's number, so the expected "close assistant 3" and "close assistant 4" depend
    // on the values of WindowKind; renumbering it breaks those rows.
    void close_assistant(WindowKind which) override { calls.push_back(fmt::format("close assistant {}", static_cast<int>(which))); }
    void close_inspector() override { calls.push_back("close inspector"); }
    void close_editor() override { calls.push_back("close editor"); }
    void close_teams() override { calls.push_back("close teams"); }
};

TEST(OnWake, EachSourceRunsItsEffect) {
    using Kind = WakeStep::Kind;
    struct Case {
        WakeSource source;
        bool ready, persist;
        Kind kind;
        std::vector<std::uint64_t> windows;
        std::vector<std::string> calls;
    };
    // The pump runs only once the ports are initialised: an early kQuit still exits but logs no
    // "pump". With a persist host, kQuit asks for the quit flow and a root redraw instead of
    // exiting. kData returns its windows even before initialisation.
    const Case cases[] = {
        {WakeSource::kQuit, true, false, Kind::kNothing, {}, {"exit", "pump"}},
        {WakeSource::kQuit, true, true, Kind::kNothing, {}, {"quit flow", "root input", "pump"}},
        {WakeSource::kQuit, false, false, Kind::kNothing, {}, {"exit"}},
        {WakeSource::kData, true, false, Kind::kWindows, {1, 5}, {"pump"}},
        {WakeSource::kData, false, false, Kind::kWindows, {1, 5}, {}},
        {WakeSource::kPump, true, false, Kind::kNothing, {}, {"pump"}},
        {WakeSource::kPump, false, false, Kind::kNothing, {}, {}},  // before init nothing runs
        {WakeSource::kRest, true, false, Kind::kNothing, {}, {"pump"}},
        {WakeSource::kSocket, true, false, Kind::kNothing, {}, {"pump"}},
        {WakeSource::kUsers, true, false, Kind::kNothing, {}, {"pump"}},
        {WakeSource::kCut, true, false, Kind::kWindows, {42}, {}},
        {WakeSource::kNotice, true, false, Kind::kNotice, {}, {}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(testing::Message() << "wake source " << static_cast<int>(one.source));
        FakeWakePorts ports;
        ports.ready = one.ready;
        ports.persist = one.persist;
        // Every row passes 42, but only kCut expects it back in windows.
        const WakeStep step = on_wake(ports, one.source, 42);
        EXPECT_EQ(step.kind, one.kind);
        EXPECT_EQ(step.windows, one.windows);
        EXPECT_EQ(ports.calls, one.calls);
    }
}

TEST(OnCloseRequested, EachWindowKindClosesItsOwnContent) {
    struct Case {
        WindowKind kind;
        std::vector<std::string> calls;
    };
    // The id 9 shows up only in the dashboard row, the one close that is told which window it acts
    // on. An unknown kind must touch nothing.
    const Case cases[] = {
        {WindowKind::kRoot, {"exit"}},
        {WindowKind::kDashboard, {"close dashboard 9"}},
        {WindowKind::kBrowser, {"close browser"}},
        {WindowKind::kAssistant, {"close assistant 3"}},
        {WindowKind::kAgentCreator, {"close assistant 4"}},
        {WindowKind::kInspector, {"close inspector"}},
        {WindowKind::kEditor, {"close editor"}},
        {WindowKind::kTeams, {"close teams"}},
        {WindowKind::kUnknown, {}},
    };
    for (const Case& one : cases) {
        FakeWakePorts ports;
        ports.kind = one.kind;
        on_close_requested(ports, 9);
        EXPECT_EQ(ports.calls, one.calls) << static_cast<int>(one.kind);
    }
}

}  // namespace
}  // namespace velmar::velmar_client

#pragma once
// The control host: drives the open dashboards through the control protocol. It takes commands
// from its queue, carries each out on the viewers, answers each with one event and announces
// whenever the main viewer's selected dashboard or the lit spotlight changed, whoever changed
// them. Its one client is its own scripted tour (the P key): list, describe, select, light each
// pane in turn, put the spotlight out, one step every 1200 ms. Frame thread only.
//
//   host.start_tour();                         // the key
//   host.tick(context);                        // each pump, then
//   host.pace_script(now_ms);
//   for (const ControlEvent& event : host.take_outbox()) write(event);
//
// The read side (which dashboards are open, how one is resolved and described) is static: it
// also serves the answers to the backend's dashboard-view requests, and never touches the host.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/velmar_client/app/ports.hpp"
#include "app/velmar_client/control/protocol.hpp"

namespace velmar::velmar_client {

// What one pump hands the host: the viewers and what the persistence host knows.
struct ControlContext {
    std::vector<ViewerPort*> viewers;                 // window order: the main viewer first; empty without one
    std::map<std::uint64_t, DashboardDocId> doc_ids;  // by panel id, for open dashboards that are stored
    std::vector<DashboardDocId> known_ids;            // every stored dashboard's id

    ViewerPort* main() const { return viewers.empty() ? nullptr : viewers.front(); }
};

// One open dashboard: window 0 is the main viewer, k the k-th other one.
struct OpenEntry {
    std::optional<DashboardDocId> doc_id;
    std::size_t window = 0;
    std::size_t panel = 0;  // its position in the window's panel list
    std::string name;       // the panel's caption
    std::uint64_t panel_id = 0;
};

// A row of the listing the backend's dashboard-view requests are answered from.
struct ListingRow {
    std::string key;  // the document id, else the name
    std::string name;
    std::size_t window = 0;
    bool selected = false;
};

// Where an open dashboard is and what it is called, and the combined entry the backend's
// dashboard requests are answered from.
struct DashboardPlace {
    std::optional<std::string> name;
    std::uint64_t window = 0;
    std::uint64_t position = 0;
    std::string caption;
};
struct DashboardEntry {
    std::string label;
    std::optional<DashboardDocId> doc_id;  // the stored document's, never the caption
    std::uint64_t window = 0;
    bool selected = false;
};

// One entry a pair of the k-th info and the k-th place, up to the shorter list.
void dashboard_entries(std::vector<DashboardInfo> infos, std::span<const DashboardPlace> places,
                       std::vector<DashboardEntry>& out);

class ControlHost {
public:
    using Say = std::function<void(std::string_view line)>;
    static constexpr std::uint64_t kStepMs = 1200;

    // `say` takes each "[control]" line; standard error when empty.
    explicit ControlHost(Say say = {});

    // --- commands and the tour -----------------------------------------------------------------
    // Queues a command under a fresh request id (the first is 1) and returns the id.
    RequestId submit(ControlCommand command);
    // Starts the tour, dropping one in progress; queued commands stay queued.
    void start_tour();
    // Carries out every queued command, then the notices. True when the queue was not empty.
    bool tick(const ControlContext& context);
    // Issues the tour's next step when due (at most one a call), then moves the replies out.
    void pace_script(std::uint64_t now_ms);
    std::vector<ControlEvent> take_outbox() { return std::exchange(outbox_, {}); }
    bool is_busy() const;
    bool touring() const { return script_.has_value(); }
    // Writes one whole "[control]" line.
    void say(const std::string& line) const;

    // --- the read side -------------------------------------------------------------------------
    static std::vector<OpenEntry> open_entries(const ControlContext& context);
    static std::vector<DashboardInfo> list_dashboards(const ControlContext& context);
    // The main viewer's selected dashboard index, when it shows one.
    static std::optional<std::size_t> selected_dashboard(const ControlContext& context);
    // (window, panel index) of one open dashboard.
    static std::expected<std::pair<std::size_t, std::size_t>, ControlError> resolve(
        std::span<const OpenEntry> entries, const DashboardRef& reference, std::span<const DashboardDocId> known_ids);
    // `window` and `panel` come from an OpenEntry of the same context.
    std::vector<PaneInfo> describe_panes(const ControlContext& context, std::size_t window, std::size_t panel) const;
    std::optional<PaneInfo> describe_pane(const ViewerPort& viewer, std::size_t panel, std::uint64_t leaf,
                                          std::string_view path) const;
    static std::vector<ListingRow> listing_rows(const ControlContext& context);
    static std::expected<std::size_t, ControlError> find_listed(std::span<const ListingRow> rows, std::string_view key);
    // One place a panel, in the order of the open entries; the caption is the only name known.
    static std::vector<DashboardPlace> place_list(const ControlContext& context);
    // The places paired with `list_dashboards`, whose document ids are the stored ones.
    static std::vector<DashboardEntry> list_open_dashboards(const ControlContext& context);

private:
    struct AwaitListed {
        RequestId id;
    };
    struct AwaitDescribed {
        DashboardRef target;
        RequestId id;
    };
    struct Touring {
        std::deque<ControlCommand> steps;
    };
    using ScriptState = std::variant<AwaitListed, AwaitDescribed, Touring>;

    RequestId fresh_id() { return RequestId{++request_counter_}; }
    void reply(ControlEvent::Ack ack) { replies_.push_back({ack}); }
    void reject(RequestId id, ControlError reason);
    // The open dashboard the reference names; none, and the command rejected, when it names none.
    std::optional<OpenEntry> resolve_or_reject(RequestId id, const DashboardRef& reference,
                                               const ControlContext& context);
    void execute(RequestId id, const ControlCommand& command, const ControlContext& context);
    void list(RequestId id, const ControlContext& context);
    void describe(RequestId id, const DashboardRef& reference, const ControlContext& context);
    void select(RequestId id, const DashboardRef& reference, const ControlContext& context);
    void focus(RequestId id, const Address& address, const ControlContext& context);
    void cycle(RequestId id, std::int32_t step, const ControlContext& context);
    void announce_selection(const ControlContext& context);
    void announce_focus(const ControlContext& context);
    std::optional<Address> focus_of(const ControlContext& context) const;

    Say say_;
    std::optional<std::uint64_t> last_selected_panel_;
    std::optional<Spotlight> last_spotlight_;
    std::optional<DashboardRef> last_selection_;
    std::optional<Address> last_focus_;
    std::optional<ScriptState> script_;  // none: no tour
    std::deque<std::pair<RequestId, ControlCommand>> queue_;
    std::vector<ControlEvent> replies_;
    std::vector<ControlEvent> outbox_;
    std::uint64_t request_counter_ = 0;
    std::uint64_t next_step_ms_ = 0;
};

}  // namespace velmar::velmar_client

#pragma once
// The pump's access step: team picks and visibility changes left by the data-view hosts, the
// queue of Share room asks (one tried a pump; a busy host keeps the rest waiting behind it), the
// initial access of newly created items (a share key that never comes leaves the item private
// after 30 s), and the team slot's access pane. Frame thread only.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/access/pane.hpp"
#include "app/velmar_client/app/frame_ports.hpp"

namespace velmar::velmar_client {

enum class ShareKind : std::uint8_t { kHubChannel = 0, kDashboard };
// What the ask opens: the sharing dialog on an existing item, or the audience picker for one just
// created (its answer becomes the item's initial access).
enum class ShareAim : std::uint8_t { kDialog = 0, kAudience };

struct ShareAsk {
    ShareKind kind = ShareKind::kDashboard;
    std::optional<std::string> key;  // a hub channel's may be missing
    std::string name;
    ShareAim aim = ShareAim::kDialog;
    // "#name" for a hub channel.
    std::string title() const { return kind == ShareKind::kHubChannel ? "#" + name : name; }
    friend bool operator==(const ShareAsk&, const ShareAsk&) = default;
};

// A created item waiting for its initial access; `stamp_ms` is when the pump first saw it.
struct Birth {
    ShareKind kind = ShareKind::kDashboard;
    std::string key, name;
    std::uint32_t audience = 0, team = 0;
    std::uint64_t stamp_ms = 0;
    std::string title() const { return kind == ShareKind::kHubChannel ? "#" + name : name; }
};

// A Teams & people request as diagnostics print it: its name, then its fields in order
// ("SetVisibility(ResourceKey { kind: Channel, id: \"C1\" }, Organisation)").
std::string debug_form(const access::AccessAction& request);

struct BirthDecision {
    enum class Kind : std::uint8_t { kPending = 0, kPrivate, kNoRung, kAction };
    Kind kind = Kind::kPending;
    std::string action;                 // kAction: its debug form
    std::optional<std::string> dashboard_key;  // kAction on a dashboard
    std::uint8_t level = 0;
};

// What the root viewer's host answers to a Share room ask.
enum class ShareOffer : std::uint8_t { kNotReady = 0, kNoHost, kBusy, kTaken, kDeclined };

// A visibility change made in a host's Teams & people section.
struct VisibilityChange {
    std::string key, kind;  // kind "DASHBOARD" for a dashboard
    bool flag = false;
    std::uint8_t level = 0;
};

// The team slot's access pane after its pump.
struct TeamPump {
    bool changed = false;
    std::uint64_t refusals = 0;               // the slot's refusal count
    std::optional<std::string> refusal_text;  // its last refusal
};

class AccessPorts : public StepPorts {
public:
    // The team picks and visibility changes of the data-view hosts, taken, in window order.
    virtual std::vector<std::uint32_t> take_team_picks() = 0;
    virtual std::vector<VisibilityChange> take_visibility_changes() = 0;
    virtual bool has_teams_window() = 0;
    // Selects the team in the Teams window's administration view (when that state exists) and
    // opens and shows the window.
    virtual void show_team(std::uint32_t team) = 0;
    // The mock dashboard store follows the mock access arm; none without a persistence host.
    virtual void set_dashboard_visibility(std::string_view key, std::uint8_t level) = 0;
    // The hub's pending channel shares and the persistence host's share asks, taken, in order.
    virtual std::vector<ShareAsk> take_new_share_asks() = 0;
    // Offers the ask to the root host's Share room.
    virtual ShareOffer offer_share(const ShareAsk& ask) = 0;
    virtual std::vector<Birth> take_created_items() = 0;  // unstamped
    virtual BirthDecision decide_birth(const Birth& birth) = 0;
    virtual bool team_mock() = 0;
    virtual void apply_birth(const BirthDecision& decision) = 0;
    // The team slot's sync with the hub core (when its generation moved) and its access pane's pump
    // at `now_ms` (Unix milliseconds).
    virtual TeamPump pump_team(std::uint64_t now_ms) = 0;
    // "damage" on every window showing access (a Share room, Teams & people, the Teams window);
    // the number of reasons appended.
    virtual std::size_t damage_access_views() = 0;
};

class AccessStep {
public:
    static constexpr std::uint64_t kShareKeyDeadlineMs = 30'000;

    void run(AccessPorts& ports);

    const std::deque<ShareAsk>& share_asks() const { return share_asks_; }
    const std::vector<Birth>& births() const { return births_; }

private:
    void apply_host_picks(AccessPorts& ports);
    void offer_first_share(AccessPorts& ports);
    void decide_births(AccessPorts& ports);
    void pump_team(AccessPorts& ports);

    std::deque<ShareAsk> share_asks_;
    std::vector<Birth> births_;
    std::uint64_t refusals_seen_ = 0;
};

}  // namespace velmar::velmar_client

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

#include "app/velmar_client/frame/ports.hpp"

namespace velmar::velmar_client {

enum class ShareKind : std::uint8_t { kHubChannel = 0, kDashboard };

struct ShareAsk {
    ShareKind kind = ShareKind::kDashboard;
    std::optional<std::string> key;  // a hub channel's may be missing
    std::string name;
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

struct BirthDecision {
    enum class Kind : std::uint8_t { kPending = 0, kPrivate, kNoRung, kAction };
    Kind kind = Kind::kPending;
    std::string action;                 // kAction: its debug form
    std::optional<std::string> dashboard_key;  // kAction on a dashboard
    std::uint8_t level = 0;
};

// What the root viewer's host answers to a Share room ask.
enum class ShareOffer : std::uint8_t { kNotReady = 0, kNoHost, kBusy, kTaken, kDeclined };

class AccessPorts : public StepPorts {
public:
    // Team picks and mock visibility changes of the hosts (step 1).
    virtual void apply_host_picks() = 0;
    // The hub's pending channel shares and the persistence host's share asks, taken, in order.
    virtual std::vector<ShareAsk> take_new_share_asks() = 0;
    // Offers the ask to the root host's Share room.
    virtual ShareOffer offer_share(const ShareAsk& ask) = 0;
    virtual std::vector<Birth> take_created_items() = 0;  // unstamped
    virtual BirthDecision decide_birth(const Birth& birth) = 0;
    virtual bool team_mock() = 0;
    virtual void apply_birth(const BirthDecision& decision) = 0;
    // The team slot's sync with the hub core and its access pane's pump (step 4).
    virtual void pump_team() = 0;
};

class AccessStep {
public:
    static constexpr std::uint64_t kShareKeyDeadlineMs = 30'000;

    void run(AccessPorts& ports);

    const std::deque<ShareAsk>& share_asks() const { return share_asks_; }
    const std::vector<Birth>& births() const { return births_; }

private:
    void offer_first_share(AccessPorts& ports);
    void decide_births(AccessPorts& ports);

    std::deque<ShareAsk> share_asks_;
    std::vector<Birth> births_;
};

}  // namespace velmar::velmar_client

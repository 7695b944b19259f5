/*
 * Supplies the parts of the slot machinery that need no template: two lookups by FedSlot, the
 * frame-loop deadline, a one-time warning and the stop for a conflicting borrow. No state is kept
 * here; the warning's flag belongs to the caller. SlotCell calls conflicting_borrow before it
 * touches its counts, so that function must not return.
 */
#include "app/velmar_client/slots/slot.hpp"

#include <fmt/core.h>

#include "base/log.hpp"
#include "base/panic.hpp"

namespace velmar::velmar_client {

SlotKind slot_kind(FedSlot slot) {
    // Indexed by the enum's value, so the entries must stay in FedSlot's order: kTeam is 2 and
    // reads the third. A sixth slot needs an entry here and in go_live_line's table, or its index
    // 5 runs past the end.
    static constexpr std::array<SlotKind, 5> kKinds = {SlotKind::kAgent, SlotKind::kAsset, SlotKind::kTeam,
                                                        SlotKind::kData, SlotKind::kWire};
    return kKinds[static_cast<std::size_t>(slot)];
}

std::string_view go_live_line(FedSlot slot) {
    static constexpr std::array<std::string_view, 5> kLines = {
        "[agent] live: the Run section reads the FED shell over the app's one session (the agent channel's "
        "replayed history IS the list); the pump is a job on the ctl pool",
        "[asset] live: the Define section reads the FED asset store over the app's one session; the graph derives "
        "from the server's listing on the ctl pool's pump job",
        "[teams] live: the Teams & people window and the Share rooms read the FED shell over the app's one session "
        "(roles + grants; the admin channel's Auth events invalidate); the pump is a job on the ctl pool",
        "[data] live: the Data section reads seam v2 over the app's one session (seamCatalog / seamDescribe / "
        "seamQuery / seamExplain / seamExecute / seamHistory / seamDropSchema -- S2 live since 2026-09-14); the "
        "pump is a job on the ctl pool",
        "[wire] live: the Wire section reads the FED shell over the app's one session (the listing on Ready and on "
        "every status event; the feed card is Sitting B's)",
    };
    return kLines[static_cast<std::size_t>(slot)];
}

std::optional<std::chrono::steady_clock::time_point> next_deadline(std::chrono::steady_clock::time_point now,
                                                                   std::chrono::nanoseconds period, bool in_flight) {
    // Without work in flight the slot asks for no wake at all.
    if (!in_flight) return std::nullopt;
    return now + effective_frame_period(period);
}

void warn_inline_once(bool& warned, std::string_view target, std::string_view message) {
    if (warned) return;
    warned = true;
    // The message goes in as an argument, so braces in it are not read as format fields.
    log::warn(target, "{}", message);
}

namespace slot_detail {

void conflicting_borrow(std::string_view operation, bool writing) {
    // A read clashes only with a writer, so its text says so; a write clashes with readers too.
    panic(fmt::format("{}: the slot record is already borrowed{} (slot borrows never nest)", operation,
                      writing ? "" : " for writing"));
}

}  // namespace slot_detail

}  // namespace velmar::velmar_client

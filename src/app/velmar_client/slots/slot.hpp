#pragma once
// The shape every backend service's slot shares: one record per service on the frame thread,
// holding the arm it runs on and the backend of that arm behind the one interface its section
// talks to, so that every pane borrowing the slot sees the same feed. The record is shared by
// the App and the hosts and borrowed for a whole operation: any number of readers or one
// writer; a conflicting borrow is a programming fault and stops the program.
//
//   auto record = data->write("data pump");  // data: a SlotHandle<DataBackend>
//   changed |= record->backend->pump(now_ms);
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "app/velmar_client/app/slot_kinds.hpp"
#include "app/velmar_client/app/tick.hpp"

namespace velmar::velmar_client {

// The slots that go live one by one after the hub, in swap order.
enum class FedSlot : std::uint8_t { kAgent = 0, kAsset, kTeam, kData, kWire };
inline constexpr std::array<FedSlot, 5> kFedSlotOrder = {FedSlot::kAgent, FedSlot::kAsset, FedSlot::kTeam,
                                                          FedSlot::kData, FedSlot::kWire};
SlotKind slot_kind(FedSlot slot);
// The line a slot's live swap writes to standard error before its live service starts.
std::string_view go_live_line(FedSlot slot);

// When a slot wants the frame loop to wake: a period from now while it has work in flight (a
// period of zero counts as one frame at 60 Hz).
std::optional<std::chrono::steady_clock::time_point> next_deadline(std::chrono::steady_clock::time_point now,
                                                                   std::chrono::nanoseconds period, bool in_flight);

// The arm and its backend. `Backend` is the interface the slot's section is given; the mock
// and the live service both implement it and answer in the same shapes.
template <class Backend>
struct SlotRecord {
    FeedArm arm = FeedArm::kMock;
    std::unique_ptr<Backend> backend;
    bool warned_inline = false;  // a record warns about inline work at most once in its life
};

namespace slot_detail {
[[noreturn]] void conflicting_borrow(std::string_view operation, bool writing);
}

// A frame-thread cell with a borrow check; the counts are plain integers because the record
// never leaves the frame thread.
template <class T>
class SlotCell {
public:
    template <bool Writing>
    class Borrow {
    public:
        Borrow(SlotCell& cell) : cell_(&cell) {}
        Borrow(Borrow&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
        Borrow(const Borrow&) = delete;
        Borrow& operator=(const Borrow&) = delete;
        Borrow& operator=(Borrow&&) = delete;
        ~Borrow() {
            if (!cell_) return;
            if constexpr (Writing) cell_->writing_ = false;
            else --cell_->readers_;
        }
        std::conditional_t<Writing, T, const T>* operator->() const { return &cell_->value_; }
        std::conditional_t<Writing, T, const T>& operator*() const { return cell_->value_; }

    private:
        SlotCell* cell_;
    };

    explicit SlotCell(T value) : value_(std::move(value)) {}

    Borrow<false> read(std::string_view operation) {
        if (writing_) slot_detail::conflicting_borrow(operation, false);
        ++readers_;
        return Borrow<false>(*this);
    }
    Borrow<true> write(std::string_view operation) {
        if (writing_ || readers_ > 0) slot_detail::conflicting_borrow(operation, true);
        writing_ = true;
        return Borrow<true>(*this);
    }

private:
    T value_;
    std::uint32_t readers_ = 0;
    bool writing_ = false;
};

template <class Record>
using RecordHandle = std::shared_ptr<SlotCell<Record>>;
template <class Backend>
using SlotHandle = RecordHandle<SlotRecord<Backend>>;

// A slot that had to prepare on the frame thread says so once in its record's life, at warn
// level under its own target; the flag is set even when the logger hides warnings.
void warn_inline_once(bool& warned, std::string_view target, std::string_view message);

}  // namespace velmar::velmar_client

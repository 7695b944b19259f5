#pragma once
// How long the GPU spends on a frame of the primary dashboard window, and on its "cylinder" and
// "viewer overlay" passes, from timestamp queries. A frame's stamps travel through a four-deep
// ring of slots and are read back a frame or two later, so the clock never waits on the GPU.
// Only with DASH_PERF=1; a device without timestamp queries gives an Off clock ("gpu -").
//
//   clock.begin_frame();                 // first thing in the frame
//   PassStamps stamps = clock.pass_stamps();   // the passes write these
//   ... passes ...
//   clock.end_frame(presented);
//   clock.arm_readbacks();               // after the submit
//   if (presented) reading = clock.read_back();
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace velmar::dashboard_gfx {

// The query set the clock writes into: 32 GPU timestamps, eight a slot.
class TimestampQueries {
public:
    virtual ~TimestampQueries() = default;
    virtual void write(std::uint32_t index) = 0;  // a stamp when the work before it has finished
    // Whether every given stamp can be read without waiting; a stamp never written reads 0.
    virtual bool ready(std::uint32_t first, std::uint32_t count) = 0;
    virtual std::uint64_t ticks(std::uint32_t index) = 0;
    virtual float period_ns() const = 0;  // nanoseconds a tick
};

// The stamps a pass writes at its beginning and end while a slot is open.
struct PassStamps {
    std::uint32_t base = 0;  // cylinder: base, base+1; viewer overlay: base+2, base+3
};

struct GpuReading {
    std::optional<float> cylinder_ms, overlay_ms;
    std::optional<float> lead_ms;  // how long before the bracket opened the earliest pass began
    float bracket_ms = 0.0f;
    std::uint32_t frames_behind = 0;
};

// DASH_GPU_BRACKET: "scratch" (trimmed, any case) brackets with two 1x1 passes, anything else
// puts the closing stamp at the end of the frame's final pass.
bool gpu_bracket_scratch(const std::optional<std::string>& value);

class GpuClock {
public:
    static constexpr std::uint32_t kRing = 4;
    static constexpr std::uint32_t kQueries = 32;

    enum class SlotState : std::uint8_t { kFree, kMapping, kMapped, kMapFailed, kWritten, kResolved };

    // An Off clock: no queries (the switch is off, or the device has none).
    GpuClock() = default;
    // Prints the clock's line; nothing measured without queries.
    static GpuClock create(std::unique_ptr<TimestampQueries> queries, bool scratch_bracket);

    bool off() const noexcept { return !queries_; }
    void begin_frame();
    std::optional<PassStamps> pass_stamps() const;
    // Passes mode with a slot open: the closing stamp the final pass writes at its end.
    std::optional<std::uint32_t> end_stamp() const;
    void write_stamp(std::uint32_t index);  // for the passes that hold `pass_stamps`
    void end_frame(bool presented);
    void arm_readbacks();
    std::optional<GpuReading> read_back();

    std::uint64_t frames_begun() const noexcept { return frames_begun_; }
    std::uint32_t frames_skipped = 0;
    std::uint32_t invalid_readings = 0;
    std::uint32_t overlong_passes = 0;
    SlotState slot_state(std::uint32_t slot) const { return slots_[slot].state; }

private:
    struct Slot {
        SlotState state = SlotState::kFree;
        std::uint64_t frame = 0;
        std::array<std::uint64_t, 2> last_cylinder{}, last_overlay{};
    };
    std::optional<GpuReading> decode(Slot& slot, const std::array<std::uint64_t, 8>& ticks);

    std::unique_ptr<TimestampQueries> queries_;
    bool scratch_ = false;
    std::optional<std::uint32_t> open_;
    std::array<Slot, kRing> slots_{};
    std::uint64_t frames_begun_ = 0;
};

// The OpenGL query set (GL_TIMESTAMP queries, core since 3.3); nothing when the driver gives the
// timestamp counter no bits. The context must be current.
std::unique_ptr<TimestampQueries> gl_timestamp_queries();

}  // namespace velmar::dashboard_gfx

#pragma once
// The small values the frame thread and the renderer exchange: window ids, stage updates,
// executor status and the acquire state of a window's target.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace velmar::dashboard_gfx {

using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::nanoseconds;
// A duration in milliseconds.
inline double ms(Duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// The 64-bit id of a dashboard window's render target.
struct TargetId {
    std::uint64_t value = 0;
    auto operator<=>(const TargetId&) const = default;
};
// "TargetId(7)": the form messages name a window in.
std::string debug_form(TargetId id);

struct TargetIdHash {
    std::size_t operator()(TargetId id) const noexcept { return std::hash<std::uint64_t>{}(id.value); }
};

struct ImageBlob;

// Messages for the stage: 1 add an image, 2 remove an image, 3 ask for a deck snapshot, 0 none;
// 4 asks for a read-back of the window's next presented frame (`id` is then the window); 5 says
// the font choice changed, so the glyphs rasterised from the old faces are dropped.
struct StageUpdate {
    std::uint64_t kind = 0;
    std::uint64_t id = 0;
    std::shared_ptr<const ImageBlob> image;  // the added image's pixels
};
inline constexpr std::uint64_t kUpdateAddImage = 1;
inline constexpr std::uint64_t kUpdateRemoveImage = 2;
inline constexpr std::uint64_t kUpdateDeckSnapshot = 3;
inline constexpr std::uint64_t kUpdateReadback = 4;
inline constexpr std::uint64_t kUpdateFonts = 5;

struct ExecutorStatus {
    std::uint32_t sample_count = 4;
    std::uint32_t max_texture_side = 0;
    bool flag = true;
    bool gpu_clock_present = false;
    bool operator==(const ExecutorStatus&) const = default;
};

struct RecycleCounts {
    std::uint64_t returned = 0;
    std::uint64_t dropped = 0;
    bool operator==(const RecycleCounts&) const = default;
};

// Settled: acquiring normally. Withdrawn: the window is occluded. RetryAt: an acquire failed and
// the target is drawn again at that instant.
struct Settled {
    bool operator==(const Settled&) const = default;
};
struct Withdrawn {
    bool operator==(const Withdrawn&) const = default;
};
struct RetryAt {
    Instant at;
    bool operator==(const RetryAt&) const = default;
};
using AcquireState = std::variant<Settled, Withdrawn, RetryAt>;

struct PixelSize {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    bool operator==(const PixelSize&) const = default;
};

// A box of the target in pixels, GL's rows (from the bottom); may be empty.
struct PixelRect {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

}  // namespace velmar::dashboard_gfx

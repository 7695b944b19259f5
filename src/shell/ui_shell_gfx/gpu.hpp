#pragma once
// The process's one GPU context and the render targets of its windows. On this platform the
// device is one OpenGL 3.3 core context shared by every window; a window target is the window's
// default framebuffer plus a 4-sample colour target (and an optional depth target) that frames
// are drawn into and resolved from at present. Set-up, resize and vsync run once per window,
// never per frame; progress lines go to standard error. On a software renderer, which pays for
// every sample it fills, clears and resolves, a frame of a moving picture may go to a second,
// single-sampled target instead (its shaders smooth their own edges); still frames keep the
// samples. Where the window's own back buffer can stand for that target (sRGB, single-sampled,
// deep enough a depth), the moving frame is drawn straight into it: a copy into the window
// would turn the picture upside down on the way, a draw of every pixel on a software renderer.
// The window's first frames, which show only its chrome round an opaque cover, go there too,
// and its samples are made after them (make_samples).
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::platform {
class Window;
class GlContext;
}  // namespace velmar::platform

namespace velmar::ui_shell_gfx {

inline constexpr int kMsaaSamples = 4;

enum class DepthFormat : std::uint8_t { kDepth32Float };
enum class SurfaceFormat : std::uint8_t { kRgba8Unorm, kRgba8UnormSrgb, kBgra8Unorm, kBgra8UnormSrgb };
std::string_view surface_format_name(SurfaceFormat format) noexcept;
bool is_srgb(SurfaceFormat format) noexcept;
// The first sRGB format of the list, else its first entry.
std::optional<SurfaceFormat> choose_surface_format(std::span<const SurfaceFormat> offered);

// Optional device features, as bits.
inline constexpr std::uint64_t kFeatureTimestampQuery = 1;

struct GpuSettings {
    std::optional<std::uint32_t> texture_size_override;  // diagnostic; absent in normal runs
    std::uint64_t wanted_features = 0;
    std::optional<DepthFormat> depth;
    std::uint32_t frame_latency = 2;
    bool vsync = true;
};

struct GpuError {
    std::string message;  // "create surface: ...", "request device: ..."
};

// Largest 2D texture side asked of the device: min(adapter, 16384) without an override, else
// the override raised to 256 and cut to the adapter's limit.
std::uint32_t max_texture_side(std::uint32_t adapter_limit, std::optional<std::uint32_t> override_side) noexcept;

struct WindowTarget {
    std::shared_ptr<platform::Window> window;
    std::uint32_t width = 1, height = 1;  // configured size, physical pixels, at least 1
    bool vsync = true;
    std::uint32_t frame_latency = 2;
    std::uint32_t msaa_framebuffer = 0;
    std::uint32_t msaa_colour = 0;  // multisample texture "window msaa"
    std::uint32_t depth = 0;        // renderbuffer "depth", 0 without a depth format
    std::uint64_t generation = 0;   // bumped each time the targets are re-created
    // The single-sampled target of a software renderer's moving frames, made at the first one:
    // a plain texture "window motion" and its depth; `drawn_single` while the frame goes there.
    std::uint32_t single_framebuffer = 0;
    std::uint32_t single_colour = 0;
    std::uint32_t single_depth = 0;
    bool drawn_single = false;
    bool drawn_window = false;  // the single-sampled frame went straight into the window's back buffer
    // The last resolve's pixels, kept so that a present of a frame drawn in part resolves only
    // the part; `kept_width` x `kept_height` of them hold the last frame, none before the first.
    std::uint32_t kept_framebuffer = 0;
    std::uint32_t kept_colour = 0;  // texture "window resolved"
    std::uint32_t kept_width = 0, kept_height = 0;
};

// A box of a target in pixels, GL's rows (from the bottom).
struct ChangedBox {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ChangedBox&) const = default;
};

// The parts of a width x height target outside `hole`: at most four boxes (the rows below and
// above it, then the columns left and right of it beside it), none empty; the whole target
// when the hole misses it.
std::vector<ChangedBox> boxes_around(const ChangedBox& hole, std::int32_t width, std::int32_t height);

// A box of the window shown in one opaque colour (linear light) at present, whatever the
// samples beneath hold.
struct CoverFill {
    ChangedBox box;
    std::array<float, 4> colour{};
};

class Gpu {
public:
    static std::expected<std::unique_ptr<Gpu>, GpuError> create(std::shared_ptr<platform::Window> window, GpuSettings settings);
    ~Gpu();
    Gpu(const Gpu&) = delete;
    Gpu& operator=(const Gpu&) = delete;

    const std::string& adapter_name() const noexcept { return adapter_name_; }
    const GpuSettings& settings() const noexcept { return settings_; }
    SurfaceFormat surface_format() const noexcept { return format_; }
    std::uint32_t max_texture_2d() const noexcept { return max_texture_2d_; }
    std::uint64_t features() const noexcept { return features_; }
    WindowTarget& first_target() { return *first_; }

    // A window's colour and depth targets are made at its first frame (begin_frame, or the
    // warm-up of warm_present), not when the window is configured.
    std::expected<std::unique_ptr<WindowTarget>, GpuError> create_surface_target(std::shared_ptr<platform::Window> window, bool vsync);
    void configure_target(WindowTarget& target, std::uint32_t width, std::uint32_t height, bool vsync);
    // The size and presentation settings a target's first frame is made with; binds nothing.
    void describe_target(WindowTarget& target, std::uint32_t width, std::uint32_t height, bool vsync) const;
    void resize_targets(WindowTarget& target, std::uint32_t width, std::uint32_t height);
    void set_vsync(WindowTarget& target, bool vsync);
    // Deletes a detached window's colour and depth targets, on the drawing thread, before the
    // target itself goes; the first window's go with the device.
    void drop_window_target(WindowTarget& target);

    // Makes the context current on the target's window and binds its multisample framebuffer
    // with the viewport over the whole target; a `moving` frame on a software renderer binds the
    // single-sampled one (moving_single_sampled): the window's back buffer where it can stand
    // for it, else the target "window motion". A `covered` frame (one that leaves a cover's box
    // for present to fill, see fills_covers) goes to the window's back buffer where it can take
    // it: round the cover it shows only the window's chrome, for which a software renderer
    // would fill the whole window's samples. The frame's present and read-back take the target
    // bound here. The multisample targets are made at the first frame that draws into them.
    bool begin_frame(WindowTarget& target, bool moving = false, bool covered = false);
    // Makes the context current on the target's window; binds no framebuffer of its own.
    bool make_current(WindowTarget& target);
    // Whether frames of a moving picture are drawn single-sampled: on a software renderer.
    bool moving_single_sampled() const noexcept { return software_; }
    // Clears the bound target to a linear-light colour (encoded to sRGB on the way in).
    void clear(double red, double green, double blue, double alpha);
    // Hands the context to another thread: the calling thread draws no more until it makes a
    // target current again (every call above does).
    void release_current();
    // Resolves the multisample target into the window and swaps. With `changed`, the frame
    // differs from the one presented before only inside that box: only the box is resolved
    // again (a software renderer pays per pixel for the resolve), the rest comes from the last
    // resolve's kept pixels. `keep` asks a whole frame's resolve to be kept for a next frame
    // drawn in part (a still picture); a frame of a moving one goes straight to the window.
    // With `cover` (a whole frame, not kept), only the samples round its box are resolved and
    // the box is filled in the window: see fills_covers.
    void present(WindowTarget& target, std::optional<ChangedBox> changed = std::nullopt, bool keep = false,
                 std::optional<CoverFill> cover = std::nullopt);
    // Resolves the multisample target into the window's back buffer, at most the window's size,
    // and does not swap; false when the context refused the window.
    bool resolve(WindowTarget& target, std::optional<ChangedBox> changed = std::nullopt, bool keep = false,
                 std::optional<CoverFill> cover = std::nullopt);
    // Whether a whole frame may leave a cover's box undrawn and have present fill it: on a
    // software renderer (which shades every sample of a box it fills) with an sRGB window, where
    // the fill encodes the colour as a draw into the samples would, and their resolve keeps those
    // bytes. Asked before the frame's begin_frame, which then binds for a `covered` frame.
    bool fills_covers();
    // True while a window has drawn its frames only straight into its back buffer and has no
    // multisample targets yet; make_samples makes them.
    bool samples_owed(const WindowTarget& target) const noexcept {
        return target.drawn_window && target.msaa_framebuffer == 0;
    }
    // Makes the target's multisample colour and depth targets and runs the resolve once into one
    // pixel of the window's back buffer (a software renderer builds the resolve's code at its
    // first run), so that the window's first frame drawn whole finds them made. For the drawing
    // thread's idle time, after a present: the next frame draws every pixel of the window.
    void make_samples(WindowTarget& target);
    // Readies the first present before the window's first frame, and does not swap: a software
    // renderer builds a program's code at its first run, which then does not hold the first
    // frame's present. Where the first frames under a cover go straight to the window, the
    // cover's fill runs once on one pixel of it (the first frame draws every pixel again) and the
    // multisample targets wait (make_samples); else they are made and one pixel resolved.
    void warm_present(WindowTarget& target);
    // The target's resolved pixels, RGBA rows from the top, sRGB-encoded.
    std::vector<std::uint8_t> read_pixels(WindowTarget& target);

private:
    Gpu() = default;
    void make_targets(WindowTarget& target);
    void make_kept(WindowTarget& target);
    void make_single(WindowTarget& target);
    void resolve_to_window(WindowTarget& target, std::int32_t width, std::int32_t height, std::optional<ChangedBox> changed,
                           bool keep, const std::optional<CoverFill>& cover);
    void resolve_samples(WindowTarget& target, std::uint32_t into, std::int32_t width, std::int32_t height);
    void fill_cover(const CoverFill& cover, std::int32_t width, std::int32_t height);
    bool make_resolve_program();
    bool make_fill_program();
    static std::uint32_t drawn_target(const WindowTarget& target) noexcept;  // the framebuffer begin_frame bound
    void drop_targets(WindowTarget& target);
    void resolve_one_pixel(WindowTarget& target);

    std::string adapter_name_;
    GpuSettings settings_;
    std::unique_ptr<platform::GlContext> context_;
    SurfaceFormat format_ = SurfaceFormat::kRgba8UnormSrgb;
    bool window_srgb_ = false;  // the default framebuffer encodes sRGB itself
    bool window_draws_moving_ = false;  // a moving frame may be drawn into the window's back buffer
    std::uint32_t max_texture_2d_ = 8192;
    std::uint64_t features_ = 0;
    bool software_ = false;
    std::unique_ptr<WindowTarget> first_;
    std::optional<bool> current_vsync_;
    // The draws over the whole viewport (the resolve, the cover's fill) take no vertices of their own.
    std::uint32_t viewport_vertices_ = 0;
    // The resolve into an sRGB window: a draw that averages the samples (see resolve_to_window).
    std::uint32_t resolve_program_ = 0;
    std::int32_t resolve_samples_at_ = -1;
    bool resolve_program_failed_ = false;
    // A cover's fill: one colour over the viewport, made at the first cover.
    std::uint32_t fill_program_ = 0;
    std::int32_t fill_colour_at_ = -1;
    bool fill_program_failed_ = false;
};

}  // namespace velmar::ui_shell_gfx

#pragma once
// Shaping the agents pane's overview and memory text on a worker pool. The pane describes what it
// wants in a TextPrepKey, sends a job, and adopts the result that comes back for the same key
// through a one-deep mailbox; a newer key makes older jobs drop themselves. A cache shared by the
// jobs keeps the last overview and memory layout, so scrolling reuses them.
//
//   auto service = TextPrepService(pool, [] { return embedded_font_system(); });
//   each frame: service.adopt(key, ...);  service.submit_if_new(key, inputs);
//
// Jobs shape with their own font system, made by the factory with the same faces in the same
// order as the frame's. A text that needed a face the job's system added later (a fallback
// face) is flagged: its face numbers mean nothing to the frame's system, so the pane lays that
// text out itself.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "agents/agent/memory.hpp"
#include "agents/agent/sections.hpp"
#include "agents/agents_pane/text_layout.hpp"
#include "shell/ui_shell/mailbox.hpp"

namespace velmar::ui_shell {
class WorkerPool;
}

namespace velmar::agents_pane {

// The sizes the prepared texts use, taken from the pane's density.
struct TextPrepMetrics {
    FontMetrics body{13, 18}, small{11, 14};
    float title_gap = 4.0f, section_gap = 8.0f;
    bool operator==(const TextPrepMetrics&) const = default;
};

struct TextPrepKey {
    std::optional<std::uint64_t> memory_pick;  // only while the Memory section shows an entry
    std::uint64_t memory_generation = 0;
    std::uint64_t layout_generation = 0;
    std::uint64_t palette_hash = 0;
    float memory_width = 0.0f;
    std::uint64_t overview_generation = 0;
    std::uint64_t overview_layout_generation = 0;
    float overview_width = 0.0f;
    float memory_viewport = 0.0f;
    float memory_scroll = 0.0f;
    bool memory_wanted = false;
    bool operator==(const TextPrepKey&) const = default;
};

struct PreparedOverview {
    std::optional<ui_paint::Label> title;
    std::optional<TextBlock> description;
    std::vector<LaidOutSection> sections;
    std::vector<float> offsets;  // top of each section from the first one
    float description_height = 0.0f;
    float total_height = 0.0f;
};

PreparedOverview prepare_overview(const std::string& title, const std::string& description,
                                  const std::vector<agent::SectionSource>& sections, float width,
                                  const TextPrepMetrics& metrics, ui_paint::FontSystem& fonts);
// The same parts at another width: labels fitted again, blocks wrapped again from their texts.
void rewrap_overview(PreparedOverview& overview, const std::string& description,
                     const std::vector<agent::SectionSource>& sections, float width, const TextPrepMetrics& metrics,
                     ui_paint::FontSystem& fonts);

struct MemoryView {
    std::shared_ptr<const TextBlock> text;  // absent: no entry picked, or the pick is past the list
    float height = 0.0f;
    float scroll = 0.0f;  // the requested scroll, kept inside the text
};

struct TextPrepResult {
    TextPrepKey key;
    std::optional<MemoryView> memory;
    std::shared_ptr<const PreparedOverview> overview;
    bool failed = false;
    bool foreign_faces = false;  // shaped with a face the frame's font system may not have
};

// What a job reads; shared and never changed once sent.
struct TextPrepInputs {
    std::shared_ptr<const std::string> title, description;
    std::shared_ptr<const std::vector<agent::SectionSource>> sections;
    std::shared_ptr<const std::vector<agent::MemoryEntry>> memory;
    TextPrepMetrics metrics;
    MemoryPalette palette{};
};

using FontFactory = std::function<std::unique_ptr<ui_paint::FontSystem>()>;

// The jobs' font system behind its lock; made by the first job that needs it.
struct TextPrepFonts {
    std::mutex lock;
    FontFactory make;
    std::unique_ptr<ui_paint::FontSystem> fonts;
    std::size_t base_faces = 0;  // faces it had when made
};

class TextPrepCache {
public:
    struct OverviewEntry {
        std::uint64_t overview_generation = 0, layout_generation = 0;
        float width = 0.0f;
        std::shared_ptr<const PreparedOverview> overview;
        bool foreign_faces = false;
    };
    struct MemoryEntry {
        std::optional<std::uint64_t> pick;
        std::uint64_t memory_generation = 0, layout_generation = 0, palette_hash = 0;
        float width = 0.0f;
        std::shared_ptr<const TextBlock> text;
        float height = 0.0f;
        bool foreign_faces = false;
        // The text's words and colours: a change of width alone re-wraps from it.
        std::shared_ptr<const TextParagraph> paragraph;
    };
    std::mutex lock;
    std::optional<OverviewEntry> overview;
    std::optional<MemoryEntry> memory;
    std::uint64_t overview_builds = 0, memory_builds = 0, memory_rewraps = 0;  // counted for tests and traces
};

using TextPrepMailbox = ui_shell::LatestMailbox<TextPrepResult>;

struct TextPrepJob {
    TextPrepKey key;
    std::uint64_t stamp = 0;
    std::shared_ptr<std::atomic<std::uint64_t>> generation;
    std::shared_ptr<TextPrepFonts> fonts;
    std::shared_ptr<TextPrepCache> cache;
    std::shared_ptr<TextPrepMailbox> mailbox;
    TextPrepInputs inputs;
};

// The job's body on a worker: drops itself when superseded, prepares what the key asks for
// (reusing the cache), and posts the result unless a newer job was sent meanwhile. A failure
// posts a failed result for the key.
void run_text_prep_job(TextPrepJob job, const std::function<void()>& wake);

// The pane's side: one per pane, on the frame thread.
class TextPrepService {
public:
    TextPrepService(std::shared_ptr<ui_shell::WorkerPool> pool, FontFactory make_fonts);
    ~TextPrepService();
    TextPrepService(TextPrepService&&) = default;
    TextPrepService& operator=(TextPrepService&&) = default;

    // Takes a waiting result: true when one for `current` was adopted or recorded as failed.
    bool adopt(const TextPrepKey& current);
    // Sends a job when the key differs from the last one sent.
    bool submit_if_new(const TextPrepKey& current, TextPrepInputs inputs);
    // Fonts or scale changed: the jobs' font system is made again at the next submission.
    void reset_fonts();
    // Frees a value on the pool's retirement thread rather than here.
    void retire(std::shared_ptr<const void> value);

    // A result sits in the mailbox, not yet adopted.
    bool result_waiting() const { return mailbox_->holds(); }

    // The adopted result when it holds the texts `current` asks for, whatever the memory scroll
    // and viewport: the pane scrolls a prepared text itself, so a wheel notch never blanks it.
    const TextPrepResult* shown_for(const TextPrepKey& current) const noexcept;
    bool failed_for(const TextPrepKey& current) const noexcept { return failed_ == current; }
    const std::string& lane() const noexcept { return lane_; }
    const std::shared_ptr<TextPrepCache>& cache() const noexcept { return cache_; }

private:
    std::shared_ptr<ui_shell::WorkerPool> pool_;
    std::string lane_;  // "run-text-<n>"
    std::shared_ptr<TextPrepFonts> fonts_;
    std::shared_ptr<TextPrepCache> cache_ = std::make_shared<TextPrepCache>();
    std::shared_ptr<TextPrepMailbox> mailbox_ = std::make_shared<TextPrepMailbox>();
    std::shared_ptr<std::atomic<std::uint64_t>> generation_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    std::optional<TextPrepKey> submitted_;
    std::optional<TextPrepResult> adopted_;
    std::optional<TextPrepKey> failed_;
};

}  // namespace velmar::agents_pane

/*
 * Prepares overview and memory texts on pool workers and hands the finished layouts to the frame
 * thread. submit_if_new stamps a job with a rising generation number and sends it;
 * run_text_prep_job builds or reuses layouts under the font and cache locks and posts them to the
 * mailbox, where adopt takes them if the key still matches. Jobs share ownership of the fonts,
 * cache, mailbox and generation counter, so a running job keeps what it uses even after the
 * service is gone or has been given new fonts.
 */
#include "agents/agents_pane/text_prepare.hpp"

#include <algorithm>

#include "base/panic.hpp"
#include "platform/fonts.hpp"
#include "fmt/format.h"
#include "shell/ui_shell/worker_pool.hpp"

namespace velmar::agents_pane {
namespace {

// Faces are numbered in the order they were added, so the count at creation is the first foreign
// number: with 3 base faces, 0 to 2 are known and 3 is a later one.
bool buffer_has_face_from(const ui_paint::TextBuffer& buffer, std::size_t first_foreign) {
    for (const ui_paint::LayoutLine& line : buffer.lines())
        for (const ui_paint::LayoutGlyph& glyph : line.glyphs)
            if (glyph.font[0] >= first_foreign) return true;
    return false;
}

// Coloured runs are shaped apart from their plain rows and have glyphs of their own, so both are
// searched.
bool block_has_face_from(const TextBlock& block, std::size_t first_foreign) {
    const auto foreign = [&](const ui_paint::TextBuffer& line) { return buffer_has_face_from(line, first_foreign); };
    if (std::ranges::any_of(block.lines, foreign)) return true;
    for (const std::vector<ColouredRun>& line : block.runs)
        for (const ColouredRun& run : line)
            if (foreign(run.text)) return true;
    return false;
}

bool overview_has_face_from(const PreparedOverview& overview, std::size_t first_foreign) {
    if (overview.title && buffer_has_face_from(overview.title->buffer(), first_foreign)) return true;
    if (overview.description && block_has_face_from(*overview.description, first_foreign)) return true;
    for (const LaidOutSection& section : overview.sections) {
        if (buffer_has_face_from(section.caption.buffer(), first_foreign)) return true;
        if (section.value && buffer_has_face_from(section.value->buffer(), first_foreign)) return true;
        if (section.block && block_has_face_from(*section.block, first_foreign)) return true;
    }
    return false;
}

// Numbers are unique within the process. Relaxed order is enough, as no other data is published
// through the counter.
std::uint64_t next_service_number() {
    static std::atomic<std::uint64_t> counter{1};
    return counter.fetch_add(1, std::memory_order_relaxed);
}

// Runs under the fonts' lock, then the cache's.
TextPrepResult prepare(const TextPrepJob& job, ui_paint::FontSystem& fonts, std::size_t base_faces,
                       TextPrepCache& cache) {
    // Reuse is decided by the key alone; the inputs are never compared with what was cached.
    // Whoever fills the key must therefore change a generation or the palette hash whenever the
    // matching input changes, or an old layout is returned.
    const TextPrepKey& key = job.key;
    const TextPrepInputs& in = job.inputs;
    TextPrepResult result;
    result.key = key;

    const bool overview_cached = cache.overview && cache.overview->overview_generation == key.overview_generation &&
                                 cache.overview->layout_generation == key.overview_layout_generation &&
                                 cache.overview->width == key.overview_width;
    if (!overview_cached) {
        auto built = std::make_shared<const PreparedOverview>(
            prepare_overview(*in.title, *in.description, *in.sections, key.overview_width, in.metrics, fonts));
        // Found once and stored with the entry, so later cache hits need not walk the glyphs
        // again.
        const bool foreign = overview_has_face_from(*built, base_faces);
        // Written only once built, so a failure leaves the cache as it was.
        cache.overview = TextPrepCache::OverviewEntry{key.overview_generation, key.overview_layout_generation,
                                                      key.overview_width, std::move(built), foreign};
        ++cache.overview_builds;
    }
    // Shares the layout instead of copying it; the result keeps it alive when a later job replaces
    // the cache entry.
    result.overview = cache.overview->overview;
    result.foreign_faces = cache.overview->foreign_faces;

    // When memory is not wanted its cache entry is left alone, ready for when it is shown again.
    if (key.memory_wanted) {
        // A reference into the cache, not a copy: it still describes the old entry until the new
        // one is moved in at the end of the rebuild.
        const auto& cached = cache.memory;
        const bool memory_cached = cached && cached->pick == key.memory_pick &&
                                   cached->memory_generation == key.memory_generation &&
                                   cached->layout_generation == key.layout_generation &&
                                   cached->palette_hash == key.palette_hash && cached->width == key.memory_width;
        if (!memory_cached) {
            TextPrepCache::MemoryEntry entry{key.memory_pick, key.memory_generation, key.layout_generation,
                                             key.palette_hash, key.memory_width, nullptr, 0.0f, false, nullptr};
            // Only the width moved: the words are measured already, the rows are broken again.
            const bool width_only = cached && cached->paragraph && cached->pick == key.memory_pick &&
                                    cached->memory_generation == key.memory_generation &&
                                    cached->layout_generation == key.layout_generation &&
                                    cached->palette_hash == key.palette_hash;
            // The paragraph holds colour kinds and word widths but no wrapping, so it can be
            // shared between entries of different widths.
            if (width_only) {
                entry.paragraph = cached->paragraph;
                ++cache.memory_rewraps;
            } else if (key.memory_pick && *key.memory_pick < in.memory->size()) {
                entry.paragraph = std::make_shared<const TextParagraph>(
                    rich_text_paragraph((*in.memory)[*key.memory_pick].value, in.metrics.body, fonts));
                ++cache.memory_builds;
            } else {
                // No pick, or one past the list: an entry without text is still stored, so the
                // same key hits the cache next time.
                ++cache.memory_builds;
            }
            if (entry.paragraph) {
                auto text = std::make_shared<const TextBlock>(
                    wrap_paragraph(*entry.paragraph, key.memory_width, in.palette, fonts));
                entry.height = text->height();
                entry.foreign_faces = block_has_face_from(*text, base_faces);
                entry.text = std::move(text);
            }
            cache.memory = std::move(entry);
        }
        MemoryView view{cache.memory->text, cache.memory->height, 0.0f};
        // Keeps the scroll between 0 and the part of the text that overflows. For a height of 500
        // and a viewport of 200, a request of 350 becomes 300 and one of -10 becomes 0; a text
        // shorter than its viewport stays at 0.
        view.scroll = std::min(std::max(view.height - key.memory_viewport, 0.0f), std::max(key.memory_scroll, 0.0f));
        result.memory = std::move(view);
        // One flag covers both texts: a foreign face in either marks the whole result.
        result.foreign_faces = result.foreign_faces || cache.memory->foreign_faces;
    }
    return result;
}

}  // namespace

namespace {

// Each section's top from the first one and the whole height, from the parts as laid out.
void measure_overview(PreparedOverview& overview, const TextPrepMetrics& metrics) {
    float total = (overview.title ? metrics.body.line + metrics.title_gap : 0.0f) +
                  (overview.description ? metrics.section_gap + overview.description_height : 0.0f);
    float offset = 0.0f;
    // Needed because rewrap_overview measures an overview that already has offsets.
    overview.offsets.clear();
    for (const LaidOutSection& section : overview.sections) {
        overview.offsets.push_back(offset);
        offset += section.height + metrics.section_gap;
        total += section.height + metrics.section_gap;
    }
    overview.total_height = total;
}

}  // namespace

PreparedOverview prepare_overview(const std::string& title, const std::string& description,
                                  const std::vector<agent::SectionSource>& sections, float width,
                                  const TextPrepMetrics& metrics, ui_paint::FontSystem& fonts) {
    PreparedOverview overview;
    // An empty title or description stays absent, and so takes neither height nor gap.
    if (!title.empty()) overview.title = fitted_label(title, metrics.body, width, fonts, 600);
    if (!description.empty()) {
        overview.description = plain_text_block(description, metrics.body, width, fonts);
        overview.description_height = overview.description->height();
    }
    overview.sections = layout_sections(sections, metrics.small, metrics.body, width, fonts);
    // Must come last, as it adds up the heights set above.
    measure_overview(overview, metrics);
    return overview;
}

// The texts must be those the overview was prepared from, since sections are matched by index and
// each keeps its earlier choice of label or block.
void rewrap_overview(PreparedOverview& overview, const std::string& description,
                     const std::vector<agent::SectionSource>& sections, float width, const TextPrepMetrics& metrics,
                     ui_paint::FontSystem& fonts) {
    const auto refit = [&](ui_paint::Label& label) {
        label.max_width = width;
        label.fit(fonts);
    };
    if (overview.title) refit(*overview.title);
    if (overview.description) {
        overview.description = plain_text_block(description, metrics.body, width, fonts);
        overview.description_height = overview.description->height();
    }
    for (std::size_t index = 0; index < overview.sections.size() && index < sections.size(); ++index) {
        LaidOutSection& section = overview.sections[index];
        refit(section.caption);
        if (section.value) refit(*section.value);
        if (section.block) section.block = plain_text_block(sections[index].value, metrics.body, width, fonts);
        // The same sum as in layout_sections; the two must change together, or a section's height
        // would depend on whether it was rewrapped.
        section.height = (section.block ? section.block->height() : metrics.body.line) + metrics.small.line;
    }
    measure_overview(overview, metrics);
}

void run_text_prep_job(TextPrepJob job, const std::function<void()>& wake) {
    // A job that was overtaken while queued ends here, before it takes a lock or makes fonts.
    if (job.generation->load() != job.stamp) return;  // a newer job was sent
    std::optional<TextPrepResult> result;
    try {
        // Fonts first, then cache, both held until the layouts are done, so jobs that share them
        // prepare one at a time. Other code that takes both locks must keep this order.
        std::lock_guard fonts_guard(job.fonts->lock);
        // If the factory throws, the pointer stays null and the next job tries again. The faces
        // are counted before any shaping, which may add fallback faces.
        if (!job.fonts->fonts) {
            job.fonts->fonts = job.fonts->make();
            job.fonts->base_faces = job.fonts->fonts->faces().size();
        }
        std::lock_guard cache_guard(job.cache->lock);
        result.emplace(prepare(job, *job.fonts->fonts, job.fonts->base_faces, *job.cache));
    } catch (...) {
        report_caught_panic(std::current_exception());
        result.reset();
    }
    // The failed result carries the key, so adopt can record which request failed.
    if (!result) {
        result.emplace();
        result->key = job.key;
        result->failed = true;
    }
    // Checked again because preparing takes time. The work is not lost when the result is dropped,
    // as the cache keeps the layouts. A newer job may still be sent just after this check, which
    // is why adopt compares keys too.
    if (job.generation->load() != job.stamp) return;
    if (job.mailbox->put(std::move(*result)) && wake) wake();
}

// The lane name is unique to each service, so replacing a queued job cannot touch another pane's.
// The factory is only stored here; the first job calls it.
TextPrepService::TextPrepService(std::shared_ptr<ui_shell::WorkerPool> pool, FontFactory make_fonts)
    : pool_(std::move(pool)), lane_(fmt::format("run-text-{}", next_service_number())),
      fonts_(std::make_shared<TextPrepFonts>()) {
    fonts_->make = std::move(make_fonts);
}

TextPrepService::~TextPrepService() {
    // A service that was moved from has no pool and nothing left to hand over.
    if (!pool_) return;
    // Large layouts go to the retirement thread, not the frame thread; jobs still running keep
    // their own references.
    struct Bundle {
        std::optional<TextPrepResult> adopted, unread;
        std::shared_ptr<TextPrepFonts> fonts;
        std::shared_ptr<TextPrepCache> cache;
    };
    // Takes an unread result out of the mailbox as well, so that its layout is not freed here.
    Bundle bundle{std::move(adopted_), mailbox_ ? mailbox_->take() : std::nullopt, std::move(fonts_), std::move(cache_)};
    pool_->retire_payload(std::make_shared<Bundle>(std::move(bundle)));
}

// Scroll and viewport are copied from the adopted key, so they cannot make the comparison fail.
// The pointer leads into adopted_ and holds only until a later adopt replaces it.
const TextPrepResult* TextPrepService::shown_for(const TextPrepKey& current) const noexcept {
    if (!adopted_) return nullptr;
    TextPrepKey same = current;
    same.memory_scroll = adopted_->key.memory_scroll;
    same.memory_viewport = adopted_->key.memory_viewport;
    return adopted_->key == same ? &*adopted_ : nullptr;
}

bool TextPrepService::adopt(const TextPrepKey& current) {
    std::optional<TextPrepResult> taken = mailbox_->take();
    if (!taken) return false;
    // The whole key is compared, scroll and viewport included. A result for another key is
    // dropped, and the layout already adopted stays.
    if (taken->key != current) {
        retire(std::make_shared<TextPrepResult>(std::move(*taken)));
        return false;
    }
    // Stops submit_if_new from asking again for what just arrived. If A was posted, B was sent and
    // the pane then returned to A, submitted_ still says B.
    submitted_ = current;
    if (taken->failed) {
        // The adopted result is kept after a failure. As submitted_ equals this key, the failed
        // request is not sent again until the key changes.
        failed_ = current;
        retire(std::make_shared<TextPrepResult>(std::move(*taken)));
        return true;
    }
    if (adopted_) retire(std::make_shared<TextPrepResult>(std::move(*adopted_)));
    adopted_ = std::move(taken);
    failed_.reset();
    return true;
}

bool TextPrepService::submit_if_new(const TextPrepKey& current, TextPrepInputs inputs) {
    // Only the last key sent is remembered, so going back to an earlier one sends a new job.
    if (submitted_ == current) return false;
    submitted_ = current;
    // The job's stamp is the counter's new value, which at once makes every earlier stamp out of
    // date.
    TextPrepJob job{current, generation_->fetch_add(1) + 1, generation_, fonts_, cache_, mailbox_, std::move(inputs)};
    ui_shell::PoolJob pool_job{
        .lane = lane_,
        .label = "wrapped",
        .body = [job = std::move(job)](const ui_shell::WakeHook& wake) mutable {
            run_text_prep_job(std::move(job), wake);
        },
        .on_failure = {}};
    // A newer job replaces a queued older one of this pane; a running one finds itself superseded.
    pool_->submit(std::move(pool_job), /*replace=*/true);
    return true;
}

// Jobs already sent keep the old font system through their own reference, so the object is
// replaced, not cleared. The factory is copied because such a job may still need it.
void TextPrepService::reset_fonts() {
    auto fresh = std::make_shared<TextPrepFonts>();
    fresh->make = fonts_->make;
    retire(std::shared_ptr<const void>(std::exchange(fonts_, std::move(fresh))));
}

void TextPrepService::retire(std::shared_ptr<const void> value) {
    if (pool_) pool_->retire_payload(std::move(value));
}

}  // namespace velmar::agents_pane

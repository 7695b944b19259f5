#include "app/velmar_client/shared/off_thread_fonts.hpp"

#include <memory>
#include <mutex>

namespace velmar::velmar_client {
namespace {

struct OffThreadFonts {
    std::mutex lock;
    std::unique_ptr<platform::FontSystem> fonts;  // guarded by `lock`
    platform::FontPair in_use;                    // guarded by `lock`
};

// Never destroyed: pool workers may still measure while static objects are torn down at exit.
OffThreadFonts& off_thread_fonts() {
    static OffThreadFonts* const shared = new OffThreadFonts;
    return *shared;
}

platform::FontSystem& fonts_locked(OffThreadFonts& shared) {
    if (!shared.fonts) {
        shared.fonts = std::make_unique<platform::FontSystem>();
        platform::install_embedded_fonts(*shared.fonts);
        shared.in_use = platform::FontPair::plex();
    }
    return *shared.fonts;
}

}  // namespace

table::FitResult measure_columns_off_thread(const platform::FontPair& pair, const table::FitRequest& request) {
    OffThreadFonts& shared = off_thread_fonts();
    const std::lock_guard held(shared.lock);
    platform::FontSystem& fonts = fonts_locked(shared);
    // Installing a pair rebuilds the font system's family table: only when the pair changes.
    if (pair.text != shared.in_use.text || pair.code != shared.in_use.code) {
        pair.install(fonts);
        shared.in_use = pair;
    }
    return table::measure_fit_request(request, fonts);
}

void warm_off_thread_fonts() {
    OffThreadFonts& shared = off_thread_fonts();
    const std::lock_guard held(shared.lock);
    fonts_locked(shared);
}

}  // namespace velmar::velmar_client

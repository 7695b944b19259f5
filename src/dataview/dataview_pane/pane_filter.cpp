// The table's filter strip as the pane drives it: typed text and editing keys go to the strip,
// and a filter the strip reports becomes the pane's filter, which the host's next build matches.
#include <utf8proc.h>

#include "dataview/dataview_pane/pane.hpp"

namespace velmar::dataview_pane {

// The strip reports the filter as typed, a close the empty filter before it, and a re-sync the
// filter left once a filtered column went away.
void DataViewPane::drain_filter_events() {
    while (std::optional<table::FilterEvent> event = strip_->pop_event())
        if (auto* changed = std::get_if<table::FilterChanged>(&*event)) set_filter(std::move(changed->spec));
}

bool DataViewPane::filter_text(std::string_view text, std::uint64_t now_ms) {
    // Typing filters only the table that holds the focus: after a press on the chart it is not used.
    if (focused_ != 1 || !table_takes_input()) return false;
    bool took = false;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        utf8proc_int32_t code_point = 0;
        const utf8proc_ssize_t length =
            utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(text.size() - at), &code_point);
        if (length <= 0) {  // a broken byte is skipped, not typed
            ++at;
            continue;
        }
        at += static_cast<std::size_t>(length);
        // A tab inside typed text moves between the strip's fields as the Tab key does.
        if (code_point == '\t') {
            took |= strip_->apply_key(table::FilterKey::kTab, now_ms, *fonts_);
            continue;
        }
        took |= strip_->insert_char(static_cast<char32_t>(code_point), now_ms, *fonts_);
    }
    drain_filter_events();
    dirty_ |= took;
    return took;
}

bool DataViewPane::filter_key(table::FilterKey key, std::uint64_t now_ms) {
    if (!strip_->is_open() || focused_ != 1 || !table_takes_input()) return false;
    const bool took = strip_->apply_key(key, now_ms, *fonts_);
    drain_filter_events();
    dirty_ |= took;
    return took;
}

}  // namespace velmar::dataview_pane

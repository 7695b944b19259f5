#pragma once
// A data-view tab's personal half: one user's way of looking at it (mode, split, scale, grid
// lines, per table the collapsed rows, selection and widths), saved per user as JSON. Reading
// keeps the keys this client does not know so they are written back; a value the previous
// client wrote in its own shape is translated once. The text cache answers each save from the
// pane's paint signature, so the JSON is written at most once per visible state.
//
//   auto restored = read_personal(text);                 // none: logged, the tab stays as it is
//   if (restored) { pane.apply(restored->state); carry = restored->carry; texts.note_restored(restored->state); }
//   SharedText saved = texts.capture(pane_signature, [&] { return pane_state_with(carry); });
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dataview/dataview/spec/view_spec.hpp"
#include "dataview/dataview/spec/view_state.hpp"

namespace velmar::dataview_pane {

struct RestoredPersonal {
    dataview::DataViewViewState state;
    dataview::PersonalCarry carry;  // the keys to write back at every capture
};

// Reads a saved personal value; an older table's "zoom" becomes the scale when none is set.
std::optional<RestoredPersonal> read_personal(std::string_view text);

// Translates the previous client's value ("tableDisplayState", "scale",
// "tableChartDividerPosition"): widths only for columns the tab's own specification names.
// None when nothing was taken; every key left behind is logged.
std::optional<dataview::DataViewViewState> translate_foreign_personal(std::string_view text,
                                                                      const dataview::DataViewSpec* spec,
                                                                      std::string_view instance_id);

class PersonalTexts {
public:
    using SharedText = std::shared_ptr<const std::string>;

    // A restored or translated state: once a tab held one that is not the default, returning to
    // the default must save "{}" over what was stored.
    void note_restored(const dataview::DataViewViewState& state) {
        if (!state.is_default()) held_ = true;
    }
    // The text to save for the pane at `signature`; `state` (with the kept keys put back) is
    // asked only when the signature has no text yet. None when there was never anything to save.
    SharedText capture(std::uint64_t signature, const std::function<dataview::DataViewViewState()>& state);
    // Writes `state` for the pane at `signature` whatever the cache holds, and caches it: its
    // text, or none for the default state.
    SharedText rebuild(std::uint64_t signature, const dataview::DataViewViewState& state);
    // Whether the cache holds the text for the pane at `signature`.
    bool holds(std::uint64_t signature) const { return cache_ && cache_->signature == signature; }
    // A text written off the frame thread lands for `signature` (none for the default state).
    void land(std::uint64_t signature, SharedText text);
    // What the cache answers now, whatever signature it was made for: its text, "{}" once a
    // state was held, else none.
    SharedText answer() const;
    // Whether anything to save may have changed, without writing JSON.
    std::uint64_t signature(std::uint64_t config_generation, std::uint64_t pane_signature) const;
    bool held() const { return held_; }

private:
    struct Entry {
        std::uint64_t signature = 0;
        SharedText text;  // none for the default state
    };
    std::optional<Entry> cache_;
    bool held_ = false;
};

}  // namespace velmar::dataview_pane

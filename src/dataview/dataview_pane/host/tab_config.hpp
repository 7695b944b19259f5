#pragma once
// Where a data-view tab's rows come from, as the dashboard stores it for everybody: a followed
// feed with the card's presentation over it, the card's own specification, or nothing. Decoding
// never fails the tab: a bad configuration is logged and the tab opens with no source. The text
// cache hands the same shared text back until the source changes, and keeps a configuration this
// build could not read exactly as it was, so saving the dashboard does not erase it.
//
//   TabConfigText config;
//   DvtabConfig source = config.open(stored_text, "tab-3");   // logs what it could not read
//   SavedHalf half = config.encode(adapter_generation, [&] { return snapshot(); });
//   config.reconfigured();  // the user chose a new source: the kept text goes
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "dataview/dataview/spec/presentation.hpp"
#include "dataview/dataview/spec/view_spec.hpp"

namespace velmar::json {
class Value;
}

namespace velmar::dataview_pane {

struct FeedSource {
    dataview::FeedAddress address;
    dataview::Presentation presentation;  // the empty one shows the feed as it presents itself
    friend bool operator==(const FeedSource&, const FeedSource&) = default;
};

struct DvtabConfig {
    std::variant<std::monostate, FeedSource, dataview::DataViewSpec> source;

    bool is_none() const { return std::holds_alternative<std::monostate>(source); }
    const FeedSource* feed() const { return std::get_if<FeedSource>(&source); }
    const dataview::DataViewSpec* spec() const { return std::get_if<dataview::DataViewSpec>(&source); }

    // The "dataViewSpec" of a parsed configuration object; none when absent, and when it does
    // not decode (logged).
    static std::optional<dataview::DataViewSpec> stored_spec(const json::Value& config);
    // Compact JSON; none for a configuration without a source.
    std::optional<std::string> to_json_text() const;

    friend bool operator==(const DvtabConfig&, const DvtabConfig&) = default;
};

// Reads a stored configuration; every failure is one log line and gives no source.
DvtabConfig decode_config(std::optional<std::string_view> text);
// Whether the text decodes to a configuration with a source; says nothing either way (a host asks
// this of the clipboard before it offers a paste).
bool holds_config(std::string_view text);

// One tab of a dashboard's layout, as the definition document lists it.
struct TabRef {
    std::string_view type_id;
    std::string_view instance_id;
};
// The document's configuration object stored under an instance id, or null.
using ConfigLookup = std::function<const json::Value*(std::string_view instance_id)>;
using ViewSpecs = std::vector<std::pair<std::string, dataview::DataViewSpec>>;

// The stored specifications of a dashboard's data-view tabs, in layout order, for the service's
// questions about open dashboards; tabs that follow a feed or store nothing are left out.
ViewSpecs dashboard_view_specs(std::span<const TabRef> tabs, const ConfigLookup& config_for);

using SharedText = std::shared_ptr<const std::string>;

class TabConfigText {
public:
    // Decodes the stored text. A text that gives no source is kept for writing back unchanged.
    DvtabConfig open(std::optional<std::string> text);
    // The text to save for the source at `generation` (the adapter raises it on every change of
    // source or specification); `snapshot` is asked only when the generation moved. `write`
    // stands in for `DvtabConfig::to_json_text` when given (a host that times the encoding).
    using Writer = std::function<std::optional<std::string>(const DvtabConfig&)>;
    SharedText encode(std::uint64_t generation, const std::function<DvtabConfig()>& snapshot,
                      const Writer& write = {});
    // The source read from the stored text now stands at `generation`: until it moves, the stored
    // text itself is written back, so an untouched tab never reads as changed (its own encoding
    // may order or spell the same configuration differently).
    void opened_at(std::uint64_t generation) { opened_generation_ = generation; }
    // The same specification was handed to the adapter again (a job pool came or went), which
    // raised its generation from `from` to `to`: what stood for `from` stands for `to`.
    void carried(std::uint64_t from, std::uint64_t to) {
        if (opened_generation_ == from) opened_generation_ = to;
        if (cached_ && cached_generation_ == from) cached_generation_ = to;
    }
    // The user gave the tab a source (or none) on purpose: what was kept is no longer theirs.
    void reconfigured() {
        if (cached_ == kept_ || cached_ == opened_) cached_.reset();
        kept_.reset();
        opened_.reset();
    }
    bool keeps_original() const { return kept_ != nullptr; }

private:
    SharedText kept_;
    SharedText opened_;  // the stored text of a configuration that decoded, until the source moves
    std::optional<std::uint64_t> opened_generation_;
    SharedText cached_;
    std::uint64_t cached_generation_ = 0;
};

}  // namespace velmar::dataview_pane

/*
 * Decodes a tab's stored configuration into a feed, a specification or nothing, and encodes it
 * back. Both the logging and the quiet entry points go through read_config, so a clipboard probe
 * and a real open judge a text alike. TabConfigText sits on top and chooses which text to save:
 * the cached one, the stored one while its generation stands, the unreadable one it kept, or a
 * fresh encoding. It relies on the caller's generation number to learn that the source moved.
 */
#include "dataview/dataview_pane/host/tab_config.hpp"

#include "base/json/json.hpp"
#include "base/log.hpp"

namespace velmar::dataview_pane {
namespace {

constexpr std::string_view kTabConfigLog = "dataview_pane::dvtab";

// `quiet` reads without a word: a probe of the clipboard must not log whatever the user copied.
DvtabConfig decode_feed(const json::Value& config, bool quiet) {
    const json::Value* feed = config.find("feed");
    if (feed == nullptr) return {};
    const json::Value* channel = feed->find("channel");
    const json::Value* topic = feed->find("topic");
    if (channel == nullptr || topic == nullptr || !channel->is_string() || !topic->is_string()) {
        if (!quiet) log::warn(kTabConfigLog, "[dvtab] config's feed carries no channel + topic -- the tab opens with no source");
        return {};
    }
    // Dereferencing both strings relies on the is_string checks above. The presentation starts out
    // empty and stays so if the one below does not decode, so a bad presentation does not cost the
    // tab its feed.
    FeedSource source{dataview::FeedAddress::make(*channel->as_string(), *topic->as_string()), {}};
    if (const json::Value* presentation = config.find("presentation")) {
        auto read = dataview::Presentation::from_value(*presentation);
        if (read) {
            source.presentation = std::move(*read);
        } else if (!quiet) {
            log::warn(kTabConfigLog,
                      "[dvtab] config's presentation did not decode ({}) -- the feed opens with the feed's own "
                      "presentation",
                      read.error().text());
        }
    }
    return DvtabConfig{std::move(source)};
}

std::optional<dataview::DataViewSpec> read_spec(const json::Value& config, bool quiet) {
    const json::Value* value = config.find("dataViewSpec");
    if (value == nullptr) return std::nullopt;
    auto spec = dataview::DataViewSpec::from_value(*value);
    if (!spec) {
        if (!quiet)
            log::warn(kTabConfigLog, "[dvtab] config's dataViewSpec did not decode ({}) -- the tab opens with no spec",
                      spec.error().text());
        return std::nullopt;
    }
    return std::move(*spec);
}

// Shared by decode_config and holds_config; quiet changes only what is logged, not the result.
DvtabConfig read_config(std::string_view text, bool quiet) {
    auto config = json::parse(text);
    if (!config) {
        if (!quiet)
            log::warn(kTabConfigLog, "[dvtab] config is not JSON ({}) -- the tab opens with no source: {}",
                      config.error().text(), text);
        return {};
    }
    // A configuration with a source is read by its source alone, even when it also has a spec.
    if (const json::Value* source = config->find("source")) {
        const auto name = source->as_string();
        if (!name) return {};
        if (*name == "feed") return decode_feed(*config, quiet);
        if (quiet) return {};
        std::string quoted;
        json::write_string(*name, quoted);
        log::warn(kTabConfigLog, "[dvtab] config names a source this build does not know ({}) -- the tab opens with no source",
                  quoted);
        return {};
    }
    if (auto spec = read_spec(*config, quiet)) return DvtabConfig{std::move(*spec)};
    return {};
}

}  // namespace

// Takes an already parsed object and does not look at "source"; a caller that must respect the
// source rule checks that itself, as walk_view_specs does.
std::optional<dataview::DataViewSpec> DvtabConfig::stored_spec(const json::Value& config) {
    return read_spec(config, false);
}

std::optional<std::string> DvtabConfig::to_json_text() const {
    json::Object out;
    if (const FeedSource* followed = feed()) {
        out.insert("source", "feed");
        out.insert("feed", json::Object{{"channel", followed->address.channel}, {"topic", followed->address.topic}});
        // An unset presentation is left out, and decode_feed reads a missing key back as the empty
        // one, so the round trip agrees.
        if (followed->presentation.is_set()) out.insert("presentation", followed->presentation.to_json());
    } else if (const dataview::DataViewSpec* own = spec()) {
        out.insert("dataViewSpec", own->to_json());
    } else {
        return std::nullopt;
    }
    return json::write(json::Value(std::move(out)));
}

DvtabConfig decode_config(std::optional<std::string_view> text) {
    if (!text) return {};
    return read_config(*text, false);
}

bool holds_config(std::string_view text) { return !read_config(text, true).is_none(); }

namespace {

// Walks the data-view tabs that store a specification; `take` returns false to stop.
template <class Take>
void walk_view_specs(std::span<const TabRef> tabs, const ConfigLookup& config_for, Take take) {
    for (const TabRef& tab : tabs) {
        if (tab.type_id != "table.v1" && tab.type_id != "dataview.v1") continue;
        const json::Value* config = config_for(tab.instance_id);
        // The mere presence of "source" excludes the tab, whatever its value, matching
        // read_config, where a source hides a specification stored beside it.
        if (config == nullptr || config->find("source") != nullptr) continue;
        std::optional<dataview::DataViewSpec> spec = DvtabConfig::stored_spec(*config);
        if (spec && !take(tab.instance_id, std::move(*spec))) return;
    }
}

}  // namespace

ViewSpecs dashboard_view_specs(std::span<const TabRef> tabs, const ConfigLookup& config_for) {
    ViewSpecs out;
    walk_view_specs(tabs, config_for, [&](std::string_view id, dataview::DataViewSpec spec) {
        // The id is a view into the caller's layout, so the result takes its own copy.
        out.emplace_back(std::string(id), std::move(spec));
        return true;
    });
    return out;
}

DvtabConfig TabConfigText::open(std::optional<std::string> text) {
    // Decoding comes first because the text is moved away below.
    DvtabConfig config = decode_config(text);
    kept_.reset();
    opened_.reset();
    opened_generation_.reset();
    cached_.reset();
    // At most one of kept_ and opened_ is set: the first for a text that gave no source, the
    // second for one that decoded. With no text both stay null.
    if (text && config.is_none()) kept_ = std::make_shared<const std::string>(std::move(*text));
    else if (text) opened_ = std::make_shared<const std::string>(std::move(*text));
    return config;
}

// Tries the cheapest answer first. Say a readable text was opened and opened_at(4) called:
// encode(4) returns the stored text without calling snapshot, encode(5) drops it, asks snapshot
// and caches the new text, and a second encode(5) returns that same pointer.
SharedText TabConfigText::encode(std::uint64_t generation, const std::function<DvtabConfig()>& snapshot,
                                 const Writer& write) {
    if (cached_ && cached_generation_ == generation) return cached_;
    if (opened_ && opened_generation_ == generation) return opened_;
    // Dropped for good once the generation differs. If opened_at was not called there is no
    // generation to match, so the first encode already lands here.
    opened_.reset();
    const DvtabConfig config = snapshot();
    if (config.is_none()) {
        // Nothing is cached on this path, so the next call asks snapshot again.
        if (!kept_) return nullptr;
        // The cache shares the kept pointer instead of copying the text; reconfigured() compares
        // the two pointers to know that the cache must go as well.
        cached_ = kept_;
        cached_generation_ = generation;
        return cached_;
    }
    // The tab follows a source again, so the unreadable text no longer describes it.
    kept_.reset();
    // An empty writer falls back to the plain encoding; a null result from either one is returned
    // without being cached.
    auto text = write ? write(config) : config.to_json_text();
    if (!text) return nullptr;
    cached_ = std::make_shared<const std::string>(std::move(*text));
    cached_generation_ = generation;
    return cached_;
}

}  // namespace velmar::dataview_pane

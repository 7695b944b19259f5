#pragma once
// One listed dashboard as the browser shows it, and what the browser asks of its host. The
// persistence host builds the rows from its listing; the browser never reads a store.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "dashboard/dashboard_persist/doc.hpp"
#include "dashboard/dashboard_persist/store_reply.hpp"

namespace velmar::dashboard_browser {

// A dashboard layout drawn small in the browser: its split tree, each panel reduced to its tab
// count. Copies are deep, as `clone` is.
struct PreviewNode {
    struct Split {
        std::uint8_t axis = 1;  // 1: the children side by side, the first on the left; 0: stacked
        float fraction = 0.5f;  // the first child's share of the extent
        std::unique_ptr<PreviewNode> first;
        std::unique_ptr<PreviewNode> second;
    };
    struct Leaf {
        std::uint32_t tabs = 0;
    };
    std::variant<Split, Leaf> item = Leaf{};

    PreviewNode() = default;
    PreviewNode(Leaf leaf) : item(leaf) {}
    PreviewNode(std::uint8_t axis, float fraction, PreviewNode first, PreviewNode second);
    PreviewNode(const PreviewNode& other) : PreviewNode(other.clone()) {}
    PreviewNode(PreviewNode&&) noexcept = default;
    PreviewNode& operator=(const PreviewNode& other);
    PreviewNode& operator=(PreviewNode&&) noexcept = default;
    ~PreviewNode();

    const Split* split() const { return std::get_if<Split>(&item); }
    const Leaf* leaf() const { return std::get_if<Leaf>(&item); }
    PreviewNode clone() const;
    friend bool operator==(const PreviewNode& a, const PreviewNode& b);
};

// The layout's tree node by node: a split keeps its fraction and takes the other axis flag (the
// layout's "h" is side by side), a panel becomes a leaf of its tab count.
PreviewNode preview_layout(const dashboard_persist::Node& layout);

// What the browser can show as a row's preview.
struct PreviewReady { PreviewNode shape; std::uint64_t key = 0; };  // the image is built, cached under `key`
struct PreviewShape { PreviewNode shape; };                          // the shape only
struct Unavailable {};
struct Loading {};
using PreviewState = std::variant<PreviewReady, PreviewShape, Unavailable, Loading>;
const PreviewNode* preview_shape(const PreviewState& state);

// A listed row as the list's groups see it: whether it is mine, and its dashboard id.
using ListedRow = std::pair<bool, std::string>;

struct BrowserRow {
    std::optional<std::uint64_t> owner_avatar;  // the owner's avatar key
    std::string id;
    std::string name;
    std::string owner;          // the owner's display name, else the owner's user id
    std::string detail;         // the line under the name
    std::string modified_text;  // "YYYY-MM-DD hh:mm", UTC
    PreviewState preview = Loading{};
    std::uint64_t modified_ms = 0;
    std::uint32_t latest_version = 0;  // whatever version the preview shows
    bool shared = false;               // with the whole organisation
    bool mine = false;         // filed under "Yours"
    bool open = false;         // shown with "● " before the name
    bool avatar_ready = false;  // the photo tile instead of the owner's initials
};

// What the browser queues for its host, oldest first; each carries the dashboard id.
struct BrowserCommand {
    enum class Kind : std::uint8_t {
        kOpen, kMakeCopy, kLoadData, kFetchVersions, kRestore, kRename, kDescribe, kShare, kDelete, kVisit,
    };
    Kind kind = Kind::kOpen;
    std::string id;
    std::uint32_t version = 0;  // kRestore
    friend bool operator==(const BrowserCommand&, const BrowserCommand&) = default;
};

// Milliseconds since the Unix epoch as "YYYY-MM-DD hh:mm" in UTC, seconds dropped.
std::string utc_minute_text(std::uint64_t ms);

// A saved time as a list shows it: utc_minute_text, or nothing for the time 0, which is a
// dashboard seeded before any clock was read, never a save on the first minute of 1970.
std::string saved_time_text(std::uint64_t ms);

}  // namespace velmar::dashboard_browser

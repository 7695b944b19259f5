#pragma once
// The configure dialog's footer line: whether the draft makes the view drop rows (filters and
// limits, counted a field each) and how many fields it hides, or, for a card that follows a
// feed, what Submit does to that feed. The two flags pick the line's colour.
//   const FooterText line = footer_text(draft.shaping_chips(), model.feed_footer_state());
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "dataview/dataview/config/config_draft.hpp"

namespace velmar::configure_model {

using dataview::ShapingChip;

// The shapings counted by field: filters (text terms and chosen values), limits, hidden flags.
enum class ShapingKind : std::uint8_t { kFilter = 0, kLimit = 1, kHidden = 2 };

struct FooterText {
    std::string text;
    bool warning = false;  // the view drops rows, or its feed has ended
    bool notice = false;   // what Submit does to the feed, or nothing to submit yet
    friend bool operator==(const FooterText&, const FooterText&) = default;
};

// Where a card's feed stands against the draft; none when neither follows a feed.
struct FeedFooterState {
    struct Adopt {
        std::string channel;  // display name, or the id when the dialog does not know it
        std::string topic;
    };
    struct Detach {
        std::string channel;
        std::string topic;
    };
    struct Ended {};
    struct Following {};
    struct Awaiting {};
    std::variant<Adopt, Detach, Ended, Following, Awaiting> form;
};

// The fields (list, position) carrying a shaping of the kind, each once, in order of first sight.
std::vector<std::pair<dataview::FieldList, std::size_t>> distinct_fields_of_kind(std::span<const ShapingChip> entries,
                                                                                 ShapingKind kind);
std::size_t count_fields_of_kind(std::span<const ShapingChip> entries, ShapingKind kind);

FooterText shaping_summary(std::span<const ShapingChip> entries);
FooterText footer_text(std::span<const ShapingChip> entries, const std::optional<FeedFooterState>& feed);

}  // namespace velmar::configure_model

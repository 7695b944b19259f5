/*
 * Composes the footer line from the draft's shaping entries and the optional feed state. Entries
 * are reduced to distinct fields per kind, and the counts form a summary that warns when rows are
 * dropped. Four feed states return a message of their own; a followed feed reuses the summary and
 * rewords it by searching for exact pieces of its text, so the wording in both places must change
 * together.
 */
#include "dataview/configure_model/footer.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace velmar::configure_model {

namespace {

std::string counted(std::size_t n, std::string_view one, std::string_view many) {
    return fmt::format("{} {}", n, n == 1 ? one : many);
}

}  // namespace

std::vector<std::pair<dataview::FieldList, std::size_t>> distinct_fields_of_kind(std::span<const ShapingChip> entries,
                                                                                 ShapingKind kind) {
    std::vector<std::pair<dataview::FieldList, std::size_t>> fields;
    for (const ShapingChip& entry : entries) {
        // The entry's group number is compared with the enumerator's value, so the two numberings
        // must stay aligned.
        if (entry.group != static_cast<std::uint8_t>(kind)) continue;
        const std::pair field{entry.list, entry.index};
        // Two filter entries on the same list and index count as one field; the same index in
        // another list is a different field.
        if (std::ranges::find(fields, field) == fields.end()) fields.push_back(field);
    }
    return fields;
}

std::size_t count_fields_of_kind(std::span<const ShapingChip> entries, ShapingKind kind) {
    return distinct_fields_of_kind(entries, kind).size();
}

FooterText shaping_summary(std::span<const ShapingChip> entries) {
    const std::size_t filters = count_fields_of_kind(entries, ShapingKind::kFilter);
    const std::size_t limits = count_fields_of_kind(entries, ShapingKind::kLimit);
    const std::size_t hidden = count_fields_of_kind(entries, ShapingKind::kHidden);
    if (filters == 0 && limits == 0 && hidden == 0) return {"\u2713 This view shows all rows"};
    const std::string hidden_part = counted(hidden, "hidden field", "hidden fields");
    // Hidden fields alone drop no rows, so this line carries no warning.
    if (filters == 0 && limits == 0) return {hidden_part};
    std::string parts;
    if (filters > 0) parts = counted(filters, "filter", "filters");
    // The separator appears only after a filter count: two filters and one limit give "2 filters ·
    // 1 limit", a lone limit gives "1 limit".
    if (limits > 0) parts += (parts.empty() ? "" : " \u00b7 ") + counted(limits, "limit", "limits");
    FooterText out{"\u26a0 This view drops rows: " + parts, true};
    // The two spaces on each side of this dot set it apart from the separator between counts;
    // footer_text relies on that to find the hidden part.
    if (hidden > 0) out.text += "  \u00b7  " + hidden_part;
    return out;
}

FooterText footer_text(std::span<const ShapingChip> entries, const std::optional<FeedFooterState>& feed) {
    if (!feed) return shaping_summary(entries);
    using State = FeedFooterState;
    if (const auto* adopt = std::get_if<State::Adopt>(&feed->form))
        return {fmt::format("\u21c4 Submit adopts feed {} \u00b7 {} \u2014 this card's own fields are replaced",
                            adopt->channel, adopt->topic),
                false, true};
    if (const auto* detach = std::get_if<State::Detach>(&feed->form))
        return {fmt::format("\u21c4 Submit detaches from feed {} \u00b7 {} \u2014 the card fetches its own data from now on",
                            detach->channel, detach->topic),
                false, true};
    if (std::holds_alternative<State::Ended>(feed->form))
        return {"\u26a0 The feed has ended \u2014 choose another, or keep the data as your own view", true};
    if (std::holds_alternative<State::Awaiting>(feed->form))
        return {"\u23f3 Awaiting the feed's first event \u2014 nothing to submit yet", false, true};
    FooterText out = shaping_summary(entries);
    // Without a warning no rows are dropped, so there is nothing to attribute to the feed.
    if (!out.warning) return out;
    // The feed computes the rows, so the shaping is the feed's and is edited where it is published.
    constexpr std::string_view kOwn = "\u26a0 This view drops rows";
    if (const std::size_t at = out.text.find(kOwn); at != std::string::npos)
        out.text.replace(at, kOwn.size(), "\u26a0 The feed drops rows");
    const std::size_t hidden = out.text.find("  \u00b7  ");
    // The note goes before the hidden part, or at the end if there is none, as in "The feed drops
    // rows: 1 filter (set in Wire)  ·  2 hidden fields".
    out.text.insert(hidden == std::string::npos ? out.text.size() : hidden, " (set in Wire)");
    return out;
}

}  // namespace velmar::configure_model

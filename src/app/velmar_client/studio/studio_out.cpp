/*
 * Splits the text of a feed row pick at each separator, then chooses the pick by its verb and its
 * number of fields.
 */
#include "app/velmar_client/studio/studio_out.hpp"

namespace velmar::velmar_client {

std::optional<HubRowPick> HubRowPick::parse(std::string_view text) {
    // Empty fields count: "show\x1f\x1fprices" names the empty channel.
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(kSeparator, start);
        fields.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // The loop pushes a field even for empty text, so there is a front to read.
    const std::string_view verb = fields.front();
    if (verb == "publish" && fields.size() == 2) return HubRowPick{Publish{std::string(fields[1])}};
    // "publish" with three fields passes this check too, matches no verb below and ends as none.
    if (fields.size() != 3) return std::nullopt;
    const dataview::FeedAddress address = dataview::FeedAddress::make(fields[1], fields[2]);
    if (verb == "show") return HubRowPick{Show{address}};
    if (verb == "changes") return HubRowPick{Changes{address}};
    return std::nullopt;
}

}  // namespace velmar::velmar_client

#include "app/velmar_client/satellite/inspected_model.hpp"

#include <cassert>
#include <utility>

#include <fmt/format.h>

#include "dataview/dataview/diff/inspect.hpp"
#include "dataview/dataview_pane/pane.hpp"
#include "dataview/velmar_dataview/machine/data_reply.hpp"
#include "feeds/feed_service/feed_fire.hpp"

namespace velmar::velmar_client {

namespace {

InspectedData resolve(std::uint64_t ask, std::string name, std::vector<std::string> warnings,
                      dataview::SharedViewData snapshot, dataview::DataViewSpec spec, bool chart_shown) {
    assert(snapshot && "model_of always carries the document's snapshot");
    auto view = dataview_pane::resolve_view(snapshot, spec, nullptr, chart_shown, false, {}, ask);
    return InspectedData{
        .model = InspectedModel{.name = std::move(name), .warnings = std::move(warnings), .snapshot = std::move(snapshot),
                                .spec = std::move(spec), .ask = ask},
        .view = std::move(view)};
}

struct ReadPublication {
    dataview::DataViewSpec spec;
    dataview::SharedViewData data;
};

std::optional<ReadPublication> read_publication(const Publication& publication) {
    if (publication.decoded) {
        if (!publication.decoded->data) return std::nullopt;
        return ReadPublication{publication.decoded->spec, publication.decoded->data};
    }
    std::optional<velmar_dataview::DataDocument> document = velmar_dataview::read_data_document(publication.payload);
    if (!document) return std::nullopt;
    return ReadPublication{std::move(document->spec),
                           std::make_shared<const dataview::ViewData>(dataview::ViewData{std::move(document->data)})};
}

dataview::FeedFire fire_of(const Publication& publication, ReadPublication read) {
    return dataview::FeedFire{.shape = std::move(read.data),
                              .event_id = publication.label,
                              .spec = std::move(read.spec),
                              .warnings = {},
                              .time = publication.time_ms};
}

std::string changes_text(const PublicationPair& pair, std::size_t changed_paths) {
    return fmt::format(
        "Changes · {}\n\nPrevious: {} at {} ms\nCurrent: {} at {} ms\n\n{} changed row paths. Open Data for previous, "
        "current and Δ prev values.",
        pair.feed, pair.previous.label, pair.previous.time_ms, pair.current.label, pair.current.time_ms, changed_paths);
}

InspectResult text_only(std::uint64_t ask, std::string text) {
    return InspectResult{.data = std::nullopt, .text = std::move(text), .ask = ask, .table_mode = false};
}

}  // namespace

std::optional<InspectedData> model_of(std::uint64_t ask, std::string_view payload, bool chart_shown) {
    std::optional<velmar_dataview::DataDocument> document = velmar_dataview::read_data_document(payload);
    if (!document) return std::nullopt;
    auto snapshot = std::make_shared<const dataview::ViewData>(dataview::ViewData{std::move(document->data)});
    std::string name = document->spec.name;
    return resolve(ask, std::move(name), std::move(document->warnings), std::move(snapshot), std::move(document->spec),
                   chart_shown);
}

InspectResult compute_changes(std::uint64_t ask, const PublicationPair& pair) {
    std::optional<ReadPublication> previous = read_publication(pair.previous);
    std::optional<ReadPublication> current = read_publication(pair.current);
    if (!previous || !current)
        return text_only(ask, "Changes could not be computed: the selected event is not a data-feed publication");
    // The feeds client's comparison: the current specification's columns at the precision they show.
    const feed_service::PublicationComparison comparison =
        feed_service::compare_publications(fire_of(pair.previous, std::move(*previous)),
                                           fire_of(pair.current, std::move(*current)));
    dataview::DiffInspection inspection = dataview::inspect_diff(*comparison.changes, comparison.spec);
    InspectResult result = text_only(ask, changes_text(pair, comparison.changes->rows.size()));
    std::string name = inspection.spec.name;
    auto rows = std::make_shared<const dataview::ViewData>(dataview::ViewData{std::move(inspection.data)});
    result.data = resolve(ask, std::move(name), {}, std::move(rows), std::move(inspection.spec), false);
    result.table_mode = true;
    return result;
}

}  // namespace velmar::velmar_client

/*
 * Turns a payload, or a pair of publications, into the numbered answer of one ask. Both paths meet
 * in resolve, which builds the view and bundles it with its snapshot and specification; a payload
 * that does not read as a data document stops before that with no data, and a failed comparison
 * yields text alone. The ask number passes through unchanged, so the caller can tell which request
 * an answer belongs to.
 */
#include "app/velmar_client/satellite/inspected_model.hpp"

#include <cassert>
#include <utility>

#include <fmt/format.h>

#include "dataview/dataview/diff/inspect.hpp"
#include "app/velmar_client/slots/live_arms.hpp"
#include "dataview/dataview_pane/pane.hpp"
#include "dataview/velmar_dataview/machine/data_reply.hpp"

namespace velmar::velmar_client {

namespace {

InspectedData resolve(std::uint64_t ask, std::string name, std::vector<std::string> warnings,
                      dataview::SharedViewData snapshot, dataview::DataViewSpec spec, bool chart_shown, bool keep) {
    assert(snapshot && "model_of always carries the document's snapshot");
    // The view must be built before the return below, which moves the snapshot and the spec into
    // the model; built afterwards it would read moved-from values.
    auto view = dataview_pane::resolve_view(snapshot, spec, nullptr, chart_shown, false, {}, ask, keep);
    return InspectedData{
        .model = InspectedModel{.name = std::move(name), .warnings = std::move(warnings), .snapshot = std::move(snapshot),
                                .spec = std::move(spec), .ask = ask},
        .view = std::move(view)};
}

// The feeds client's comparison: stored notifications are decoded as the live feed decodes a
// fire, fires decoded earlier are taken as they are.
std::expected<feed_service::PublicationComparison, std::string> compare(const PublicationPair& pair) {
    const auto* previous = std::get_if<feed_service::StoredEvent>(&pair.previous.run);
    const auto* current = std::get_if<feed_service::StoredEvent>(&pair.current.run);
    if (previous && current) return feed_service::compare_publications(*previous, *current, feed_document);
    // A pair of mixed forms stops here; with asserts compiled out, one of the std::get calls below
    // throws std::bad_variant_access instead.
    assert(!previous && !current && "one arm makes both publications of a pair");
    return feed_service::compare_publications(std::get<feed_service::FeedFire>(pair.previous.run),
                                              std::get<feed_service::FeedFire>(pair.current.run));
}

std::string changes_text(const PublicationPair& pair, std::size_t changed_paths) {
    return fmt::format(
        "Changes · {}\n\nPrevious: {} at {} ms\nCurrent: {} at {} ms\n\n{} changed row paths. Open Data for previous, "
        "current and Δ prev values.",
        pair.feed, pair.previous.label, pair.previous.time_ms, pair.current.label, pair.current.time_ms, changed_paths);
}

InspectResult text_only(std::uint64_t ask, std::string text) {
    return InspectResult{
        .data = std::nullopt, .payload = hub_pane::inspect::prepare_payload(text), .ask = ask, .table_mode = false};
}

}  // namespace

std::optional<InspectedData> model_of(std::uint64_t ask, std::string_view payload, bool chart_shown, bool keep) {
    std::optional<velmar_dataview::DataDocument> document = velmar_dataview::read_data_document(payload);
    if (!document) return std::nullopt;
    auto snapshot = std::make_shared<const dataview::ViewData>(dataview::ViewData{std::move(document->data)});
    // Copied out first because the call below also moves the spec, and the order in which
    // arguments are evaluated is not fixed.
    std::string name = document->spec.name;
    return resolve(ask, std::move(name), std::move(document->warnings), std::move(snapshot), std::move(document->spec),
                   chart_shown, keep);
}

InspectResult compute_changes(std::uint64_t ask, const PublicationPair& pair, bool keep) {
    std::expected<feed_service::PublicationComparison, std::string> compared = compare(pair);
    // A failure still becomes a result with the ask's number, so the user reads the reason; it has
    // no data and leaves table_mode false.
    if (!compared) return text_only(ask, "Changes could not be computed: " + compared.error());
    const feed_service::PublicationComparison& comparison = *compared;
    dataview::DiffInspection inspection = dataview::inspect_diff(*comparison.changes, comparison.spec);
    // The count is the comparison's own rows, not those of the inspection's table: 3 rows in
    // changes read as "3 changed row paths", however many rows the table shows.
    InspectResult result = text_only(ask, changes_text(pair, comparison.changes->rows.size()));
    std::string name = inspection.spec.name;
    auto rows = std::make_shared<const dataview::ViewData>(dataview::ViewData{std::move(inspection.data)});
    result.data = resolve(ask, std::move(name), {}, std::move(rows), std::move(inspection.spec), false, keep);
    result.table_mode = true;
    return result;
}

}  // namespace velmar::velmar_client

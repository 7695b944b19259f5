#include "app/velmar_client/satellite/inspected_model.hpp"

#include <cassert>
#include <map>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "dataview/dataview_pane/pane.hpp"
#include "dataview/velmar_dataview/machine/data_reply.hpp"

namespace velmar::velmar_client {

namespace {

using dataview::CellValue;
using dataview::RowNode;

InspectedData resolve(std::uint64_t ask, std::string name, std::vector<std::string> warnings,
                      dataview::SharedViewData snapshot, dataview::DataViewSpec spec, bool chart_shown) {
    assert(snapshot && "model_of always carries the document's snapshot");
    auto view = dataview_pane::resolve_view(snapshot, spec, nullptr, chart_shown, false, {}, ask);
    return InspectedData{
        .model = InspectedModel{.name = std::move(name), .warnings = std::move(warnings), .snapshot = std::move(snapshot),
                                .spec = std::move(spec), .ask = ask},
        .view = std::move(view)};
}

// Every cell of a publication by row path, then by (pivot key, column id).
using RowCells = std::map<std::pair<std::string, std::string>, CellValue>;
using FlatRows = std::map<std::string, RowCells>;

void flatten_node(dataview::RowRef node, const std::string& path, FlatRows& out) {
    RowCells& row = out[path];
    for (const auto [column, value] : node.cells()) row[{std::string(), std::string(column)}] = dataview::to_value(value);
    for (const auto [key, cells] : node.pivot_cells())
        for (const auto [column, value] : cells) row[{std::string(key), std::string(column)}] = dataview::to_value(value);
    for (const dataview::RowRef child : node.children())
        flatten_node(child, path + " / " + std::string(child.label()), out);
}

FlatRows flatten(const dataview::ViewData& data) {
    FlatRows rows;
    for (const dataview::RowRef node : data.rows()) flatten_node(node, std::string(node.label()), rows);
    if (const auto* tree = std::get_if<dataview::TreeAnswer>(&data.form); tree && tree->totals) {
        for (const auto& [column, value] : *tree->totals) rows["Total"][{std::string(), column}] = value;
    } else if (const auto* pivot = std::get_if<dataview::PivotAnswer>(&data.form); pivot && pivot->totals) {
        const dataview::Rows totals(std::vector<RowNode>{*pivot->totals});
        flatten_node(totals.front(), "Total", rows);
    }
    return rows;
}

// Numbers compare as they are shown: a difference below the tenth significant digit is noise
// of the service's arithmetic, not a change.
bool same_value(const CellValue& a, const CellValue& b) {
    const auto* x = std::get_if<double>(&a);
    const auto* y = std::get_if<double>(&b);
    if (x && y) return fmt::format("{:.10g}", *x) == fmt::format("{:.10g}", *y);
    return a == b;
}

std::string caption_of(const dataview::DataViewSpec& spec, const std::string& id) {
    for (const auto* fields : {&spec.columns, &spec.pivot_columns, &spec.row_groupings})
        for (const dataview::FieldSpec& field : *fields)
            if (field.id == id) return field.name.value_or(id);
    return id;
}

std::string change_word(const ChangedCell& cell) {
    if (!cell.before) return "added";
    if (!cell.after) return "removed";
    return "changed";
}

dataview::FieldSpec captioned(std::string_view id, std::string_view caption) {
    dataview::FieldSpec field = dataview::FieldSpec::from_id(id);
    field.name = std::string(caption);
    return field;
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

std::expected<PublicationChanges, std::string> show_publication(const PublicationPair& pair) {
    std::optional<ReadPublication> previous = read_publication(pair.previous);
    std::optional<ReadPublication> current = read_publication(pair.current);
    if (!previous || !current) return std::unexpected(std::string("the selected event is not a data-feed publication"));
    const FlatRows before = flatten(*previous->data);
    const FlatRows after = flatten(*current->data);

    PublicationChanges changes{.feed = pair.feed,
                               .previous_label = pair.previous.label,
                               .current_label = pair.current.label,
                               .previous_ms = pair.previous.time_ms,
                               .current_ms = pair.current.time_ms,
                               .cells = {},
                               .changed_paths = 0,
                               .spec = std::move(current->spec)};
    std::set<std::string> paths;
    for (const auto& [path, cells] : before) paths.insert(path);
    for (const auto& [path, cells] : after) paths.insert(path);
    static const RowCells kNone;
    for (const std::string& path : paths) {
        const auto old_row = before.find(path);
        const auto new_row = after.find(path);
        const RowCells& old_cells = old_row == before.end() ? kNone : old_row->second;
        const RowCells& new_cells = new_row == after.end() ? kNone : new_row->second;
        std::set<std::pair<std::string, std::string>> keys;
        for (const auto& [key, value] : old_cells) keys.insert(key);
        for (const auto& [key, value] : new_cells) keys.insert(key);
        bool changed = (old_row == before.end()) != (new_row == after.end());
        for (const auto& key : keys) {
            const auto old_value = old_cells.find(key);
            const auto new_value = new_cells.find(key);
            const bool had = old_value != old_cells.end(), has = new_value != new_cells.end();
            if (had && has && same_value(old_value->second, new_value->second)) continue;
            changed = true;
            changes.cells.push_back(ChangedCell{
                .column = caption_of(changes.spec, key.second),
                .before = had ? std::optional<CellValue>(old_value->second) : std::nullopt,
                .after = has ? std::optional<CellValue>(new_value->second) : std::nullopt,
                .path = path,
                .pivot = key.first});
        }
        if (changed) ++changes.changed_paths;
    }
    return changes;
}

ChangesView changes_view_spec(const PublicationChanges& changes) {
    dataview::DataViewSpec spec;
    spec.name = "Changes · " + changes.feed;
    spec.data_spec = changes.spec.data_spec;
    spec.columns = {captioned("column", "Column"), captioned("before", "Previous"), captioned("after", "Current"),
                    captioned("delta", "Δ prev"),   captioned("path", "Row path"),   captioned("change", "Change"),
                    captioned("pivot", "Pivot")};
    std::vector<RowNode> nodes;
    for (const ChangedCell& cell : changes.cells) {
        RowNode row{.label = cell.path.empty() ? cell.column : cell.path + " · " + cell.column};
        row.cells["column"] = cell.column;
        if (cell.before) row.cells["before"] = *cell.before;
        if (cell.after) row.cells["after"] = *cell.after;
        const auto* was = cell.before ? std::get_if<double>(&*cell.before) : nullptr;
        const auto* now = cell.after ? std::get_if<double>(&*cell.after) : nullptr;
        if (was && now) row.cells["delta"] = *now - *was;
        row.cells["path"] = cell.path;
        row.cells["change"] = change_word(cell);
        row.cells["pivot"] = cell.pivot;
        nodes.push_back(std::move(row));
    }
    if (nodes.empty()) {
        RowNode none{.label = "No changes at the displayed precision"};
        none.cells["change"] = std::string("No changes at the displayed precision");
        nodes.push_back(std::move(none));
    }
    dataview::TreeAnswer rows{.totals = {}, .rows = std::move(nodes)};
    return ChangesView{std::move(spec), std::make_shared<const dataview::ViewData>(dataview::ViewData{std::move(rows)})};
}

std::string changes_text(const PublicationChanges& changes) {
    return fmt::format(
        "Changes · {}\n\nPrevious: {} at {} ms\nCurrent: {} at {} ms\n\n{} changed row paths. Open Data for previous, "
        "current and Δ prev values.",
        changes.feed, changes.previous_label, changes.previous_ms, changes.current_label, changes.current_ms,
        changes.changed_paths);
}

InspectResult compute_changes(std::uint64_t ask, const PublicationPair& pair) {
    std::expected<PublicationChanges, std::string> changes = show_publication(pair);
    if (!changes) return text_only(ask, "Changes could not be computed: " + changes.error());
    ChangesView view = changes_view_spec(*changes);
    std::string name = view.spec.name;
    InspectResult result = text_only(ask, changes_text(*changes));
    result.data = resolve(ask, std::move(name), {}, std::move(view.rows), std::move(view.spec), false);
    result.table_mode = true;
    return result;
}

}  // namespace velmar::velmar_client

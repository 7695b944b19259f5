#pragma once
// A data view's personal display state, the per-user half of a data-view tab: display mode, split,
// drawer height, zoom, table style switches, frozen columns and the persisted state of its tree
// and pivot tables. It travels as one compact JSON text. Keys this client does not know are kept
// on reading (carried keys) and written back after the known ones, at the top level and inside
// each table record, so a value written by a newer client survives a round trip through this one.
//
//   auto state = DataViewViewState::from_text(personal);   // restore
//   PersonalCarry carry = PersonalCarry::take(*state);     // kept by the tab until the next restore
//   ...
//   DataViewViewState captured = pane_state();             // rebuild
//   carry.put_back(captured);
//   if (!captured.is_default()) captured.to_text(text);
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.hpp"
#include "dataview/dataview/spec/words.hpp"

namespace velmar::dataview {

using CarriedKeys = std::map<std::string, json::Value>;  // written in ascending key order

// One table's persisted user state: collapsed group paths, selection, column widths, column
// order inside header groups, pivot order and pivot widths.
struct TableStateRecord {
    std::vector<std::string> collapsed;  // row paths, in the order read
    std::optional<std::string> selected;
    std::map<std::string, float> widths;
    std::map<std::string, std::vector<std::string>> order;  // group label -> child column keys
    std::optional<std::vector<std::string>> pivot_order;    // an empty list differs from none
    std::map<std::string, float> pivot_widths;
    CarriedKeys carried;

    // Reads one object at the reader's position ("struct TableStateRecord" otherwise).
    static json::Result<TableStateRecord> from_text(json::Reader& in);
    void to_text(std::string& out) const;
    bool is_empty() const;  // the default record, written as "{}"
    friend bool operator==(const TableStateRecord&, const TableStateRecord&) = default;
};

struct DataViewViewState {
    std::string view;  // carried for other writers; this client neither sets nor reads it
    TableStateRecord tree;
    TableStateRecord pivot;
    std::optional<ViewMode> mode;
    std::optional<float> split_fraction;
    std::optional<float> messages_px;
    std::optional<float> scale;
    std::optional<bool> zebra;
    std::optional<bool> row_lines;
    std::optional<bool> col_lines;
    std::optional<std::uint64_t> pinned_columns;
    std::optional<bool> fit_tree_column;
    CarriedKeys carried;

    // One object, only whitespace around it.
    static json::Result<DataViewViewState> from_text(std::string_view text);
    void to_text(std::string& out) const;  // compact; never fails
    bool is_default() const;

    // A carried "zoom" number from older tables becomes the scale when none is set; "zoom" is
    // dropped either way unless it is not a number. Returns the adopted zoom, for the caller's
    // notice.
    std::optional<float> migrate_legacy_zoom();

    friend bool operator==(const DataViewViewState&, const DataViewViewState&) = default;
};

// What a tab keeps from the last restore to write back at each rebuild: the carried keys of the
// record and of its two table records, and a stored "view" (a rebuild captures none, and a view
// written by another client must not be lost because this one does not use it).
struct PersonalCarry {
    std::string view;
    CarriedKeys top;
    CarriedKeys tree;
    CarriedKeys pivot;

    static PersonalCarry take(const DataViewViewState& restored);
    // Puts the kept keys into a freshly captured record; keys the capture set itself win.
    void put_back(DataViewViewState& captured) const;
    friend bool operator==(const PersonalCarry&, const PersonalCarry&) = default;
};

// The text of a 32-bit float: the shortest decimal that reads back to it, whole numbers with
// ".0"; "null" when not finite.
std::string format_f32(float number);

}  // namespace velmar::dataview

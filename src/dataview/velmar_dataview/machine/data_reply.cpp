/*
 * Turns the text of a data service answer into a tree or pivot of rows, or into a failed reply
 * that carries the messages. read_response tries a stream reader, then a walk over a parsed
 * document, then the record reader; the first two return nothing when they decline a text, and the
 * last one has the final say and supplies the error. The paths through this code must follow the
 * same rules for cells, labels, totals and pivot keys, so a change to one conversion usually needs
 * its twin changed too. read_data_reply and read_data_document then choose between errors, pivot
 * and tree. The closing functions build a specification that counts a field's values and read the
 * values back out of the resulting tree.
 */
#include "dataview/velmar_dataview/machine/data_reply.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <exception>
#include <mutex>
#include <span>
#include <thread>
#include <utility>

#include <fmt/core.h>

#include "base/decimal.hpp"
#include "base/json/record.hpp"
#include "base/log.hpp"
#include "dataview/velmar_dataview/machine/tree_stream.hpp"
#include "dataview/velmar_dataview/mock/cells.hpp"
#include "dataview/velmar_dataview/records/answer_records.hpp"
#include "dataview/velmar_dataview/records/catalogue_records.hpp"

namespace velmar::velmar_dataview {
namespace {

constexpr std::string_view kDataReplyLog = "velmar_dataview";

using dataview::CellMap;
using dataview::CellValue;
using dataview::PivotAnswer;
using dataview::RowNode;
using dataview::TreeAnswer;
using Known = dataview::ValueType::Known;

std::optional<double> read_float(std::string_view text) { return parse_decimal<double>(text); }

// A column without a return type counts as neither numeric nor text, so its values keep the kind
// they have in the JSON.
bool numeric_type(const FieldSpec& column) {
    if (!column.return_type) return false;
    const auto known = column.return_type->known();
    return known == Known::kInt || known == Known::kLong || known == Known::kDouble;
}

bool string_type(const FieldSpec& column) {
    return column.return_type && column.return_type->is(Known::kString);
}

// The column type matters only where it disagrees with the JSON kind. In a kDouble column the
// string "12.5" becomes the number 12.5, while "n/a" cannot be parsed and stays text. Null gives
// no cell at all, so a missing entry in a row stands for null.
std::optional<CellValue> make_cell(json::Value& value, const FieldSpec& column) {
    switch (value.kind()) {
        case json::Kind::kNull: return std::nullopt;
        case json::Kind::kBool: return CellValue(std::string(*value.as_bool() ? "true" : "false"));
        case json::Kind::kNumber:
            // In a text column a number keeps its textual form; going through a double could
            // change how a long identifier is spelled.
            if (string_type(column)) return CellValue(value.number_text());
            return CellValue(*value.as_f64());
        case json::Kind::kString: {
            const std::string_view text = *value.as_string();
            if (numeric_type(column)) {
                if (auto number = read_float(text)) return CellValue(*number);
            }
            return CellValue(std::string(text));
        }
        case json::Kind::kArray:
        case json::Kind::kObject: return CellValue(json::write(value));
    }
    return std::nullopt;
}

// Consumes the node, moving the group names out of it. Groups come first among the children and
// leaves after them, an order walk_tree_node has to keep as well.
RowNode convert_tree_node(std::string name, NodeDto& node, const std::vector<FieldSpec>& columns) {
    RowNode out;
    out.label = std::move(name);
    out.children.reserve(node.children.size() + node.leaves.size());
    for (NodeChild& child : node.children) {
        out.children.push_back(convert_tree_node(std::move(child.key), child.node, columns));
    }
    for (LeafDto& leaf : node.leaves) {
        RowNode& row = out.children.emplace_back();
        row.cells = build_row(leaf.values, columns);
        if (!columns.empty()) {
            // A leaf has no name of its own, so it is labelled with its first column's cell. The
            // cell is looked up by id, so a null there leaves the label empty and a repeated id
            // labels the row with the later column's value.
            if (auto cell = row.cells.find(columns.front().id); cell != row.cells.end()) {
                row.label = cell_text(cell->second);
            }
        }
    }
    out.cells = build_row(node.aggregates, columns);
    return out;
}

// The root is not shown as a row: its cells become the totals and its children the top-level rows.
// A root without cells leaves the totals unset.
TreeAnswer convert_tree(TreeJsonDto& tree) {
    RowNode root = convert_tree_node(std::string(), tree.root, tree.columns);
    TreeAnswer answer;
    if (!root.cells.empty()) answer.totals = std::move(root.cells);
    answer.rows = dataview::Rows(std::move(root.children));
    return answer;
}

// Depth first; every node without children is one key, its path of grouping values joined.
void column_keys(const NodeDto& node, bool top, std::string& path, std::vector<std::string>& keys) {
    // This holds for the root too: a column tree with no children yields one key, the empty path,
    // so the measures of an ungrouped pivot still have a key to sit under.
    if (node.children.empty()) {
        keys.push_back(path);
        return;
    }
    for (const NodeChild& child : node.children) {
        const std::size_t kept = path.size();
        // The separator is left out only directly below the root. A group "2023" holding "Q1" and
        // "Q2" gives the keys "2023 / Q1" and "2023 / Q2".
        if (!top) path += " / ";
        path += child.key;
        column_keys(child.node, false, path, keys);
        // One string serves the whole descent, so it is cut back to the parent's path before the
        // next sibling is added.
        path.resize(kept);
    }
}

// Borrows all three lists, so the columns, the measures and the keys must outlive it and stay
// unchanged while rows are made.
struct PivotShape {
    const std::vector<FieldSpec>& columns;
    const std::vector<FieldSpec>& measures;
    const std::vector<std::string>& keys;
};

// A node's aggregates hold the row columns first, then one block of measures for each key, in key
// order. With 2 row columns, 2 measures and 3 keys there are 8 values, and key 1 takes the values
// at positions 4 and 5.
RowNode convert_pivot_node(std::string name, NodeDto& node, const PivotShape& shape) {
    RowNode out;
    const std::size_t row_columns = shape.columns.size(), measures = shape.measures.size();
    std::vector<json::Value>& values = node.aggregates;
    out.cells = build_row(values, shape.columns, 0, row_columns);
    if (measures != 0) {
        // The minimum keeps the unsigned subtraction from wrapping when a node has fewer values
        // than row columns; the fan is then 0 and no pivot cells are made.
        const std::size_t fan = values.size() - std::min(row_columns, values.size());
        // A wrong count is logged, not refused. With 3 keys, 2 measures and only 5 fan cells, the
        // last key gets one cell; cells beyond the last key are ignored. A node with nothing after
        // its row columns is accepted without a warning.
        if (values.size() > row_columns && fan != measures * shape.keys.size()) {
            log::warn(kDataReplyLog, "[velmar-dataview] pivot fan of {} cells for {} keys x {} measures on '{}'", fan,
                      shape.keys.size(), measures, name);
        }
        for (std::size_t key = 0; key < shape.keys.size(); ++key) {
            const std::size_t start = key * measures;
            if (start >= fan) break;
            const std::size_t stop = std::min(fan, start + measures);
            CellMap cells = build_row(values, shape.measures, row_columns + start, stop - start);
            if (!cells.empty()) out.pivot_cells.emplace(shape.keys[key], std::move(cells));
        }
    }
    out.children.reserve(node.children.size());
    for (NodeChild& child : node.children) {
        out.children.push_back(convert_pivot_node(std::move(child.key), child.node, shape));
    }
    // Moved last, because the warning above still reads the name.
    out.label = std::move(name);
    return out;
}

PivotAnswer convert_pivot(PivotJsonDto& pivot) {
    PivotAnswer answer;
    std::string path;
    // The keys must be complete before any row is converted, since a key's position decides which
    // cells belong to it. The shape refers to the list inside `answer`, so that list must not be
    // moved or altered until the rows are done.
    column_keys(pivot.column_tree, true, path, answer.pivot_keys);
    const PivotShape shape{pivot.columns, pivot.pivot_columns, answer.pivot_keys};
    RowNode root = convert_pivot_node(std::string(), pivot.row_tree, shape);
    if (!root.cells.empty() || !root.pivot_cells.empty()) {
        answer.totals = RowNode{.label = "Total", .children = {}, .cells = std::move(root.cells),
                                .pivot_cells = std::move(root.pivot_cells)};
    }
    answer.rows = dataview::Rows(std::move(root.children));
    return answer;
}


// ---- The answer read from the arena document ------------------------------------------------
// A large answer is read once into the arena document and its rows are made straight from the
// document's nodes, with no tree of values in between. The records around the rows (columns,
// messages, the specification) are read from the nodes by the record readers. Anything off the
// plain shape (a node in positional form, a list given as null, a key given twice) is left to
// the exact reader of the text, so that what is accepted and the error texts stay its own.

// A node of the document, kept to be walked after the records around it are read.
struct NodeRef {
    // Points into the parsed document and owns nothing, so the document must live until the walk
    // over this node has finished.
    const json::DocNode* node = nullptr;
};
// Stands in for a field reader and hands back the node itself, which leaves the whole subtree
// undecoded and unchecked until one of the walk functions goes through it.
struct NodeRefForm {
    static json::Result<NodeRef> read(json::Reader& in) {  // only documents are read this way
        return std::unexpected(in.invalid_type("a document node"));
    }
    static json::Result<NodeRef> read(const json::DocNode& node, const json::TreeOptions&) {
        return NodeRef{&node};
    }
};

struct TreeNodes {
    std::vector<FieldSpec> columns;
    NodeRef root;
};
struct PivotNodes {
    std::vector<FieldSpec> columns;
    std::vector<FieldSpec> pivot_columns;
    NodeRef column_tree;
    NodeRef row_tree;
};
struct ResponseNodes {
    std::optional<DataViewSpec> data_view_spec;
    std::optional<TreeNodes> tree;
    std::optional<PivotNodes> pivot;
    std::vector<std::string> errors;
    ResponseMetadataDto metadata;
};

// The columns are decoded in full while the root stays a bare node. The record and field names are
// those of the JSON form, not of the struct members.
constexpr auto json_fields(json::Tag<TreeNodes>) {
    return json::record("TreeJsonDto", json::field("columns", &TreeNodes::columns),
                        json::field<NodeRefForm>("root", &TreeNodes::root));
}
constexpr auto json_fields(json::Tag<PivotNodes>) {
    using R = PivotNodes;
    return json::record("PivotJsonDto", json::field("columns", &R::columns),
                        json::field("pivotColumns", &R::pivot_columns),
                        json::field<NodeRefForm>("columnTree", &R::column_tree),
                        json::field<NodeRefForm>("rowTree", &R::row_tree));
}
constexpr auto json_fields(json::Tag<ResponseNodes>) {
    using R = ResponseNodes;
    return json::record("DataServiceResponseDto",
                        json::field("dataViewSpecDTO", &R::data_view_spec).required_in_array(),
                        json::field("tree", &R::tree).required_in_array(),
                        json::field("pivot", &R::pivot).required_in_array(),
                        json::field("errors", &R::errors), json::field("metadata", &R::metadata));
}

// The parts of a node in object form; false when it is in another form or a part is off shape.
struct NodeParts {
    const json::DocNode* aggregates = nullptr;
    const json::DocNode* leaves = nullptr;
    const json::DocNode* children = nullptr;
};
// Sorts the members of a node into its three parts. Other keys are passed over, and an absent part
// stays null, which the callers treat as empty. False does not mean the answer is bad, only that
// the exact reader has to judge it.
bool node_parts(const json::DocNode* node, NodeParts& parts) {
    if (node == nullptr) return true;  // absent: an empty node
    if (!node->is_object()) return false;
    for (const json::DocMember& member : node->members()) {
        const std::string_view key = member.key();
        const json::DocNode& value = member.value();
        const json::DocNode** slot = key == "aggregates" ? &parts.aggregates
                                     : key == "leaves"   ? &parts.leaves
                                     : key == "children" ? &parts.children
                                                         : nullptr;
        if (slot == nullptr) continue;
        // A slot already filled means the key came twice, which this walk does not resolve.
        if (*slot != nullptr) return false;
        // Children are an object keyed by group name, the other two parts are arrays. A null fits
        // neither, so it too is turned away here.
        if (slot == &parts.children ? !value.is_object() : !value.is_array()) return false;
        *slot = &value;
    }
    return true;
}

std::span<const json::DocNode> elements(const json::DocNode* list) {
    return list == nullptr ? std::span<const json::DocNode>() : list->elements();
}

// The same rules as the make_cell over json::Value. The two must change together, or a cell would
// depend on which reader happened to take the answer.
std::optional<CellValue> make_cell(const json::DocNode& value, const FieldSpec& column) {
    switch (value.kind()) {
        case json::Kind::kNull: return std::nullopt;
        case json::Kind::kBool: return CellValue(std::string(*value.as_bool() ? "true" : "false"));
        case json::Kind::kNumber:
            if (string_type(column)) return CellValue(value.number_text());
            return CellValue(*value.as_f64());
        case json::Kind::kString: {
            const std::string_view text = *value.as_string();
            if (numeric_type(column)) {
                if (auto number = read_float(text)) return CellValue(*number);
            }
            return CellValue(std::string(text));
        }
        case json::Kind::kArray:
        case json::Kind::kObject: return CellValue(json::write(value));
    }
    return std::nullopt;
}

// Columns in id order, so that a row's cells go in without a search. Two columns with one id
// leave it empty: the later non-empty cell wins, which the searching insert decides.
struct ColumnOrder {
    // For columns with the ids b, a, c this holds 1, 0, 2.
    std::vector<std::uint32_t> by_id;  // column indexes
    bool usable = false;
};
ColumnOrder column_order(const std::vector<FieldSpec>& columns) {
    ColumnOrder order;
    order.by_id.resize(columns.size());
    for (std::uint32_t index = 0; index < order.by_id.size(); ++index) order.by_id[index] = index;
    std::sort(order.by_id.begin(), order.by_id.end(),
              [&](std::uint32_t a, std::uint32_t b) { return columns[a].id < columns[b].id; });
    // After the sort equal ids are neighbours, so one pass over adjacent pairs finds any repeat.
    // An empty list has none and is usable.
    order.usable = std::adjacent_find(order.by_id.begin(), order.by_id.end(), [&](std::uint32_t a, std::uint32_t b) {
                       return columns[a].id == columns[b].id;
                   }) == order.by_id.end();
    return order;
}

// A list of columns with their id order.
struct Columns {
    // Only a reference is kept, so the list must outlive this object. It is declared before the
    // order, though both are initialised from the constructor's argument.
    const std::vector<FieldSpec>& fields;
    ColumnOrder order;
    explicit Columns(const std::vector<FieldSpec>& list) : fields(list), order(column_order(list)) {}
};

// With `label`, also the text of the first column's cell (left alone when it has none).
CellMap node_row(std::span<const json::DocNode> values, const Columns& columns, std::size_t first = 0,
                 std::size_t count = static_cast<std::size_t>(-1), std::string* label = nullptr) {
    CellMap row;
    if (first >= values.size()) return row;
    const std::vector<FieldSpec>& fields = columns.fields;
    // The shortest of the remaining values, the columns and `count` decides, so surplus values or
    // columns are ignored. The default count is the largest size there is, meaning no limit.
    const std::size_t pairs = std::min({values.size() - first, fields.size(), count});
    row.reserve(pairs);
    if (columns.order.usable) {
        for (const std::uint32_t index : columns.order.by_id) {
            // The order covers all columns even when the row is short. With three columns and two
            // values, index 2 has no value and is passed over wherever it falls in the order.
            if (index >= pairs) continue;
            if (auto cell = make_cell(values[first + index], fields[index])) {
                if (index == 0 && label != nullptr) *label = cell_text(*cell);
                // Appending without a search is right only because the indexes come in ascending
                // id order. A null cell that is skipped does not disturb that order.
                row.append_in_order(fields[index].id, std::move(*cell));
            }
        }
        return row;
    }
    for (std::size_t index = 0; index < pairs; ++index) {
        const FieldSpec& column = fields[index];
        if (auto cell = make_cell(values[first + index], column)) {
            row.insert_or_assign(column.id, std::move(*cell));  // a repeated id keeps its later column
        }
    }
    // Looked up only after the whole row is in, because a later column with the same id may have
    // replaced the first column's cell. This gives the same label as convert_tree_node.
    if (label != nullptr && !fields.empty()) {
        if (auto cell = row.find(fields.front().id); cell != row.end()) *label = cell_text(cell->second);
    }
    return row;
}

// A leaf in object form: its values, or false when off shape.
bool leaf_values(const json::DocNode& leaf, std::span<const json::DocNode>& values) {
    if (!leaf.is_object()) return false;
    bool seen = false;
    for (const json::DocMember& member : leaf.members()) {
        // Other members are ignored. A leaf without this key leaves the span as the caller passed
        // it, which is empty, and still makes a row.
        if (member.key() != "values") continue;
        if (seen || !member.value().is_array()) return false;
        seen = true;
        values = member.value().elements();
    }
    return true;
}

// The rows of a large answer are made by a few threads at once: the first node with more than
// one item hands its items out in runs. What they make is what one thread makes.
constexpr std::size_t kSplitFrom = std::size_t{4} << 20;  // bytes of answer text
constexpr unsigned kMostRowThreads = 4;

unsigned row_threads(std::size_t text_bytes) {
    if (text_bytes < kSplitFrom) return 1;
    // The library may report 0 when it cannot tell the number of cores; the clamp turns that into
    // one thread. With 16 cores the result is 4.
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMostRowThreads);
}

// Declared ahead because nodes and their items call each other. The default of one thread is what
// the checking walks use.
bool walk_tree_node(const json::DocNode* node, RowNode& out, const Columns& columns, unsigned threads = 1);

// Items [begin, end) of a node: its groups first, then its leaves.
bool walk_tree_items(std::span<const json::DocMember> children, std::span<const json::DocNode> leaves,
                     RowNode& out, const Columns& columns, std::size_t begin, std::size_t end, unsigned threads) {
    for (std::size_t at = begin; at < end; ++at) {
        // The caller has already sized the children, and each index writes only its own slot. That
        // is what lets several threads fill one node without a lock, with the rows in document
        // order whichever thread makes them.
        RowNode& row = out.children[at];
        if (at < children.size()) {
            const json::DocMember& child = children[at];
            row.label = std::string(child.key());
            // More than one thread arrives here only when the node had a single item. The
            // allowance is passed down a chain of lone groups until a node has something to share
            // out.
            if (!walk_tree_node(&child.value(), row, columns, threads)) return false;
            continue;
        }
        std::span<const json::DocNode> values;
        if (!leaf_values(leaves[at - children.size()], values)) return false;
        row.cells = node_row(values, columns, 0, static_cast<std::size_t>(-1), &row.label);
    }
    return true;
}

// Runs of items taken in turn by `threads` threads, this one among them; false when any run
// is off shape. A failure thrown on a helper is thrown again here once all have stopped.
bool walk_tree_split(std::span<const json::DocMember> children, std::span<const json::DocNode> leaves,
                     RowNode& out, const Columns& columns, unsigned threads) {
    const std::size_t items = out.children.size();
    // About sixteen runs for each thread, so that a few heavy groups do not leave the other
    // threads idle. With 1000 items and 4 threads a run is 1000 / 64, that is 15 items; with 10
    // items the division gives 0 and is raised to 1.
    const std::size_t run = std::max<std::size_t>(1, items / (threads * 16));
    std::atomic<std::size_t> next{0};
    std::atomic<bool> off_shape{false};
    std::mutex failure_lock;
    std::exception_ptr failure;
    const auto work = [&] {
        try {
            while (!off_shape.load(std::memory_order_relaxed)) {
                // Each thread claims its run in one atomic step, so no item is done twice or left
                // out. The counter may run past the end, which is the signal to stop.
                const std::size_t begin = next.fetch_add(run);
                if (begin >= items) return;
                if (!walk_tree_items(children, leaves, out, columns, begin, std::min(items, begin + run), 1)) {
                    // The other threads see this before they claim their next run; a run already
                    // begun is carried on. The rows made so far are incomplete, and the callers
                    // drop them.
                    off_shape = true;
                }
            }
        } catch (...) {
            // An exception leaving a thread's function would end the process, so it is caught and
            // kept here. The flag stops the other threads early, and only the first failure is
            // stored.
            off_shape = true;
            const std::lock_guard<std::mutex> hold(failure_lock);
            if (!failure) failure = std::current_exception();
        }
    };
    {
        // The helpers live in an inner block because they use the counter, the flags and the lock
        // declared outside it. Leaving the block joins them, even when starting a later helper
        // throws, and only after that is `failure` read without the lock.
        std::vector<std::jthread> helpers;
        helpers.reserve(threads - 1);
        for (unsigned helper = 1; helper < threads; ++helper) helpers.emplace_back(work);
        work();
    }  // the helpers are joined here
    if (failure) std::rethrow_exception(failure);
    return !off_shape.load();
}

bool walk_tree_node(const json::DocNode* node, RowNode& out, const Columns& columns, unsigned threads) {
    NodeParts parts;
    if (!node_parts(node, parts)) return false;
    const auto children = parts.children ? parts.children->members() : std::span<const json::DocMember>();
    const auto leaves = elements(parts.leaves);
    const std::size_t items = children.size() + leaves.size();
    // All the slots are made before any is filled: growing the vector later would move rows that
    // other threads are writing to.
    out.children.resize(items);
    // Splitting happens once on the way down, since the runs themselves are walked with one
    // thread. That keeps the total at the number asked for, however deep the tree is.
    if (threads > 1 && items > 1) {
        if (!walk_tree_split(children, leaves, out, columns, threads)) return false;
    } else if (!walk_tree_items(children, leaves, out, columns, 0, items, threads)) {
        return false;
    }
    out.cells = node_row(elements(parts.aggregates), columns);
    return true;
}

// Matches convert_tree in what becomes totals and rows. No value means some node was off shape,
// not that the tree was empty.
std::optional<TreeAnswer> walk_tree(const TreeNodes& tree, unsigned threads) {
    RowNode root;
    if (!walk_tree_node(tree.root.node, root, Columns(tree.columns), threads)) return std::nullopt;
    TreeAnswer answer;
    if (!root.cells.empty()) answer.totals = std::move(root.cells);
    answer.rows = dataview::Rows(std::move(root.children));
    return answer;
}

// As column_keys over a node in object form; false when a node is off shape.
bool walk_column_keys(const json::DocNode* node, bool top, std::string& path, std::vector<std::string>& keys) {
    NodeParts parts;
    if (!node_parts(node, parts)) return false;
    for (const json::DocNode& leaf : elements(parts.leaves)) {  // read and dropped, as the records do
        std::span<const json::DocNode> values;
        if (!leaf_values(leaf, values)) return false;
    }
    // An absent list and an empty one both make the node a key, as in column_keys.
    if (parts.children == nullptr || parts.children->members().empty()) {
        keys.push_back(path);
        return true;
    }
    for (const json::DocMember& child : parts.children->members()) {
        const std::size_t kept = path.size();
        if (!top) path += " / ";
        path += child.key();
        // On failure the path is not cut back and the keys are only partly filled, so a caller
        // must throw both away.
        if (!walk_column_keys(&child.value(), false, path, keys)) return false;
        path.resize(kept);
    }
    return true;
}

// PivotShape with the columns' id orders.
struct PivotNodeShape {
    Columns columns;
    Columns measures;
    const std::vector<std::string>& keys;
    explicit PivotNodeShape(const PivotShape& shape)
        : columns(shape.columns), measures(shape.measures), keys(shape.keys) {}
};

// The caller must set the label of `out` first, because the warning names the row by it. The cells
// are cut up as in convert_pivot_node, and the warning and the handling of short or long fans have
// to stay the same in both.
bool walk_pivot_node(const json::DocNode* node, RowNode& out, const PivotNodeShape& shape) {
    NodeParts parts;
    if (!node_parts(node, parts)) return false;
    for (const json::DocNode& leaf : elements(parts.leaves)) {  // a pivot's rows are its groups
        std::span<const json::DocNode> values;
        if (!leaf_values(leaf, values)) return false;
    }
    const std::size_t row_columns = shape.columns.fields.size(), measures = shape.measures.fields.size();
    const auto values = elements(parts.aggregates);
    out.cells = node_row(values, shape.columns, 0, row_columns);
    if (measures != 0) {
        // Guards the unsigned subtraction for short rows, as in the record version.
        const std::size_t fan = values.size() - std::min(row_columns, values.size());
        if (values.size() > row_columns && fan != measures * shape.keys.size()) {
            log::warn(kDataReplyLog, "[velmar-dataview] pivot fan of {} cells for {} keys x {} measures on '{}'", fan,
                      shape.keys.size(), measures, out.label);
        }
        for (std::size_t key = 0; key < shape.keys.size(); ++key) {
            const std::size_t start = key * measures;
            if (start >= fan) break;
            const std::size_t stop = std::min(fan, start + measures);
            CellMap cells = node_row(values, shape.measures, row_columns + start, stop - start);
            if (!cells.empty()) out.pivot_cells.emplace(shape.keys[key], std::move(cells));
        }
    }
    const auto children = parts.children ? parts.children->members() : std::span<const json::DocMember>();
    out.children.reserve(children.size());
    for (const json::DocMember& child : children) {
        RowNode& row = out.children.emplace_back();
        row.label = std::string(child.key());
        // The recursion adds only to this row's own children, so the reference to it stays valid
        // while its subtree is built.
        if (!walk_pivot_node(&child.value(), row, shape)) return false;
    }
    return true;
}

std::optional<PivotAnswer> walk_pivot(const PivotNodes& pivot) {
    PivotAnswer answer;
    std::string path;
    // Runs before the rows for the same reason as in convert_pivot: the position of a key decides
    // where its cells are found.
    if (!walk_column_keys(pivot.column_tree.node, true, path, answer.pivot_keys)) return std::nullopt;
    const PivotShape shape{pivot.columns, pivot.pivot_columns, answer.pivot_keys};
    RowNode root;
    if (!walk_pivot_node(pivot.row_tree.node, root, PivotNodeShape(shape))) return std::nullopt;
    if (!root.cells.empty() || !root.pivot_cells.empty()) {
        answer.totals = RowNode{.label = "Total", .children = {}, .cells = std::move(root.cells),
                                .pivot_cells = std::move(root.pivot_cells)};
    }
    answer.rows = dataview::Rows(std::move(root.children));
    return answer;
}

// The whole response with its rows, or nothing when the exact reader must decide.
struct ReadResponse {
    std::optional<DataViewSpec> data_view_spec;
    std::optional<TreeAnswer> tree;
    std::optional<PivotAnswer> pivot;
    std::vector<std::string> errors;
    ResponseMetadataDto metadata;
};

// Returns nothing for anything doubtful instead of an error. The document stays a local here
// because the node references point into it until the last walk has ended.
std::optional<ReadResponse> read_response_nodes(std::string_view text) {
    auto doc = json::Document::parse(text);
    // A repeated key is refused by the records and, under children, is a second group: the
    // document keeps one of them, so such a text goes to the exact reader.
    if (!doc || doc->repeated_keys() || !doc->root().is_object()) return std::nullopt;
    auto nodes = json::from_node<ResponseNodes>(doc->root());
    if (!nodes) return std::nullopt;
    ReadResponse out{.data_view_spec = std::move(nodes->data_view_spec), .tree = {}, .pivot = {},
                     .errors = std::move(nodes->errors), .metadata = std::move(nodes->metadata)};
    // The rows are made only for the form the answer is taken as; the other is still checked.
    const bool failed = !out.errors.empty() || !out.metadata.error_messages.empty();
    // The pivot goes first because it wins when both forms are present; the tree below is then
    // only checked.
    if (nodes->pivot) {
        if (failed) {
            std::string path;
            std::vector<std::string> keys;
            if (!walk_column_keys(nodes->pivot->column_tree.node, true, path, keys)) return std::nullopt;
            // The walk is also the check, so the rows are built and discarded. Skipping it would
            // let a malformed part through whenever the answer also carries errors, where the
            // exact reader might have refused the text.
            RowNode scratch;
            if (!walk_pivot_node(nodes->pivot->row_tree.node, scratch, PivotNodeShape(PivotShape{nodes->pivot->columns,
                                 nodes->pivot->pivot_columns, keys})))
                return std::nullopt;
        } else {
            out.pivot = walk_pivot(*nodes->pivot);
            if (!out.pivot) return std::nullopt;
        }
    }
    if (nodes->tree) {
        if (failed || out.pivot) {
            RowNode scratch;
            if (!walk_tree_node(nodes->tree->root.node, scratch, Columns(nodes->tree->columns))) return std::nullopt;
        } else {
            // Only the tree that is kept may use several threads, and the size of the whole answer
            // text decides how many.
            out.tree = walk_tree(*nodes->tree, row_threads(text.size()));
            if (!out.tree) return std::nullopt;
        }
    }
    return out;
}

// The exact reader's result in the same shape.
json::Result<ReadResponse> read_response(std::string_view text) {
    // A streamed answer never carries a pivot here. When the stream reader yields nothing, the
    // next reader starts again from the full text, so no partial result is carried over.
    if (auto streamed = read_tree_stream(text)) {
        return ReadResponse{.data_view_spec = std::move(streamed->data_view_spec), .tree = std::move(streamed->tree),
                            .pivot = {}, .errors = std::move(streamed->errors),
                            .metadata = std::move(streamed->metadata)};
    }
    if (auto fast = read_response_nodes(text)) return std::move(*fast);
    // The only reader whose error reaches the caller, so both the acceptance of odd forms and the
    // wording of failures come from it.
    auto response = read_document<DataServiceResponseDto>(text);
    if (!response) return std::unexpected(std::move(response.error()));
    ReadResponse out{.data_view_spec = std::move(response->data_view_spec), .tree = {}, .pivot = {},
                     .errors = std::move(response->errors), .metadata = std::move(response->metadata)};
    // Both forms are converted here if present, even beside errors. That does not change the
    // outcome, because the functions that use the result test errors first, then the pivot, then
    // the tree.
    if (response->pivot) out.pivot = convert_pivot(*response->pivot);
    if (response->tree) out.tree = convert_tree(*response->tree);
    return out;
}

void log_infos(std::string_view prefix, const std::vector<std::string>& messages) {
    for (const std::string& message : messages) log::info(kDataReplyLog, "[velmar-dataview] {}{}", prefix, message);
}

}  // namespace

// Pairs the values from `first` on with the columns from 0 on, up to the shortest of the three
// lengths. With 8 values, first 4 and count 2, values 4 and 5 go to columns 0 and 1. Starting past
// the end gives an empty row, and null values leave no entry.
CellMap build_row(std::vector<json::Value>& values, const std::vector<FieldSpec>& columns, std::size_t first,
                  std::size_t count) {
    CellMap row;
    if (first >= values.size()) return row;
    const std::size_t pairs = std::min({values.size() - first, columns.size(), count});
    for (std::size_t index = 0; index < pairs; ++index) {
        const FieldSpec& column = columns[index];
        if (auto cell = make_cell(values[first + index], column)) {
            row.insert_or_assign(column.id, std::move(*cell));  // a repeated id keeps its later column
        }
    }
    return row;
}

// This and the next three functions expose the local cell rules unchanged, so code elsewhere can
// make cells exactly as the readers here do.
std::optional<CellValue> answer_cell(json::Value& value, const FieldSpec& column) { return make_cell(value, column); }

bool numeric_column(const FieldSpec& column) { return numeric_type(column); }
bool text_column(const FieldSpec& column) { return string_type(column); }
std::optional<double> text_cell_number(std::string_view text) { return read_float(text); }

DataReply failed_reply(RequestId id, std::string message) {
    DataReply reply{.form = DataReply::Failed{}, .id = id};
    std::get<DataReply::Failed>(reply.form).errors.push_back(std::move(message));
    return reply;
}

// Every outcome, an unreadable text included, comes back as a reply under the given id, so the
// caller has no separate error path.
DataReply read_data_reply(RequestId id, std::string_view text) {
    auto response = read_response(text);
    if (!response) return failed_reply(id, "unreadable data response: " + response.error().text());
    log_infos("server info: ", response->metadata.info_messages);
    // Taken out before the branches because each of them passes the warnings on, a failure as well
    // as a success.
    std::vector<std::string> warnings = std::move(response->metadata.warning_messages);
    // One message in either list fails the whole reply, even when rows came with it; those rows
    // are dropped.
    if (!response->errors.empty() || !response->metadata.error_messages.empty()) {
        return DataReply{.form = DataReply::Failed{.errors = std::move(response->errors),
                                                   .error_messages = std::move(response->metadata.error_messages),
                                                   .warnings = std::move(warnings)},
                         .id = id};
    }
    if (response->pivot) {
        return DataReply{.form = DataReply::Pivot{std::move(*response->pivot), std::move(warnings)}, .id = id};
    }
    if (response->tree) {
        return DataReply{.form = DataReply::Tree{std::move(*response->tree), std::move(warnings)}, .id = id};
    }
    // An answer that parsed but holds no form of data is reported as a failure, so it is not
    // mistaken for an empty result.
    return DataReply{.form = DataReply::Failed{.errors = {"the data service answered with neither data nor errors"},
                                               .error_messages = {},
                                               .warnings = std::move(warnings)},
                     .id = id};
}

// Stricter than read_data_reply: the document must name its specification, hold data and carry no
// errors. The result has no place for a reason, so unreadable, failed and incomplete documents all
// look the same to the caller.
std::optional<DataDocument> read_data_document(std::string_view text) {
    auto response = read_response(text);
    if (!response || !response->data_view_spec || !response->errors.empty() ||
        !response->metadata.error_messages.empty()) {
        return std::nullopt;
    }
    log_infos("document info: ", response->metadata.info_messages);
    // The empty tree only fills the member for now: it is replaced below, or the function returns
    // nothing.
    DataDocument document{.spec = std::move(*response->data_view_spec),
                          .warnings = std::move(response->metadata.warning_messages), .data = TreeAnswer{}};
    if (response->pivot) {
        document.data = std::move(*response->pivot);
    } else if (response->tree) {
        document.data = std::move(*response->tree);
    } else {
        return std::nullopt;
    }
    return document;
}

// Groups by the field and counts that same field, so each distinct value becomes one top-level row
// with its count in a cell. distinct_values_from_tree looks that cell up under the same field id.
// Leaves and totals are switched off because it reads neither.
DataViewSpec values_spec(const DataSpec& data_spec, std::string_view field) {
    FieldSpec counted = FieldSpec::from_id(field);
    counted.aggregation_type = dataview::AggregationType(dataview::AggregationType::Known::kCount);
    return DataViewSpec{
        .name = fmt::format("Distinct values of {}", field),
        .description = fmt::format("Value discovery for {}", field),
        .category = "discovery",
        .data_spec = data_spec,
        .row_groupings = {FieldSpec::from_id(field)},
        .column_groupings = {},
        .columns = {std::move(counted)},
        .pivot_columns = {},
        .chart_spec = std::nullopt,
        .include_leaves = false,
        .show_totals = false,
    };
}

std::vector<std::string> distinct_values_from_tree(const TreeAnswer& tree, std::string_view field) {
    struct Counted {
        double count;
        // A view into the tree's own label, so the tree must stay alive and unchanged until the
        // labels are copied into strings at the end.
        std::string_view label;
    };
    std::vector<Counted> groups;
    groups.reserve(tree.rows.size());
    for (const dataview::RowRef node : tree.rows) {
        // A row without a count cell, or with text that is not a number, keeps 0 and so sorts
        // behind every row with a positive count instead of being lost.
        double count = 0.0;
        const dataview::CellsRef cells = node.cells();
        if (auto cell = cells.find(field); cell != cells.end()) {
            // A stored cell is read by value: `->` hands out a temporary, gone by the next line.
            const dataview::CellView value = cell.value();
            if (const double* number = std::get_if<double>(&value)) {
                count = *number;
            } else {
                count = read_float(std::get<std::string_view>(value)).value_or(0.0);
            }
        }
        groups.push_back({count, node.label()});
    }
    // Largest count first, and the stable sort keeps equal counts in the order of the tree. Counts
    // of 3, 7 and 3 for A, B and C give B, A, C.
    std::stable_sort(groups.begin(), groups.end(), [](const Counted& a, const Counted& b) { return a.count > b.count; });
    std::vector<std::string> values;
    values.reserve(groups.size());
    for (const Counted& group : groups) values.emplace_back(group.label);
    return values;
}

}  // namespace velmar::velmar_dataview

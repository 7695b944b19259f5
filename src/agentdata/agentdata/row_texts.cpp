/*
 * Turns audit entries, catalogue schemas and result rows into display strings and name/value
 * pairs. An audit entry becomes a heading from its time, operation and author, and a detail from
 * its before and after images; history_entry_labels pairs the two. Nothing here keeps state
 * between calls, so the functions can be called in any order.
 */
#include "agentdata/agentdata/row_texts.hpp"

#include <algorithm>

#include <fmt/core.h>
#include <fmt/ranges.h>

namespace velmar::agentdata {
namespace {

std::string_view op_word(AuditOp op) {
    switch (op) {
        case AuditOp::kInsert: return "insert";
        case AuditOp::kUpdate: return "update";
        case AuditOp::kDelete: return "delete";
    }
    // Reached only by a value outside the three enumerators, which then reads as an update.
    return "update";
}

}  // namespace

std::vector<std::string> change_lines(const ImagePairs& before, const ImagePairs& after) {
    std::vector<std::string> lines;
    const std::size_t common = std::min(before.size(), after.size());
    for (std::size_t position = 0; position < common; ++position) {
        const auto& [column, old_value] = before[position];
        const Value& new_value = after[position].second;
        // Structural equality: same kind and payload, so 1 and 1.0 differ and NaN never matches.
        if (old_value == new_value) continue;
        lines.push_back(fmt::format("{}: {} → {}", column, old_value.to_display_text(),
                                    new_value.to_display_text()));
    }
    return lines;
}

std::string history_heading(const AuditRow& entry) {
    constexpr std::int64_t kDay = 86'400;
    // Floor, not truncation: an instant just before 1970 is late on the previous day.
    std::int64_t seconds = entry.at / 1000;
    // At -1 ms the division gives 0 with remainder -1, so seconds becomes -1; at -1000 ms the
    // remainder is 0 and -1 already stands.
    if (entry.at % 1000 < 0) --seconds;
    // The remainder of a negative number is negative, so a day is added before the second modulo:
    // -1 becomes 86399, shown as 23:59:59.
    seconds = ((seconds % kDay) + kDay) % kDay;
    return fmt::format("{:02}:{:02}:{:02} · {} · {}", seconds / 3600, seconds % 3600 / 60, seconds % 60,
                       op_word(entry.op), entry.author);
}

// The wording follows which images are present, not entry.op. Two images without a difference give
// an empty text, as does an entry with neither.
std::string history_detail(const AuditRow& entry) {
    if (!entry.before && !entry.after) return {};
    if (!entry.before) return "row inserted";
    if (!entry.after) return "row deleted";
    return fmt::format("{}", fmt::join(change_lines(*entry.before, *entry.after), ", "));
}

std::vector<HistoryEntryTexts> history_entry_labels(std::span<const AuditRow> entries) {
    std::vector<HistoryEntryTexts> texts;
    texts.reserve(entries.size());
    for (const AuditRow& entry : entries) texts.push_back({history_heading(entry), history_detail(entry)});
    return texts;
}

std::vector<std::pair<std::string, std::string>> schema_summaries(const Catalog& catalog) {
    std::vector<std::pair<std::string, std::string>> summaries;
    summaries.reserve(catalog.schemas.size());
    for (const CatalogSchema& schema : catalog.schemas) {
        const auto views = std::count_if(schema.relations.begin(), schema.relations.end(), [](const auto& relation) {
            return relation.kind == SqlRelationKind::kView;
        });
        // The cast keeps the subtraction in the signed type that count_if returns. Five relations
        // with two views at version 3 read "v3 · 3 + 2".
        const auto others = static_cast<std::ptrdiff_t>(schema.relations.size()) - views;
        summaries.emplace_back(schema.name, fmt::format("v{} · {} + {}", schema.version, others, views));
    }
    return summaries;
}

std::vector<std::string> copied_row_lines(const std::vector<ValueRow>& rows,
                                          const std::vector<std::size_t>& selection) {
    std::vector<std::string> lines;
    lines.reserve(selection.size());
    for (const std::size_t index : selection) {
        // The line is added before the range check, so the output stays one-to-one with the
        // selection even for an index that is skipped.
        std::string& line = lines.emplace_back();
        if (index >= rows.size()) continue;
        for (std::size_t cell = 0; cell < rows[index].size(); ++cell) {
            // The tab depends on the cell's position and not on its text, so a cell with an empty
            // text still holds its column when pasted.
            if (cell > 0) line += '\t';
            line += rows[index][cell].to_display_text();
        }
    }
    return lines;
}

ImagePairs row_dock_pairs(const std::vector<ResultColumn>& columns, const ValueRow& values) {
    ImagePairs pairs;
    const std::size_t common = std::min(columns.size(), values.size());
    pairs.reserve(common);
    for (std::size_t position = 0; position < common; ++position) {
        pairs.emplace_back(columns[position].name, values[position]);
    }
    return pairs;
}

}  // namespace velmar::agentdata

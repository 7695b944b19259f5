#pragma once
// The model behind the configure dialog's Fields tab: the data type's catalogue grouped by
// category and narrowed by the search text, the draft's fields in their sections (which sections
// exist follows the draft's pivot flag), the selected field, the fade of sections that leave or
// arrive, and the outcomes a pointer action asks of the dialog. It never edits the draft: the
// dialog applies each outcome and loads the model again.
//   model.set_fields(catalogue);  model.load(draft);
//   if (FieldsOutcome asked = model.delete_selected(); !asked.empty()) draft = apply_fields_outcome(draft, asked, model);
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dataview/dataview/config/config_draft.hpp"

namespace velmar::configure_model {

using dataview::DraftSection;
using dataview::FieldList;
// A section of the selected list, by the draft list it mirrors: 0 row groupings, 1 column
// groupings, 2 columns, 3 pivot columns.
using SectionKind = dataview::FieldList;

enum class FieldsMode : std::uint8_t { kOwn = 0, kFollowedFeed = 1, kFeedForm = 2 };

inline constexpr std::string_view kSearchPlaceholder = "Search fields\xE2\x80\xA6";
inline constexpr std::string_view kLoadingFields = "Loading fields \xE2\x80\x94 discovery in flight\xE2\x80\xA6";
inline constexpr std::string_view kFeedFieldsNote =
    "Fields are the feed's. To add one, edit the subscription that publishes it.";
inline constexpr float kSectionFade = 0.18f;     // seconds
inline constexpr double kDoubleClick = 0.4;      // seconds between the presses of a double click
inline constexpr float kDragThreshold = 3.0f;    // px the pointer travels before a press becomes a drag

// One row of the available list: a category, or a field under the category above it.
struct AvailableRow {
    bool category = false;
    std::string id;     // the field's id; the category's text for a category row
    std::string label;  // the field's name when it has one, else its id; the category's text
    friend bool operator==(const AvailableRow&, const AvailableRow&) = default;
};

struct FieldsOutcome {
    struct Place {
        std::string id;
        FieldList list = FieldList::kColumns;
        std::size_t index = 0;
    };
    struct Add {
        std::string id;
    };
    struct Remove {
        std::string id;
    };
    struct SetPivot {
        bool pivot = false;
    };
    std::variant<std::monostate, Place, Add, Remove, SetPivot> form;
    bool empty() const { return std::holds_alternative<std::monostate>(form); }
};

// A section heading's flag chip: "2 filters", "1 limit", "3 hidden".
struct HeaderChip {
    std::string text;
    std::uint8_t kind = 0;  // 0 filter, 1 limit, 2 hidden
    friend bool operator==(const HeaderChip&, const HeaderChip&) = default;
};
// Counted from the field summaries: the fields of the section that carry each flag.
std::vector<HeaderChip> header_chips(FieldList section, std::span<const dataview::FieldSummary> summaries);
// The index of the section's first field that carries the flag (0 filter, 1 limit, 2 hidden).
std::optional<std::size_t> first_flagged_field(FieldList section, std::span<const dataview::FieldSummary> summaries,
                                               std::uint8_t flag);
// Rows of the two lists are addressed by paths: a section's title or a category, then for a field
// row the unit separator and the field's id ("Columns\x1Fpx").
inline constexpr char kPathSeparator = '\x1F';
std::string row_path(std::string_view parent, std::string_view id);
// The text after the path's last separator; the whole path when it has none.
std::string_view field_id_of_path(std::string_view path);
// The text before the path's first separator: a section title or a category.
std::string_view path_head(std::string_view path);
// The section a title names ("Row groupings", "Column groupings", "Columns", "Pivot columns",
// exact and case-sensitive); none for any other text.
std::optional<FieldList> section_kind_of(std::string_view title);

// "set by the feed", or for the Columns section "aggregation & filters set by the feed".
std::string_view feed_note(FieldList list);

struct SectionTransition {
    enum class Kind : std::uint8_t { kIdle, kFadingOut, kFadingIn };
    Kind kind = Kind::kIdle;
    std::vector<FieldList> lists;
    float progress = 0.0f;
    std::optional<dataview::ConfigDraft> pending;  // fading out: the draft shown once the fade ends
};

// A press on a row of the available list: its path and when it came (seconds, monotonic).
struct RowPress {
    std::string path;
    double at = 0.0;
};

class FieldsModel {
public:
    void set_fields(std::vector<dataview::FieldSpec> catalogue);
    bool loaded() const { return loaded_; }
    bool catalogue_empty() const { return catalogue_.empty(); }
    // The search text, trimmed; true when it changed the available rows.
    bool set_search(std::string_view text);
    void set_marked_ids(std::vector<std::string> ids) { marked_ = std::move(ids); }
    void set_mode(FieldsMode mode) { mode_ = mode; }
    FieldsMode mode() const { return mode_; }
    bool feed_mode() const { return mode_ != FieldsMode::kOwn; }

    // Sections that leave fade out first; the draft is shown once they are gone.
    void load(const dataview::ConfigDraft& draft);
    // True while a fade moves. A fade-in holds while `rows_moving` (the shown rows still glide).
    bool animate(float dt, bool rows_moving = false);
    // The opacity of a section's rows under the running fade.
    float section_alpha(FieldList list) const;

    std::optional<dataview::FieldSpec> catalogue_field(std::string_view id) const;
    std::optional<std::string> select_entry(FieldList list, std::size_t index);
    void select(std::optional<std::string> id) { selected_ = std::move(id); }
    // Remove the selected field; nothing in a feed mode.
    FieldsOutcome delete_selected() const;

    const std::vector<AvailableRow>& available() const { return available_; }
    const std::vector<DraftSection>& sections() const { return sections_; }
    const std::vector<dataview::FieldSummary>& summaries() const { return summaries_; }
    const std::optional<std::string>& selected() const { return selected_; }
    bool pivot() const { return pivot_; }
    const SectionTransition& fade() const { return fade_; }
    const std::string& search() const { return search_; }

private:
    void rebuild_available();
    void apply(const dataview::ConfigDraft& draft);

    std::vector<dataview::FieldSpec> catalogue_;
    bool loaded_ = false;
    std::string search_;
    std::vector<std::string> marked_;
    FieldsMode mode_ = FieldsMode::kOwn;
    std::vector<AvailableRow> available_;
    std::vector<DraftSection> sections_;
    std::vector<dataview::FieldSummary> summaries_;  // the flag marks of the shown draft
    bool pivot_ = false;
    std::optional<std::string> selected_;
    SectionTransition fade_;
};

// The draft with the outcome applied: a place moves the field (or inserts the catalogue's copy),
// an add appends the catalogue's copy to the columns unless the draft holds it, a remove drops it.
dataview::ConfigDraft apply_fields_outcome(const dataview::ConfigDraft& draft, const FieldsOutcome& outcome,
                                           const FieldsModel& model);

}  // namespace velmar::configure_model

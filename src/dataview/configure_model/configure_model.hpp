#pragma once
// What the configure-view dialog edits, without any painting: the draft of one hosted view's
// specification with the baseline it opened on, where the card's data comes from (its own
// request or a followed feed), the catalogue answers the tab pages show, the queue of requests
// for the configured view's feed adapter, and the chart preview's serial, rows and pending job.
// The sheet (configure::ConfigureDialog) owns one and pushes the model into its pages whenever
// `generation()` moves. Frame thread only.
//
//   model.set_source_record(record_of(adapter));  model.open(spec);
//   each frame:  for (DialogRequest& r : model.take_requests()) adapter.handle_dialog_request(std::move(r));
//                for (DialogReply& r : adapter.take_dialog_replies()) model.on_reply(std::move(r));
//                if (auto job = model.take_pending_preview()) runner.run(std::move(*job));
//   on Submit:   Outcome outcome = model.submit();  // Submit with the new specification, or nothing
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dataview/configure_model/feed_catalogue.hpp"
#include "dataview/configure_model/footer.hpp"
#include "dataview/configure_model/preview.hpp"
#include "dataview/dataview/config/config_draft.hpp"
#include "dataview/dataview/spec/presentation.hpp"
#include "dataview/dataview_feed/dialog_exchange.hpp"

namespace velmar::configure_model {

using dataview::ConfigDraft;
using dataview::DataViewSpec;
using dataview::Presentation;
using dataview_feed::DialogReply;
using dataview_feed::DialogRequest;

// Where the card's data comes from, as edited and as opened.
struct ThisCard {
    friend bool operator==(const ThisCard&, const ThisCard&) = default;
};
struct FeedUnpicked {  // "A feed" chosen, none picked yet
    friend bool operator==(const FeedUnpicked&, const FeedUnpicked&) = default;
};
using SourceChoice = std::variant<ThisCard, FeedUnpicked, FeedAddress>;
const FeedAddress* chosen_address(const SourceChoice& choice);

// What the host knows of the configured view's feed, handed over before each opening.
struct SourceRecord {
    std::optional<FeedAddress> address;  // absent: the view asks for its own data
    std::optional<DataViewSpec> feed_spec;
    std::optional<std::string> feed_notice;  // "The feed could not be followed: ..."
    std::optional<std::uint64_t> expand_to;  // the tree's level; none: as the feed delivers it
    std::uint8_t unpicked = 0;  // without an address, bit 0 opens on "A feed" with none picked
    std::uint8_t show_changes = 0;
};

enum class SourceMode : std::uint8_t { kThisCard = 0, kAFeed = 1 };

// What the Source section asks of the dialog.
struct SourceAction {
    struct SetMode {
        SourceMode mode = SourceMode::kThisCard;
    };
    struct PickTopic {
        FeedAddress address;
    };
    struct Publish {};
    struct KeepOwnView {};
    struct OpenFeed {
        FeedAddress address;
    };
    std::variant<SetMode, PickTopic, Publish, KeepOwnView, OpenFeed> form;
};

// The Source section's view of the choice.
struct SourceView {
    std::optional<FeedAddress> chosen;
    std::optional<FeedAddress> previous;  // what the card followed, while "This card" is chosen
    std::optional<std::string> notice;    // the feed notice, while the followed feed is still chosen
    bool follows = false;                 // anything but "This card"
    friend bool operator==(const SourceView&, const SourceView&) = default;
};

// What an input event of the dialog gives the host.
struct Outcome {
    struct Submit {
        DataViewSpec spec;
        std::optional<FeedAddress> address;         // a card that follows a feed
        std::optional<Presentation> presentation;  // ... and its presentation over the feed
    };
    struct Publish {
        DataViewSpec spec;
    };
    struct OpenFeed {
        FeedAddress address;
    };
    std::variant<std::monostate, Submit, Publish, OpenFeed> form;
    bool empty() const { return std::holds_alternative<std::monostate>(form); }
};

enum class Tab : std::uint8_t { kData = 0, kFields = 1, kCharts = 2, kTable = 3 };

// What the data tab asks of the draft.
struct DataTabAction {
    struct SetName {
        std::string name;
    };
    struct ChooseType {
        std::string data_type;
    };
    struct SetIncludeLeaves {
        bool on = false;
    };
    struct SetShowTotals {
        bool on = false;
    };
    struct LoadDefaults {};
    struct SetProperty {
        std::string name;
        std::optional<dataview::PropertyValue> value;  // none removes the property
    };
    // A number property whose text is not a number: marked, kept out of the draft, and Submit
    // waits until it is fixed.
    struct MarkInvalid {
        std::string name;
        bool invalid = false;
    };
    std::variant<SetName, ChooseType, SetIncludeLeaves, SetShowTotals, LoadDefaults, SetProperty, MarkInvalid> form;
};

inline constexpr std::string_view kNoDefaultViews = "No default views are available";

class ConfigureModel {
public:
    ConfigureModel();

    // --- Opening and closing ----------------------------------------------------------------
    void set_follow_texts(std::string notice, std::string link);
    // Replaces a record not yet taken by an opening.
    void set_source_record(SourceRecord record) { pending_record_ = std::move(record); }
    void open(const DataViewSpec& spec);
    // Cancel, the close box, Escape and the last step of Submit: the draft stays until the next opening.
    void close();
    bool is_open() const { return open_; }

    // --- Edits (each re-synchronises the pages) ---------------------------------------------
    void apply_data_action(DataTabAction action);
    Outcome apply_source_action(const SourceAction& action);
    // The follow link of the inspector: OpenFeed for the chosen feed, closing the sheet.
    Outcome open_followed_feed();
    // A page's edit of the draft (fields, charts).
    void set_draft(ConfigDraft draft);
    void set_expand_to(std::optional<std::uint64_t> value);
    void set_active_tab(Tab tab);
    // True when the list differs from the one held.
    bool feeds_changed(FeedCatalogue catalogue);

    bool can_submit() const;
    // Nothing when Submit is not allowed; otherwise closes the sheet.
    Outcome submit();
    void revert();

    // --- The exchange with the view's feed adapter ------------------------------------------
    std::vector<DialogRequest> take_requests() { return std::exchange(requests_, {}); }
    const std::vector<DialogRequest>& requests() const { return requests_; }
    // Dropped unread while closed.
    void on_reply(DialogReply reply);
    // The roles to offer when a Roles answer had several; taken once by the sheet's menu.
    std::optional<std::vector<velmar_dataview::RoleSpecDto>> take_roles_menu() {
        return std::exchange(roles_menu_, std::nullopt);
    }
    void pick_role(std::string role_id);
    // A field's values for the filter pop-over: from the rows the view holds, or (`all`) from the
    // data service under the draft's data specification.
    void ask_values(std::string field, bool all);
    // The values answers for the inspector, oldest first.
    std::vector<DialogReply> take_value_replies() { return std::exchange(value_replies_, {}); }

    // --- Chart preview -----------------------------------------------------------------------
    // Asks for a preview of the draft: over the cached rows when they still fit, else for rows.
    void request_preview();
    void cancel_preview();
    std::optional<PreviewRequest> take_pending_preview() { return std::exchange(pending_preview_, std::nullopt); }
    bool preview_pending() const { return pending_preview_.has_value(); }
    void on_preview_built(PreviewResult result);
    // What waits to be freed off the frame thread; the host takes it on idle frames.
    PreviewRetired take_retired() { return std::exchange(retired_, {}); }
    // A picture a page let go of joins what waits to be freed.
    void retire_chart(chart::ChartInput input) { retired_.replaced.push_back(std::move(input)); }

    // --- What the pages show -----------------------------------------------------------------
    std::uint64_t generation() const { return generation_; }  // moves at every re-synchronisation
    Tab active_tab() const { return active_tab_; }
    const ConfigDraft& draft() const { return draft_; }
    const DataViewSpec& baseline() const { return baseline_; }
    const SourceChoice& source_choice() const { return choice_; }
    const SourceChoice& baseline_choice() const { return baseline_choice_; }
    bool follows_feed() const { return chosen_address(choice_) != nullptr; }
    SourceView source_view() const;
    std::optional<DataViewSpec> feed_spec_for(const FeedAddress& address) const;
    // What Submit does to the card's feed, for the footer line; none when no feed is involved.
    std::optional<FeedFooterState> feed_footer_state() const;
    const FeedCatalogue& catalogue() const { return catalogue_; }
    const std::optional<std::string>& follow_notice() const { return follow_notice_; }
    const std::optional<std::string>& follow_link() const { return follow_link_; }
    const std::optional<std::uint64_t>& expand_to() const { return expand_to_; }
    const std::vector<velmar_dataview::DataTypeDto>& types() const { return types_; }
    // Whether the types catalogue answered, an empty answer included.
    bool types_arrived() const { return types_arrived_; }
    // The draft type's properties, the failure's message, or none while not answered.
    const std::optional<std::expected<std::vector<dataview::PropertySpec>, std::string>>& properties() const {
        return properties_;
    }
    const std::vector<dataview::FieldSpec>& fields() const { return fields_; }
    const std::optional<std::string>& notice() const { return notice_; }
    const std::vector<std::string>& invalid_properties() const { return invalid_; }
    PreviewStatus preview_status() const { return preview_status_; }
    const std::string& preview_failure() const { return preview_failure_; }
    const std::optional<chart::ChartInput>& preview_chart() const { return preview_chart_; }
    std::uint64_t preview_serial() const { return preview_serial_; }
    bool has_cached_rows() const { return cached_rows_.has_value(); }

private:
    void sync();
    // A change the user made to the draft: a default view asked for before it no longer applies.
    void user_edit() { ++draft_revision_; }
    void queue_default_views(std::string role, bool silent);
    void queue(DialogRequest::Form form) { requests_.push_back(DialogRequest{std::move(form)}); }
    void adopt_feed_spec(const DataViewSpec& feed_spec);
    void drop_cached_rows();
    void apply_default_views(DialogReply::DefaultViews reply);
    void apply_roles(std::vector<velmar_dataview::RoleSpecDto> roles);
    std::uint64_t queue_preview(DataViewSpec spec, dataview::SharedViewData rows);

    bool open_ = false;
    Tab active_tab_ = Tab::kData;
    std::uint64_t generation_ = 0;

    DataViewSpec baseline_;
    ConfigDraft draft_;
    SourceChoice choice_ = ThisCard{};
    SourceChoice baseline_choice_ = ThisCard{};
    std::optional<DataViewSpec> feed_spec_;
    std::optional<std::string> feed_notice_;
    std::optional<std::string> follow_notice_;
    std::optional<std::string> follow_link_;
    std::optional<std::uint64_t> expand_to_;
    std::optional<std::uint64_t> baseline_expand_to_;
    std::uint8_t show_changes_ = 0;
    std::optional<SourceRecord> pending_record_;
    FeedCatalogue catalogue_;

    std::vector<DialogRequest> requests_;
    std::vector<velmar_dataview::DataTypeDto> types_;
    bool types_arrived_ = false;
    std::optional<std::expected<std::vector<dataview::PropertySpec>, std::string>> properties_;
    std::vector<dataview::FieldSpec> fields_;
    std::optional<std::string> notice_;
    std::optional<std::vector<velmar_dataview::RoleSpecDto>> roles_menu_;
    std::vector<DialogReply> value_replies_;
    std::vector<std::string> invalid_;
    std::uint64_t draft_revision_ = 0;
    // The draft's type and revision when default views were last asked for.
    std::optional<std::pair<std::string, std::uint64_t>> defaults_asked_;

    std::uint64_t preview_serial_ = 0;
    struct CachedRows {
        DataViewSpec spec;
        dataview::SharedViewData rows;
    };
    std::optional<CachedRows> cached_rows_;
    std::optional<PreviewRequest> pending_preview_;
    PreviewStatus preview_status_ = PreviewStatus::kNone;
    std::string preview_failure_;
    std::optional<chart::ChartInput> preview_chart_;
    PreviewRetired retired_;
};

}  // namespace velmar::configure_model

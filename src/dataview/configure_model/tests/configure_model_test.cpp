// The configure model: what an opening asks for, when Submit is allowed and what it carries,
// the source choice, the catalogue answers with the default-views flow, and the preview lane.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <chrono>
#include <thread>

#include "dataview/configure_model/configure_model.hpp"
#include "dataview/configure_model/preview.hpp"
#include "shell/ui_shell/mailbox.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::configure_model {
namespace {

using dataview::FieldSpec;

// The column's id "pnl" and its label "PnL" differ on purpose in the checks that follow: whatever
// refers to a field by id has to give the lower-case form. Passing an empty or blank name makes a
// specification that cannot be submitted.
DataViewSpec model_spec(std::string name = "Desks", std::string type = "Position") {
    DataViewSpec spec;
    spec.name = std::move(name);
    spec.data_spec.type = std::move(type);
    spec.row_groupings = {FieldSpec::from_id("desk")};
    FieldSpec pnl = FieldSpec::from_id("pnl");
    pnl.name = "PnL";
    spec.columns = {pnl};
    return spec;
}

const FeedAddress kRisk{"risk", "desks"};
// Has to agree with the "daily" entry in the catalogue built further down, since a picked topic is
// looked up there by channel and topic.
const FeedAddress kSales{"sales", "daily"};

// The kinds of the queued requests, by variant index.
std::vector<std::size_t> request_kinds(const ConfigureModel& model) {
    std::vector<std::size_t> kinds;
    // Records which kind each request is and in what order it was queued, without taking it from
    // the queue. Tests that care only about later requests call take_requests first.
    for (const DialogRequest& request : model.requests()) kinds.push_back(request.form.index());
    return kinds;
}

// These numbers are positions in the request's variant, not values of their own. Reordering or
// inserting an alternative there shifts them, and this list has to follow.
constexpr std::size_t kBegin = 0, kTypes = 1, kProperties = 2, kFields = 3, kRoles = 4, kDefaultViews = 5,
                      kPreviewData = 6;

// The source record goes in before open, so the opening already knows whether the card follows a
// feed. Without a record the card shows its own data.
ConfigureModel opened(const DataViewSpec& spec, std::optional<SourceRecord> record = std::nullopt) {
    ConfigureModel model;
    if (record) model.set_source_record(std::move(*record));
    model.open(spec);
    return model;
}

// The second row is always twice the first, so 1.0 gives 1.0 and 2.0. The data is shared and
// constant, which lets a test compare pointers to see whether the same rows were reused.
dataview::SharedViewData model_rows(double pnl) {
    dataview::TreeAnswer answer;
    answer.rows = {dataview::RowNode{"Rates", {}, {{"pnl", pnl}}, {}},
                   dataview::RowNode{"Credit", {}, {{"pnl", pnl * 2}}, {}}};
    return std::make_shared<const dataview::ViewData>(dataview::ViewData{std::move(answer)});
}

TEST(ConfigureModelOpen, QueuesBeginTypesAndTheTypesCatalogue) {
    // Without a data type there is no catalogue to ask for, so the properties and fields requests
    // are missing from the queue.
    ConfigureModel untyped = opened(DataViewSpec{});
    EXPECT_EQ(request_kinds(untyped), (std::vector<std::size_t>{kBegin, kTypes}));
    EXPECT_FALSE(untyped.can_submit()) << "an empty draft has no name";

    ConfigureModel typed = opened(model_spec());
    // The tab and the name are changed first so that the second opening has something to undo. The
    // queue starts over too: four requests afterwards, not the first opening's four plus four
    // more.
    typed.set_active_tab(Tab::kTable);
    typed.apply_data_action({DataTabAction::SetName{"Other"}});
    typed.open(model_spec());  // a second opening starts over
    EXPECT_EQ(request_kinds(typed), (std::vector<std::size_t>{kBegin, kTypes, kProperties, kFields}));
    EXPECT_EQ(typed.active_tab(), Tab::kData);
    EXPECT_EQ(typed.draft().name, "Desks");
}

TEST(ConfigureModelSubmit, AllowedByNameAndSource) {
    DataViewSpec feed_spec = model_spec("Risk feed", "Risk");
    // The record is what the card brings to the opening, and the action is what the user does
    // after it. One flag serves three checks: can_submit, whether submit gives an outcome, and
    // whether the sheet closes.
    struct Case {
        const char* what;
        std::string name;
        std::optional<SourceRecord> record;
        std::optional<SourceAction> action;
        bool allowed;
    };
    // With a feed as the source, a name is not enough: a feed must be picked and its following
    // must not have failed. The failure text blocks only while the feed is chosen, so going back
    // to this card allows Submit again with the record unchanged.
    const Case cases[] = {
        {"own data with a name", "Desks", std::nullopt, std::nullopt, true},
        {"a name of spaces", "   ", std::nullopt, std::nullopt, false},
        {"a feed chosen, none picked", "Desks", std::nullopt, SourceAction{SourceAction::SetMode{SourceMode::kAFeed}},
         false},
        {"a followed feed with its specification", "Desks", SourceRecord{kRisk, feed_spec, {}, 0, 0, 0}, std::nullopt,
         true},
        {"a feed that could not be followed", "Desks",
         SourceRecord{kRisk, feed_spec, "The feed could not be followed: gone", 0, 0, 0}, std::nullopt, false},
        {"... then back to this card", "Desks",
         SourceRecord{kRisk, feed_spec, "The feed could not be followed: gone", 0, 0, 0},
         SourceAction{SourceAction::SetMode{SourceMode::kThisCard}}, true},
        {"unpicked at opening", "Desks", SourceRecord{std::nullopt, std::nullopt, {}, 0, 1, 0}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigureModel model = opened(model_spec(c.name), c.record);
        if (c.action) model.apply_source_action(*c.action);
        EXPECT_EQ(model.can_submit(), c.allowed);
        // submit is called even where it is not allowed. It must check for itself, give an empty
        // outcome and leave the sheet open, so a caller that skips can_submit loses no edits.
        const Outcome outcome = model.submit();
        EXPECT_EQ(!outcome.empty(), c.allowed);
        EXPECT_EQ(model.is_open(), !c.allowed) << "only an allowed Submit closes the sheet";
    }
}

TEST(ConfigureModelSubmit, AFollowedFeedCarriesItsPresentation) {
    DataViewSpec feed_spec = model_spec("Risk feed", "Risk");
    ConfigureModel model = opened(model_spec("Mine"), SourceRecord{kRisk, feed_spec, {}, 3, 0, 1});
    // Set after the opening, so the 2 must come out in the presentation in place of whatever the
    // record brought.
    model.set_expand_to(2);
    ConfigDraft draft = model.draft();
    // Edits a copy of the draft, which reaches the model only through set_draft. The column lists
    // are indexed by the FieldList value, hence the cast.
    draft.lists[static_cast<std::size_t>(dataview::FieldList::kColumns)][0].hidden = true;
    model.set_draft(draft);

    Outcome outcome = model.submit();
    // The pointer looks into outcome, so outcome has to stay alive and unmoved while submit is
    // read.
    auto* submit = std::get_if<Outcome::Submit>(&outcome.form);
    ASSERT_NE(submit, nullptr);
    ASSERT_TRUE(submit->address && submit->presentation);
    EXPECT_EQ(*submit->address, kRisk);
    EXPECT_EQ(submit->presentation->expand_to, 2u);
    EXPECT_EQ(submit->presentation->show_changes, true) << "the same feed keeps the card's change marks";
    // Hidden columns of a followed feed travel in the presentation, listed by id and not by the
    // label "PnL".
    EXPECT_EQ(submit->presentation->hidden, (std::vector<std::string>{"pnl"}));

    // A card of its own submits with neither.
    ConfigureModel own = opened(model_spec());
    // An outcome without an address is how the receiver tells a card with its own data from one
    // that follows a feed.
    Outcome plain = own.submit();
    ASSERT_TRUE(std::holds_alternative<Outcome::Submit>(plain.form));
    EXPECT_FALSE(std::get<Outcome::Submit>(plain.form).address);
}

TEST(ConfigureModelSource, SwitchingBackRestoresTheFollowedFeed) {
    ConfigureModel model = opened(model_spec(), SourceRecord{kRisk, std::nullopt, {}, 0, 0, 0});
    model.apply_source_action({SourceAction::SetMode{SourceMode::kThisCard}});
    // Leaving the feed does not forget it: the address moves from the first slot of the view to
    // the second, and switching back moves it to the first again. Dropping it would force the user
    // to pick the feed anew.
    EXPECT_EQ(model.source_view(), (SourceView{std::nullopt, kRisk, std::nullopt, false}));
    model.apply_source_action({SourceAction::SetMode{SourceMode::kAFeed}});
    EXPECT_EQ(model.source_view(), (SourceView{kRisk, std::nullopt, std::nullopt, true}));

    // A card of its own gets "A feed" with none picked.
    ConfigureModel own = opened(model_spec());
    own.apply_source_action({SourceAction::SetMode{SourceMode::kAFeed}});
    // There is no earlier feed to restore, so the choice has a state of its own for "a feed, none
    // picked yet", the one that holds Submit back in the cases above.
    EXPECT_TRUE(std::holds_alternative<FeedUnpicked>(own.source_choice()));
}

TEST(ConfigureModelSource, PickingAFeedAdoptsItsSpecificationWhenListed) {
    FeedCatalogue catalogue;
    catalogue.channels = {{"sales", "Sales"}};
    // Two topics in one channel: "daily" comes with a specification and "bare" without, so that
    // picking each one can be compared.
    catalogue.entries.push_back(FeedCatalogueEntry{.channel_id = "sales", .topic = "daily", .spec = model_spec("Daily", "Sale")});
    catalogue.entries.push_back(FeedCatalogueEntry{.channel_id = "sales", .topic = "bare"});

    ConfigureModel model = opened(model_spec(" "));
    // The result says whether the catalogue differs from the one held. Handing over the same one
    // again gives false, so a caller can skip work when nothing changed.
    EXPECT_TRUE(model.feeds_changed(catalogue));
    EXPECT_FALSE(model.feeds_changed(catalogue));
    // The catalogue has to be in the model before the pick, because the specification to adopt is
    // read from its entry.
    model.apply_source_action({SourceAction::PickTopic{kSales}});
    EXPECT_EQ(model.draft().name, "Daily") << "a blank name takes the feed's";
    EXPECT_EQ(model.draft().data.type, "Sale");

    ConfigureModel named = opened(model_spec("Mine"));
    named.feeds_changed(catalogue);
    named.apply_source_action({SourceAction::PickTopic{{"sales", "bare"}}});
    EXPECT_EQ(named.draft().data.type, "Position") << "a feed without a specification changes only the choice";
    // The data type always comes with the specification, but a name the user already has is kept.
    // "Mine" stays, while the single space of the first model counted as blank and was replaced.
    named.apply_source_action({SourceAction::PickTopic{kSales}});
    EXPECT_EQ(named.draft().name, "Mine");
    EXPECT_EQ(named.draft().data.type, "Sale");
}

TEST(ConfigureModelSource, PublishAndOpenFeedCloseWithoutSubmitting) {
    ConfigureModel model = opened(model_spec());
    // Publish hands over the draft's specification and closes the sheet at once. It leaves as its
    // own kind of outcome, so the receiver cannot mistake it for a Submit.
    Outcome published = model.apply_source_action({SourceAction::Publish{}});
    ASSERT_TRUE(std::holds_alternative<Outcome::Publish>(published.form));
    EXPECT_EQ(std::get<Outcome::Publish>(published.form).spec.name, "Desks");
    EXPECT_FALSE(model.is_open());

    // Publishing closed the sheet, so the same model is opened again before the next action.
    model.open(model_spec());
    Outcome opened_feed = model.apply_source_action({SourceAction::OpenFeed{kRisk}});
    ASSERT_TRUE(std::holds_alternative<Outcome::OpenFeed>(opened_feed.form));
    EXPECT_FALSE(model.is_open());
}

TEST(ConfigureModelData, ChoosingATypeAsksForItsCatalogueAndRevertRestores) {
    ConfigureModel model = opened(model_spec());
    // Empties the queue of the opening's requests, so that the list below holds only what choosing
    // the type caused.
    model.take_requests();
    model.apply_data_action({DataTabAction::ChooseType{"Trade"}});
    EXPECT_EQ(request_kinds(model), (std::vector<std::size_t>{kProperties, kFields, kDefaultViews}));
    // The default views are asked for last, which is why back() finds them. The request is silent
    // because the user picked a type and did not ask for defaults; an empty answer should then
    // show no notice.
    const auto& defaults = std::get<DialogRequest::DefaultViews>(model.requests().back().form);
    EXPECT_EQ(defaults.role, "Default");
    EXPECT_TRUE(defaults.silent);
    EXPECT_EQ(model.draft().data.type, "Trade");

    model.take_requests();
    // The type goes back to the one the sheet was opened with, although the Trade requests have
    // already left the queue. A reply to one of them would then be for another type.
    model.revert();
    EXPECT_EQ(model.draft().data.type, "Position");
    EXPECT_TRUE(model.requests().empty()) << "Revert asks for nothing";
}

TEST(ConfigureModelReplies, DefaultViewsFlow) {
    using Roles = std::vector<velmar_dataview::RoleSpecDto>;
    const velmar_dataview::RoleSpecDto risk{"risk", "Risk", std::nullopt}, desk{"desk", "Desk", std::nullopt};

    ConfigureModel model = opened(model_spec());
    model.take_requests();
    // An answer without roles ends the flow with a notice, as there is nothing to ask default
    // views for.
    model.on_reply({DialogReply::Roles{Roles{}}});
    EXPECT_EQ(model.notice(), std::string(kNoDefaultViews));

    // A single role leaves nothing to choose, so its views are requested at once and no menu is
    // offered.
    model.on_reply({DialogReply::Roles{Roles{risk}}});
    EXPECT_EQ(request_kinds(model), (std::vector<std::size_t>{kDefaultViews}));
    EXPECT_FALSE(model.take_roles_menu());

    model.take_requests();
    // The queue was emptied just before, so an empty queue here proves that two roles alone cause
    // no request. It takes pick_role to send one.
    model.on_reply({DialogReply::Roles{Roles{risk, desk}}});
    EXPECT_TRUE(model.requests().empty()) << "several roles wait for a pick";
    ASSERT_EQ(model.take_roles_menu()->size(), 2u);
    model.pick_role("desk");
    EXPECT_EQ(std::get<DialogRequest::DefaultViews>(model.requests().back().form).role, "desk");

    // Three views arrive and only the first is adopted. The answer is not silent, so the notice
    // names the role it came from.
    model.on_reply({DialogReply::DefaultViews{"desk", {model_spec("First"), model_spec("Second"), model_spec("Third")}, false}});
    EXPECT_EQ(model.draft().name, "First");
    EXPECT_EQ(model.notice(), std::string("Defaults loaded (desk)"));

    ConfigureModel quiet = opened(model_spec());
    quiet.apply_data_action({DataTabAction::ChooseType{"Position"}});
    // The answer carries its own silent flag. The same empty list gives no notice here and the "no
    // default views" notice below, where the role was picked by hand.
    quiet.on_reply({DialogReply::DefaultViews{"Default", {}, true}});
    EXPECT_FALSE(quiet.notice()) << "a silent empty answer shows nothing";
    quiet.pick_role("Default");
    quiet.on_reply({DialogReply::DefaultViews{"Default", {}, false}});
    EXPECT_EQ(quiet.notice(), std::string(kNoDefaultViews));
}

// Mended: a default view no longer overwrites a draft of another type or one the user edited since.
TEST(ConfigureModelReplies, DefaultViewsThatNoLongerApplyAreDropped) {
    ConfigureModel edited = opened(model_spec());
    edited.apply_data_action({DataTabAction::ChooseType{"Trade"}});
    // The edit comes after the request and before the answer. The answer's type still matches the
    // draft, so the edit alone is the reason to drop it.
    edited.apply_data_action({DataTabAction::SetName{"Mine"}});
    edited.on_reply({DialogReply::DefaultViews{"Default", {model_spec("Default trades", "Trade")}, true}});
    EXPECT_EQ(edited.draft().name, "Mine");

    ConfigureModel retyped = opened(model_spec());
    retyped.apply_data_action({DataTabAction::ChooseType{"Trade"}});
    // Here the draft was not edited after the type was chosen, and only the type differs: the view
    // is for Position while the draft is on Trade.
    retyped.on_reply({DialogReply::DefaultViews{"Default", {model_spec("Positions", "Position")}, true}});
    EXPECT_EQ(retyped.draft().data.type, "Trade") << "an answer of another type";

    ConfigureModel fresh = opened(model_spec());
    fresh.apply_data_action({DataTabAction::ChooseType{"Trade"}});
    // The counterpart to the two cases above: the type matches and nothing was edited since, so
    // the view is adopted. Without it, a model that dropped every silent answer would pass this
    // test.
    fresh.on_reply({DialogReply::DefaultViews{"Default", {model_spec("Default trades", "Trade")}, true}});
    EXPECT_EQ(fresh.draft().name, "Default trades");
    EXPECT_FALSE(fresh.notice()) << "the silent load says nothing";
}

// Mended: a number property whose text is not a number is never stored and holds Submit back.
TEST(ConfigureModelData, AnInvalidNumberBlocksSubmitUntilFixed) {
    ConfigureModel model = opened(model_spec());
    // The draft has a good name and source, so the mark on "limit" is the only thing that blocks
    // Submit.
    model.apply_data_action({DataTabAction::MarkInvalid{"limit", true}});
    EXPECT_FALSE(model.can_submit());
    EXPECT_TRUE(model.submit().empty());
    // Storing a value for the same property removes its mark. No second MarkInvalid with false is
    // needed.
    model.apply_data_action({DataTabAction::SetProperty{"limit", dataview::PropertyValue::Vanilla{"12"}}});
    EXPECT_TRUE(model.invalid_properties().empty());
    EXPECT_TRUE(model.can_submit());
}

TEST(ConfigureModelData, AnotherTypeKeepsTheViewAndEmptiesItsData) {
    // Fills the parts that must survive a change of type, such as the description and the
    // switches, next to those that belong to the old type: the user, the properties and the
    // fields.
    DataViewSpec spec = model_spec();
    spec.include_leaves = spec.show_totals = true;
    spec.description = "kept";
    spec.data_spec.user_id = "ann";
    spec.data_spec.properties["fund"] = dataview::PropertyValue::Vanilla{"F1"};
    spec.column_groupings = {FieldSpec::from_id("ccy")};
    ConfigureModel model = opened(spec);
    model.apply_data_action({DataTabAction::ChooseType{"Trade"}});
    const ConfigDraft& draft = model.draft();
    EXPECT_EQ(draft.name, "Desks");
    EXPECT_EQ(draft.description, std::string("kept"));
    // The pivot switch stays on although the column groupings that went with it are emptied below,
    // so it must not be worked out again from the list.
    EXPECT_TRUE(draft.include_leaves && draft.show_totals && draft.pivot);
    EXPECT_FALSE(draft.data.user_id);
    EXPECT_TRUE(draft.data.properties.empty());
    // Field ids belong to the old type, so each list is emptied, not only the two that this
    // specification filled.
    for (const auto& list : draft.lists) EXPECT_TRUE(list.empty());
}

TEST(ConfigureModelReplies, StaleOrLateRepliesAreDropped) {
    ConfigureModel model = opened(model_spec());
    // The reply names the type it was asked for. Comparing it with the draft's type keeps a slow
    // answer for one type from filling the field list of another.
    model.on_reply({DialogReply::Fields{"Trade", {FieldSpec::from_id("qty")}}});
    EXPECT_TRUE(model.fields().empty()) << "fields of another type";
    model.on_reply({DialogReply::Fields{"Position", {FieldSpec::from_id("qty")}}});
    EXPECT_EQ(model.fields().size(), 1u);

    model.close();
    // A reply can arrive after the sheet was closed. It is dropped and does not wait as a notice
    // for the next opening.
    model.on_reply({DialogReply::Notice{"late"}});
    EXPECT_FALSE(model.notice());
}

TEST(ConfigureModelPreview, RowsAreFetchedOnlyForAStructuralChange) {
    ConfigureModel model = opened(model_spec());
    model.take_requests();
    // Showing the charts tab is what starts the preview. The rows are asked for first, and until
    // they arrive there is no job to take.
    model.set_active_tab(Tab::kCharts);
    EXPECT_EQ(request_kinds(model), (std::vector<std::size_t>{kPreviewData}));
    EXPECT_EQ(model.preview_status(), PreviewStatus::kWaiting);
    EXPECT_FALSE(model.take_pending_preview());

    // Keeps the specification that the request was made for. The reply hands it back, so the model
    // can tell which question the rows answer.
    const DataViewSpec asked = std::get<DialogRequest::PreviewData>(model.take_requests().front().form).spec;
    model.on_reply({DialogReply::PreviewRows{model_rows(1.0), asked}});
    std::optional<PreviewRequest> first = model.take_pending_preview();
    ASSERT_TRUE(first);

    model.apply_data_action({DataTabAction::SetName{"Renamed"}});  // cosmetic: the same rows serve
    std::optional<PreviewRequest> second = model.take_pending_preview();
    ASSERT_TRUE(second);
    EXPECT_TRUE(model.requests().empty());
    // Compares the shared pointers, not the contents: the second job must use the very rows that
    // were fetched before. The serial still goes up by one, because the picture has to be built
    // again with the new name.
    EXPECT_EQ(second->rows, first->rows);
    EXPECT_EQ(second->serial, first->serial + 1);

    model.apply_data_action({DataTabAction::SetShowTotals{true}});  // structural: rows again
    EXPECT_EQ(request_kinds(model), (std::vector<std::size_t>{kPreviewData}));

    model.on_reply({DialogReply::PreviewFailed{"no data; try later", asked}});
    EXPECT_EQ(model.preview_status(), PreviewStatus::kFailed);
    EXPECT_EQ(model.preview_failure(), "no data; try later");
}

TEST(ConfigureModelPreview, OnlyTheLatestSerialIsShown) {
    ConfigureModel model = opened(model_spec());
    model.set_active_tab(Tab::kCharts);
    // The reply is given the draft's present specification, so the model accepts the rows as
    // current and a job becomes ready.
    model.on_reply({DialogReply::PreviewRows{model_rows(1.0), model.draft().to_spec()}});
    std::optional<PreviewRequest> job = model.take_pending_preview();
    ASSERT_TRUE(job);

    // Without a pool the runner builds inside run, so the result can be taken on the next line
    // without waiting.
    PreviewRunner runner(nullptr, "t-1");  // inline
    runner.run(*job);
    std::optional<PreviewResult> built = runner.take();
    ASSERT_TRUE(built && built->chart);

    model.close();  // Submit or Cancel while the job ran: its picture is retired unseen
    // The result is delivered after the close. It must not be shown, but it is not simply dropped
    // either: the chart moves to the retired list, from which the owner collects it.
    model.on_preview_built(std::move(*built));
    EXPECT_FALSE(model.preview_chart());
    EXPECT_EQ(model.take_retired().stale.size(), 1u);

    model.open(model_spec());
    // Opening puts the model back on the data tab, so the charts tab has to be chosen again before
    // rows are accepted and a job is made.
    model.set_active_tab(Tab::kCharts);
    model.on_reply({DialogReply::PreviewRows{model_rows(2.0), model.draft().to_spec()}});
    runner.run(*model.take_pending_preview());
    model.on_preview_built(*runner.take());
    EXPECT_TRUE(model.preview_chart());
    EXPECT_EQ(model.preview_status(), PreviewStatus::kShown);
}

// The preview is built on a worker of the host's pool; the frame thread only takes the result.
TEST(ConfigureModelPreview, TheJobRunsOnThePool) {
    ConfigureModel model = opened(model_spec());
    model.set_active_tab(Tab::kCharts);
    model.on_reply({DialogReply::PreviewRows{model_rows(3.0), model.draft().to_spec()}});
    std::optional<PreviewRequest> job = model.take_pending_preview();
    ASSERT_TRUE(job);
    // One worker is enough for one job. run now returns before the chart is built, so the result
    // has to be polled for.
    PreviewRunner runner(ui_shell::WorkerPool::start(1, "preview-test", {}), "t-9");
    runner.run(std::move(*job));
    std::optional<PreviewResult> built;
    // Each poll overwrites built with what take gives, and the wait stops at the first real
    // result. That result is kept in built because the take that found it also removed it from the
    // runner. The wait can also run out, hence the assertion that follows.
    test_support::wait_until([&] { return (built = runner.take()).has_value(); });
    ASSERT_TRUE(built) << "the pool never answered";
    model.on_preview_built(std::move(*built));
    EXPECT_EQ(model.preview_status(), PreviewStatus::kShown);
}

// With a submitter (the App's pipeline jobs), the runner hands each job over under its key and
// takes the answer from its own mailbox.
TEST(ConfigureModelPreview, ASubmitterQueuesTheJobUnderItsKey) {
    ConfigureModel model = opened(model_spec());
    model.set_active_tab(Tab::kCharts);
    model.on_reply({DialogReply::PreviewRows{model_rows(3.0), model.draft().to_spec()}});
    std::optional<PreviewRequest> job = model.take_pending_preview();
    ASSERT_TRUE(job);
    PreviewRunner runner(ui_shell::WorkerPool::start(1, "preview-test", {}), "t-9");
    std::vector<std::string> keys;
    // A submitter replaces the runner's own use of the pool, and this one ignores the pool and
    // builds at once. It captures keys by reference, which works because it runs within run, while
    // keys is alive.
    runner.set_submit("chart-preview:t-9", [&](ui_shell::WorkerPool&, std::string key, PreviewRequest request,
                                               std::shared_ptr<ui_shell::LatestMailbox<PreviewResult>> box) {
        keys.push_back(std::move(key));
        // Putting the result in the box is the submitter's duty: take reads from that mailbox, and
        // without the put it would have nothing to give.
        box->put(chart_preview_build(request));
    });
    runner.run(std::move(*job));
    // The key arrives exactly as it was registered, with nothing added for the job, and one run
    // gives one submission.
    EXPECT_EQ(keys, std::vector<std::string>{"chart-preview:t-9"});
    std::optional<PreviewResult> built = runner.take();
    ASSERT_TRUE(built && built->chart);
    model.on_preview_built(std::move(*built));
    EXPECT_EQ(model.preview_status(), PreviewStatus::kShown);
}

}  // namespace
// The line repeats both arguments, the card's title and the serial, so that a failed job can be
// matched to the request it came from.
TEST(ConfigureModelPreview, AFailedPreviewLineSaysTheDialogKeepsItsPicture) {
    EXPECT_EQ(chart_preview_failed_line("Card 2", 4),
              "[pipeline] the preview job on Card 2 (serial 4) panicked; the dialog keeps its picture");
}

}  // namespace velmar::configure_model

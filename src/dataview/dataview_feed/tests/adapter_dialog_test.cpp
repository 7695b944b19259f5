/*
 * Checks how a feed adapter serves its dialog: requests go in, commands appear in the data outbox,
 * and events or replies applied under a command's id come back as dialog replies. No hub takes
 * part, so the tests read ids from the outbox and clear it by hand where the hub would drain it.
 * The boolean result of applying an answer is part of what is checked, as it tells whether the
 * adapter took the answer up.
 */
#include <gtest/gtest.h>

#include "dataview/dataview_feed/tests/adapter_fixtures.hpp"

namespace velmar::dataview_feed {
namespace {

using namespace testing_feed;
using velmar_dataview::DataTypeDto;
using velmar_dataview::RequestId;

DialogRequest ask(DialogRequest::Form form) { return DialogRequest{std::move(form)}; }

// The id must be the adapter's own, read from its outbox, since the hub has already swapped out
// the service's id by the time an adapter sees an event.
DataViewEvent event_for(AdapterRequestId id, DataViewEvent::Form form) {
    return DataViewEvent{std::move(form), RequestId{id}};
}

std::vector<DataTypeDto> three_types() {
    return {{"Position", "Positions", {}}, {"Trade", "Trades", {}}, {"Cash", "Cash flows", {}}};
}

// Null when there isn't exactly one reply or when it has another form, so a single check covers
// both. The pointer refers into the vector, which has to outlive it; that is why the tests that
// read through it keep the replies in a local.
template <class Reply>
const Reply* only_reply(const std::vector<DialogReply>& replies) {
    return replies.size() == 1 ? std::get_if<Reply>(&replies[0].form) : nullptr;
}

TEST(DialogExchange, TypesAskedOnceAndServedFromTheCache) {
    FeedAdapter adapter("Desks@1");
    adapter.handle_dialog_request(ask(DialogRequest::Types{}));
    // The second ask comes while the first is still open and joins it: one command, not two.
    adapter.handle_dialog_request(ask(DialogRequest::Types{}));
    ASSERT_EQ(adapter.data_outbox().size(), 1u);
    const AdapterRequestId id = adapter.data_outbox()[0].id;
    EXPECT_TRUE(adapter.has_pending());

    ASSERT_TRUE(adapter.apply_event(event_for(id, DataViewEvent::Types{three_types()})));
    // The note is built from the second name of each type, in the order received.
    EXPECT_EQ(adapter.discovery_note(), "discovery: Positions, Trades, Cash flows");
    const auto replies = adapter.take_dialog_replies();
    ASSERT_TRUE(only_reply<DialogReply::Types>(replies));
    EXPECT_EQ(only_reply<DialogReply::Types>(replies)->types.size(), 3u);

    // Emptied so that the next check can show the cached answer queued no new command.
    adapter.data_outbox().clear();
    adapter.handle_dialog_request(ask(DialogRequest::Types{}));
    EXPECT_TRUE(adapter.data_outbox().empty());
    EXPECT_TRUE(only_reply<DialogReply::Types>(adapter.take_dialog_replies()));
    // The id was used up by the first event, so the repeat changes nothing and counts as a stray.
    EXPECT_FALSE(adapter.apply_event(event_for(id, DataViewEvent::Types{three_types()})));
    EXPECT_EQ(adapter.stray_count(), 1u);
}

TEST(DialogExchange, FieldsOfTheLatestTypeOnly) {
    FeedAdapter adapter("Desks@1");
    adapter.handle_dialog_request(ask(DialogRequest::Fields{"A"}));
    adapter.handle_dialog_request(ask(DialogRequest::Fields{"B"}));
    ASSERT_EQ(adapter.data_outbox().size(), 2u);
    const AdapterRequestId for_a = adapter.data_outbox()[0].id, for_b = adapter.data_outbox()[1].id;
    // The dialog has moved on to B, so the answer for A is not taken up, although its command was
    // sent and it arrives first.
    EXPECT_FALSE(adapter.apply_event(event_for(for_a, DataViewEvent::Fields{"A", {named_column("x")}})));
    ASSERT_TRUE(adapter.apply_event(event_for(for_b, DataViewEvent::Fields{"B", {named_column("y")}})));
    const auto replies = adapter.take_dialog_replies();
    ASSERT_TRUE(only_reply<DialogReply::Fields>(replies));
    EXPECT_EQ(only_reply<DialogReply::Fields>(replies)->data_type, "B");

    adapter.data_outbox().clear();
    adapter.handle_dialog_request(ask(DialogRequest::Fields{"B"}));  // cached now
    EXPECT_TRUE(adapter.data_outbox().empty());
    EXPECT_TRUE(only_reply<DialogReply::Fields>(adapter.take_dialog_replies()));
    // The cache also serves lookups made outside the dialog: with B known, request_fields has no
    // id to return.
    EXPECT_FALSE(adapter.request_fields("B"));
}

TEST(DialogExchange, PreviewLaneBeginAndFailure) {
    FeedAdapter adapter("Desks@1");
    adapter.handle_dialog_request(ask(DialogRequest::PreviewData{desks_spec("Preview")}));
    ASSERT_EQ(adapter.data_outbox().size(), 1u);
    const auto& submit = std::get<DataCommand::Submit>(adapter.data_outbox()[0].form);
    EXPECT_EQ(submit.lane, "Desks@1#preview");
    // Copied by value, because later requests append to the outbox and may move the element that
    // `submit` refers to.
    const AdapterRequestId first = adapter.data_outbox()[0].id;

    // Local values are answered at once, with no command, so a reply is already queued when Begin
    // arrives. The empty list below shows that Begin discards it along with the open preview.
    adapter.handle_dialog_request(ask(DialogRequest::LocalValues{"desk"}));
    adapter.handle_dialog_request(ask(DialogRequest::Begin{}));
    EXPECT_TRUE(adapter.take_dialog_replies().empty());
    ASSERT_EQ(adapter.data_outbox().size(), 2u);
    EXPECT_EQ(std::get<DataCommand::Cancel>(adapter.data_outbox()[1].form).lane, "Desks@1#preview");
    // The preview's answer comes after its cancel and must not reach the newly begun dialog.
    EXPECT_FALSE(adapter.apply_reply(tree_reply(first)));
    EXPECT_FALSE(adapter.has_pending());

    adapter.data_outbox().clear();
    adapter.handle_dialog_request(ask(DialogRequest::PreviewData{desks_spec("Preview")}));
    const AdapterRequestId second = adapter.data_outbox()[0].id;
    ASSERT_TRUE(adapter.apply_reply(tree_reply(second)));
    // A preview stays open after its first answer, so the same id is accepted again. The failure
    // that follows closes it, and the three applied replies give three dialog replies in that
    // order.
    ASSERT_TRUE(adapter.apply_reply(tree_reply(second, 3.0)));  // a live update reaches the dialog too
    ASSERT_TRUE(adapter.apply_reply(failed_reply(second, {"bad spec", "no rows"}, {"type unknown"})));
    const auto replies = adapter.take_dialog_replies();
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<DialogReply::PreviewRows>(replies[1].form));
    const auto* failed = std::get_if<DialogReply::PreviewFailed>(&replies[2].form);
    ASSERT_TRUE(failed);
    // Both lists of the failed reply end up in one text, the first list before the second, joined
    // by "; ".
    EXPECT_EQ(failed->message, "bad spec; no rows; type unknown");
    EXPECT_EQ(failed->spec.name, "Preview");
    EXPECT_FALSE(adapter.apply_reply(tree_reply(second)));
    EXPECT_FALSE(adapter.answer_spec());  // previews never touch the view's own answer
}

// A failure takes the form that suits the lookup: a notice for roles, a reply naming the field for
// values, nothing in the dialog for fields it didn't ask for, and the discovery note for types.
TEST(DialogExchange, FailuresBecomeNoticesAndNotes) {
    FeedAdapter adapter("Desks@1");
    adapter.handle_dialog_request(ask(DialogRequest::Roles{"Position"}));
    const AdapterRequestId roles = adapter.data_outbox().back().id;
    adapter.handle_dialog_request(ask(DialogRequest::Values{"desk", dataview::DataSpec{"Position", {}, {}}}));
    const AdapterRequestId values = adapter.data_outbox().back().id;
    const AdapterRequestId fields = *adapter.request_fields("Position");  // a lookup the dialog did not ask for
    adapter.data_outbox().clear();

    ASSERT_TRUE(adapter.apply_event(event_for(roles, DataViewEvent::Failed{"timeout"})));
    ASSERT_TRUE(adapter.apply_event(event_for(values, DataViewEvent::Failed{"denied"})));
    // Applying the event still returns true although no dialog reply comes of it, so the result
    // doesn't mean that the dialog has something to show.
    ASSERT_TRUE(adapter.apply_event(event_for(fields, DataViewEvent::Failed{"down"})));
    EXPECT_EQ(adapter.discovery_note(), "");
    const auto replies = adapter.take_dialog_replies();
    ASSERT_EQ(replies.size(), 2u);  // the fields lookup failed quietly: the dialog did not ask
    EXPECT_EQ(std::get<DialogReply::Notice>(replies[0].form).text, "Load Defaults failed: timeout");
    const auto& failed = std::get<DialogReply::ValuesFailed>(replies[1].form);
    EXPECT_EQ((std::pair{failed.field, failed.message}), (std::pair<std::string, std::string>{"desk", "denied"}));
    EXPECT_FALSE(adapter.apply_event(event_for(roles, DataViewEvent::Failed{"again"})));

    // A types lookup that fails changes the discovery note even when the dialog did not ask.
    adapter.handle_dialog_request(ask(DialogRequest::Types{}));
    // Begin makes the dialog forget its question, but the types lookup itself stays open. Its
    // failure is therefore still accepted and changes the note, while no dialog reply is queued.
    adapter.handle_dialog_request(ask(DialogRequest::Begin{}));
    const AdapterRequestId asked = adapter.data_outbox().front().id;
    ASSERT_TRUE(adapter.apply_event(event_for(asked, DataViewEvent::Failed{"no catalogue"})));
    EXPECT_EQ(adapter.discovery_note(), "discovery failed: no catalogue");
    EXPECT_TRUE(adapter.take_dialog_replies().empty());
}

TEST(DialogExchange, LocalValuesFromTheAnswerHeld) {
    FeedAdapter adapter("Desks@1");
    // With no answer held the dialog gets an empty list, not silence, and nothing is asked of the
    // service.
    adapter.handle_dialog_request(ask(DialogRequest::LocalValues{"desk"}));
    EXPECT_TRUE(adapter.data_outbox().empty());
    const auto first = adapter.take_dialog_replies();
    const auto* none = only_reply<DialogReply::LocalValues>(first);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->values.empty());

    // The values come from the view's own answer, so a spec is set and its submit answered before
    // asking again.
    adapter.set_spec(desks_spec());
    adapter.apply_reply(tree_reply(last_submit(adapter)));
    adapter.data_outbox().clear();
    adapter.handle_dialog_request(ask(DialogRequest::LocalValues{"desk"}));
    const auto replies = adapter.take_dialog_replies();
    ASSERT_TRUE(only_reply<DialogReply::LocalValues>(replies));
    EXPECT_EQ(only_reply<DialogReply::LocalValues>(replies)->values, std::vector<std::string>{"Rates"});
}

TEST(DialogExchange, DefaultViewsKeepRoleAndSilence) {
    FeedAdapter adapter("Desks@1");
    adapter.handle_dialog_request(ask(DialogRequest::DefaultViews{"Position", "Default", true}));
    const auto& command = adapter.data_outbox().back();
    EXPECT_EQ(std::get<DataCommand::DefaultSpecs>(command.form).role, "Default");
    ASSERT_TRUE(adapter.apply_event(
        event_for(command.id, DataViewEvent::DefaultSpecs{"Position", "Default", {desks_spec("One")}})));
    const auto replies = adapter.take_dialog_replies();
    const auto* defaults = only_reply<DialogReply::DefaultViews>(replies);
    ASSERT_TRUE(defaults);
    // The event carries type, role and specs but no silent flag, so the adapter must have kept the
    // flag from the request.
    EXPECT_TRUE(defaults->silent);
    EXPECT_EQ(defaults->role, "Default");
    EXPECT_EQ(defaults->specs.size(), 1u);
}

}  // namespace
}  // namespace velmar::dataview_feed

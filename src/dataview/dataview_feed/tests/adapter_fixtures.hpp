/*
 * Builds the inputs that tests push through a FeedAdapter by hand. A specification goes in,
 * last_submit reads the id the adapter queued for it, and tree_reply or failed_reply answers under
 * that id; fire_update plays the feed's side instead. The outbox helpers look at what is queued at
 * that moment, so their results depend on when a test clears or drains the outbox.
 */
#pragma once
// Small builders shared by the feed adapter and hub tests: specifications, answers and fires.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dataview/dataview_feed/feed_adapter.hpp"

namespace velmar::dataview_feed::testing_feed {

inline dataview::FieldSpec named_column(const char* id, const char* name = nullptr) {
    dataview::FieldSpec field = dataview::FieldSpec::from_id(id);
    if (name) field.name = name;
    return field;
}

// A view of desks with columns A, B and C.
inline dataview::DataViewSpec desks_spec(std::string name = "Desks") {
    dataview::DataViewSpec spec;
    spec.name = std::move(name);
    spec.data_spec.type = "Position";
    spec.row_groupings = {dataview::FieldSpec::from_id("desk")};
    spec.columns = {named_column("a", "A"), named_column("b", "B"), named_column("c", "C")};
    return spec;
}

// One row, Rates, with a value for column a; b and c get none, so pnl is what tells two answers
// apart.
inline dataview::TreeAnswer desks_answer(double pnl) {
    dataview::TreeAnswer answer;
    answer.rows = {dataview::RowNode{"Rates", {}, {{"a", pnl}}, {}}};
    return answer;
}

inline DataReply tree_reply(AdapterRequestId id, double pnl = 1.0, std::vector<std::string> warnings = {}) {
    return DataReply{DataReply::Tree{desks_answer(pnl), std::move(warnings)}, velmar_dataview::RequestId{id}};
}

inline DataReply failed_reply(AdapterRequestId id, std::vector<std::string> errors,
                              std::vector<std::string> messages = {}) {
    return DataReply{DataReply::Failed{std::move(errors), std::move(messages), {}}, velmar_dataview::RequestId{id}};
}

inline FeedAddress desk_feed() { return FeedAddress::make("risk", "desks"); }

inline FeedUpdate fire_update(const FeedAddress& address, std::string event_id, dataview::DataViewSpec spec,
                              std::int64_t time = 1000) {
    // The data is newly allocated on every call, so two fires with equal contents still differ by
    // pointer. Tests that compare previous and shown data rely on this.
    dataview::FeedFire fire{std::make_shared<const dataview::ViewData>(desks_answer(2.0)), std::move(event_id),
                                std::move(spec), {"late data"}, time};
    return FeedUpdate{FeedUpdate::Fire{std::move(fire), address}};
}

// The id of the last queued Submit; 0 when there is none.
inline AdapterRequestId last_submit(const FeedAdapter& adapter) {
    // The cast is needed to call data_outbox() on a const adapter; the search itself just reads.
    // Going from the newest command back passes over a Cancel queued after the Submit.
    const auto& outbox = const_cast<FeedAdapter&>(adapter).data_outbox();
    for (auto command = outbox.rbegin(); command != outbox.rend(); ++command)
        if (std::holds_alternative<DataCommand::Submit>(command->form)) return command->id;
    return 0;
}

inline std::size_t count_submits(FeedAdapter& adapter) {
    std::size_t count = 0;
    for (const DataCommand& command : adapter.data_outbox())
        count += std::holds_alternative<DataCommand::Submit>(command.form) ? 1 : 0;
    return count;
}

}  // namespace velmar::dataview_feed::testing_feed

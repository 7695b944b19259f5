#pragma once
// The data-service arm of a replay: every request answered from a captured corpus, without any
// network. Catalogue answers are read from the discovery documents on the calling thread; data
// and distinct-value requests go to the decode worker "dataview-replay", which reads and decodes
// each captured document once. A specification that was not captured is answered with the nearest
// capture of the same shape, with one line naming how the two differ. Every answer waits for the
// next pump. Frame thread, except the worker.
//
//   auto corpus = load_replay_corpus(folder, say);
//   ReplayArm arm(std::move(*corpus));
//   const RequestId asked = arm.request_data("view-7", spec);
//   arm.pump();                                   // once a client pump
//   for (DataReply& reply : arm.take_replies()) ...
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "dataview/velmar_dataview/arm/data_service.hpp"
#include "dataview/velmar_dataview/replay/replay_corpus.hpp"

namespace velmar::velmar_dataview {

// What the arm hands the decode worker.
struct ReplayJob {
    struct Data {
        bool failure = false;
        std::string text;  // the key text to answer with, or the failure message
    };
    struct Values {
        std::string field;
        std::string key;                      // of the values specification
        std::vector<std::string> candidates;  // key texts of the same data type, ascending
    };
    std::variant<Data, Values> form;
    RequestId id;
};

// The answer the worker gives to a reply that says the worker is gone.
inline constexpr std::string_view kReplayWorkerGone = "the decode worker is gone; replies stop here";

class ReplayArm final : public DataServiceArm {
public:
    // Runs before each job on the worker; a test makes it throw to stop the worker.
    using JobHook = std::function<void(const ReplayJob&)>;
    explicit ReplayArm(ReplayCorpus corpus, JobHook before_job = {});
    ~ReplayArm() override;
    ReplayArm(const ReplayArm&) = delete;
    ReplayArm& operator=(const ReplayArm&) = delete;

    RequestId available_types() override;
    RequestId available_fields(std::string_view data_type) override;
    RequestId available_properties(std::string_view data_type) override;
    RequestId available_roles(std::string_view data_type) override;
    RequestId default_specs(std::string_view data_type, std::string_view role) override;
    RequestId distinct_values(const DataSpec& data_spec, std::string_view field) override;
    void pump() override;
    std::vector<DataViewEvent> take_events() override;
    RequestId request_data(std::string_view key, const DataViewSpec& spec) override;
    void cancel(std::string_view key) override;
    std::vector<DataReply> take_replies() override;

    // The text of a discovery document, or why there is none.
    std::expected<std::string, std::string> discovery_text(std::string_view kind, std::string_view key) const;

    struct Channel;  // the queues shared with the worker

private:
    RequestId take_id() { return RequestId{next_id_++}; }
    void queue_event(DataViewEvent event) { events_.emplace_back(std::move(event), 1u); }
    bool send(ReplayJob job);
    void forget(RequestId id);  // a cancelled or superseded data request
    template <class Answer>
    RequestId catalogue(std::string_view kind, std::string_view key,
                        const std::function<std::expected<Answer, std::string>(std::string_view)>& read);
    void answer_stranded();

    ReplayCorpus corpus_;
    std::shared_ptr<const decltype(ReplayCorpus::data)> entries_;
    std::shared_ptr<Channel> channel_;
    std::deque<std::pair<DataViewEvent, std::uint32_t>> events_;
    std::deque<std::pair<DataReply, std::uint32_t>> replies_;
    std::unordered_map<std::string, RequestId> keys_;
    std::unordered_set<std::uint64_t> in_flight_;  // data requests sent to the worker
    std::unordered_set<std::uint64_t> values_in_flight_;
    std::unordered_set<std::uint64_t> cancelled_;
    std::unordered_set<std::string> reported_;
    std::uint64_t next_id_ = 1;
    std::thread worker_;
};

}  // namespace velmar::velmar_dataview

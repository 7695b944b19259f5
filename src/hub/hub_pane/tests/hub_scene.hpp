/*
 * Supplies one fixed hub that tests can alter before painting. SampleHub owns the transcript,
 * channels, members, state and activity as plain public fields, and its constructor fills them
 * under fixed ids and times so that pictures and counts repeat exactly. A test edits the fields,
 * calls model() and hands the result to a pane; after a later change to the state it calls model()
 * again. sample_config() fixes the column widths for the same scene.
 */
#pragma once
// A small hub for the pane's tests: three sections, a desk channel with a conversation, a direct
// channel and an agent channel that needs the user, built into a model the way a host does.
#include <memory>
#include <vector>

#include "hub/hub/live_message.hpp"
#include "hub/hub/live_records.hpp"
#include "hub/hub/model.hpp"
#include "hub/hub/state.hpp"
#include "hub/hub/transcript.hpp"
#include "hub/hub_pane/pane.hpp"

namespace velmar::hub_pane::testing_hub {

using principals::PrincipalId;

// A 900-wide pane keeps a 220 rail and a 190 side panel (1 px dividers between).
inline HubPaneConfig sample_config() {
    // The rail's share is taken after one divider (900 - 1 = 899) and the side's after the rail
    // and a second divider (899 - 220 - 1 = 678), so the fractions come back to 220 and 190 px.
    HubPaneConfig config;
    config.view.rail_fraction = 220.0f / 899.0f;
    config.view.side_fraction = 190.0f / 678.0f;
    return config;
}

struct SampleHub {
    hub::Transcript transcript;
    std::vector<hub::HubChannelEntry> channels;
    std::vector<hub::HubMember> directory;
    hub::HubMember me{PrincipalId::user("ana@desk.io"), "Ana Lind", std::nullopt, true, false};
    hub::HubState state;
    hub::KindTable kinds{{"question", hub::KindRule{hub::AttentionMode::kAlways, "answer", true, true}}};
    std::vector<hub::ChannelActivity> activity;

    SampleHub() {
        const PrincipalId bo = PrincipalId::user("bo@desk.io");
        const PrincipalId router = PrincipalId::agent("router");
        directory = {me, {bo, "Bo Sand", std::nullopt, false, false}, {router, "Router", std::nullopt, true, false}};
        channels = {
            {"rates-desk", {me.key, bo, router}, std::nullopt, 1, true, hub::ChannelKind::kChannel},
            {"general", {me.key, bo}, std::nullopt, 2, false, hub::ChannelKind::kChannel},
            {"Bo Sand", {me.key, bo}, std::nullopt, 3, false, hub::ChannelKind::kDirect},
            {"Router", {me.key, router}, std::nullopt, 4, false, hub::ChannelKind::kAgent},
        };
        // The slash makes a nested section path for channel 1, the desk channel.
        state.layout.channel_sections[1] = "Trading/Rates";
        add(10, 1, 9 * 3600000, "**Bo Sand** · 09:00\n\nMorning. The curve steepened overnight; 2s10s is up 4bp.");
        add(11, 1, 9 * 3600000 + 120000, "**Ana Lind** · 09:02\n\nThanks. Can you send the `DV01` by book?");
        add(12, 1, 9 * 3600000 + 300000,
            "**Bo Sand** · 09:05\n\n| Book | DV01 |\n|:---|---:|\n| Swaps | 1,204 |\n| Bonds | 880 |");
        add(20, 2, 8 * 3600000, "**Bo Sand** · 08:00\n\nLunch at noon?");
        transcript.upsert(hub::TranscriptEntry::make(30, 4, 7 * 3600000, "question", "Approve the hedge?"));
        state.mark_read(2, 0, 0);
    }
    // The kind is fixed to "msg", which is why the constructor inserts its "question" entry
    // directly.
    void add(std::uint64_t id, std::uint64_t channel, std::int64_t time, std::string text) {
        transcript.upsert(hub::TranscriptEntry::make(id, channel, time, "msg", std::move(text)));
    }
    // Reads the fields as they stand at the call; an empty selection builds the model with no
    // channel chosen.
    hub::HubModel model(std::optional<std::uint64_t> selection) const {
        return hub::HubModel::build({transcript, channels, directory, me, state, selection, kinds, activity});
    }
};

}  // namespace velmar::hub_pane::testing_hub

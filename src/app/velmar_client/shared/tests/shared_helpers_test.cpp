// The client's shared helpers: column widths measured by the off-thread font system under the
// pair each request asks for, and steps timed into named spans only while recording.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "app/velmar_client/shared/off_thread_fonts.hpp"
#include "app/velmar_client/shared/perf_timed.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client::shared_helpers_tests {

// The text is taken by value and moved into the only entry of the only column, so `columns.at(0)`
// of a reply is the whole answer. The font test looks for ticket 7 in the reply at its end.
table::FitRequest one_column_request(std::string text) {
    table::FitRequest request;
    request.ticket = 7;
    table::FitColumn column;
    column.key = "name";
    column.min_width = 1.0f;
    column.entries.push_back({std::move(text), 400, 13.0f, 18.0f, 0.0f});
    request.columns.push_back(std::move(column));
    return request;
}

float width_off_thread(const platform::FontPair& pair, const table::FitRequest& request) {
    // The lambda writes this local by reference, so the join has to come before the return: it
    // keeps the local alive for the thread and orders the write before the read.
    float width = 0.0f;
    // On a thread of its own, as the pool's fit jobs run.
    std::thread([&] { width = measure_columns_off_thread(pair, request).columns.at(0).second; }).join();
    return width;
}

TEST(OffThreadFonts, MeasuresUnderThePairEachRequestAsksFor) {
    const table::FitRequest request = one_column_request("Quarterly revenue by desk");
    const platform::FontPair plex = platform::FontPair::plex(), geist = platform::FontPair::geist();
    const float frame_thread = table::measure_fit_request(request, ui_paint::testing_fonts::fonts()).columns[0].second;

    const float first = width_off_thread(plex, request);
    EXPECT_FLOAT_EQ(first, frame_thread) << "the same families measure the same off the frame thread";
    const float other = width_off_thread(geist, request);
    EXPECT_NE(other, first) << "another text family gives another width";
    // Every call measures on a new thread, so getting the first width back can't rest on state
    // that an earlier thread kept for itself.
    EXPECT_FLOAT_EQ(width_off_thread(plex, request), first) << "A, B, A: the first pair is installed again";
    warm_off_thread_fonts();  // already built: nothing changes
    EXPECT_FLOAT_EQ(width_off_thread(plex, request), first);
    EXPECT_EQ(measure_columns_off_thread(plex, request).ticket, 7u);
}

// Returns -1 when no span has the name, because a recorded step may honestly total 0 ns on a
// coarse clock. Each call takes the spans, so ask for a name after the steps it should cover.
std::chrono::nanoseconds span_total(std::string_view name) {
    for (const ui_shell::PerfSpanTotal& span : ui_shell::perf_take_spans())
        if (span.name == name) return span.total;
    return std::chrono::nanoseconds{-1};
}

TEST(PerfTimed, RecordsOnlyWhileRecordingAndPassesTheResultThrough) {
    // The recording switch outlives this test, so its value is saved here and put back on the last
    // line. The checks are EXPECT, not ASSERT: a failed one carries on and still reaches that
    // restore.
    const bool was = ui_shell::perf_recording();
    ui_shell::perf_take_spans();
    ui_shell::perf_set_recording(false);
    EXPECT_EQ(perf_timed("test.timed_step", [] { return 41 + 1; }), 42);
    EXPECT_EQ(span_total("test.timed_step").count(), -1) << "recording off: no span";

    ui_shell::perf_set_recording(true);
    EXPECT_EQ(perf_timed("test.timed_step", [] { return std::string("done"); }), "done");
    perf_timed("test.timed_step", [] {});  // a step without a result is timed too
    EXPECT_GE(span_total("test.timed_step").count(), 0);
    // The lambda spells out `-> int` because a body that only throws would otherwise be deduced as
    // void, and this case is about a step that has a result.
    EXPECT_THROW(perf_timed("test.failed_step", []() -> int { throw std::runtime_error("step failed"); }),
                 std::runtime_error);
    EXPECT_EQ(span_total("test.failed_step").count(), -1) << "a step that throws records nothing";
    ui_shell::perf_set_recording(was);
}

}  // namespace velmar::velmar_client::shared_helpers_tests

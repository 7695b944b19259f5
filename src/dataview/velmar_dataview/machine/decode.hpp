#pragma once
// Decoding of data and value replies, on the REST worker that received them or on the frame
// thread: the reply's form read as a tool answer, the answer read into a `DataReply`, and a
// values answer boiled down to the field's distinct values.
#include <string>
#include <string_view>

#include "dataview/velmar_dataview/arm/data_service.hpp"
#include "dataview/velmar_dataview/machine/capture_sink.hpp"
#include "dataview/velmar_dataview/wire/tool_call.hpp"
#include "net/session/rest.hpp"

namespace velmar::velmar_dataview {

inline constexpr std::string_view kTimedOutText = "the server timed out waiting for the data service";

// A completed REST reply as a tool outcome: binary replies and transport failures become
// failures with their own texts. A tool's answer text is taken out of the reply's body, which
// is then left empty.
ToolOutcome read_tool_reply(session::RestReply& reply);

// What a finish step hands the capture writer: both present, or the step captures nothing.
struct CapturePair {
    SharedCapture sink;
    SharedKey key;
};

// The data answer of one request; with a capture pair the text is captured first and one memory
// line logged.
DataReply decode_data(RequestId id, session::RestReply reply, const CapturePair* capture);
// A decoded values answer as the event its asker gets.
DataViewEvent values_event(std::string field, DataReply reply);

}  // namespace velmar::velmar_dataview

/*
 * Both decoders parse the complete text and return the reader's result, value or error, without
 * checks of their own.
 */
#include "net/protocol/records/user_choice.hpp"

namespace velmar::protocol {

json::Result<UserChoiceRequestWire> decode_user_choice_request(std::string_view text) {
    return json::read<UserChoiceRequestWire>(text);
}

json::Result<AnsweredWire> decode_user_choice_answered(std::string_view text) {
    return json::read<AnsweredWire>(text);
}

}  // namespace velmar::protocol

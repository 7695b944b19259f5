#include "app/velmar_client/slots/store_arm.hpp"

namespace velmar::velmar_client {

bool MockArm::switch_user(std::string_view user_id) {
    // A replay serves the one principal it captured.
    if (kind_ != StoreArmKind::kMock) return false;
    store_->set_user(std::string(user_id));
    return true;
}

}  // namespace velmar::velmar_client

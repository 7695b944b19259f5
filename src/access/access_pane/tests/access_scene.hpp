#pragma once
// What the access views' tests share: the real icon set, built once, and the offline world (the
// access mock, the pane model over it, and the demo directory with its first person signed in).
#include <vector>

#include "access/access/pane.hpp"
#include "access/principals/directory.hpp"
#include "access/velmar_access/access_mock.hpp"
#include "paint/ui_icons/icon_set.hpp"

namespace velmar::access_pane::scene {

inline const ui_icons::IconSet& access_icons() {
    static const ui_icons::IconSet set = ui_icons::IconSet::build();
    return set;
}

struct OfflineWorld {
    OfflineWorld() {
        const std::vector<principals::User> people = velmar_access::AccessMock::seed_directory();
        directory.apply(principals::UsersAnswer{people});
        directory.apply(principals::MeAnswer{people.front()});
    }
    velmar_access::AccessMock mock;
    access::AccessPane pane;
    principals::Directory directory;
};

}  // namespace velmar::access_pane::scene

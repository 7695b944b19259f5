#pragma once
// The data-view tabs with something for the data exchange to do. A tab notes itself when it is
// drawn, takes input, queues a build or a job, or is changed by its host, and says when it goes;
// the exchange serves the noted tabs, those still owed a landing and those an answer waits for,
// so that a pump costs what is in view and in flight, not every tab of every dashboard. The
// pointers are identities only: nothing is reached through them. Frame thread only.
//
// A watch (`watch()`) sees the same notes, and every tab the exchange served or landed, so that
// its owner can keep a count of the tabs' held work over the tabs that may have changed alone.
//
//   auto work = std::make_shared<TabWork>();   services.work = work;  exchange.set_tab_work(work);
//   in the tab:  work->note(this);  ...  ~DvTab() { work->forget(this); }
#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace velmar::velmar_client {

class DvTab;

// What a watch saw since its owner last took it.
struct TabWatch {
    std::unordered_set<const DvTab*> touched;  // noted, served or landed: its held work may differ
    std::unordered_set<const DvTab*> gone;     // destroyed: never reached again
};

class TabWork {
public:
    void note(const DvTab* tab) {
        noted_.insert(tab);
        touch(tab);
    }
    // The tab's held work may have changed without a note (the exchange served it or landed its job).
    void touch(const DvTab* tab) {
        for (const std::weak_ptr<TabWatch>& held : watches_)
            if (const std::shared_ptr<TabWatch> watch = held.lock()) watch->touched.insert(tab);
    }
    // The tab is being destroyed: whoever indexed it must drop it before it reaches it again.
    void forget(const DvTab* tab) {
        noted_.erase(tab);
        gone_.insert(tab);
        for (const std::weak_ptr<TabWatch>& held : watches_)
            if (const std::shared_ptr<TabWatch> watch = held.lock()) {
                watch->touched.erase(tab);
                watch->gone.insert(tab);
            }
    }
    // The exchange served the tab: what it noted meanwhile was the serving's own doing.
    void served(const DvTab* tab) {
        noted_.erase(tab);
        touch(tab);
    }
    std::unordered_set<const DvTab*> take_noted() { return std::exchange(noted_, {}); }
    std::unordered_set<const DvTab*> take_gone() { return std::exchange(gone_, {}); }

    // A new watch; it sees what happens from now on, for as long as its owner keeps it.
    std::shared_ptr<TabWatch> watch() {
        std::erase_if(watches_, [](const std::weak_ptr<TabWatch>& held) { return held.expired(); });
        auto watch = std::make_shared<TabWatch>();
        watches_.push_back(watch);
        return watch;
    }

private:
    std::unordered_set<const DvTab*> noted_;
    std::unordered_set<const DvTab*> gone_;
    std::vector<std::weak_ptr<TabWatch>> watches_;
};

}  // namespace velmar::velmar_client

#pragma once
// The data-view tabs with something for the data exchange to do. A tab notes itself when it is
// drawn, takes input, queues a build or a job, or is changed by its host, and says when it goes;
// the exchange serves the noted tabs, those still owed a landing and those an answer waits for,
// so that a pump costs what is in view and in flight, not every tab of every dashboard. The
// pointers are identities only: nothing is reached through them. Frame thread only.
//
//   auto work = std::make_shared<TabWork>();   services.work = work;  exchange.set_tab_work(work);
//   in the tab:  work->note(this);  ...  ~DvTab() { work->forget(this); }
#include <unordered_set>
#include <utility>

namespace velmar::velmar_client {

class DvTab;

class TabWork {
public:
    void note(const DvTab* tab) { noted_.insert(tab); }
    // The tab is being destroyed: whoever indexed it must drop it before it reaches it again.
    void forget(const DvTab* tab) {
        noted_.erase(tab);
        gone_.insert(tab);
    }
    // The exchange served the tab: what it noted meanwhile was the serving's own doing.
    void served(const DvTab* tab) { noted_.erase(tab); }
    std::unordered_set<const DvTab*> take_noted() { return std::exchange(noted_, {}); }
    std::unordered_set<const DvTab*> take_gone() { return std::exchange(gone_, {}); }

private:
    std::unordered_set<const DvTab*> noted_;
    std::unordered_set<const DvTab*> gone_;
};

}  // namespace velmar::velmar_client

// What posting tells its watcher while it runs: the step being done (the
// status window's upper label) and the item being worked on (its lower
// label).  The entry screen's status window implements it; lxadmin writes the
// texts as progress lines; tests record them.  Both defaults do nothing.
#pragma once

#include <QString>

namespace kv::lx::posting {

class PostingProgress {
public:
    virtual ~PostingProgress() = default;
    // "Receiving Purchase Orders", "Creating Freight Invoice", ...
    virtual void step(const QString& text) { (void)text; }
    // The order, item or invoice being worked on; empty clears it.
    virtual void detail(const QString& text) { (void)text; }
};

}  // namespace kv::lx::posting

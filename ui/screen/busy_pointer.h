// The hourglass pointer for the length of a scope: the pointer shown before
// comes back however the scope is left (a return, a refusal, an exception).
#pragma once

#include <QApplication>
#include <QCursor>

namespace kv::lx2000 {

class BusyPointer {
public:
    BusyPointer() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyPointer() { release(); }
    // Puts the previous pointer back before the scope ends (before a message).
    void release() {
        if (on_) QApplication::restoreOverrideCursor();
        on_ = false;
    }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    bool on_ = true;
};

}  // namespace kv::lx2000

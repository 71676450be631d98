// The hourglass pointer while a long operation of the screen runs: shown when
// made, the previous pointer back however the scope is left (a return, a
// refusal, an exception), or earlier through release() (before a message).
#pragma once

#include <QApplication>
#include <QCursor>

namespace kv::lx2000 {

class Hourglass {
public:
    Hourglass() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~Hourglass() { release(); }
    void release() {
        if (on_) QApplication::restoreOverrideCursor();
        on_ = false;
    }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    bool on_ = true;
};

}  // namespace kv::lx2000

// The hourglass pointer while a long operation of the screen runs: shown when
// made, the previous pointer back on every exit (return or exception).
#pragma once

#include <QApplication>
#include <QCursor>

namespace kv::lx2000 {

class Hourglass {
public:
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

}  // namespace kv::lx2000

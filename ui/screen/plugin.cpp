// The plugin object of KestavLX2000.so (see plugin.h).
#include "plugin.h"

#include "control.h"

namespace kv::lx2000 {

QWidget* KestavLX2000Plugin::createControl(const QString& programId, QWidget* parent) {
    if (programId.trimmed().compare(QLatin1String("LX2000"), Qt::CaseInsensitive) != 0) return nullptr;
    return new KESTAVLX2000UICtrl(parent);
}

QWidget* KestavLX2000Plugin::createControl(QWidget* parent) { return new KESTAVLX2000UICtrl(parent); }

}  // namespace kv::lx2000

// The library's plugin object: the desktop loads KestavLX2000.so by program
// ID ("LX2000") and asks it for the control (ui_plugin.h).
#pragma once

#include <QObject>

#include "ui_plugin.h"

namespace kv::lx2000 {

class KestavLX2000Plugin : public QObject, public kv::ui::KestavUiPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KestavUiPlugin_iid FILE "plugin.json")
    Q_INTERFACES(kv::ui::KestavUiPlugin)
public:
    QWidget* createControl(const QString& programId, QWidget* parent) override;
    QWidget* createControl(QWidget* parent) override;
};

}  // namespace kv::lx2000

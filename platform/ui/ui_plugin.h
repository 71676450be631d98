// The interface of an embeddable UI control library.
//
// A host (the desktop) resolves a program ID through the program registry
// (program_registry.h: "LX2000  KestavLX2000.so" in uiprograms.txt), loads the
// library with QPluginLoader, checks the plugin's metadata and asks the
// instance for the control widget.  The library declares itself with
//   Q_PLUGIN_METADATA(IID KestavUiPlugin_iid FILE "plugin.json")
// where plugin.json holds at least
//   { "ProgramIds": ["LX2000"] }
// (the program IDs the library serves, upper case).  QPluginLoader::metaData()
// answers it under the key "MetaData" without creating the instance.
//
// The control widget is the control's published object: its Q_PROPERTY /
// Q_INVOKABLE members and signals (UIName, UIIcon, ObjectHandle, SessionID,
// QueryCloseUIApp, CloseUIApp, OnUIForceSize ...) are reached late-bound
// through the meta-object system, so the host needs no header of the control.
// The host owns the widget (it gets the parent given); the plugin instance is
// owned by the loader and outlives every control it created.
#pragma once

#include <QString>
#include <QtPlugin>

class QWidget;

namespace kv::ui {

class KestavUiPlugin {
public:
    virtual ~KestavUiPlugin() = default;
    // Creates the control of programId (one of the metadata's ProgramIds)
    // under parent; answers nullptr for a program ID the library does not serve.
    virtual QWidget* createControl(const QString& programId, QWidget* parent) = 0;
    // The control of the library's first program ID.
    virtual QWidget* createControl(QWidget* parent) = 0;
};

}  // namespace kv::ui

#define KestavUiPlugin_iid "com.kestav.ui.KestavUiPlugin/1.0"
Q_DECLARE_INTERFACE(kv::ui::KestavUiPlugin, KestavUiPlugin_iid)

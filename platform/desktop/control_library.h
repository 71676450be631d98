// The library of an embeddable UI control, found by program ID through the
// program registry and loaded with QPluginLoader (ui_plugin.h).  The library
// stays loaded while this object lives: every control it created must be
// gone before it goes.
#pragma once

#include <QPluginLoader>
#include <QString>

class QWidget;

namespace kv::ui {
class KestavUiPlugin;
}

namespace kv::desk {

class ControlLibrary {
public:
    // Resolves and loads the library of programId; throws UiError with a
    // message a user can act on when the program is unknown, the library
    // cannot be loaded, is no UI control library or does not serve the ID.
    explicit ControlLibrary(const QString& programId);
    ~ControlLibrary();
    ControlLibrary(const ControlLibrary&) = delete;
    ControlLibrary& operator=(const ControlLibrary&) = delete;

    const QString& programId() const { return programId_; }
    QString fileName() const { return loader_.fileName(); }
    // A new control under parent; throws UiError when the library makes none.
    QWidget* createControl(QWidget* parent);

    // Whether file declares itself a UI control library (read from its
    // metadata, without running any of its code).  A program library
    // (kvUiProgramRun, program_registry.h) does not.
    static bool isControlLibrary(const QString& file);

private:
    QString programId_;
    QPluginLoader loader_;
    kv::ui::KestavUiPlugin* plugin_ = nullptr;
};

}  // namespace kv::desk

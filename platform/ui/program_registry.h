// Where other UI programs are found by program ID.
//
// Registry file: uiprograms.txt in the view catalog folder, or the file named
// by KESTAV_UI_PROGRAMS.  One program per line, '#' starts a comment:
//   PROGRAMID  LIBRARYFILE
// LIBRARYFILE is a shared library relative to the registry's folder (no
// absolute paths, no ".."); it exports
//   extern "C" int kvUiProgramRun(const char* programId, const char* parameters,
//                                 const char* server, void* parentWidget,
//                                 char* result, size_t resultSize);
// which runs the program modally over parentWidget (a QWidget*), writes its
// return text (NUL-terminated) and answers 0, or a nonzero status on failure.
// A library, once loaded, stays loaded until the process ends: objects the
// program left behind may still run its code.
// Programs may also be registered in the process (built-in UIs, tests); those
// take precedence over the file.
// An entry may instead name an embeddable UI control library (ui_plugin.h),
// which a host such as the desktop loads into its own window; the same line
// format and path rules hold (controlLibrary).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace kv::ui {

// What a program is started with: the three launch texts.
struct UiLaunch {
    QString programId;
    QString library;     // resolved library path; empty for an in-process program
    QString parameters;  // key-value list text (kv_list.h)
};

using UiProgram = std::function<QString(const UiLaunch& launch, const QString& server, QWidget* parent)>;

namespace programs {

void registerProgram(const QString& programId, UiProgram program);
void unregisterProgram(const QString& programId);
// Resolves a program ID; throws UiError with a message naming the registry
// when the program is unknown or its entry is unsafe.
UiLaunch resolve(const QString& programId, const QString& parameters);
// Runs a resolved program modally and answers its return text.
QString run(const UiLaunch& launch, const QString& server, QWidget* parent);
// The library file of an embeddable UI control: the registry file's entry for
// programId (an in-process program is modal only and does not count).
// Throws UiError as resolve does.
QString controlLibrary(const QString& programId);
QString registryPath();

}  // namespace programs
}  // namespace kv::ui

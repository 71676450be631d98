// Runs a JavaScript macro (QJSEngine) against the hosted UI control.
//
// The macro sees `ui`, the hosted control, with its published members and,
// through the objects they answer (UIAppControls, UIDSControls, UIDBLinks,
// their items, fields ...), every published member of those, plus the
// functions type, click, value, cell, answer, screenshot and print
// (docs/macros.md).  The engine never holds a C++ object itself: each object
// handed to the macro is a JavaScript proxy over a number, and every member
// access goes through the bridge (MacroHost), which reaches the object
// late-bound while it still exists and turns every failure into a
// JavaScript error.  So no object is owned or deleted by the engine, and no
// C++ exception passes through it.
#pragma once

#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>

#include "ui_actions.h"

namespace kv::desk {

class HostWindow;
class ModalAnswers;

class MacroHost : public QObject {
    Q_OBJECT
public:
    MacroHost(QJSEngine* engine, HostWindow* window, ModalAnswers* answers,
              std::function<void(const QString&)> out, QObject* parent);
    void setWrap(QJSValue wrap) { wrap_ = std::move(wrap); }

    // ---- the bridge to published members (objects by number)
    Q_INVOKABLE int root();
    Q_INVOKABLE QString kind(int id, const QString& name);
    Q_INVOKABLE QJSValue get(int id, const QString& name);
    Q_INVOKABLE void set(int id, const QString& name, const QJSValue& value);
    Q_INVOKABLE QJSValue call(int id, const QString& name, const QJSValue& args);
    Q_INVOKABLE QJSValue callDefault(int id, const QJSValue& args);
    Q_INVOKABLE QString describe(int id);
    Q_INVOKABLE QStringList members(int id);

    // ---- the macro's functions
    Q_INVOKABLE void type(const QString& controlName, const QString& text);
    Q_INVOKABLE void click(const QString& controlName);
    Q_INVOKABLE QString value(const QString& dataSourceName, const QString& fieldName);
    Q_INVOKABLE QString cell(const QString& gridName, int row, int column);
    Q_INVOKABLE void answer(const QString& button);
    Q_INVOKABLE void screenshot(const QString& file);
    Q_INVOKABLE void print(const QString& text);

private:
    QObject* object(int id);
    int idOf(QObject* o);
    QJSValue toJs(const QVariant& v);
    QVariant fromJs(const QJSValue& v);
    QVariantList argList(const QJSValue& args);
    // Runs f; a failure becomes a JavaScript error of the calling macro line.
    template <class F>
    auto bridged(F&& f) -> decltype(f());
    void throwPendingProblem();

    QJSEngine* engine_;
    HostWindow* window_;
    ModalAnswers* answers_;
    std::function<void(const QString&)> out_;
    UiActions actions_;
    QJSValue wrap_;
    QHash<int, QPointer<QObject>> objects_;
    QHash<QObject*, int> ids_;
    int nextId_ = 1;
};

class MacroRunner {
public:
    MacroRunner(HostWindow* window, ModalAnswers* answers, std::function<void(const QString&)> out);
    ~MacroRunner();
    // Runs the macro in file; answers an empty text when it ran to its end,
    // else "file:line: error" (also for a file that cannot be read).
    QString run(const QString& file);

private:
    // The host goes first: it holds values of the engine.
    std::unique_ptr<QJSEngine> engine_;
    std::unique_ptr<MacroHost> host_;
};

}  // namespace kv::desk

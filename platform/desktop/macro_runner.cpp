// Running macros (see macro_runner.h).
#include "macro_runner.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJSValueIterator>
#include <QPixmap>
#include <QUrl>
#include <exception>

#include "host_window.h"
#include "late_bound.h"
#include "modal_answers.h"
#include "ui_error.h"

namespace kv::desk {

using kv::ui::UiError;

namespace {

// Objects become proxies: reading a member reads the property or answers a
// function calling the method; writing sets the property; calling the object
// itself calls its default member (Item of a collection).
const char* const kPrelude = R"JS(
(function (host, global) {
  'use strict';
  const proxies = new Map();
  function wrap(id) {
    let p = proxies.get(id);
    if (p !== undefined) return p;
    p = new Proxy(function () {}, {
      get(target, name) {
        if (typeof name !== 'string') return undefined;
        if (name === '__kvId') return id;
        if (name === 'toString' || name === 'valueOf' || name === 'toJSON')
          return function () { return '[' + host.describe(id) + ']'; };
        if (name === 'then' || name === 'prototype') return undefined;
        if (name === 'members') return function () { return host.members(id); };
        if (host.kind(id, name) === 'method')
          return function (...args) { return host.call(id, name, args); };
        return host.get(id, name);
      },
      set(target, name, value) { host.set(id, String(name), value); return true; },
      has(target, name) { return typeof name === 'string' && host.kind(id, name) !== ''; },
      apply(target, self, args) { return host.callDefault(id, args); }
    });
    proxies.set(id, p);
    return p;
  }
  global.ui = wrap(host.root());
  global.type = function (controlName, text) { host.type(String(controlName), String(text)); };
  global.click = function (controlName) { host.click(String(controlName)); };
  global.value = function (dataSource, field) { return host.value(String(dataSource), String(field)); };
  global.cell = function (grid, row, column) { return host.cell(String(grid), Number(row), Number(column)); };
  global.answer = function (button) { host.answer(String(button)); };
  global.screenshot = function (file) { host.screenshot(String(file)); };
  global.print = function (...args) { host.print(args.map(function (a) { return String(a); }).join(' ')); };
  return wrap;
})
)JS";

}  // namespace

// actions_ is bound to whatever control the window hosts when this object is made.
MacroHost::MacroHost(QJSEngine* engine, HostWindow* window, ModalAnswers* answers,
                     std::function<void(const QString&)> out, QObject* parent)
    : QObject(parent), engine_(engine), window_(window), answers_(answers), out_(std::move(out)),
      actions_(window->control()) {}

template <class F>
auto MacroHost::bridged(F&& f) -> decltype(f()) {
    using R = decltype(f());
    // Every entry point called from JavaScript runs through here. C++ failures become JavaScript
    // exceptions, and after a successful call, a problem recorded by the modal answers is raised
    // as well.
    try {
        if constexpr (std::is_void_v<R>) {
            f();
            throwPendingProblem();
            return;
        } else {
            R r = f();
            throwPendingProblem();
            return r;
        }
    } catch (const UiError& e) {
        engine_->throwError(e.description());
    } catch (const std::exception& e) {
        engine_->throwError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        engine_->throwError(QStringLiteral("An unknown failure of the UI."));
    }
    // The value-initialized result only satisfies the return type; the error thrown into the
    // engine is what the script sees.
    if constexpr (!std::is_void_v<R>) return R();
}

void MacroHost::throwPendingProblem() {
    const QString problem = answers_->takeProblem();
    // A non-empty problem text becomes a UiError numbered 1, which bridged turns into a script
    // exception.
    if (!problem.isEmpty()) throw UiError(1, QStringLiteral("lxdesk"), problem);
}

QObject* MacroHost::object(int id) {
    const auto it = objects_.constFind(id);
    // An unknown number and an entry that is now null are reported with separate messages.
    if (it == objects_.cend()) throw UiError(1, QStringLiteral("lxdesk"), QStringLiteral("No object has the number %1.").arg(id));
    if (!it.value()) throw UiError(1, QStringLiteral("lxdesk"), QStringLiteral("The object is gone: the UI released it."));
    return it.value();
}

int MacroHost::idOf(QObject* o) {
    const auto it = ids_.constFind(o);
    // The same live object always gets the same number, so the prelude's proxy cache returns the
    // same proxy for it; the second check ignores an entry whose number now maps elsewhere.
    if (it != ids_.cend() && objects_.value(it.value()) == o) return it.value();
    // Numbers only grow, and their objects_ entries stay after the object is gone, which lets
    // object() report it as gone.
    const int id = nextId_++;
    objects_.insert(id, o);
    ids_.insert(o, id);
    // A number is never reused for another object at the same address.
    connect(o, &QObject::destroyed, this, [this, o] { ids_.remove(o); });
    return id;
}

QJSValue MacroHost::toJs(const QVariant& v) {
    if (v.metaType().flags() & QMetaType::PointerToQObject) {
        QObject* o = objectOf(v);
        // An object becomes its proxy through the prelude's wrap function; a null object becomes
        // JavaScript null.
        return o ? wrap_.call({QJSValue(idOf(o))}) : QJSValue(QJSValue::NullValue);
    }
    if (v.metaType() == QMetaType::fromType<QObjectList>()) {
        const QObjectList list = v.value<QObjectList>();
        QJSValue a = engine_->newArray(static_cast<uint>(list.size()));
        for (int i = 0; i < list.size(); ++i) a.setProperty(static_cast<quint32>(i), toJs(QVariant::fromValue(list[i])));
        return a;
    }
    if (v.metaType() == QMetaType::fromType<QVariantList>() || v.metaType() == QMetaType::fromType<QStringList>()) {
        const QVariantList list = v.toList();
        QJSValue a = engine_->newArray(static_cast<uint>(list.size()));
        for (int i = 0; i < list.size(); ++i) a.setProperty(static_cast<quint32>(i), toJs(list[i]));
        return a;
    }
    if (v.metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap map = v.toMap();
        QJSValue o = engine_->newObject();
        for (auto it = map.cbegin(); it != map.cend(); ++it) o.setProperty(it.key(), toJs(it.value()));
        return o;
    }
    // Dates reach the script as text, formatted by UiActions::text.
    if (v.metaType() == QMetaType::fromType<QDate>()) return QJSValue(UiActions::text(v));
    // A method without a result, or an invalid value, becomes undefined.
    if (!v.isValid()) return QJSValue(QJSValue::UndefinedValue);
    return engine_->toScriptValue(v);
}

QVariant MacroHost::fromJs(const QJSValue& v) {
    // Arrays are tested before proxies and converted element by element.
    if (v.isArray()) {
        QVariantList list;
        const int n = v.property(QStringLiteral("length")).toInt();
        for (int i = 0; i < n; ++i) list << fromJs(v.property(static_cast<quint32>(i)));
        return list;
    }
    if (v.isObject() || v.isCallable()) {
        const QJSValue id = v.property(QStringLiteral("__kvId"));
        // Any object or function with a numeric __kvId is taken for a proxy and resolved to its
        // object, failing when the number is unknown or the object is gone.
        if (id.isNumber()) return QVariant::fromValue(object(id.toInt()));
    }
    // Only proxies may be callable here; any other function is refused.
    if (v.isCallable()) throw UiError(1, QStringLiteral("lxdesk"), QStringLiteral("A function cannot be handed to the UI."));
    // null and undefined become an invalid QVariant, which setProperty turns into the target
    // type's empty value.
    if (v.isNull() || v.isUndefined()) return {};
    return v.toVariant();
}

QVariantList MacroHost::argList(const QJSValue& args) {
    QVariantList out;
    // args is the array that the prelude's rest parameters build.
    const int n = args.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < n; ++i) out << fromJs(args.property(static_cast<quint32>(i)));
    return out;
}

// Gives global.ui its number; it fails when no control is hosted.
int MacroHost::root() {
    return bridged([&] {
        if (!window_->control()) throw UiError(1, QStringLiteral("lxdesk"), QStringLiteral("No UI control is hosted."));
        return idOf(window_->control());
    });
}

QString MacroHost::kind(int id, const QString& name) {
    return bridged([&] {
        // The strings are the ones the prelude tests: "method" makes a member read answer a
        // function, and the empty string makes the has trap answer false.
        switch (memberKind(object(id), name)) {
        case MemberKind::Property: return QStringLiteral("property");
        case MemberKind::Method: return QStringLiteral("method");
        default: return QString();
        }
    });
}

QJSValue MacroHost::get(int id, const QString& name) {
    return bridged([&] { return toJs(getProperty(object(id), name)); });
}

void MacroHost::set(int id, const QString& name, const QJSValue& value) {
    // The prelude's set trap returns true regardless; a failure reaches the script as an exception
    // thrown from here.
    bridged([&] { kv::desk::setProperty(object(id), name, fromJs(value)); });
}

QJSValue MacroHost::call(int id, const QString& name, const QJSValue& args) {
    return bridged([&] { return toJs(callMethod(object(id), name, argList(args))); });
}

QJSValue MacroHost::callDefault(int id, const QJSValue& args) {
    return bridged([&] { return toJs(kv::desk::callDefault(object(id), argList(args))); });
}

QString MacroHost::describe(int id) {
    return bridged([&] { return kv::desk::describe(object(id)); });
}

QStringList MacroHost::members(int id) {
    return bridged([&] { return memberNames(object(id)); });
}

void MacroHost::type(const QString& controlName, const QString& text) {
    // type, click, value and cell find controls by name through actions_.
    bridged([&] { actions_.type(controlName, text); });
}

void MacroHost::click(const QString& controlName) {
    bridged([&] { actions_.click(controlName); });
}

QString MacroHost::value(const QString& dataSourceName, const QString& fieldName) {
    return bridged([&] { return actions_.value(dataSourceName, fieldName); });
}

QString MacroHost::cell(const QString& gridName, int row, int column) {
    return bridged([&] { return actions_.cell(gridName, row, column); });
}

void MacroHost::answer(const QString& button) {
    bridged([&] {
        // The name is validated here, and the error for an unknown name lists the names accepted.
        const QMessageBox::StandardButton b = ModalAnswers::buttonByName(button);
        if (b == QMessageBox::NoButton)
            throw UiError(1, QStringLiteral("lxdesk"),
                          QStringLiteral("answer(\"%1\"): no such button; give one of %2.")
                              .arg(button, ModalAnswers::buttonNames().join(QStringLiteral(", "))));
        // Queued for the modal answers to use; any problem they record comes back through bridged.
        answers_->queue(b);
    });
}

void MacroHost::screenshot(const QString& file) {
    bridged([&] {
        // grab() renders the window's widgets; save() picks the format from the file's extension
        // and answers false on failure.
        if (!window_->grab().save(file))
            throw UiError(1, QStringLiteral("lxdesk"),
                          QStringLiteral("The screenshot cannot be saved to %1: check that its folder exists and is writable, "
                                         "and that the name ends in .png.").arg(file));
    });
}

// Not run through bridged, so a pending modal problem is not raised by print.
void MacroHost::print(const QString& text) { out_(text); }

// ---- MacroRunner --------------------------------------------------------------------------

MacroRunner::MacroRunner(HostWindow* window, ModalAnswers* answers, std::function<void(const QString&)> out)
    : engine_(std::make_unique<QJSEngine>()) {
    // host_ has no parent; the unique_ptr alone owns it.
    host_ = std::make_unique<MacroHost>(engine_.get(), window, answers, std::move(out), nullptr);
    // The engine would delete a parentless object it was handed.
    QJSEngine::setObjectOwnership(host_.get(), QJSEngine::CppOwnership);
}

MacroRunner::~MacroRunner() = default;

namespace {

// The line of the macro an exception came from: the innermost frame in the
// macro's own file (frames are "function:line:column:file URL"), else the
// error's own line.
int macroLine(const QStringList& stack, const QString& absoluteFile, const QJSValue& error) {
    for (const QString& frame : stack) {
        const QStringList parts = frame.split(QLatin1Char(':'));
        if (parts.size() < 4) continue;
        const QString url = frame.section(QLatin1Char(':'), 3);
        // Compared both as a file URL and as a plain path, since a frame may carry either.
        if (QUrl(url).toLocalFile() == absoluteFile || url == absoluteFile) return parts[1].toInt();
    }
    // A thrown value that is not an Error has no line, which gives 0.
    return error.isError() ? error.property(QStringLiteral("lineNumber")).toInt() : 0;
}

}  // namespace

// An empty string means the macro ran without error; otherwise the text names the file and, when
// known, the line.
QString MacroRunner::run(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("%1: the macro cannot be read (%2).").arg(file, f.errorString());
    const QString source = QString::fromUtf8(f.readAll());

    // The prelude is one parenthesized function expression, so evaluating it answers that function
    // without running it.
    const QJSValue wrap = engine_->evaluate(QString::fromUtf8(kPrelude), QStringLiteral("<lxdesk>"));
    if (wrap.isError() || !wrap.isCallable())
        return QStringLiteral("%1: the macro engine could not start: %2").arg(file, wrap.toString());
    // Installs ui and the helper functions on the global object, passing the host wrapped by the
    // engine as the host argument; each run installs them afresh, while the host's object numbers
    // carry over from earlier runs.
    const QJSValue installed = wrap.call({engine_->newQObject(host_.get()), engine_->globalObject()});
    if (installed.isError()) return QStringLiteral("%1: the macro engine could not start: %2").arg(file, installed.toString());
    // The returned wrap is what toJs uses to turn objects into proxies.
    host_->setWrap(installed);

    QStringList stack;
    const QString absolute = QFileInfo(file).absoluteFilePath();
    const QJSValue result = engine_->evaluate(source, absolute, 1, &stack);
    // The stack is filled only when the evaluation throws, so a thrown non-Error value (throw "x")
    // still counts as a failure and is shown through its toString.
    if (!result.isError() && stack.isEmpty()) return {};
    QString what = result.isError() ? result.property(QStringLiteral("message")).toString() : result.toString();
    if (result.isError()) {
        const QString name = result.property(QStringLiteral("name")).toString();
        // Names other than plain Error are kept: "TypeError: x is not a function".
        if (!name.isEmpty() && name != QLatin1String("Error")) what = name + QStringLiteral(": ") + what;
    }
    const int line = macroLine(stack, absolute, result);
    // "m.js:12: message", or without the line when none was found.
    return line > 0 ? QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(what) : QStringLiteral("%1: %2").arg(file, what);
}

}  // namespace kv::desk

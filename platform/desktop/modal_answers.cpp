// Answering modal windows (see modal_answers.h).
#include "modal_answers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMetaEnum>
#include <QPushButton>
#include <QTimer>

namespace kv::desk {

namespace {

// The meta-enum of QMessageBox::StandardButtons, built once on first use and shared by the name
// lookups below.
const QMetaEnum& buttons() {
    static const QMetaEnum e = QMetaEnum::fromType<QMessageBox::StandardButtons>();
    return e;
}

// Flattens text for one output line: Windows line ends become \n, outer blanks go, and each
// remaining break becomes " | ", so "Save?\r\nChanges are lost\n" gives "Save? | Changes are
// lost".
QString oneLine(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.trimmed().replace(QLatin1Char('\n'), QStringLiteral(" | "));
}

}  // namespace

ModalAnswers::ModalAnswers(std::function<void(const QString&)> out, QObject* parent)
    : QObject(parent), out_(std::move(out)) {
    // Installed on the application, the filter sees the Show event of every object in the process,
    // so windows opened by any code are caught; the destructor removes it again.
    qApp->installEventFilter(this);
}

ModalAnswers::~ModalAnswers() { qApp->removeEventFilter(this); }

// Compares the trimmed name case-insensitively with each key in enum order, so " yes " and "YES"
// both give Yes.
QMessageBox::StandardButton ModalAnswers::buttonByName(const QString& name) {
    const QString want = name.trimmed();
    for (int i = 0; i < buttons().keyCount(); ++i) {
        const QString key = QString::fromLatin1(buttons().key(i));
        const auto value = static_cast<QMessageBox::StandardButton>(buttons().value(i));
        static const QStringList aliases{QStringLiteral("NoButton"), QStringLiteral("FirstButton"), QStringLiteral("LastButton"),
                                         QStringLiteral("YesAll"), QStringLiteral("NoAll"), QStringLiteral("Default"),
                                         QStringLiteral("Escape"), QStringLiteral("FlagMask"), QStringLiteral("ButtonMask")};
        // Keys in this list never match, so buttonByName answers NoButton for them and buttonNames
        // leaves them out.
        if (aliases.contains(key)) continue;
        if (key.compare(want, Qt::CaseInsensitive) == 0) return value;
    }
    return QMessageBox::NoButton;
}

QString ModalAnswers::buttonName(QMessageBox::StandardButton button) {
    // A value that has no key of its own is written as its number instead.
    const char* key = buttons().valueToKey(button);
    return key ? QString::fromLatin1(key) : QString::number(static_cast<int>(button));
}

// Keeps each key that buttonByName maps back to a button, in enum order and without repeats: the
// names a macro may queue.
QStringList ModalAnswers::buttonNames() {
    QStringList out;
    for (int i = 0; i < buttons().keyCount(); ++i) {
        const QString key = QString::fromLatin1(buttons().key(i));
        if (buttonByName(key) != QMessageBox::NoButton && !out.contains(key)) out << key;
    }
    return out;
}

QString ModalAnswers::takeProblem() {
    QString p;
    // The swap hands back the text and empties problem_ in one step, so each problem is reported
    // only once.
    p.swap(problem_);
    return p;
}

bool ModalAnswers::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // A dialog that runs its own loop: a modal one, or a drop-down (a finder).
        const bool answerable =
            qobject_cast<QDialog*>(w) && (w->isModal() || w->windowType() == Qt::Popup);
        // Only top-level windows count: a message box, or a dialog that is modal or a popup; a
        // non-modal dialog is left running.
        if (w->isWindow() && (qobject_cast<QMessageBox*>(w) || answerable)) {
            // Answered from inside the window's own loop, once it runs.
            QPointer<QWidget> window(w);
            // The zero timer fires once the window's own loop runs, so the answer ends that loop;
            // the QPointer and the visibility check skip a window deleted or closed meanwhile.
            QTimer::singleShot(0, this, [this, window] {
                if (window && window->isVisible()) answer(window);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void ModalAnswers::answer(QWidget* window) {
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        answerBox(box);
        return;
    }
    // Any window that is not a message box passed the QDialog check in eventFilter, so the cast
    // holds.
    auto* dialog = static_cast<QDialog*>(window);
    const QString title = dialog->windowTitle();
    if (answers_.empty()) {
        out_(QStringLiteral("dialog \"%1\" -> closed with Escape (no answer was queued)").arg(title));
        dialog->reject();
        return;
    }
    const QMessageBox::StandardButton a = answers_.front();
    answers_.pop_front();
    // Only these five answers accept; every other queued button (No, Cancel, Close ...) rejects
    // the dialog, whose own buttons are never pressed.
    const bool accept = a == QMessageBox::Ok || a == QMessageBox::Yes || a == QMessageBox::Save ||
                        a == QMessageBox::Apply || a == QMessageBox::YesToAll;
    out_(QStringLiteral("dialog \"%1\" -> %2").arg(title, buttonName(a)));
    if (accept) dialog->accept();
    else dialog->reject();
}

void ModalAnswers::answerBox(QMessageBox* box) {
    QString text = box->text();
    if (!box->informativeText().isEmpty()) text += QLatin1Char('\n') + box->informativeText();
    const QString head = QStringLiteral("message box \"%1\": %2").arg(oneLine(box->windowTitle()), oneLine(text));
    QAbstractButton* chosen = nullptr;
    QString note;
    if (!answers_.empty()) {
        const QMessageBox::StandardButton a = answers_.front();
        answers_.pop_front();
        // button is null when the box lacks that standard button; the answer is still used up,
        // problem_ lists what the box offers, and the default is taken.
        chosen = box->button(a);
        if (!chosen) {
            QStringList offered;
            for (QAbstractButton* b : box->buttons())
                if (box->standardButton(b) != QMessageBox::NoButton) offered << buttonName(box->standardButton(b));
            problem_ = QStringLiteral("The queued answer %1 is not offered by the message box \"%2\" (it offers %3).")
                           .arg(buttonName(a), oneLine(box->windowTitle()), offered.join(QStringLiteral(", ")));
            note = QStringLiteral(" (the queued answer %1 is not offered: took the default)").arg(buttonName(a));
        }
    } else {
        note = QStringLiteral(" (no answer was queued: took the default)");
    }
    // Fallback order: the default button, then the first accept or yes role button, then the
    // escape button, then any first button; a box without buttons is rejected.
    if (!chosen) {
        chosen = box->defaultButton();
        if (!chosen) {
            for (QAbstractButton* b : box->buttons()) {
                const auto role = box->buttonRole(b);
                if (role == QMessageBox::AcceptRole || role == QMessageBox::YesRole) {
                    chosen = b;
                    break;
                }
            }
        }
        if (!chosen) chosen = box->escapeButton();
        if (!chosen && !box->buttons().isEmpty()) chosen = box->buttons().first();
    }
    // A standard button is named by its enum key, a custom one by its text without the & marker,
    // so "&Retry" gives "Retry".
    const QString answerText = chosen ? (box->standardButton(chosen) != QMessageBox::NoButton
                                             ? buttonName(box->standardButton(chosen))
                                             : chosen->text().remove(QLatin1Char('&')))
                                      : QStringLiteral("closed");
    out_(head + QStringLiteral(" -> ") + answerText + note);
    // Clicking lets the box close as for a user, so the code waiting on exec sees the same result.
    if (chosen) chosen->click();
    else box->reject();
}

}  // namespace kv::desk

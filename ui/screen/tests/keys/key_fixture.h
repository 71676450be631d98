// Fixture of the keyboard tests: the screen of the working tests
// (screen_fixture.h) in a real, active window on the program's X display
// (keys_main.cpp), keys and clicks sent through the X server with xdotool,
// and pictures of what is on the display.  Message boxes are answered by the
// test's script unless a test lets the keys answer them (answerByKeys).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>

#include "help_viewer.h"
#include "kestav_field_edit.h"
#include "kestav_view_list.h"
#include "screen_fixture.h"

namespace screentest {

class KeyFixture : public ScreenFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(ctl && ctl->UIAppIsOpen());
        ctl->activateWindow();
        ctl->raise();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ctl.get(), 5000)) << "the screen's window did not get the keyboard";
        settle();
    }
    void TearDown() override {
        kv::ui::help::close();
        messages.setScripted(true);
    }

    // The windows the screen opens wait for the keys pressed (the message
    // service no longer answers them); windows() lists them afterwards.
    void answerByKeys() { messages.setScripted(false); }

    // ---- keys and clicks
    // Runs xdotool with args ("key F4 type FB5002 ...") while the event loop
    // runs, so that the keys reach the windows they open.
    void keys(const QStringList& args) {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), args);
        ASSERT_TRUE(xdotool.waitForStarted(5000)) << "xdotool is missing (scripts/install-deps.sh installs it)";
        QElapsedTimer t;
        t.start();
        while (xdotool.state() != QProcess::NotRunning && t.elapsed() < 20000) QTest::qWait(10);
        ASSERT_EQ(QProcess::NotRunning, xdotool.state()) << "xdotool " << args.join(QLatin1Char(' ')).toStdString();
        ASSERT_EQ(0, xdotool.exitCode()) << "xdotool " << args.join(QLatin1Char(' ')).toStdString() << ": "
                                         << xdotool.readAllStandardError().toStdString();
        settle();
    }
    // Keys by their X names ("Tab", "ctrl+a", "BackSpace"), one after another.
    void press(const QString& names) {
        keys(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} +
             names.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    }
    // Text typed key by key.
    void write(const QString& text) {
        keys({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
    }
    // A left click at a point of a widget.
    void clickAt(QWidget* w, const QPoint& at) {
        const QPoint g = w->mapToGlobal(at);
        // (No --sync: it waits for a move that never comes when the pointer is there already.)
        keys({QStringLiteral("mousemove"), QString::number(g.x()), QString::number(g.y())});
        keys({QStringLiteral("click"), QStringLiteral("1")});
    }
    // Keys sent without waiting (from inside a modal window's loop).
    static void keysLater(const QStringList& args) { QProcess::startDetached(QStringLiteral("xdotool"), args); }
    // Lets what the X server delivers reach the widgets.
    static void settle() {
        for (int i = 0; i < 8; ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(15);
        }
        QApplication::processEvents();
    }
    // Once a modal window shows (within the keys that open it), act(window)
    // runs inside its loop; act then presses the keys that close it.
    void whenModal(std::function<void(QWidget*)> act) {
        auto* poll = new QTimer(ctl.get());
        QObject::connect(poll, &QTimer::timeout, ctl.get(), [poll, act] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible()) return;
            poll->stop();
            poll->deleteLater();
            QTest::qWait(300);  // painted
            act(w);
        });
        poll->start(50);
    }

    // ---- the focus
    // Gives w the keyboard focus, as a click into it would.
    void focus(QWidget* w) {
        w->setFocus(Qt::OtherFocusReason);
        auto has = [w] { return w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()); };
        for (int i = 0; i < 100 && !has(); ++i) QTest::qWait(20);
        ASSERT_TRUE(has()) << w->objectName().toStdString() << " takes no focus (disabled or hidden?)";
    }
    // The screen's control that holds the keyboard focus, by name.
    QString focused() const {
        for (QWidget* w = QApplication::focusWidget(); w && w != ctl.get(); w = w->parentWidget())
            if (!w->objectName().isEmpty() && ctl->wrapper(w->objectName())) return w->objectName();
        return QStringLiteral("(none)");
    }
    // Recalls a bill with the keys: its number, then Tab.
    void recallByKeys(const QString& freightNo) {
        focus(ctl->fecFreightNo);
        press(QStringLiteral("ctrl+a BackSpace"));
        write(freightNo);
        press(QStringLiteral("Tab"));
    }

    // ---- what is seen
    // A picture of the display inside the frame of w (and whatever lies over it).
    static QString picture(QWidget* w, const QString& name) {
        const QString folder = qEnvironmentVariable("KV_UI_ARTIFACTS");
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
        const QRect r = w->frameGeometry();
        QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(path);
        return path;
    }
    // The windows shown since the last call, as "class title -> answer".
    QStringList windows() {
        QStringList out;
        for (const kv::ui::MessageService::Shown& s : messages.takeLog())
            out << QStringLiteral("%1 %2 -> %3").arg(s.kind, s.title).arg(s.answer);
        return out;
    }
    QString bill() const { return value(QStringLiteral("adsLXFBC"), QStringLiteral("FREIGHTNO")); }
    kv::ui::KestavViewList* grid() const { return ctl->avlPODetail; }
};

// The keyboard tests whose windows are answered by the keys pressed.
class KeysAnswerFixture : public KeyFixture {
protected:
    void SetUp() override {
        KeyFixture::SetUp();
        answerByKeys();
    }
};

}  // namespace screentest

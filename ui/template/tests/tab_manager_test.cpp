// Shift+Tab from the host into the UI control lands on the last focusable tab
// stop by TabIndex; plain Tab keeps Qt's default; disabled controls and
// controls without a tab stop (labels) are passed over.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "tab_manager.h"

using namespace kv::tmpl;

namespace {

// A host window: a button of the host, then the UI control with four children
// created in an order different from their TabIndex, then another host button.
struct HostFixture {
    QWidget host;
    QPushButton* before = new QPushButton(QStringLiteral("Host before"), &host);
    QWidget* ui = new QWidget(&host);
    QLineEdit* first = new QLineEdit(ui);     // TabIndex 0
    QLineEdit* last = new QLineEdit(ui);      // TabIndex 3
    QLabel* label = new QLabel(QStringLiteral("label"), ui);  // TabIndex 4: no tab stop
    QLineEdit* third = new QLineEdit(ui);     // TabIndex 2
    QLineEdit* second = new QLineEdit(ui);    // TabIndex 1
    QPushButton* after = new QPushButton(QStringLiteral("Host after"), &host);
    QList<QObject*> controls{first, last, label, third, second};
    clsTabManager manager;
    TabFocusHook hook{ui, &manager};

    HostFixture() {
        auto* hl = new QVBoxLayout(&host);
        hl->addWidget(before);
        hl->addWidget(ui);
        hl->addWidget(after);
        auto* ul = new QVBoxLayout(ui);
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(last), static_cast<QWidget*>(label),
                           static_cast<QWidget*>(third), static_cast<QWidget*>(second)})
            ul->addWidget(w);
        first->setProperty("TabIndex", 0);
        second->setProperty("TabIndex", 1);
        third->setProperty("TabIndex", 2);
        last->setProperty("TabIndex", 3);
        label->setProperty("TabIndex", 4);
        host.show();
        host.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
        EXPECT_TRUE(manager.classConstruct(&controls));
    }
};

}  // namespace

TEST(TabManager, ConstructWithoutControlsFails) {
    clsTabManager m;
    EXPECT_FALSE(m.classConstruct(nullptr));
    EXPECT_FALSE(m.constructed());
    EXPECT_EQ(m.getLastFocusableTabStop(), nullptr);
    EXPECT_FALSE(m.processEnterFocus(Qt::BacktabFocusReason));
}

TEST(TabManager, ShiftTabIntoTheControlLandsOnTheLastTabStop) {
    HostFixture f;
    EXPECT_EQ(f.manager.count(), 4);  // the label has no window of its own to take focus
    f.after->setFocus();
    QTest::keyClick(f.after, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::processEvents();
    // Qt's own chain would give `second` (created last); TabIndex says `last`.
    EXPECT_EQ(QApplication::focusWidget(), f.last);
}

TEST(TabManager, DisabledLastStopIsPassedOver) {
    HostFixture f;
    f.last->setEnabled(false);
    EXPECT_EQ(f.manager.getLastFocusableTabStop(), f.third);
    f.third->setFocusPolicy(Qt::ClickFocus);  // TabStop off
    EXPECT_EQ(f.manager.getLastFocusableTabStop(), f.second);
    f.after->setFocus();
    QTest::keyClick(f.after, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f.second);
}

TEST(TabManager, PlainTabKeepsTheDefault) {
    HostFixture f;
    f.before->setFocus();
    QTest::keyClick(f.before, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f.first);
    EXPECT_FALSE(f.manager.processEnterFocus(Qt::TabFocusReason));
}

TEST(TabManager, EnteringFromAnotherWindowDoesNotMoveTheFocus) {
    HostFixture f;
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // the foreground window differs from the one recorded at construction
    EXPECT_FALSE(f.manager.processEnterFocus(Qt::BacktabFocusReason));
}

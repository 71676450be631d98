// The screen's working fixture (see screen_fixture.h).
#include "screen_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTreeWidget>

#include "error_display.h"
#include "kestav_datasource.h"

#include "kestav_session.h"
#include "kestav_view_list.h"
#include "run_program.h"
#include "shell.h"
#include "view_harness.h"

namespace screentest {

using kv::lx2000::KESTAVLX2000UICtrl;
using kv::ui::KestavSessionMgr;

#ifdef LXDESK_PATH
kvtest::Ran runMacroInDesk(const std::string& tmp, const std::string& site, const std::string& user,
                           const std::string& macro) {
    return kvtest::runProgram(
        tmp, {LXDESK_PATH, "--offscreen", "--site", site, "--company", "DEMO", "--user", user, "--run", macro}, {},
        {{"KESTAV_UI_PROGRAMS", std::nullopt},
         {"KESTAV_PASSWORD", std::nullopt},
         {"KESTAV_SITE", std::nullopt},
         // Qt's own block that lxdesk now and then leaves at exit (see the file).
         {"LSAN_OPTIONS", "suppressions=" LXDESK_LSAN_SUPPRESSIONS}});
}

std::string deskReport(const kvtest::Ran& r) {
    return "exit " + std::to_string(r.exit) + "\nstdout:\n" + r.out + "\nstderr:\n" + r.err;
}
#endif

// Messages are reset and scripted before any early return, so the destructor's pending-answer
// check and reset hold even when the demo is skipped or sign-on fails. In those cases ctl stays
// null, which derived fixtures test before use.
ScreenFixture::ScreenFixture() {
    messages.reset();
    messages.setScripted(true);
    if (demo.skipped()) return;
    if (!demo.built()) {
        ADD_FAILURE() << demo.why();
        return;
    }
    if (kvSignOn(siteDir().c_str(), "DEMO", "ADMIN", nullptr, &session) != 0) {
        ADD_FAILURE() << "sign-on to the demo site failed: " << kvLastSignOnError();
        return;
    }
    ctl = std::make_unique<KESTAVLX2000UICtrl>();
    // The member was built with a null control; it is rebound here so typing and clicking reach
    // this screen.
    actions = kv::desk::UiActions(ctl.get());
    ctl->resize(ctl->minimumSize());
    ctl->show();
    open();
}

void ScreenFixture::open() {
    // Uses the session reopenAs signed on, if any, otherwise ADMIN's. The handle names userName_,
    // which is ADMIN until reopenAs changes it.
    KvSession* s = user_ ? user_ : session;
    ctl->setObjectHandle(KestavSessionMgr::makeHandle(QString::fromStdString(siteDir()), QStringLiteral("DEMO"),
                                                      userName_, KestavSessionMgr::shareSession(s)));
    ctl->OpenUIApp();
    // Processing events first lets any message shown while opening reach the log, so a failed open
    // reports it.
    QApplication::processEvents();
    ASSERT_TRUE(ctl->UIAppIsOpen()) << shown().join(QLatin1Char('\n')).toStdString();
}

void ScreenFixture::reopenAs(const char* user) {
    if (ctl->UIAppIsOpen()) ctl->CloseUIApp();
    // user_ holds a single extra session, which the destructor signs off, so a second reopenAs in
    // one test fails here, leaving the screen closed.
    ASSERT_EQ(nullptr, user_) << "one other user per test";
    ASSERT_EQ(0, kvSignOn(siteDir().c_str(), "DEMO", user, nullptr, &user_)) << kvLastSignOnError();
    userName_ = QLatin1String(user);
    open();
}

void ScreenFixture::lxadmin(std::vector<std::string> args) {
    // Every "DIR" argument becomes the site folder. The program path is then put first, and the
    // run happens in the fixture's temporary folder.
    for (std::string& a : args)
        if (a == "DIR") a = siteDir();
    args.insert(args.begin(), LXADMIN_PATH);
    const kvtest::Ran r = kvtest::runProgram(dir.path().toStdString(), args);
    ASSERT_EQ(r.exit, 0) << r.out << r.err;
}

ScreenFixture::~ScreenFixture() {
    // The screen is closed and destroyed before the sessions it shares are unshared and signed
    // off. reader_ was never shared, so it is only signed off.
    if (ctl && ctl->UIAppIsOpen()) ctl->CloseUIApp();
    ctl.reset();
    if (user_) {
        KestavSessionMgr::unshareSession(user_);
        kvSignOff(user_);
    }
    if (session) {
        KestavSessionMgr::unshareSession(session);
        kvSignOff(session);
    }
    if (reader_) kvSignOff(reader_);
    EXPECT_EQ(0, messages.pendingAnswers()) << "a scripted answer was never used";
    messages.reset();
}

QStringList ScreenFixture::shown() {
    QStringList out;
    // takeLog drains the log, so each call returns only what was shown since the previous one.
    for (const kv::ui::MessageService::Shown& m : messages.takeLog()) out << m.title + QStringLiteral(" | ") + m.text;
    return out;
}

void ScreenFixture::openBill(const QString& freightNo) {
    recall(freightNo);
    ASSERT_TRUE(ctl->adsLXFBC->Read()) << freightNo.toStdString();
    // If the header data source has no current record after the read, GoTop moves it to the bill's
    // first order.
    if (!ctl->adsLXFBH->exists()) {
        ASSERT_TRUE(ctl->adsLXFBH->GoTop());
    }
    shown();
}

QStringList ScreenFixture::errorRows(QWidget* w) {
    QStringList out;
    if (auto* e = qobject_cast<kv::ui::ErrorDisplayDialog*>(w))
        for (int i = 0; i < e->list()->topLevelItemCount(); ++i)
            out << e->list()->topLevelItem(i)->text(1) + QLatin1Char(' ') + e->list()->topLevelItem(i)->text(2);
    return out;
}

void ScreenFixture::readNextErrors() {
    messages.answerDialog([this](QDialog* d) {
        // Rows are appended, not replaced, so a test clears errors between readings.
        errors << errorRows(d);
        return int(QDialog::Accepted);
    });
}

int ScreenFixture::rowOf(const QString& item) const {
    constexpr int kItemNo = 1;  // the grid's item number column
    for (int r = 0; r < ctl->avlPODetail->rowCount(); ++r)
        if (cell(r, kItemNo) == item) return r;
    return -1;
}

bool ScreenFixture::enabled(const char* control) const {
    kv::tmpl::KESTAVControl* w = ctl->wrapper(QLatin1String(control));
    // A name with no wrapper counts as disabled rather than failing.
    return w && w->Enabled();
}

bool ScreenFixture::visible(const char* control) const {
    kv::tmpl::KESTAVControl* w = ctl->wrapper(QLatin1String(control));
    return w && w->Visible();
}

QString ScreenFixture::screenshot(const QString& name) {
    const QString folder = qEnvironmentVariable("KV_UI_ARTIFACTS");
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    // A failed save is a test failure, but the path is still returned.
    EXPECT_TRUE(ctl->grab().save(path)) << path.toStdString();
    return path;
}

KvSession* ScreenFixture::reader() {
    if (!reader_) {
        // Signed on lazily, as ADMIN and not shared with the screen. If sign-on fails, reader_
        // stays null and the next call tries again.
        EXPECT_EQ(0, kvSignOn(siteDir().c_str(), "DEMO", "ADMIN", nullptr, &reader_)) << kvLastSignOnError();
    }
    return reader_;
}

std::string ScreenFixture::stored(const char* view, const std::string& filter, const char* field) {
    vtest::View v(reader(), view);
    // A failing browse and an empty result both give "(none)"; only the first matching record is
    // read.
    if (v.browse(filter.c_str()) != 0 || v.op(KV_OP_FETCH) != 0) return "(none)";
    return v.get(field);
}

}  // namespace screentest

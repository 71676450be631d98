// The UI tests' fixture (see ui_fixture.h).
#include "ui_fixture.h"

#include <QDir>
#include <QWidget>

namespace uitest {

using namespace kv::ui;

// The message service is reset and scripted before anything can raise a dialog. The desktop's
// session is shared first because the handle carries its token. The company link is opened only
// after the manager is open.
UiFixture::UiFixture() {
    messages.reset();
    messages.setScripted(true);
    const QString token = KestavSessionMgr::shareSession(site.session());
    mgr.Open(KestavSessionMgr::makeHandle(QString::fromStdString(site.dir()), QStringLiteral("TEST"), QStringLiteral("ADMIN"), token),
             QStringLiteral("LX"), QStringLiteral("55A"), QStringLiteral("LX2000"), QStringLiteral("local"));
    link = mgr.OpenDBLink(1, 0);
}

// Tear-down runs the set-up backwards. Line, order and bill sources go child first, then the
// manager closes, and only then is the session's share withdrawn.
UiFixture::~UiFixture() {
    lines.reset();
    orders.reset();
    bills.reset();
    mgr.Close();
    KestavSessionMgr::unshareSession(site.session());
    // A scripted answer still queued means a dialog the test expected never came, and this fails
    // the test.
    EXPECT_EQ(0, messages.pendingAnswers()) << "a scripted answer was never used";
    messages.reset();
}

// Bills are the top source, orders the child of bills, lines the child of orders. Each source
// names the views it is composed with. Link and activation are then applied parent first.
void UiFixture::activateBills() {
    bills = std::make_unique<KestavDataSource>();
    bills->setObjectName(QStringLiteral("adsLXFBC"));
    bills->setViewId(QStringLiteral("LX0300"));
    bills->setComposeViewIds(QStringLiteral("LX0301"));
    orders = std::make_unique<KestavDataSource>();
    orders->setObjectName(QStringLiteral("adsLXFBH"));
    orders->setViewId(QStringLiteral("LX0301"));
    orders->setComposeViewIds(QStringLiteral("LX0300,LX0302"));
    orders->setParentDataSource(bills.get());
    lines = std::make_unique<KestavDataSource>();
    lines->setObjectName(QStringLiteral("adsLXFBD"));
    lines->setViewId(QStringLiteral("LX0302"));
    lines->setComposeViewIds(QStringLiteral("LX0301"));
    lines->setParentDataSource(orders.get());
    for (KestavDataSource* ds : {bills.get(), orders.get(), lines.get()}) {
        ds->setDbLink(link);
        ds->setActive(true);
    }
}

void UiFixture::addBill(const QString& no, const QString& desc, const QStringList& pos, int count) {
    bills->Init();
    bills->fields()->Item(QStringLiteral("FREIGHTNO"))->setValue(no);
    bills->fields()->Item(QStringLiteral("DESC"))->setValue(desc);
    bills->Insert();
    for (const QString& po : pos) {
        orders->Init();
        orders->fields()->Item(QStringLiteral("PONUMBER"))->setValue(po);
        for (int i = 1; i <= count; ++i) {
            lines->Init();
            lines->fields()->Item(QStringLiteral("LINENO"))->setValue(i);
            lines->fields()->Item(QStringLiteral("ITEMNO"))->setValue(QStringLiteral("A%1").arg(i));
            lines->fields()->Item(QStringLiteral("QTY"))->setValue(QStringLiteral("1"));
            lines->Insert();
        }
        orders->Insert();  // the order's insert posts its pending lines
    }
}

QString UiFixture::screenshot(QWidget* w, const QString& name) {
    // Pictures go under KV_UI_ARTIFACTS when it is set, else into a kestavui-artifacts folder in
    // the temporary directory. mkpath creates any missing parents.
    const QString dir = qEnvironmentVariableIsEmpty("KV_UI_ARTIFACTS") ? QDir::temp().filePath(QStringLiteral("kestavui-artifacts"))
                                                                       : qEnvironmentVariable("KV_UI_ARTIFACTS");
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    // A failed save fails the test but still answers the path.
    EXPECT_TRUE(w->grab().save(path)) << path.toStdString();
    return path;
}

// The tag is kind, reason and an optional field: RC, reason 7 and field DESC give "RC7:DESC", and
// no field gives "RC7". Each connection uses ds as its context, so it ends when ds is destroyed.
// log is captured by reference and must outlive every event ds raises.
void UiFixture::record(KestavDataSource* ds, QStringList& log) {
    auto tag = [](const char* kind, int reason, KestavField* f) {
        return QString::fromLatin1(kind) + QString::number(reason) + (f ? QLatin1Char(':') + f->name() : QString());
    };
    QObject::connect(ds, &KestavDataSource::OnRecordChanging, ds, [&log, tag](int r, int*, KestavField* f, KestavFields*) { log << tag("RC", r, f); });
    QObject::connect(ds, &KestavDataSource::OnKeyChanging, ds, [&log, tag](int r, int*, KestavField* f, KestavFields*) { log << tag("KC", r, f); });
    QObject::connect(ds, &KestavDataSource::OnKeyChanged, ds, [&log, tag](int r, KestavField* f, KestavFields*) { log << tag("K", r, f); });
    QObject::connect(ds, &KestavDataSource::OnRecordChanged, ds, [&log, tag](int r, KestavField* f, KestavFields*) { log << tag("R", r, f); });
}

}  // namespace uitest

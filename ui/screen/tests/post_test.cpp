// Posting from the screen: the Post button over a demo site, through the real
// session, data sources, views and status window.  What posting stored is
// read back with `lxadmin show`, a separate process on the same site.
#include <QApplication>
#include <functional>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTimer>

#include "kestav_datasource.h"
#include "kestav_dblink.h"
#include "kestav_field_edit.h"
#include "kestav_view.h"
#include "po_data.h"
#include "run_program.h"
#include "screen_fixture.h"

namespace {

using kv::ui::MessageService;

// What the status window showed: its look when it appeared, and every text
// its two labels painted, in order (a text repainted unchanged counts once).
class StatusWatch : public QObject {
public:
    StatusWatch() { qApp->installEventFilter(this); }
    ~StatusWatch() override { qApp->removeEventFilter(this); }

    QString title;
    bool modal = false, closeButton = true, centered = false;
    QStringList steps, details;
    QPointer<QWidget> window;
    // Called with each new text of the two labels, as posting shows it.
    std::function<void(const QString&)> onText;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->objectName() == QLatin1String("frmStatus")) {
            window = static_cast<QWidget*>(o);
            title = window->windowTitle();
            modal = window->windowModality() == Qt::ApplicationModal;
            const Qt::WindowFlags f = window->windowFlags();
            closeButton = (f & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)) ||
                          !(f & Qt::CustomizeWindowHint);
            centered = (window->frameGeometry().center() - window->screen()->availableGeometry().center())
                           .manhattanLength() <= 2;
        }
        if (e->type() == QEvent::Paint) {
            if (auto* l = qobject_cast<QLabel*>(o)) {
                QStringList* into = o->objectName() == QLatin1String("lblStatus1") ? &steps
                                    : o->objectName() == QLatin1String("lblStatus") ? &details
                                                                                    : nullptr;
                // The labels start empty: their first paint shows nothing yet.
                if (into && l->window()->objectName() == QLatin1String("frmStatus") &&
                    (into->isEmpty() ? !l->text().isEmpty() : into->back() != l->text()))
                {
                    into->append(l->text());
                    if (onText) onText(l->text());
                    // A picture of the window while it invoices the freight.
                    if (l->text() == QLatin1String("Freight - FB5001"))
                        QTimer::singleShot(0, window, [w = window] {
                            w->grab().save(QDir(qEnvironmentVariable("KV_UI_ARTIFACTS")).filePath("post-status.png"));
                        });
                }
            }
        }
        return false;
    }
};

class PostTest : public screentest::ScreenFixture {
protected:
    // The bill on the screen, as a clerk recalls it.
    void showBill(const QString& freightNo) {
        recall(freightNo);
        ASSERT_EQ(value(QStringLiteral("adsLXFBC"), QStringLiteral("FREIGHTNO")), freightNo);
        ASSERT_FALSE(value(QStringLiteral("adsLXFBC"), QStringLiteral("DESC")).isEmpty()) << "the bill was read";
    }

    // `lxadmin show` of the site: one line per record, "field=value ..." of
    // the fields asked for (numbers with three decimals, as amounts are stored).
    QStringList stored(const char* what, const QStringList& fields) {
        const kvtest::Ran r =
            kvtest::runProgram(dir.path().toStdString(), {LXADMIN_PATH, "show", siteDir(), "DEMO", what, "--json"});
        EXPECT_EQ(r.exit, 0) << r.err;
        QStringList out;
        const QJsonArray records = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).array();
        for (const QJsonValue& rec : records) {
            QStringList line;
            for (const QString& f : fields) {
                const QJsonValue v = rec.toObject().value(f);
                line << f + QLatin1Char('=') + (v.isDouble() ? QString::number(v.toDouble(), 'f', 3) : v.toString());
            }
            out << line.join(QLatin1Char(' '));
        }
        return out;
    }

    QString posted() { return value(QStringLiteral("adsLXFBC"), QStringLiteral("POSTED")); }
};

TEST_F(PostTest, PostsTheBillWithItsStatusWindowAndShowsItPostedInViewMode) {
    showBill(QStringLiteral("FB5001"));
    ASSERT_EQ(posted(), QStringLiteral("0"));
    StatusWatch watch;
    messages.answerMessage(QMessageBox::Ok);
    click(QStringLiteral("cmdPost"));

    // The status window: modal, its caption, no close box, centered; gone now.
    EXPECT_EQ(watch.title, QStringLiteral("L/X Posting"));
    EXPECT_TRUE(watch.modal);
    EXPECT_FALSE(watch.closeButton);
    EXPECT_TRUE(watch.centered);
    EXPECT_TRUE(!watch.window || !watch.window->isVisible());
    // Every step was painted as posting reached it (the bill's one order of
    // four items, three of them with price lists; no excise, no misc.).
    const QString price = QStringLiteral("Updating IC Item Cost|Updating IC Item Pricing|");
    EXPECT_EQ(watch.steps.join(QLatin1Char('|')).toStdString(),
              (QStringLiteral("Receiving Purchase Orders|Creating IC Adjustments|Creating IC Adjustment for Items|"
                             "Created IC Adjustment|Updating IC Item Cost and Price|") +
                  price + price + price +
                  QStringLiteral("Updating IC Item Cost|Creating Freight Invoice|Creating Duty Invoice|"
                                 "Creating Insurance Invoice|Creating Warf Invoice|Creating Delivery Invoice"))
                  .toStdString());
    for (const char* d : {"PO1001", "KIT600", "AD000001", "ESP100 RETAIL USD", "Freight - FB5001", "Duty - FB5001",
                          "Insure - FB5001", "Warf - FB5001", "Delivery - FB5001"})
        EXPECT_TRUE(watch.details.contains(QLatin1String(d))) << d << ": " << watch.details.join('|').toStdString();
    ASSERT_FALSE(watch.details.isEmpty());
    EXPECT_EQ(watch.details.back(), QString()) << "the detail is cleared at the end";

    // The success box, nothing else.
    const QList<MessageService::Shown> log = messages.takeLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].title, QStringLiteral("L/X Veltran"));
    EXPECT_EQ(log[0].text, QStringLiteral("Posting freight completed successfully."));
    EXPECT_EQ(log[0].icon, int(QMessageBox::Information));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone";

    // The bill again, posted and read-only.
    EXPECT_EQ(posted(), QStringLiteral("1"));
    for (const char* c : {"cmdPost", "APP_Save_Button", "APP_Delete_Button"}) EXPECT_FALSE(enabled(c)) << c;
    EXPECT_TRUE(ctl->fecFreightAmt->readOnly());
    EXPECT_TRUE(ctl->fecFreightVendor->readOnly());

    // What posting stored: the order received in full, one invoice per charge
    // above 0 with the bill's own figures (freight, wharfage and delivery as
    // entered; duty and insurance the sums of its lines, as `lxadmin post`
    // reports them for this bill).
    EXPECT_EQ(stored("receipts", {QStringLiteral("PONUMBER"), QStringLiteral("QTYRECVD"), QStringLiteral("EXTCOST")}),
              QStringList({QStringLiteral("PONUMBER=PO1004 QTYRECVD=12.000 EXTCOST=900.000"),
                           QStringLiteral("PONUMBER=PO1001 QTYRECVD=95.000 EXTCOST=6420.000")}));
    const QStringList invoices = {QStringLiteral("IDVEND=FRT100 IDINVC=FB5001-FRT AMTGROSDOC=1200.000"),
                                  QStringLiteral("IDVEND=CUS200 IDINVC=FB5001-DTY AMTGROSDOC=385.075"),
                                  QStringLiteral("IDVEND=INS300 IDINVC=FB5001-INS AMTGROSDOC=27.324"),
                                  QStringLiteral("IDVEND=PRT500 IDINVC=FB5001-WRF AMTGROSDOC=150.000"),
                                  QStringLiteral("IDVEND=DLV600 IDINVC=FB5001-DEL AMTGROSDOC=90.000")};
    const QStringList invoiceFields = {QStringLiteral("IDVEND"), QStringLiteral("IDINVC"), QStringLiteral("AMTGROSDOC")};
    EXPECT_EQ(stored("invoices", invoiceFields), invoices);
    EXPECT_EQ(stored("adjustments", {QStringLiteral("DOCNUM"), QStringLiteral("REFERENCE")}),
              QStringList({QStringLiteral("DOCNUM=AD000001 REFERENCE=FB5001")}));

    // A second posting (a host calling the published operation) is refused
    // with its reason and writes nothing.
    errors.clear();
    readNextErrors();
    ASSERT_TRUE(QMetaObject::invokeMethod(ctl.get(), "PostingLCU"));
    EXPECT_EQ(errors, QStringList({QStringLiteral(" Freight bill FB5001 has been posted already; it cannot be "
                                                  "posted again.")}));
    EXPECT_EQ(stored("invoices", invoiceFields), invoices);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    screenshot(QStringLiteral("post-done"));
}

TEST_F(PostTest, ARefusedBillShowsItsReasonsAndWritesNothing) {
    // The stored bill is changed behind the screen, one case at a time, and
    // put back after it.
    std::unique_ptr<kv::ui::KestavView> bill(ctl->dbLinkCmpRW()->OpenView(QStringLiteral("LX0300")));
    const struct {
        const char* field;
        const char* value;
        QStringList reasons;  // number (none for a message without one) and start of each text shown
    } cases[] = {
        // No freight, and the lines still carry the freight of before.
        {"FREIGHTAMT", "0",
         {"4556 ", " Freight bill FB5001 does not add up: its lines carry 1200.000 of freight, the bill 0.000."}},
        {"WARFVEND", "", {" Incorrect Procedure. Warf vendor cannot be blank when there is Warf amount."}},
        {"DELIVEND", "OLD900", {" Vendor OLD900, who bills the delivery of freight bill FB5001, is inactive"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        bill->fields()->Item(QStringLiteral("FREIGHTNO"))->setValue(QStringLiteral("FB5001"));
        ASSERT_TRUE(bill->Read());
        const QVariant was = bill->fields()->Item(QLatin1String(c.field))->value();
        bill->fields()->Item(QLatin1String(c.field))->setValue(QLatin1String(c.value));
        bill->Update();

        showBill(QStringLiteral("FB5001"));
        StatusWatch watch;
        errors.clear();
        readNextErrors();
        click(QStringLiteral("cmdPost"));
        ASSERT_EQ(errors.size(), c.reasons.size()) << errors.join('\n').toStdString();
        for (int i = 0; i < errors.size(); ++i)
            EXPECT_TRUE(errors[i].startsWith(c.reasons[i])) << errors[i].toStdString();
        EXPECT_TRUE(watch.title.isEmpty()) << "no status window for a refused bill";
        const QList<MessageService::Shown> log = messages.takeLog();
        ASSERT_EQ(log.size(), 1) << "the error display, and no success box";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(posted(), QStringLiteral("0"));
        EXPECT_TRUE(enabled("cmdPost"));
        EXPECT_EQ(stored("invoices", {QStringLiteral("IDINVC")}), QStringList());
        EXPECT_EQ(stored("receipts", {QStringLiteral("PONUMBER")}), QStringList({QStringLiteral("PONUMBER=PO1004")}));

        bill->fields()->Item(QLatin1String(c.field))->setValue(was);
        bill->Update();
    }
}

TEST_F(PostTest, WhatTheScreenShowsIsStoredBeforeItIsPosted) {
    showBill(QStringLiteral("FB5001"));
    // A change Save refuses stops posting before it starts: the reason is
    // shown, the value stays as typed, nothing is stored or posted.
    type(QStringLiteral("fecWarfAmt"), QStringLiteral("-1"));
    StatusWatch watch;
    errors.clear();
    readNextErrors();
    click(QStringLiteral("cmdPost"));
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith(QLatin1String("4556 "))) << errors[0].toStdString();
    EXPECT_TRUE(watch.title.isEmpty()) << "no status window";
    EXPECT_EQ(messages.takeLog().size(), 1) << "the error display only";
    EXPECT_EQ(value(QStringLiteral("adsLXFBC"), QStringLiteral("WARFAMT")), QStringLiteral("-1.000"));
    EXPECT_EQ(stored("invoices", {QStringLiteral("IDINVC")}), QStringList());

    // Accepted changes are saved, then posted: the bill read again after
    // posting carries them.
    type(QStringLiteral("fecWarfAmt"), QStringLiteral("175"));
    type(QStringLiteral("fecFreightDesc"), QStringLiteral("Ocean freight, checked"));
    messages.answerMessage(QMessageBox::Ok);
    click(QStringLiteral("cmdPost"));
    EXPECT_EQ(shown(), QStringList({QStringLiteral("L/X Veltran | Posting freight completed successfully.")}));
    EXPECT_EQ(posted(), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("adsLXFBC"), QStringLiteral("DESC")), QStringLiteral("Ocean freight, checked"));
    EXPECT_TRUE(stored("invoices", {QStringLiteral("IDINVC"), QStringLiteral("AMTGROSDOC")})
                    .contains(QStringLiteral("IDINVC=FB5001-WRF AMTGROSDOC=175.000")));
}

// On PostgreSQL several desks post at the same instant.  A document number
// that another desk claims while this posting runs (here: the adjustment's,
// taken by a second session between the moment posting reads it and the
// moment it stores the adjustment) is passed over: the posting is made again
// with the next number, and the clerk sees only its success.
TEST_F(PostTest, ANumberAnotherDeskTookMeanwhileIsPassedOverUnseen) {
    if (!demo.onPostgres()) GTEST_SKIP() << "on SQLite one session writes at a time: no other desk takes a number "
                                            "while a posting runs";
    showBill(QStringLiteral("FB5001"));
    StatusWatch watch;
    int64_t taken = 0;
    watch.onText = [&](const QString& text) {
        if (taken || text != QLatin1String("Creating IC Adjustment for Items")) return;
        const KvLink other = reader()->companyLink;
        EXPECT_EQ(dbNextNumber(other, "ICADEH", 0, &taken), 0);
        EXPECT_EQ(dbClaimNumber(other, "ICADEH", taken), 0);
    };
    messages.answerMessage(QMessageBox::Ok);
    click(QStringLiteral("cmdPost"));
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(shown(), QStringList({QStringLiteral("L/X Veltran | Posting freight completed successfully.")}));
    EXPECT_EQ(posted(), QStringLiteral("1"));
    EXPECT_EQ(stored("adjustments", {QStringLiteral("DOCNUM"), QStringLiteral("REFERENCE")}),
              QStringList({QStringLiteral("DOCNUM=AD000002 REFERENCE=FB5001")}));
    EXPECT_EQ(stored("invoices", {QStringLiteral("IDINVC")}).size(), 5);
}

// Two desks, two bills posted at the same instant by two real sessions
// (lxadmin post in two processes): both are posted, each with documents of
// its own numbers.  The second bill covers an order of its own, so that the
// two postings share no record but the numbers.
TEST_F(PostTest, TwoDesksPostingAtOnceEachGetTheirOwnNumbers) {
    if (!demo.onPostgres()) GTEST_SKIP() << "on SQLite one session writes at a time: postings follow each other";
    po::OrderHeaderValues order;
    order.number = "PO1100";
    order.vendor = "SUP020";
    order.vendorName = "Pacific Trading Corp.";
    order.description = "Whisky for the second desk";
    int64_t key = 0;
    ASSERT_EQ(po::createOrder(reader()->companyLink, order, {{"WHI500", "WH1", "Single malt whisky 70cl", "V-WHI500",
                                                               "BTL", "1", "24", "16.500"}},
                              &key),
              0);
    // The second bill, entered on the screen.
    type(QStringLiteral("fecFreightNo"), QStringLiteral("FB6000"));
    type(QStringLiteral("fecFreightDesc"), QStringLiteral("Air freight, whisky"));
    type(QStringLiteral("fecFreightAmt"), QStringLiteral("300"));
    type(QStringLiteral("fecPoNumber"), QStringLiteral("PO1100"));
    if (!ctl->adsLXFBD->unpostedRevisions()) {
        ctl->adsLXFBH->fields()->Item(QStringLiteral("PONUMBER"))->setValue(QStringLiteral("PO1100"));
        ASSERT_TRUE(ctl->landedCost()->DetailInsert(QStringLiteral("PO1100")));
    }
    click(QStringLiteral("APP_Save_Button"));
    ASSERT_EQ(value(QStringLiteral("adsLXFBC"), QStringLiteral("FREIGHTNO")), QStringLiteral("FB6000")) << shown().join('\n').toStdString();
    shown();

    QProcess desks[2];
    const char* bills[2] = {"FB5001", "FB6000"};
    for (int i = 0; i < 2; ++i)
        desks[i].start(QStringLiteral(LXADMIN_PATH), {QStringLiteral("post"), QString::fromStdString(siteDir()),
                                                     QStringLiteral("DEMO"), QLatin1String(bills[i])});
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(desks[i].waitForFinished(120000)) << bills[i];
        EXPECT_EQ(desks[i].exitCode(), 0) << bills[i] << ":\n" << desks[i].readAllStandardOutput().toStdString()
                                         << desks[i].readAllStandardError().toStdString();
    }
    // One receipt per order, each with a number of its own, in either order.
    // A desk whose posting met a number the other took is made again, and
    // the numbers its first attempt claimed stay claimed on PostgreSQL:
    // numbers are distinct, not always consecutive.
    auto distinct = [](const QStringList& numbers, const QString& pattern) {
        const QRegularExpression format(QRegularExpression::anchoredPattern(pattern));
        for (const QString& n : numbers)
            if (!format.match(n).hasMatch()) return false;
        return QSet<QString>(numbers.begin(), numbers.end()).size() == numbers.size();
    };
    const QStringList numbers = stored("receipts", {QStringLiteral("RCPNUMBER")});
    QStringList orders = stored("receipts", {QStringLiteral("PONUMBER")});
    orders.sort();
    EXPECT_EQ(numbers.size(), 3);
    EXPECT_TRUE(distinct(numbers, QStringLiteral("RCPNUMBER=RC0000000[1-9]"))) << numbers.join(' ').toStdString();
    EXPECT_EQ(orders, QStringList({QStringLiteral("PONUMBER=PO1001"), QStringLiteral("PONUMBER=PO1004"),
                                   QStringLiteral("PONUMBER=PO1100")}));
    const QStringList adjustments = stored("adjustments", {QStringLiteral("DOCNUM")});
    EXPECT_EQ(adjustments.size(), 2);
    EXPECT_TRUE(distinct(adjustments, QStringLiteral("DOCNUM=AD00000[1-9]"))) << adjustments.join(' ').toStdString();
    EXPECT_EQ(stored("invoices", {QStringLiteral("IDINVC")}).filter(QStringLiteral("FB6000-FRT")).size(), 1);
}

}  // namespace

// Two desks on one company: the fixture's screen (desk B) and a second screen
// signed on with a session of its own (desk A), or another program (lxadmin
// post) for desk A.  What one desk changed meanwhile is never undone or
// overwritten by the other: the second desk's Save, Delete and Refresh refuse
// with a message that tells the clerk to recall the bill, and nothing of
// theirs is stored.  The company is the fixture's demo company, on whichever
// engine the fixture builds it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <functional>
#include <memory>

#include "filter_text.h"
#include "kestav_datasource.h"
#include "kestav_session.h"
#include "landed_cost.h"
#include "screen_fixture.h"
#include "ui_error.h"
#include "view_harness.h"

using kv::lx2000::KESTAVLX2000UICtrl;
using kv::ui::KestavSessionMgr;

namespace {

// Another desk: the freight bill screen on a sign-on of its own (so a
// company link of its own), shown offscreen beside the fixture's.
class OtherDesk {
public:
    explicit OtherDesk(const std::string& site) {
        if (kvSignOn(site.c_str(), "DEMO", "ADMIN", nullptr, &session_) != 0) {
            ADD_FAILURE() << "sign-on of the other desk failed: " << kvLastSignOnError();
            return;
        }
        ctl = std::make_unique<KESTAVLX2000UICtrl>();
        actions = kv::desk::UiActions(ctl.get());
        ctl->resize(ctl->minimumSize());
        ctl->show();
        ctl->setObjectHandle(KestavSessionMgr::makeHandle(QString::fromStdString(site), QStringLiteral("DEMO"),
                                                          QStringLiteral("ADMIN"),
                                                          KestavSessionMgr::shareSession(session_)));
        ctl->OpenUIApp();
        QApplication::processEvents();
        EXPECT_TRUE(ctl->UIAppIsOpen());
    }
    ~OtherDesk() {
        if (ctl && ctl->UIAppIsOpen()) ctl->CloseUIApp();
        ctl.reset();
        if (session_) {
            KestavSessionMgr::unshareSession(session_);
            kvSignOff(session_);
        }
    }
    OtherDesk(const OtherDesk&) = delete;
    OtherDesk& operator=(const OtherDesk&) = delete;

    void type(const QString& control, const QString& text) { actions.type(control, text); }
    void click(const QString& control) { actions.click(control); }

    std::unique_ptr<KESTAVLX2000UICtrl> ctl;
    kv::desk::UiActions actions{nullptr};

private:
    KvSession* session_ = nullptr;
};

class TwoDesksTest : public screentest::ScreenFixture {
protected:
    // Everything stored of a bill, its orders and their lines, every field,
    // one line per record in key order.
    std::vector<std::string> storedBill(const std::string& bill) {
        std::vector<std::string> out;
        const std::string filter =
            kv::ui::filter_text::equals(QStringLiteral("FREIGHTNO"), QString::fromStdString(bill)).toStdString();
        for (const char* viewId : {"LX0300", "LX0301", "LX0302"}) {
            vtest::View v(reader(), viewId);
            int16_t count = 0;
            v.op(KV_OP_FIELD_COUNT, 0, 0, &count);
            std::vector<std::string> names;
            for (int32_t pos = 1; pos <= count; ++pos) {
                char name[11] = {};
                int32_t number = 0;
                if (v.op(KV_OP_FIELD_BY_POSITION, 0, pos, name, &number) != 0) continue;
                std::string n(name, 10);
                while (!n.empty() && n.back() == ' ') n.pop_back();
                names.push_back(n);
            }
            if (v.browse(filter.c_str()) != 0) continue;
            for (int s = v.op(KV_OP_FETCH); s == 0; s = v.op(KV_OP_FETCH)) {
                std::string line = viewId;
                for (const std::string& n : names) line += " " + n + "=" + v.get(n);
                out.push_back(line);
            }
        }
        return out;
    }
    // The records of a view among those of storedBill.
    static int countOf(const std::vector<std::string>& records, const char* viewId) {
        int n = 0;
        for (const std::string& line : records) n += line.rfind(viewId, 0) == 0 ? 1 : 0;
        return n;
    }
    int count(const char* viewId, const std::string& bill) { return countOf(storedBill(bill), viewId); }
    // Adds a purchase order to the bill on a screen, typed into the orders
    // tab: its lines wait on the screen until the bill is saved.
    static void addOrder(KESTAVLX2000UICtrl* screen, kv::desk::UiActions& on, const QString& po) {
        on.type(QStringLiteral("fecPoNumber"), po);
        ASSERT_TRUE(screen->adsLXFBD->unpostedRevisions()) << po.toStdString() << " was not loaded";
    }
    // The screen's message when another desk changed what it shows, as the
    // error display lists it.
    std::string errorsShown() const { return errors.join(QLatin1Char('\n')).toStdString(); }
    std::string refusal(int number, const char* bill) {
        return (QString::number(number) + QLatin1Char(' ') +
                ctl->uiText(number).replace(QStringLiteral("%1"), QLatin1String(bill)))
            .toStdString();
    }
    // Recalls a bill afresh, dropping what the screen holds: by way of
    // another bill, answering No where the screen offers to save first.
    void recallAfresh(const QString& bill) {
        messages.answerMessage(QMessageBox::No);
        recall(QStringLiteral("FB5003"));
        if (messages.pendingAnswers() > 0) {
            messages.reset();
            messages.setScripted(true);
        }
        recall(bill);
        shown();
    }
    static constexpr int kSavedMeanwhile = 4612, kChangedMeanwhile = 4613, kPostedMeanwhile = 4614;
};

// Desk A takes PO1001 off FB5002 while desk B shows the bill on that order.
// B's Save of a new description would store the order again, with its totals
// and without its lines (posting would then receive nothing of it and still
// invoice the whole freight): it is refused, and nothing of it is stored.
TEST_F(TwoDesksTest, AnOrderDeletedOnAnotherDeskIsNotSavedBack) {
    openBill(QStringLiteral("FB5002"));
    ASSERT_EQ(value(QStringLiteral("adsLXFBH"), QStringLiteral("PONUMBER")), QStringLiteral("PO1001"));
    {
        OtherDesk a(siteDir());
        a.type(QStringLiteral("fecFreightNo"), QStringLiteral("FB5002"));
        ASSERT_EQ(a.actions.value(QStringLiteral("adsLXFBH"), QStringLiteral("PONUMBER")), QStringLiteral("PO1001"));
        messages.answerMessage(QMessageBox::Yes);
        a.click(QStringLiteral("APP_Delete_Button"));
    }
    shown();
    ASSERT_EQ(count("LX0301", "FB5002"), 1) << "desk A took PO1001 off the bill";
    const std::vector<std::string> afterA = storedBill("FB5002");

    type(QStringLiteral("fecFreightDesc"), QStringLiteral("Described on desk B"));
    readNextErrors();
    click(QStringLiteral("APP_Save_Button"));
    EXPECT_EQ(errorsShown(), refusal(kChangedMeanwhile, "FB5002"));
    EXPECT_EQ(storedBill("FB5002"), afterA);

    // Recalled, the bill is what desk A left, and saves again.
    errors.clear();
    recallAfresh(QStringLiteral("FB5002"));
    EXPECT_EQ(value(QStringLiteral("adsLXFBH"), QStringLiteral("PONUMBER")), QStringLiteral("PO1002"));
    type(QStringLiteral("fecFreightDesc"), QStringLiteral("Described on desk B"));
    click(QStringLiteral("APP_Save_Button"));
    EXPECT_EQ(errorsShown(), "");
    EXPECT_EQ(stored("LX0300", "FREIGHTNO = \"FB5002\"", "DESC"), "Described on desk B")
        << shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count("LX0301", "FB5002"), 1);
    EXPECT_EQ(count("LX0302", "FB5002"), countOf(afterA, "LX0302"));
}

// Desk A deletes the only order of FB5001, and the bill goes with it, while
// desk B shows the bill: B's Save would make the bill again from what its
// screen still holds.
TEST_F(TwoDesksTest, ABillDeletedOnAnotherDeskIsNotSavedBack) {
    openBill(QStringLiteral("FB5001"));
    {
        OtherDesk a(siteDir());
        a.type(QStringLiteral("fecFreightNo"), QStringLiteral("FB5001"));
        messages.answerMessage(QMessageBox::Yes);
        a.click(QStringLiteral("APP_Delete_Button"));
    }
    shown();
    ASSERT_EQ(storedBill("FB5001"), std::vector<std::string>{}) << "desk A deleted the bill with its last order";

    type(QStringLiteral("fecFreightAmt"), QStringLiteral("1300"));
    readNextErrors();
    click(QStringLiteral("APP_Save_Button"));
    EXPECT_EQ(errorsShown(), refusal(kChangedMeanwhile, "FB5001"));
    EXPECT_EQ(storedBill("FB5001"), std::vector<std::string>{});
}

// Desk A posts FB5001 (lxadmin post, a program of its own) while desk B shows
// it unposted.  Whatever B does then, the posted bill stays as it was posted:
// Refresh, Delete of its order and Save of another freight amount refuse,
// and so does the computation of the whole bill that every store runs.
TEST_F(TwoDesksTest, ABillPostedOnAnotherDeskIsNeverWrittenAgain) {
    openBill(QStringLiteral("FB5001"));
    ASSERT_EQ(value(QStringLiteral("adsLXFBC"), QStringLiteral("POSTED")), QStringLiteral("0"));
    lxadmin({"post", "DIR", "DEMO", "FB5001"});
    ASSERT_EQ(stored("LX0300", "FREIGHTNO = \"FB5001\"", "POSTED"), "1");
    const std::vector<std::string> posted = storedBill("FB5001");

    // Refresh refuses unsaved changes on the screen: it goes before Save's.
    const std::pair<const char*, std::function<void()>> clerk[] = {
        {"Refresh", [&] { click(QStringLiteral("cmdRefresh")); }},
        {"Delete", [&] { click(QStringLiteral("APP_Delete_Button")); }},
        {"Save",
         [&] {
             type(QStringLiteral("fecFreightAmt"), QStringLiteral("3000"));
             click(QStringLiteral("APP_Save_Button"));
         }},
    };
    for (const auto& [what, act] : clerk) {
        SCOPED_TRACE(what);
        errors.clear();
        readNextErrors();
        act();
        EXPECT_EQ(errorsShown(), refusal(kPostedMeanwhile, "FB5001"))
            << shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(storedBill("FB5001"), posted);
    }

    using kv::screen::calc::ChangedMeanwhile;
    try {
        ctl->landedCost()->RecalcFreightAndCharges();
        ADD_FAILURE() << "the computation of the whole bill wrote the posted bill";
    } catch (const ChangedMeanwhile& e) {
        EXPECT_EQ(e.kind(), ChangedMeanwhile::What::Posted);
        EXPECT_EQ(e.billNo(), QStringLiteral("FB5001"));
    }
    EXPECT_EQ(storedBill("FB5001"), posted);
}

// Two desks enter the same new bill number.  A saves first; B's Save would
// overwrite A's bill and add B's lines to A's: it is refused, and nothing of
// B's entry is stored.
TEST_F(TwoDesksTest, ANewBillSavedOnAnotherDeskMeanwhileIsNotSavedAgain) {
    OtherDesk a(siteDir());
    a.type(QStringLiteral("fecFreightNo"), QStringLiteral("FB7000"));
    type(QStringLiteral("fecFreightNo"), QStringLiteral("FB7000"));
    a.type(QStringLiteral("fecFreightAmt"), QStringLiteral("1000"));
    type(QStringLiteral("fecFreightAmt"), QStringLiteral("3000"));
    addOrder(a.ctl.get(), a.actions, QStringLiteral("PO1002"));
    addOrder(ctl.get(), actions, QStringLiteral("PO1002"));
    shown();

    a.click(QStringLiteral("APP_Save_Button"));
    ASSERT_EQ(stored("LX0300", "FREIGHTNO = \"FB7000\"", "FREIGHTAMT"), "1000.000")
        << shown().join(QLatin1Char('\n')).toStdString();
    const std::vector<std::string> savedByA = storedBill("FB7000");

    readNextErrors();
    click(QStringLiteral("APP_Save_Button"));
    EXPECT_EQ(errorsShown(), refusal(kSavedMeanwhile, "FB7000"));
    EXPECT_EQ(storedBill("FB7000"), savedByA);

    // Recalled, it is A's bill, and B's change of it saves.
    errors.clear();
    recallAfresh(QStringLiteral("FB7000"));
    EXPECT_EQ(value(QStringLiteral("adsLXFBC"), QStringLiteral("FREIGHTAMT")), QStringLiteral("1000.000"));
    type(QStringLiteral("fecFreightAmt"), QStringLiteral("3000"));
    click(QStringLiteral("APP_Save_Button"));
    EXPECT_EQ(errorsShown(), "");
    EXPECT_EQ(stored("LX0300", "FREIGHTNO = \"FB7000\"", "FREIGHTAMT"), "3000.000")
        << shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count("LX0302", "FB7000"), countOf(savedByA, "LX0302"));
}

// The same with an order: both desks add PO1002 to FB5001 and A saves first.
// B's Save would write its copy of the order over A's and add its lines
// beside A's: it is refused, and nothing of it is stored.
TEST_F(TwoDesksTest, AnOrderAddedOnAnotherDeskMeanwhileIsNotAddedAgain) {
    openBill(QStringLiteral("FB5001"));
    OtherDesk a(siteDir());
    a.type(QStringLiteral("fecFreightNo"), QStringLiteral("FB5001"));
    addOrder(a.ctl.get(), a.actions, QStringLiteral("PO1002"));
    addOrder(ctl.get(), actions, QStringLiteral("PO1002"));
    shown();
    const std::vector<std::string> before = storedBill("FB5001");

    a.click(QStringLiteral("APP_Save_Button"));
    ASSERT_EQ(count("LX0301", "FB5001"), 2) << shown().join(QLatin1Char('\n')).toStdString();
    const std::vector<std::string> savedByA = storedBill("FB5001");
    ASSERT_NE(savedByA, before);

    readNextErrors();
    click(QStringLiteral("APP_Save_Button"));
    EXPECT_EQ(errorsShown(), refusal(kChangedMeanwhile, "FB5001"));
    EXPECT_EQ(storedBill("FB5001"), savedByA);
}

}  // namespace

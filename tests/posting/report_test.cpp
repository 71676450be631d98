// The freight bill report (program LX5000): `lxadmin report --pdf` writes the
// PDF without a window and its text (pdftotext) holds the bill's figures,
// totals that add up and, once posted, the documents posting created; the
// program is registered under its ID; the preview window shows the pages.
#include <QAction>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QTimer>
#include <QToolBar>
#include <regex>

#include "demo_bills.h"
#include "program_registry.h"
#include "report_data.h"
#include "report_output.h"
#include "run_program.h"

namespace posttest {
namespace {

class Report : public PostingSite {
protected:
    // The report as text: lxadmin writes the PDF, pdftotext reads it back.
    std::string reportText(const std::string& bill, const std::string& name) {
        const fs::path pdf = root / (name + ".pdf");
        std::string out, err;
        EXPECT_EQ(lxadmin({"report", "DIR", "CO", bill, "--pdf", pdf.string()}, &out, &err), 0) << err;
        const kvtest::Ran text = kvtest::runProgram(root, {"/usr/bin/pdftotext", "-layout", pdf.string(), "-"});
        EXPECT_EQ(text.exit, 0) << "pdftotext (poppler-utils) failed: " << text.err;
        if (const char* keep = std::getenv("KV_UI_ARTIFACTS")) {
            fs::create_directories(keep);
            fs::copy_file(pdf, fs::path(keep) / (name + ".pdf"), fs::copy_options::overwrite_existing);
        }
        return text.out;
    }
};

void expectAll(const std::string& text, const std::vector<std::string>& parts) {
    for (const std::string& p : parts) EXPECT_NE(text.find(p), std::string::npos) << "missing \"" << p << "\"\n" << text;
}

TEST_F(Report, PdfHoldsTheBillsFiguresAndTotals) {
    storeBill(billA());
    const std::string text = reportText("FB-A", "report-unposted");
    expectAll(text, {"Freight Bill FB-A", "Sea freight from Rotterdam", "Not posted",
                     // charges, their vendors and the total of the charges
                     "Oceanic Freight Forwarders", "Harbor Customs Brokerage", "Swift Delivery Co.", "130.000",
                     "121.100", "19.903", "305.735", "7.500", "609.238",
                     // each order's landed cost and the bill's, adding up
                     "PO1001", "PO1002", "6483.085", "1717.033", "8200.118", "7590.880",
                     // every landed-cost figure of a line
                     "ESP100", "256.375", "461.475", "2563.750",
                     // the wine per bottle: 60 at 8.064, new cost 8.439, price 12.659
                     "WIN400", "60.0000", "8.064", "8.439", "12.659", "483.840",
                     "Landed cost of each order by component"});
    EXPECT_EQ(text.find("Documents created by posting"), std::string::npos);
    // The old price (kept with 6 decimals) beside the new one with its decimals.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(ESP100 .* 256\.375\s+0\.000\s+461\.475 )"))) << text;
    EXPECT_EQ(text.find(".000000"), std::string::npos) << text;
}

TEST_F(Report, PostedBillListsTheDocumentsPostingCreated) {
    storeBill(billA());
    std::string out, err;
    ASSERT_EQ(lxadmin({"post", "DIR", "CO", "FB-A"}, &out, &err), 0) << err;
    const std::string text = reportText("FB-A", "report-posted");
    expectAll(text, {"Posted", "Documents created by posting", "FB-A-FRT", "FB-A-DTY", "FB-A-INS", "FB-A-EXC",
                     "FB-A-WRF", "FB-A-DEL", "FB-A-MSC", "Cost adjustment", "Receipt"});
    const std::vector<FieldRecord> receipts = records("PO0700", "PONUMBER = \"PO1001\"");
    ASSERT_EQ(receipts.size(), 1u);
    expectAll(text, {receipts[0].text("RCPNUMBER").toStdString()});
}

TEST_F(Report, UnknownBillIsRefused) {
    std::string out, err;
    EXPECT_EQ(lxadmin({"report", "DIR", "CO", "NOSUCH", "--pdf", (root / "x.pdf").string()}, &out, &err), 1);
    EXPECT_EQ(err, "lxadmin: Freight bill NOSUCH does not exist.\n");
}

TEST_F(Report, RegisteredAsProgramLX5000) {
    const kv::ui::UiLaunch launch = kv::ui::programs::resolve(QStringLiteral("LX5000"), QStringLiteral("FREIGHTNO=FB-A\n"));
    EXPECT_TRUE(launch.library.endsWith(QStringLiteral("libkestavlxreport.so"))) << launch.library.toStdString();
}

// The preview window: the pages with Print and Save as PDF (a picture of it
// goes to the test artifacts).
TEST_F(Report, PreviewOffersPrintAndSaveAsPdf) {
    storeBill(billA());
    kv::lx::report::ReportData data;
    ASSERT_TRUE(kv::lx::report::readReport(*link, QStringLiteral("FB-A"), data));
    bool seen = false;
    QTimer::singleShot(300, [&seen] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(w);
            if (!dialog) continue;
            seen = dialog->findChild<QAction*>(QStringLiteral("actSaveAsPdf")) != nullptr;
            dialog->resize(1200, 800);
            const QString dir = qEnvironmentVariableIsEmpty("KV_UI_ARTIFACTS") ? QStringLiteral("/tmp")
                                                                               : qEnvironmentVariable("KV_UI_ARTIFACTS");
            dialog->grab().save(dir + QStringLiteral("/report-preview.png"));
            dialog->reject();
        }
    });
    kv::lx::report::showReportPreview(data, nullptr, QDate(2026, 12, 13));
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace posttest

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Export of the bill view to CSV and import back through the view: changed
// and new records arrive, a record the view refuses is reported with its
// line and writes nothing; and the CSV format itself.
#include <QFile>
#include <QTemporaryDir>

#include "csv.h"
#include "import_export.h"
#include "ui_fixture.h"

namespace {

using namespace kv::ui;
using uitest::UiFixture;

// FB1's description holds a comma and quotes, so the export has to quote it and the import has to
// read it back.
class ImportExportTest : public UiFixture {
protected:
    void SetUp() override {
        activateBills();
        addBill("FB1", "Ocean, \"fast\"");
        addBill("FB2", "Air");
    }
    QString read(const QString& path) {
        QFile f(path);
        // EXPECT rather than ASSERT: a failed open returns empty text and the comparison then
        // reports the difference.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }
    void write(const QString& path, const QString& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    // Opens a fresh LX0300 view, sets the key and reads. It returns "<missing>" when no record has
    // that key, otherwise the field's value as text.
    QString stored(const QString& no, const char* field) {
        std::unique_ptr<KestavView> v(link->OpenView(QStringLiteral("LX0300")));
        v->fields()->Item(QStringLiteral("FREIGHTNO"))->setValue(no);
        if (!v->Read()) return QStringLiteral("<missing>");
        return v->fields()->Item(QString::fromLatin1(field))->value().toString();
    }
    QTemporaryDir dir;
    // Built on the fixture's session and that session's company link.
    KestavImportExport component{site.session(), site.session()->companyLink};
};

TEST_F(ImportExportTest, ExportsAndImportsBackThroughTheView) {
    const QString path = dir.filePath(QStringLiteral("bills.csv"));
    // Export returns the number of records written, here 2. The field list sets the column order
    // of the header.
    EXPECT_EQ(2, component.Export(QStringLiteral("LX0300"), path, {QStringLiteral("FREIGHTNO"), QStringLiteral("DESC"), QStringLiteral("DISTTYPE"), QStringLiteral("FREIGHTAMT")}));
    // Records end in CRLF, embedded quotes are doubled inside a quoted field, and amounts are
    // written with three decimals.
    EXPECT_EQ(QStringLiteral("FREIGHTNO,DESC,DISTTYPE,FREIGHTAMT\r\n"
                             "FB1,\"Ocean, \"\"fast\"\"\",0,0.000\r\n"
                             "FB2,Air,0,0.000\r\n"),
              read(path));

    write(path, QStringLiteral("FREIGHTNO,DESC,DISTTYPE,FREIGHTAMT\r\n"
                               "FB1,\"Ocean, \"\"fast\"\"\",1,10.250\r\n"
                               "FB3,New bill,0,5\r\n"
                               "FB4,Refused,7,1\r\n"
                               "FB2,Air only,0,0.000\r\n"));
    const ImportReport r = component.importFile(QStringLiteral("LX0300"), path);
    EXPECT_EQ(1, r.inserted);
    // FB1 and FB2 are updated and FB3 inserted. FB2 comes after the refused line, so one refusal
    // does not stop the rest of the file.
    EXPECT_EQ(2, r.updated);
    ASSERT_EQ(1, r.problems.size());
    EXPECT_EQ(4, r.problems[0].line);
    EXPECT_EQ(QStringLiteral("FB4"), r.problems[0].key);
    EXPECT_FALSE(r.problems[0].message.isEmpty());
    // The report text names each problem by line number and key.
    EXPECT_TRUE(r.text().contains(QStringLiteral("Line 4 (FB4)"))) << r.text().toStdString();

    EXPECT_EQ(QStringLiteral("10.250"), stored(QStringLiteral("FB1"), "FREIGHTAMT"));
    EXPECT_EQ(QStringLiteral("1"), stored(QStringLiteral("FB1"), "DISTTYPE"));
    EXPECT_EQ(QStringLiteral("New bill"), stored(QStringLiteral("FB3"), "DESC"));
    // The "5" in the file reads back as "5.000" from the view.
    EXPECT_EQ(QStringLiteral("5.000"), stored(QStringLiteral("FB3"), "FREIGHTAMT"));
    EXPECT_EQ(QStringLiteral("Air only"), stored(QStringLiteral("FB2"), "DESC"));
    EXPECT_EQ(QStringLiteral("<missing>"), stored(QStringLiteral("FB4"), "DESC")) << "a refused record writes nothing";
}

TEST_F(ImportExportTest, RefusesFilesThatAreNoExportOfTheView) {
    const QString path = dir.filePath(QStringLiteral("other.csv"));
    // A header naming a field the view lacks. The whole file is refused with a UiError naming that
    // field, and FB9 is not written.
    write(path, QStringLiteral("FREIGHTNO,NOSUCHFIELD\r\nFB9,x\r\n"));
    try {
        component.importFile(QStringLiteral("LX0300"), path);
        FAIL();
    } catch (const UiError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("NOSUCHFIELD"))) << e.description().toStdString();
    }
    // A missing import file and a folder given as the export target both throw UiError.
    EXPECT_THROW(component.importFile(QStringLiteral("LX0300"), dir.filePath(QStringLiteral("absent.csv"))), UiError);
    EXPECT_THROW(component.Export(QStringLiteral("LX0300"), dir.path()), UiError) << "a folder is not a file";
    EXPECT_EQ(QStringLiteral("<missing>"), stored(QStringLiteral("FB9"), "DESC"));
}

TEST(Csv, QuotesWhatNeedsQuotingAndParsesItBack) {
    // Covers a comma, a quote, a line break and an empty field. Only those needing it are quoted,
    // and the empty last field leaves a bare trailing comma before CRLF.
    const QStringList fields{"plain", "with, comma", "with \"quote\"", "two\nlines", ""};
    const QString text = csv::formatRecord(fields) + csv::formatRecord({"next"});
    EXPECT_EQ(QStringLiteral("plain,\"with, comma\",\"with \"\"quote\"\"\",\"two\nlines\",\r\nnext\r\n"), text);
    QList<QStringList> records;
    QList<int> lines;
    QString why;
    ASSERT_TRUE(csv::parse(text, records, lines, why));
    ASSERT_EQ(2, records.size());
    EXPECT_EQ(fields, records[0]);
    EXPECT_EQ((QList<int>{1, 3}), lines) << "the second record starts after the quoted line break";
    EXPECT_FALSE(csv::parse(QStringLiteral("a,\"open\nb\n"), records, lines, why));
    EXPECT_TRUE(why.contains(QStringLiteral("line 1")));
}

}  // namespace

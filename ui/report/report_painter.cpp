// Painting the freight bill report (see report_painter.h).  The page is laid
// out in a fixed logical size (A4 landscape at 96 units per inch) mapped onto
// the device, so that a printer, the preview and a PDF get the same pages.
#include "report_painter.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <algorithm>
#include <vector>

#include "landed_cost_chart.h"

namespace kv::lx::report {

namespace {

// A4 landscape minus 10 mm margins is 277 × 190 mm; at 96 units per inch, 277 / 25.4 × 96 ≈ 1047
// and 190 / 25.4 × 96 ≈ 718. startPage maps this window onto every device.
constexpr double kWidth = 1047;   // the printable area of A4 landscape with 10 mm margins,
constexpr double kHeight = 718;   // in units of 1/96 inch
// The height of every table row and header row, in the same logical units.
constexpr double kRow = 15;

struct Column {
    const char* title;
    double width;
    bool number;  // right-aligned
};

// A downward cursor y_ over the pages. The constructor paints the first page head, so the painter
// must already be active. The destructor paints the last footer, so a Pages must be destroyed
// before painter.end(). need() breaks the page, painting the footer, then calling newPage, then
// painting the next head.
class Pages {
public:
    Pages(QPainter& painter, QPagedPaintDevice& device, const ReportData& data, const QDate& printed)
        : p_(painter), device_(device), data_(data), printed_(printed) {
        startPage();
    }
    ~Pages() { footer(); }

    double y() const { return y_; }
    void skip(double h) { y_ += h; }
    // Starts a new page unless h more units fit on this one.
    void need(double h) {
        // The bottom 24 units are kept for the footer, so content may reach 694. For example, y_ =
        // 680 and h = 15 gives 695, which forces a break.
        if (y_ + h <= kHeight - 24) return;
        footer();
        device_.newPage();
        startPage();
    }
    void heading(const QString& text) {
        // Three rows are required so that a heading is not left at a page foot without its table.
        need(kRow * 3);
        y_ += 8;
        font(12, true);
        p_.drawText(QRectF(0, y_, kWidth, 18), Qt::AlignLeft | Qt::AlignVCenter, text);
        y_ += 20;
    }
    void table(const std::vector<Column>& cols, const QList<QStringList>& rows, const QList<int>& boldRows = {}) {
        // Room for the header and at least one row, so a header never ends a page alone.
        need(kRow * 2);
        header(cols);
        for (int r = 0; r < rows.size(); ++r) {
            // This is the same test as in need(); when a row no longer fits, the table continues
            // on a new page under a repeated header.
            if (y_ + kRow > kHeight - 24) {
                // y_ is never negative, so y_ + kHeight always exceeds kHeight - 24 and the break
                // always happens.
                need(kHeight);  // forces the break
                header(cols);
            }
            row(cols, rows[r], boldRows.contains(r));
        }
        y_ += 6;
    }
    void font(int pixels, bool bold) {
        // The painter keeps the last font set, so every drawing step sets its own font rather than
        // relying on an earlier one.
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(pixels);
        f.setBold(bold);
        p_.setFont(f);
    }
    QPainter& painter() { return p_; }

private:
    void header(const std::vector<Column>& cols) {
        font(9, true);
        double width = 0;
        for (const Column& c : cols) width += c.width;
        // The header's shaded band spans only the columns' summed width, not the full page width.
        p_.fillRect(QRectF(0, y_, width, kRow), QColor(0xe8, 0xec, 0xf2));
        double x = 0;
        for (const Column& c : cols) {
            // Each cell is inset 3 units on both sides; number columns align right and all others
            // align left.
            p_.drawText(QRectF(x + 3, y_, c.width - 6, kRow), (c.number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                        QLatin1String(c.title));
            x += c.width;
        }
        y_ += kRow;
    }
    void row(const std::vector<Column>& cols, const QStringList& values, bool bold) {
        font(9, bold);
        double x = 0;
        for (size_t i = 0; i < cols.size(); ++i) {
            p_.drawText(QRectF(x + 3, y_, cols[i].width - 6, kRow),
                        (cols[i].number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, values.value(int(i)));
            x += cols[i].width;
        }
        p_.setPen(QPen(QColor(0xdd, 0xdd, 0xdd), 0.5));
        // A thin grey rule at the row's bottom edge, as wide as the columns; the pen is then reset
        // to black for later lines.
        p_.drawLine(QPointF(0, y_ + kRow), QPointF(x, y_ + kRow));
        p_.setPen(Qt::black);
        y_ += kRow;
    }
    void startPage() {
        ++page_;
        // Setting the window at each page start keeps all drawing in kWidth × kHeight units
        // whatever the device's resolution.
        p_.setWindow(0, 0, int(kWidth), int(kHeight));
        font(10, true);
        const QString bill = QStringLiteral("Freight bill %1 - %2").arg(data_.bill.number(), data_.bill.header.text("DESC"));
        p_.drawText(QRectF(0, 0, kWidth * 0.7, 16), Qt::AlignLeft | Qt::AlignVCenter, bill);
        font(9, false);
        p_.drawText(QRectF(kWidth * 0.5, 0, kWidth * 0.5, 16), Qt::AlignRight | Qt::AlignVCenter, data_.companyName);
        p_.drawLine(QPointF(0, 18), QPointF(kWidth, 18));
        // Content begins at 26, below the head's rule at 18.
        y_ = 26;
    }
    void footer() {
        font(8, false);
        p_.drawLine(QPointF(0, kHeight - 16), QPointF(kWidth, kHeight - 16));
        p_.drawText(QRectF(0, kHeight - 14, kWidth / 2, 14), Qt::AlignLeft | Qt::AlignVCenter,
                    QStringLiteral("Freight bill report LX5000, printed %1").arg(printed_.toString(Qt::ISODate)));
        p_.drawText(QRectF(kWidth / 2, kHeight - 14, kWidth / 2, 14), Qt::AlignRight | Qt::AlignVCenter,
                    QStringLiteral("Page %1").arg(page_));
    }

    QPainter& p_;
    QPagedPaintDevice& device_;
    const ReportData& data_;
    QDate printed_;
    double y_ = 0;
    int page_ = 0;
};

// Cells follow c.value in order, then the total, each with 3 decimals; this order must match the
// component columns of the tables that use them.
QStringList componentCells(const Components& c) {
    QStringList cells;
    for (const ExactAmount& v : c.value) cells << v.text(3);
    cells << c.total().text(3);
    return cells;
}

void summaryPage(Pages& pages, const ReportData& d) {
    const FieldRecord& h = d.bill.header;
    // Only DISTTYPE 1 is treated as by weight; any other value, including 0, selects volume.
    const bool byWeight = h.number("DISTTYPE") == 1;
    pages.font(16, true);
    pages.painter().drawText(QRectF(0, pages.y(), kWidth, 24), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("Freight Bill %1").arg(d.bill.number()));
    pages.skip(30);
    const std::vector<Column> info = {{"Description", 260, false}, {"Date", 90, false}, {"Spread by", 90, false},
                                      {byWeight ? "Total weight" : "Total volume", 110, true},
                                      {"Currency", 70, false}, {"Status", 110, false}};
    pages.table(info, {{h.text("DESC"), h.date("FREIGHTDT").toString(Qt::ISODate), byWeight ? QStringLiteral("Weight") : QStringLiteral("Volume"),
                        byWeight ? h.text("TOTWGT") : h.text("TOTVOL"), d.homeCurrency,
                        d.bill.posted() ? QStringLiteral("Posted") : QStringLiteral("Not posted")}});

    pages.heading(QStringLiteral("Charges and their vendors"));
    QList<QStringList> charges;
    ExactAmount total;
    for (const ChargeRow& c : d.charges) {
        charges << QStringList{c.name, c.vendor, c.vendorName, c.amount.text(3), c.document};
        total += c.amount;
    }
    // The total row is appended last, so passing its index size() - 1 as boldRows sets it in bold.
    charges << QStringList{QStringLiteral("Total charges"), QString(), QString(), total.text(3), QString()};
    pages.table({{"Charge", 110, false}, {"Vendor", 90, false}, {"Vendor name", 250, false}, {"Amount", 100, true},
                 {"Invoice", 140, false}},
                charges, {int(charges.size()) - 1});

    pages.heading(QStringLiteral("Purchase orders: landed cost by component"));
    QList<QStringList> orders;
    QStringList labels;
    // d.bill.orders and d.orderTotals are indexed in parallel, so orderTotals needs an entry for
    // every order.
    for (int i = 0; i < d.bill.orders.size(); ++i) {
        const FieldRecord& o = d.bill.orders[i].record;
        orders << (QStringList{o.text("PONUMBER"), o.date("PODATE").toString(Qt::ISODate), o.text("POVENDNAME")} +
                   componentCells(d.orderTotals[i]));
        // The chart's labels use the same order numbers, in the same order as d.orderTotals.
        labels << o.text("PONUMBER");
    }
    orders << (QStringList{QStringLiteral("Bill total"), QString(), QString()} + componentCells(d.billTotal));
    pages.table({{"Order", 80, false}, {"Date", 75, false}, {"Vendor", 190, false}, {"Cost", 90, true},
                 {"Freight", 80, true}, {"Charges", 80, true}, {"Duty", 80, true}, {"Insurance", 80, true},
                 {"Excise", 80, true}, {"Landed cost", 100, true}},
                orders, {int(orders.size()) - 1});

    // The chart reserves 230 units, breaking the page first if needed; it is drawn 4 units below y
    // with 8 units less height, leaving a small gap around it.
    const double chartHeight = 230;
    pages.need(chartHeight);
    paintLandedCostChart(pages.painter(), QRectF(0, pages.y() + 4, 620, chartHeight - 8),
                         QStringLiteral("Landed cost of each order by component"), labels, d.orderTotals);
    pages.skip(chartHeight);
}

// A line's old and new price side by side with the same decimals: the new
// price's, or more where the old price (kept with 6) has more that are not
// zero; no digit is dropped, only zeros are added or left off.
QPair<QString, QString> pricesAlike(const QString& oldPrice, const QString& newPrice) {
    // Counts the characters after the first '.', or 0 when there is none.
    auto decimals = [](const QString& t) { return t.contains(QLatin1Char('.')) ? int(t.size() - t.indexOf(QLatin1Char('.')) - 1) : 0; };
    QString trimmed = oldPrice;
    const int want = decimals(newPrice);
    while (decimals(trimmed) > want && trimmed.endsWith(QLatin1Char('0'))) trimmed.chop(1);
    // For example, "10.000000" with "10" trims to "10." and then to "10", giving ("10", "10").
    if (trimmed.endsWith(QLatin1Char('.'))) trimmed.chop(1);
    const int places = std::max(decimals(trimmed), want);
    auto padded = [&](QString t) {
        // A value without a point gets one when places > 0. For example, new "7" against old
        // "7.250000" becomes "7.00".
        if (places > 0 && !t.contains(QLatin1Char('.'))) t += QLatin1Char('.');
        return t + QString(places - decimals(t), QLatin1Char('0'));
    };
    return {padded(trimmed), padded(newPrice)};
}

void linePages(Pages& pages, const ReportData& d) {
    const std::vector<Column> cols = {
        {"Line", 36, false},      {"Item", 74, false},    {"Qty", 62, true},      {"Unit", 44, false},
        {"Unit cost", 70, true},  {"Ext. cost", 78, true}, {"Freight", 70, true},  {"Charges", 66, true},
        {"Duty", 66, true},       {"Insurance", 70, true}, {"Excise", 66, true},   {"New cost", 70, true},
        {"Old price", 76, true},  {"New price", 70, true}, {"Landed", 79, true}};
    // Each order gets its own heading and table; its total row comes from d.orderTotals[i], not
    // from summing the rows above it.
    for (int i = 0; i < d.bill.orders.size(); ++i) {
        const auto& order = d.bill.orders[i];
        const QString vendor = order.record.text("POVENDNAME");
        pages.heading(QStringLiteral("Lines of purchase order %1").arg(order.number()) +
                      (vendor.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(vendor)));
        QList<QStringList> rows;
        for (const FieldRecord& l : order.lines) {
            const Components c = lineComponents(l);
            const auto [oldPrice, newPrice] = pricesAlike(l.text("OLDSPRICE"), l.text("BASEPRICE"));
            rows << QStringList{l.text("LINENO"),       l.text("ITEMNO"),    l.text("SQTY"),       l.text("STOCKUNIT"),
                                l.text("COST"),         c.value[Cost].text(3), c.value[Freight].text(3),
                                c.value[Charges].text(3), c.value[Duty].text(3), c.value[Insurance].text(3),
                                c.value[Excise].text(3), l.text("NEWCOST"),   oldPrice,             newPrice,
                                c.total().text(3)};
        }
        const Components& t = d.orderTotals[i];
        // The total row puts the order number in the Item column beside "Total".
        rows << QStringList{QStringLiteral("Total"), order.number(), QString(), QString(), QString(),
                            t.value[Cost].text(3), t.value[Freight].text(3), t.value[Charges].text(3),
                            t.value[Duty].text(3), t.value[Insurance].text(3), t.value[Excise].text(3), QString(),
                            QString(), QString(), t.total().text(3)};
        pages.table(cols, rows, {int(rows.size()) - 1});
    }
    const Components& t = d.billTotal;
    // The bill total is a one-row table of its own, with a repeated header and its single row in
    // bold.
    pages.table(cols, {QStringList{QStringLiteral("Bill"), QStringLiteral("total"), QString(), QString(), QString(),
                                   t.value[Cost].text(3), t.value[Freight].text(3), t.value[Charges].text(3),
                                   t.value[Duty].text(3), t.value[Insurance].text(3), t.value[Excise].text(3),
                                   QString(), QString(), QString(), t.total().text(3)}},
                {0});
}

void documentsPage(Pages& pages, const ReportData& d) {
    // Unposted bills get no documents section. A posted bill with no documents still prints the
    // heading and an empty table header.
    if (!d.bill.posted()) return;
    pages.heading(QStringLiteral("Documents created by posting"));
    QList<QStringList> rows;
    for (const DocumentRow& r : d.documents) rows << QStringList{r.kind, r.number, r.detail};
    pages.table({{"Document", 140, false}, {"Number", 140, false}, {"Details", 500, false}}, rows);
}

}  // namespace

void paintReport(const ReportData& data, QPagedPaintDevice& device, const QDate& printed) {
    // The layout is set before the QPainter begins on the device, so the first page already has
    // it.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Millimeter));
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    {
        // The inner scope destroys pages, which paints the last footer, before painter.end().
        Pages pages(painter, device, data, printed);
        summaryPage(pages, data);
        // need(kHeight) can never fit, so this always starts a new page.
        pages.need(kHeight);  // the lines start on a page of their own
        linePages(pages, data);
        documentsPage(pages, data);
    }
    painter.end();
}

}  // namespace kv::lx::report

// The freight bill entry screen: its controls, data sources and views, and
// the callouts the shell runs while it opens and closes (see control.h).
#include "control.h"

#include <QGroupBox>
#include <QTableView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>

#include "control_props.h"
#include "help_contexts.h"
#include "kestav_datasource.h"
#include "kestav_dblink.h"
#include "kestav_field_edit.h"
#include "kestav_session.h"
#include "kestav_view.h"
#include "filter_text.h"
#include "kestav_fields.h"
#include "kestav_view_list.h"
#include "substitute_args.h"
#include "view_finder.h"

namespace kv::lx2000 {

using kv::tmpl::ItemResizeInfo;
using kv::tmpl::KESTAVControl;
using kv::ui::UiError;

namespace {

// Design size of the screen in pixels, menu bar included (the minimum size;
// 15 twips per pixel: 15000 x 9900 twips, as the UI library's design size
// says).  It fits a window of 1024 x 700 with its frame; the grid scrolls
// what it cannot show.
constexpr int kDesignWidth = 1000;
// buildControls derives the bottom layout from this height: the button row sits at kDesignHeight -
// 40, which is 620, and the tab control fills from its top down to 8 pixels above that row, so
// changing the height moves the buttons and stretches or shrinks the tab and its grid.
constexpr int kDesignHeight = 660;

// Handed to the KestavUiShell base in the constructor; its first string is the same text the
// constructor then sets as the widget's object name.
const kv::tmpl::ShellIdentity kIdentity{QStringLiteral("KESTAVLX2000UICtrl"), QStringLiteral("LX"),
                                        QStringLiteral("55A"), QStringLiteral("LX2000"), QStringLiteral("Veltran"),
                                        QStringLiteral("KestavLX2000")};

// Views opened beside the data sources, in opening order.
const QStringList kLookupViews = {QStringLiteral("PO0630"), QStringLiteral("PO0620"), QStringLiteral("LX0200"),
                                  QStringLiteral("IC0750"), QStringLiteral("LX0303"), QStringLiteral("IC0480"),
                                  QStringLiteral("AP0015"), QStringLiteral("IC0310")};
// Opened after kLookupViews, in this order, by activateDataSources. The LX entries land in
// moduleViews_ through openView; every other entry goes to views_ and is also named in
// kReleaseOrder.
const QStringList kPostingViews = {
    QStringLiteral("PO0700"), QStringLiteral("PO0710"), QStringLiteral("PO0695"), QStringLiteral("PO0718"),
    QStringLiteral("PO0714"), QStringLiteral("PO0699"), QStringLiteral("PO0705"), QStringLiteral("PO0703"),
    QStringLiteral("PO0696"), QStringLiteral("PO0717"), QStringLiteral("PO0721"), QStringLiteral("PO0719"),
    QStringLiteral("AP0020"), QStringLiteral("AP0021"), QStringLiteral("AP0022"), QStringLiteral("AP0023"),
    QStringLiteral("AP0402"), QStringLiteral("AP0401"), QStringLiteral("LX0300"), QStringLiteral("LX0301"),
    QStringLiteral("LX0302"), QStringLiteral("IC0120"), QStringLiteral("IC0110"), QStringLiteral("IC0125"),
    QStringLiteral("IC0115"), QStringLiteral("IC0290")};
// The calculations' own instances of LX0301 and LX0302 (see activateDataSources).
const QString kStoredOrders = QStringLiteral("LX0301/stored"), kStoredLines = QStringLiteral("LX0302/stored");
// The module's own views: kept apart from the data sources' instances.
const QStringList kModuleViews = {QStringLiteral("LX0200"), QStringLiteral("LX0303"), QStringLiteral("LX0300"),
                                  QStringLiteral("LX0301"), QStringLiteral("LX0302")};
// Released on closing, in this order.
const QStringList kReleaseOrder = {
    QStringLiteral("AP0020"), QStringLiteral("AP0021"), QStringLiteral("AP0023"), QStringLiteral("AP0022"),
    QStringLiteral("AP0402"), QStringLiteral("AP0401"), QStringLiteral("AP0015"), QStringLiteral("IC0120"),
    QStringLiteral("IC0110"), QStringLiteral("IC0125"), QStringLiteral("IC0115"), QStringLiteral("IC0290"),
    QStringLiteral("IC0310"), QStringLiteral("IC0480"), QStringLiteral("IC0750"), QStringLiteral("PO0620"),
    QStringLiteral("PO0630"), QStringLiteral("PO0695"), QStringLiteral("PO0696"), QStringLiteral("PO0699"),
    QStringLiteral("PO0700"), QStringLiteral("PO0703"), QStringLiteral("PO0710"), QStringLiteral("PO0717"),
    QStringLiteral("PO0705"), QStringLiteral("PO0714"), QStringLiteral("PO0719"), QStringLiteral("PO0718"),
    QStringLiteral("PO0721")};

// How the views are composed: the view, then its partners by slot ("" an empty slot).
struct Composition {
    // The id of the view whose Compose call this entry makes.
    const char* view;
    // Partners by slot position: an empty string becomes a null pointer in that slot, so a
    // partner's slot stays fixed by its place in the list.
    std::initializer_list<const char*> with;
};
// Applied by activateDataSources only after both view lists are open, because view() gives a null
// pointer for an id not yet opened and Compose is called on the result. For example, IC0110 puts
// IC0120 in slot 0, six empty slots, then IC0115 in slot 7. The three LX entries pair the same
// views that the data sources' compose ids name in buildControls.
const Composition kCompositions[] = {
    {"IC0120", {"IC0110", "IC0125"}},
    {"IC0110", {"IC0120", "", "", "", "", "", "", "IC0115"}},
    {"IC0125", {"IC0120"}},
    {"IC0115", {"IC0110"}},
    {"PO0700", {"PO0695", "PO0710", "PO0718", "PO0714", "PO0699", "PO0705", "PO0703", "PO0696"}},
    {"PO0710", {"PO0700", "PO0695", "PO0699", "", "", "PO0717"}},
    {"PO0695", {"PO0700", "PO0710"}},
    {"PO0718", {"PO0700", "PO0714", "PO0699", "PO0721"}},
    {"PO0714", {"PO0718", "PO0699", "PO0700", "", "", "PO0719", "PO0696"}},
    {"PO0699", {"PO0700", "PO0695", "PO0710", "PO0714", "PO0718", "PO0705", "PO0696"}},
    {"PO0705", {"PO0700", "PO0699"}},
    {"PO0703", {"PO0700"}},
    {"PO0696", {"PO0714", "PO0718", "PO0700", "PO0699", ""}},
    {"PO0717", {"PO0710"}},
    {"PO0721", {"PO0718"}},
    {"PO0719", {"PO0714"}},
    {"AP0020", {"AP0021"}},
    {"AP0021", {"AP0020", "AP0022", "AP0023", "AP0402"}},
    {"AP0022", {"AP0021", "AP0020", "AP0401"}},
    {"AP0023", {"AP0021"}},
    {"AP0402", {"AP0021"}},
    {"AP0401", {"AP0022"}},
    {"LX0300", {"LX0301"}},
    {"LX0301", {"LX0300", "LX0302"}},
    {"LX0302", {"LX0301"}},
};

// The filter given to the order number finder in initAppCtlsCallout; only records matching all
// three conditions are offered.
const QString kOpenOrdersFilter =
    QStringLiteral("(ISCOMPLETE = \"0\" And (PORTYPE = \"1\" Or PORTYPE = \"4\") And ONHOLD = \"0\")");
// Applied to AP0020 through Browse in activateDataSources, right after the compositions.
const QString kOpenBatchesFilter = QStringLiteral("((BTCHSTTS = 1) OR (BTCHSTTS = 7))");

// Builds the QVariantList form that the finders' field id properties take, one int per entry and
// in the given order.
QVariantList ids(std::initializer_list<int> list) {
    QVariantList out;
    for (int v : list) out.append(v);
    return out;
}

// The field edit control's caption label is its first label.
void setCaptionWidth(KestavFieldEditControl* f, int width) {
    // Only direct children are searched and the first QLabel found is taken; a control with no
    // such label is left unchanged.
    if (auto* caption = f->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        caption->setMinimumWidth(0);
        caption->setFixedWidth(width);
        // A width of 0 hides the caption. The summary fields use this because their captions are
        // separate labels placed to their left.
        caption->setVisible(width > 0);
    }
}

}  // namespace

// Each entry holds its column number, its field, the design caption, whether the cell is editable,
// and the text number localResCallout loads. Each number equals the entry's position. Handlers and
// priceDecimals address cells by these numbers: 1 is the item, 33 the price list, and 34 and 36
// the selling prices.
const KESTAVLX2000UICtrl::GridColumn KESTAVLX2000UICtrl::kGridColumns[37] = {
    {0, "LINENO", "xxLineno", false, 4251},
    {1, "ITEMNO", "xxItem No.", false, 4252},
    {2, "ITEMDESC", "xxItem Description", false, 4253},
    {3, "DEFPLIST", "xxUpdate Default Pricelist only", false, 4283},
    {4, "VENDITEMNO", "xxVendor Part No.", false, 4254},
    {5, "COMPLETION", "xxComplete Line", false, 4255},
    {6, "QTY", "xxQuantity", true, 4256},
    {7, "ORDERUNIT", "xxOrder UOM", false, 4257},
    {8, "COST", "xxUnit Cost (Functional Currency)", false, 4258},
    {9, "FGNCOST", "xxUnit Cost (Source Currency)", false, 4259},
    {10, "SQTY", "xxStock Quantity", false, 4260},
    {11, "STOCKUNIT", "xxStock UOM", false, 4261},
    {12, "VOLUME", "xxVolume", false, 4262},
    {13, "TOTALVOL", "xxTotal Volume", false, 4263},
    {14, "WEIGHT", "xxWeight", false, 4264},
    {15, "TOTALWGT", "xxTotal Weight", false, 4265},
    {16, "APPLYDUTY", "xxApply Duty %", false, 4266},
    {17, "DUTY", "xxDuty %", true, 4267},
    {18, "DUTYAMT", "xxDuty Amount", true, 4268},
    {19, "TOTALDUTY", "xxTotal Duty", false, 4269},
    {20, "APPLYINSUR", "xxApply Insur", false, 4284},
    {21, "INSUR", "xxInsur", false, 4285},
    {22, "INSURAMT", "xxInsur Amount", false, 4286},
    {23, "TOTALINSUR", "xxTotal Insur", false, 4287},
    {24, "APPLYETAX", "xxApply Excise", false, 4270},
    {25, "EXCISE", "xxExcise", true, 4271},
    {26, "EXCISEAMT", "xxExcise Amount", true, 4272},
    {27, "TOTALETAX", "xxTotal Excise Amount", false, 4273},
    {28, "FREIGHT", "xxFreight Amount", false, 4274},
    {29, "TOTALFRGHT", "xxTotal Freight", false, 4275},
    {30, "ADDCST", "xxAdditional Cost", false, 4276},
    {31, "ADDEXTNCST", "xxAdditional Extended Cost", false, 4277},
    {32, "NEWCOST", "xxNew Cost", false, 4278},
    {33, "PRICELIST", "xxPrice List", false, 4279},
    {34, "OLDSPRICE", "xxSelling Price", false, 4280},
    {35, "MARKUP", "xxMarkup", true, 4281},
    {36, "BASEPRICE", "New Selling Price", true, 4282},
};

// The grid's columns on the screen: line, item, description and quantity,
// then the landed cost (freight, charges, duty, insurance, excise of the
// line, its new unit cost and new selling price), then the rest in order.
const QList<int> KESTAVLX2000UICtrl::kLandedFirst = {0, 1, 2, 6, 29, 31, 19, 23, 27, 32, 36};

// Selling prices are in their price list's currency (the line's exchange
// rate brought them there): they show that currency's decimals; a line
// without a price list, the home currency's.  Other columns show their field's.
int KESTAVLX2000UICtrl::priceDecimals(int row, int column) {
    // Only OLDSPRICE (34) and NEWSELLING price BASEPRICE (36) take a currency's decimals. The
    // answer -1 leaves any other column to its field's own decimals.
    if (column != 34 && column != 36) return -1;
    // Before opening or after closing there is no link or session to ask. The answer is not cached
    // here, so a later paint asks again.
    if (!UIAppIsOpen() || !dbLinkCmpRW() || !uiSession()) return -1;
    const QString item = avlPODetail->CellText(row, 1).trimmed();
    const QString list = avlPODetail->CellText(row, 33).trimmed();
    // One cache entry per item and price list pair. The newline keeps a pair such as "AB"+"C"
    // apart from "A"+"BC".
    const QString key = item + QLatin1Char('\n') + list;
    // A cached -1 is reused too. The cache is emptied in deactivateDataSources, so each opening
    // looks the pairs up afresh.
    if (auto it = priceDecimals_.constFind(key); it != priceDecimals_.cend()) return *it;
    int decimals = -1;  // the field's own, when no currency answers
    try {
        // A line lacking its item or its price list falls back to the home currency read by the
        // "company record" step. If that is still empty, the answer stays -1.
        QString currency = homeCurrency_;
        if (!item.isEmpty() && !list.isEmpty()) {
            // An instance of its own: the grid paints while posting works on the module's.
            if (!priceLists_) {
                // Opened once, on first need, and parented to the screen. It is kept out of both
                // view maps and is deleted in deactivateDataSources.
                priceLists_ = dbLinkCmpRW()->OpenView(QStringLiteral("LX0303"));
                priceLists_->setParent(this);
            }
            using kv::ui::filter_text::allOf;
            using kv::ui::filter_text::equals;
            // Narrows the instance to the one item and price list pair. GoTop succeeds only when
            // such a record exists, and then that record's trimmed CURRENCY replaces the home
            // currency.
            priceLists_->Browse(allOf({equals(QStringLiteral("ITEMNO"), item), equals(QStringLiteral("PRICELIST"), list)}),
                                true);
            if (priceLists_->GoTop())
                currency = priceLists_->fields()->Item(QStringLiteral("CURRENCY"))->value().toString().trimmed();
            // Drops the filter again, so the instance is unfiltered when the next pair comes.
            priceLists_->Browse(QString(), true);
        }
        // A matching record whose currency is blank leaves -1, which means the field's own
        // decimals.
        if (!currency.isEmpty()) decimals = uiSession()->CurrencyDecimals(currency);
    } catch (const std::exception&) {
        // Any library failure also ends in -1. It is cached below like any answer, until the next
        // deactivation.
        decimals = -1;
    }
    priceDecimals_.insert(key, decimals);
    return decimals;
}

// The controls must exist before the handlers connect to them and before the tab order links them;
// initializeUi runs last, with every control in place.
KESTAVLX2000UICtrl::KESTAVLX2000UICtrl(QWidget* parent) : KestavUiShell(kIdentity, parent) {
    setObjectName(QStringLiteral("KESTAVLX2000UICtrl"));
    buildControls();
    connectHandlers();
    setTabOrder();
    // The minimum size is the design size in twips: at 15 twips a pixel, 1000 x 660 pixels become
    // 15000 x 9900.
    setMinimumSizeTwips(kv::tmpl::pixelsToTwips(kDesignWidth), kv::tmpl::pixelsToTwips(kDesignHeight));
    resize(kDesignWidth, kDesignHeight);
    initializeUi();
}

KESTAVLX2000UICtrl::~KESTAVLX2000UICtrl() {
    // The shell closes the application part first when it is still open;
    // that runs this screen's callouts, so it has to happen here.
    if (UIAppIsOpen()) CloseUIApp();
    // Module views outlive deactivateDataSources only when it did not run. When moduleViews_ is
    // already empty, the loop does nothing.
    releaseModuleViews();
}

// ------------------------------------------------------------ building

KestavFieldEditControl* KESTAVLX2000UICtrl::fieldEdit(const char* name, QWidget* parent, KestavDataSource* ds,
                                                      const char* field, int x, int y, int w, int captionWidth) {
    // Every field edit is 26 pixels high; the caption width fixes its label's share of w, and
    // addControl registers it with the shell.
    auto* f = new KestavFieldEditControl(parent);
    f->setObjectName(QLatin1String(name));
    f->setDataSource(ds);
    f->setFieldName(QLatin1String(field));
    f->setGeometry(x, y, w, 26);
    setCaptionWidth(f, captionWidth);
    addControl(f);
    return f;
}

// Caption labels are left as plain text. Totals labels also start at "0.000", the same value the
// "totals" step writes back when the screen opens.
QLabel* KESTAVLX2000UICtrl::label(const char* name, QWidget* parent, int x, int y, int w, bool total) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(x, y, w, 24);
    if (total) {
        // Computed totals: right aligned in a single border.
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::Box);
        l->setFrameShadow(QFrame::Plain);
        l->setMargin(3);
        l->setText(QStringLiteral("0.000"));
    }
    addControl(l);
    return l;
}

QPushButton* KESTAVLX2000UICtrl::button(QPushButton* existing, const char* name, int x, int y, int w) {
    // The shell's own Close button is passed in and only placed and named; a new button is created
    // on the screen.
    QPushButton* b = existing ? existing : new QPushButton(this);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, w, 30);
    // Only buttons made here are registered, so the shell's button is not added a second time.
    if (!existing) addControl(b);
    return b;
}

// Data sources, then the header fields, the charge rows, the totals, the tab with its order
// fields, grid and summary, and finally the buttons; help contexts go on once everything exists.
void KESTAVLX2000UICtrl::buildControls() {
    // Data sources first: the controls bind to them.
    auto dataSource = [this](const char* name, const char* view, const char* compose, KestavDataSource* parent) {
        auto* ds = new KestavDataSource(this);
        ds->setObjectName(QLatin1String(name));
        ds->setViewId(QLatin1String(view));
        ds->setComposeViewIds(QLatin1String(compose));
        // The parent links chain the three bill levels: lines follow their order (adsLXFBH),
        // orders follow their bill (adsLXFBC). Activation later keeps the same parent-first order.
        ds->setParentDataSource(parent);
        addControl(ds);
        return ds;
    };
    // The options source has no parent and no partners; activateDataSources moves it to its first
    // record.
    adsLXOPT = dataSource("adsLXOPT", "LX0150", "", nullptr);
    adsLXFBC = dataSource("adsLXFBC", "LX0300", "LX0301", nullptr);
    adsLXFBH = dataSource("adsLXFBH", "LX0301", "LX0300,LX0302", adsLXFBC);
    adsLXFBD = dataSource("adsLXFBD", "LX0302", "LX0301", adsLXFBH);

    // Everything below is laid out from the client area's top, so the menu bar never covers the
    // first row; rows are 30 pixels apart.
    const int t = clientTop() + 8;
    // Three columns: 10..350, 366..656, 672..990.
    // Identity of the bill: number, description, date, basis and shipment size.
    fecFreightNo = fieldEdit("fecFreightNo", this, adsLXFBC, "FREIGHTNO", 10, t, 340, 150);
    fecFreightDesc = fieldEdit("fecFreightDesc", this, adsLXFBC, "DESC", 366, t, 624, 90);
    fecFreightDt = fieldEdit("fecFreightDt", this, adsLXFBC, "FREIGHTDT", 10, t + 30, 340, 150);
    fecDistType = fieldEdit("fecDistType", this, adsLXFBC, "DISTTYPE", 366, t + 30, 290, 90);
    // The volume and weight totals share one rectangle, so showing both at once would overlap
    // them.
    fecTotVolume = fieldEdit("fecTotVolume", this, adsLXFBC, "TOTVOL", 672, t + 30, 318, 130);
    fecTotweight = fieldEdit("fecTotweight", this, adsLXFBC, "TOTWGT", 672, t + 30, 318, 130);

    // Charges: amount and the vendor who bills it, one row each.
    const int c = t + 68;
    // Charge rows start 68 below the first row, past the date and basis row, and continue every 30
    // pixels.
    fecFreightAmt = fieldEdit("fecFreightAmt", this, adsLXFBC, "FREIGHTAMT", 10, c, 340, 150);
    fecFreightVendor = fieldEdit("fecFreightVendor", this, adsLXFBC, "FRGHTVEND", 366, c, 290, 130);
    fecWarfAmt = fieldEdit("fecWarfAmt", this, adsLXFBC, "WARFAMT", 10, c + 30, 340, 150);
    fecWarfVendor = fieldEdit("fecWarfVendor", this, adsLXFBC, "WARFVEND", 366, c + 30, 290, 130);
    fecDeliveryAmt = fieldEdit("fecDeliveryAmt", this, adsLXFBC, "DELIVAMT", 10, c + 60, 340, 150);
    fecDeliVendor = fieldEdit("fecDeliVendor", this, adsLXFBC, "DELIVEND", 366, c + 60, 290, 130);
    fecFreightExAmt = fieldEdit("fecFreightExAmt", this, adsLXFBC, "EXTRAAMT", 10, c + 90, 340, 150);
    fecMiscVendor = fieldEdit("fecMiscVendor", this, adsLXFBC, "MISCVEND", 366, c + 90, 290, 130);
    // Vendors of the computed charges.
    fecDutyVendor = fieldEdit("fecDutyVendor", this, adsLXFBC, "DUTYVEND", 672, c, 318, 130);
    fecInsurVendor = fieldEdit("fecInsurVendor", this, adsLXFBC, "INSURVEND", 672, c + 30, 318, 130);
    fecExciseVendor = fieldEdit("fecExciseVendor", this, adsLXFBC, "EXCISEVEND", 672, c + 60, 318, 130);
    // Shares its band with the first total row. It starts hidden (the "start buttons" step), which
    // leaves the band to the totals.
    fecInsuranceRate = fieldEdit("fecInsuranceRate", this, adsLXFBC, "INSURANCE", 672, c + 90, 318, 130);
    // The three totals, captions left of their figures.
    lblTotalFrght = label("lblTotalFrght", this, 672, c + 92, 180, false);
    lblTotalFreight = label("lblTotalFreight", this, 860, c + 92, 130, true);
    lblTotalChrgs = label("lblTotalChrgs", this, 672, c + 118, 180, false);
    lblTotalCharges = label("lblTotalCharges", this, 860, c + 118, 130, true);
    lblTotalAmt = label("lblTotalAmt", this, 672, c + 144, 180, false);
    lblTotalAmount = label("lblTotalAmount", this, 860, c + 144, 130, true);
    // Right aligned so each caption ends beside its figure, which starts at 860.
    for (QLabel* l : {lblTotalFrght, lblTotalChrgs, lblTotalAmt}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The tab control: the bill's orders with their lines, and the summary.
    const int tabTop = c + 176;
    // 660 - 40 = 620: the top of every bottom button and the limit of the tab's height.
    const int buttonsTop = kDesignHeight - 40;
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // Spans the design width less 10 on each side, and reaches down to 8 above the buttons.
    SSTab1->setGeometry(10, tabTop, kDesignWidth - 20, buttonsTop - 8 - tabTop);
    addControl(SSTab1);
    auto* page0 = new QWidget;
    auto* page1 = new QWidget;
    SSTab1->addTab(page0, QString());
    SSTab1->addTab(page1, QString());
    // 1000 - 28 = 972: the usable width inside a tab page.
    const int pageWidth = kDesignWidth - 28;
    // The order: four columns of 232 at 8, 248, 488, 728.
    fecPoNumber = fieldEdit("fecPoNumber", page0, adsLXFBH, "PONUMBER", 8, 8, 232, 100);
    fecVendorName = fieldEdit("fecVendorName", page0, adsLXFBH, "POVENDNAME", 248, 8, 472, 100);
    fecPODate = fieldEdit("fecPODate", page0, adsLXFBH, "PODATE", 728, 8, 232, 80);
    // Volume and weight share one place in the order rows, as the bill's totals do.
    fecPoVolume = fieldEdit("fecPoVolume", page0, adsLXFBH, "POVOLUME", 8, 38, 232, 100);
    fecPoWeight = fieldEdit("fecPoWeight", page0, adsLXFBH, "POWEIGHT", 8, 38, 232, 100);
    fecPOFreight = fieldEdit("fecPOFreight", page0, adsLXFBH, "POFREIGHT", 248, 38, 232, 100);
    fecPOCharges = fieldEdit("fecPOCharges", page0, adsLXFBH, "POCHARGES", 488, 38, 232, 100);
    fecPOAmount = fieldEdit("fecPOAmount", page0, adsLXFBH, "POAMOUNT", 728, 38, 232, 100);
    fecPODuty = fieldEdit("fecPODuty", page0, adsLXFBH, "PODUTY", 8, 68, 232, 100);
    fecPOInsur = fieldEdit("fecPOInsur", page0, adsLXFBH, "POINSUR", 248, 68, 232, 100);
    fecPOExcise = fieldEdit("fecPOExcise", page0, adsLXFBH, "POEXCISE", 488, 68, 232, 100);
    // The order's vendor and date come from the order, its figures from its
    // lines: shown, never typed (a typed figure would give way to the sum at
    // the next recalculation).
    for (KestavFieldEditControl* f : {fecVendorName, fecPODate, fecPoVolume, fecPoWeight, fecPOFreight, fecPOCharges,
                                      fecPOAmount, fecPODuty, fecPOInsur, fecPOExcise})
        f->setReadOnly(true);
    avlPODetail = new KestavViewList(page0);
    avlPODetail->setObjectName(QStringLiteral("avlPODetail"));
    // Starts under the third order row (68 + 26 + 8 = 102) and takes the page's height less the
    // room above and below.
    avlPODetail->setGeometry(8, 102, pageWidth - 16, SSTab1->height() - 30 - 108);
    QString columns;
    // One comma-terminated entry per column, built in kGridColumns order: number, field, design
    // caption and editable flag fill %1 to %4. The other parts are fixed for every column.
    for (const GridColumn& col : kGridColumns)
        columns += QStringLiteral("%1,%2,-1,%3,0,100,%4,0,0,NONE,-1,NONE,#0,")
                       .arg(col.number)
                       .arg(QLatin1String(col.field), QLatin1String(col.designCaption))
                       .arg(col.editable ? 1 : 0);
    // The list is set before the data source, so the grid knows its columns when it first binds.
    avlPODetail->setColumnList(columns);
    avlPODetail->setDataSource(adsLXFBD);
    // What a line costs landed comes right after its quantity, its line and
    // item stay in sight while the grid scrolls sideways.  The column numbers
    // (the handlers' and the customization's) stay as listed.
    avlPODetail->setColumnOrder(kLandedFirst);
    // With kLandedFirst's order, the two frozen columns are LINENO and ITEMNO.
    avlPODetail->setFrozenColumns(2);
    // The grid asks priceDecimals per cell as it paints; -1 leaves a cell to its field's decimals.
    avlPODetail->setDisplayDecimals([this](int row, int column) { return priceDecimals(row, column); });
    addControl(avlPODetail);

    // The summary lives on the second page, bound to the bill's totals over all its orders.
    fraPOSummary = new QGroupBox(page1);
    fraPOSummary->setObjectName(QStringLiteral("fraPOSummary"));
    fraPOSummary->setGeometry(8, 8, 520, 136);
    addControl(fraPOSummary);
    lblAllPOTotalVolume = label("lblAllPOTotalVolume", fraPOSummary, 12, 28, 230, false);
    // Caption width 0 hides the edit's own caption, since the label to its left carries the text.
    fecAllPOVolume = fieldEdit("fecAllPOVolume", fraPOSummary, adsLXFBC, "ALLPOVOL", 250, 27, 250, 0);
    lblAllPOTotalWeight = label("lblAllPOTotalWeight", fraPOSummary, 12, 62, 230, false);
    fecAllPOWeight = fieldEdit("fecAllPOWeight", fraPOSummary, adsLXFBC, "ALLPOWGT", 250, 61, 250, 0);
    lblAllTotalAmount = label("lblAllTotalAmount", fraPOSummary, 12, 96, 230, false);
    fecAllPOAmount = fieldEdit("fecAllPOAmount", fraPOSummary, adsLXFBC, "ALLPOAMT", 250, 95, 250, 0);
    for (KestavFieldEditControl* f : {fecAllPOVolume, fecAllPOWeight, fecAllPOAmount}) f->setReadOnly(true);

    // The bottom row: actions left, Close alone at the right.
    APP_Save_Button = button(nullptr, "APP_Save_Button", 10, buttonsTop, 100);
    // The shell's help lookup reads this property; applyHelpContexts below covers the controls
    // without one.
    APP_Save_Button->setProperty("helpContextID", static_cast<int>(kv::tmpl::kHelpSaveButton));
    APP_Delete_Button = button(nullptr, "APP_Delete_Button", 118, buttonsTop, 100);
    APP_Delete_Button->setProperty("helpContextID", static_cast<int>(kv::tmpl::kHelpDeleteButton));
    cmdPost = button(nullptr, "cmdPost", 226, buttonsTop, 100);
    cmdRefresh = button(nullptr, "cmdRefresh", 334, buttonsTop, 100);
    cmdPrint = button(nullptr, "cmdPrint", 442, buttonsTop, 100);
    // The shell's own Close button, found by name, is moved to the right end of the row.
    APP_Close_Button = button(findChild<QPushButton*>(QStringLiteral("APP_Close_Button")), "APP_Close_Button",
                              kDesignWidth - 110, buttonsTop, 100);
    // Run last, so every control built above is reached.
    applyHelpContexts(this);
}

void KESTAVLX2000UICtrl::connectHandlers() {
    // The bill level reports key, record and record-changing events; the line level has no key
    // handler here.
    connect(adsLXFBC, &KestavDataSource::OnKeyChanged, this, &KESTAVLX2000UICtrl::adsLXFBC_OnKeyChanged);
    connect(adsLXFBC, &KestavDataSource::OnRecordChanged, this, &KESTAVLX2000UICtrl::adsLXFBC_OnRecordChanged);
    connect(adsLXFBC, &KestavDataSource::OnRecordChanging, this, &KESTAVLX2000UICtrl::adsLXFBC_OnRecordChanging);
    connect(adsLXFBH, &KestavDataSource::OnKeyChanged, this, &KESTAVLX2000UICtrl::adsLXFBH_OnKeyChanged);
    connect(adsLXFBH, &KestavDataSource::OnRecordChanged, this, &KESTAVLX2000UICtrl::adsLXFBH_OnRecordChanged);
    connect(adsLXFBH, &KestavDataSource::OnRecordChanging, this, &KESTAVLX2000UICtrl::adsLXFBH_OnRecordChanging);
    connect(adsLXFBD, &KestavDataSource::OnRecordChanging, this, &KESTAVLX2000UICtrl::adsLXFBD_OnRecordChanging);
    connect(adsLXFBD, &KestavDataSource::OnRecordChanged, this, &KESTAVLX2000UICtrl::adsLXFBD_OnRecordChanged);
    connect(avlPODetail, &KestavViewList::OnCellAction, this, &KESTAVLX2000UICtrl::avlPODetail_OnCellAction);
    connect(avlPODetail, &KestavViewList::OnKeyPress, this, &KESTAVLX2000UICtrl::avlPODetail_OnKeyPress);
    connect(avlPODetail, &KestavViewList::OnEditable, this, &KESTAVLX2000UICtrl::avlPODetail_OnEditable);
    // Any change of page (a click or the keyboard) shows and hides the pages' controls.
    connect(SSTab1, &QTabWidget::currentChanged, this, &KESTAVLX2000UICtrl::SSTab1_Click);
    connect(APP_Save_Button, &QPushButton::clicked, this, &KESTAVLX2000UICtrl::APP_Save_Button_Click);
    connect(APP_Delete_Button, &QPushButton::clicked, this, &KESTAVLX2000UICtrl::APP_Delete_Button_Click);
    connect(cmdPost, &QPushButton::clicked, this, &KESTAVLX2000UICtrl::cmdPost_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &KESTAVLX2000UICtrl::cmdRefresh_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &KESTAVLX2000UICtrl::cmdPrint_Click);
    // Ctrl+S saves as the Save button does, the value being typed included;
    // nothing happens while the button may not be used.
    auto* save = new QShortcut(QKeySequence::Save, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(save, &QShortcut::activated, this, [this] {
        // Same gate as a click: the button is hidden in view mode and disabled when the screen
        // starts.
        if (!APP_Save_Button->isVisible() || !APP_Save_Button->isEnabled()) return;
        // Commits the value still being typed in the focused control, so the save includes it.
        SaveActiveCtlValue();
        APP_Save_Button->click();
    });
}

// The screen is open: the clerk starts with the bill's number.
void KESTAVLX2000UICtrl::openEndStep() {
    // vendorChecks_ is set only here, once the screen is open and the default vendors have been
    // filled.
    vendorChecks_ = true;
    fecFreightNo->SetFocus();
}

void KESTAVLX2000UICtrl::setTabOrder() {
    // Top to bottom, left to right, the grid last of the tab; the buttons after it.
    const QList<QWidget*> order = {fecFreightNo,   fecFreightDesc,  fecFreightDt,    fecDistType,   fecTotVolume,
                                   fecTotweight,   fecFreightAmt,   fecFreightVendor, fecDutyVendor, fecWarfAmt,
                                   fecWarfVendor,  fecInsurVendor,  fecDeliveryAmt,  fecDeliVendor, fecExciseVendor,
                                   fecFreightExAmt, fecMiscVendor,  fecInsuranceRate, SSTab1,       fecPoNumber,
                                   fecVendorName,  fecPODate,       fecPoVolume,     fecPoWeight,   fecPOFreight,
                                   fecPOCharges,   fecPOAmount,     fecPODuty,       fecPOInsur,    fecPOExcise,
                                   avlPODetail,    fecAllPOVolume,  fecAllPOWeight,  fecAllPOAmount, APP_Save_Button,
                                   APP_Delete_Button, cmdPost,      cmdRefresh,      cmdPrint,      APP_Close_Button};
    // Links each control to the next, so Tab walks the list from the bill number to Close.
    for (int i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
    // Records each control's position (0 for the bill number) as its TabIndex property.
    for (int i = 0; i < order.size(); ++i) order[i]->setProperty("TabIndex", i);
}

// A linear search over the shell's controls by name. It returns null when none matches, and
// callers skip that case.
KESTAVControl* KESTAVLX2000UICtrl::wrapper(const QString& name) const {
    for (QObject* o : appControls()->NewEnum())
        if (auto* w = static_cast<KESTAVControl*>(o); w->Name() == name) return w;
    return nullptr;
}

// Names with no matching control are passed over silently.
void KESTAVLX2000UICtrl::setControlsEnabled(std::initializer_list<const char*> names, bool enabled) {
    for (const char* name : names)
        if (KESTAVControl* w = wrapper(QLatin1String(name))) w->setUIEnabledFlag(enabled);
}

// Module instances are searched first, then views_. An unknown id, or a view already deleted,
// comes back as null.
KestavView* KESTAVLX2000UICtrl::view(const QString& viewId) const {
    if (auto it = moduleViews_.find(viewId); it != moduleViews_.end()) return it->data();
    return views_.value(viewId).data();
}

// Runs one step of a callout whose steps all run: a failure is shown and the next step follows.
void KESTAVLX2000UICtrl::step(const char* what, const std::function<void()>& body) {
    // Lets a callout go on after one failed step: a UiError is reported as it stands, any other
    // std::exception as error 5 with the step's name and message. Other throwables are not caught
    // here.
    try {
        body();
    } catch (const UiError& e) {
        reportError(e, true);
    } catch (const std::exception& e) {
        reportError(UiError(5, QLatin1String(what), QString::fromLocal8Bit(e.what())), true);
    }
}

// ------------------------------------------------------------ callouts

void KESTAVLX2000UICtrl::setDefaultResourcesCallout() {
    // Design captions first; localResCallout later replaces each one with its text by captionText
    // number.
    for (const GridColumn& col : kGridColumns)
        avlPODetail->SetColumnCaption(col.number, QLatin1String(col.designCaption));
}

// Opened on the read-write link and owned by the screen. The map key is the given name or the id,
// so a second LX0301 can sit beside the first under its own name.
KestavView* KESTAVLX2000UICtrl::openView(const QString& viewId, const QString& name) {
    KestavView* v = dbLinkCmpRW()->OpenView(viewId);
    v->setParent(this);
    // Module ids are kept in moduleViews_, which deactivateDataSources empties last; every other
    // id goes to views_.
    auto& map = kModuleViews.contains(viewId) ? moduleViews_ : views_;
    map.insert(name.isEmpty() ? viewId : name, v);
    return v;
}

void KESTAVLX2000UICtrl::activateDataSources() {
    try {
        // Parents before children: the bill, then its orders, then their lines, each bound to the
        // link only once.
        for (KestavDataSource* ds : {adsLXOPT, adsLXFBC, adsLXFBH, adsLXFBD}) {
            if (!ds->active()) {
                ds->setDbLink(dbLinkCmpRW());
                ds->setActive(true);
            }
            // The options record: its fields are read by number throughout.
            if (ds == adsLXOPT) ds->GoTop();
        }
        // Re-reads and repaints the grid on the now-active line source.
        avlPODetail->ReRead();
        avlPODetail->Refresh();

        // Without this, a reopening's openView would replace the map entries and leave the earlier
        // instances behind.
        releaseModuleViews();  // a previous opening's instances
        // Lookup views come first; PO0620 and PO0630 are composed with each other right after.
        for (const QString& id : kLookupViews) openView(id);
        // PO0630 goes in slot 1, with slot 0 left empty.
        view(QStringLiteral("PO0620"))->Compose({nullptr, view(QStringLiteral("PO0630"))});
        view(QStringLiteral("PO0630"))->Compose({view(QStringLiteral("PO0620"))});
        // Opened before any composition below, since every partner must already exist.
        for (const QString& id : kPostingViews) openView(id);
        // Each entry's partner list becomes the Compose argument, with a null pointer for every
        // empty slot.
        for (const Composition& c : kCompositions) {
            QList<KestavView*> with;
            for (const char* partner : c.with) with.append(*partner ? view(QLatin1String(partner)) : nullptr);
            view(QLatin1String(c.view))->Compose(with);
        }
        view(QStringLiteral("AP0020"))->Browse(kOpenBatchesFilter, true);
        // The calculations read and write every order and line of the bill
        // through instances of their own, NOT composed: a composed line view
        // would follow its order view's current record and show one order's
        // lines only.
        KestavView* storedOrders = openView(QStringLiteral("LX0301"), kStoredOrders);
        // Named with the "/stored" keys, so they sit in moduleViews_ beside the posting list's
        // LX0301 and LX0302 instead of replacing them.
        KestavView* storedLines = openView(QStringLiteral("LX0302"), kStoredLines);
        namespace calc = kv::screen::calc;
        // The calculations work on the four data sources, these views and the two own instances,
        // in the order the Views list takes them.
        calc_ = std::make_unique<calc::LandedCost>(
            uiSession(), dbLinkCmpRW(), calc::Sources{adsLXOPT, adsLXFBC, adsLXFBH, adsLXFBD},
            calc::Views{view(QStringLiteral("LX0200")), view(QStringLiteral("LX0303")), view(QStringLiteral("IC0480")),
                        view(QStringLiteral("IC0310")), view(QStringLiteral("IC0750")), view(QStringLiteral("PO0620")),
                        view(QStringLiteral("PO0630")), storedOrders, storedLines},
            [this] {
                // Run by the calculations after they store lines, so the grid shows the stored
                // figures.
                avlPODetail->ReRead();
                avlPODetail->Refresh();
            });
        // The calculations take their messages' texts from the screen's text numbers.
        calc_->setTexts([this](int number) { return uiText(number); });
    } catch (...) {
        // Release what was opened so far and pass the same error on.
        try {
            // clearLookupInfo does nothing today; deactivateDataSources drops calc_, the price
            // cache and every view opened so far.
            clearLookupInfo();
            deactivateDataSources();
        } catch (...) {
        }
        // Any error from the cleanup is swallowed above, so the error passed on is the one from
        // opening.
        throw;
    }
}

bool KESTAVLX2000UICtrl::checkAccessRights() {
    // An administrator may maintain and customize, whatever the bill source's rights.
    if (dbLinkCmpRW()->SecurityCheck(QStringLiteral("**ADMIN**"))) {
        maintain_ = true;
        setCustomizeAllowed(true);
        return true;
    }
    setCustomizeAllowed(false);
    const int rights = adsLXFBC->security();
    // Maintaining needs both bits 1 and 2. Rights 8 alone still open the screen with maintain_
    // false, so the "view mode" step hides the action buttons; rights 1 alone do not open it.
    maintain_ = (rights & 1) && (rights & 2);
    return maintain_ || (rights & 8);
}

void KESTAVLX2000UICtrl::initAppCtlsCallout() {
    step("SSTab1.Font", [this] {
        QFont f = SSTab1->font();
        // An empty text leaves the tab's font family as it is.
        const QString family = moduleText(1075);
        if (!family.isEmpty()) f.setFamily(family);
        SSTab1->setFont(f);
    });
    step("start buttons", [this] {
        // Save, Delete and Post start disabled until a bill is in hand.
        setControlsEnabled({"APP_Save_Button", "APP_Delete_Button", "cmdPost"}, false);
        if (KESTAVControl* w = wrapper(QStringLiteral("fecInsuranceRate"))) w->setUIVisibleFlag(false);
    });
    step("FREIGHTDT", [this] {
        // A new bill's date starts at the session date.
        adsLXFBC->fields()->Item(QStringLiteral("FREIGHTDT"))->setValue(uiSession()->sessionDate());
    });
    step("APP_Save_Button.Caption", [this] { APP_Save_Button->setText(commonText(1045)); });
    step("fecPoNumber.Finder", [this] {
        kv::ui::ViewFinder* f = fecPoNumber->viewFinder();
        f->viewId = QStringLiteral("PO0620");
        // The same fields are displayed and searched, in this order; field 16 is returned.
        f->displayFieldIds = ids({16, 19, 15});
        f->searchFieldIds = ids({16, 19, 15});
        f->returnFieldIds = 16;
        f->filter = kOpenOrdersFilter;
    });
    step("fecFreightNo.Finder", [this] {
        kv::ui::ViewFinder* f = fecFreightNo->viewFinder();
        f->viewId = QStringLiteral("LX0300");
        f->displayFieldIds = ids({1, 3, 2});
        f->searchFieldIds = ids({1, 3, 2});
        f->returnFieldIds = 1;
    });
    const QList<KestavFieldEditControl*> vendors = {fecFreightVendor, fecDutyVendor, fecInsurVendor, fecExciseVendor,
                                                    fecWarfVendor,    fecDeliVendor, fecMiscVendor};
    // Captures vendors by reference, which is fine since step runs the body at once.
    step("vendor finders", [&] {
        for (KestavFieldEditControl* v : vendors) {
            kv::ui::ViewFinder* f = v->viewFinder();
            f->viewId = QStringLiteral("AP0015");
            f->viewOrder = 0;
            f->initKeyType = 1;
            f->displayFieldIds = ids({1, 2, 10, 4, 7, 3, 24, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 122, 19, 124, 125, 121});
            f->searchFieldIds = ids({1, 2, 10, 3, 24, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 122, 19, 124, 125, 121});
            f->returnFieldIds = 1;
        }
    });
    // The options' default vendors (fields 5 to 11) and distribution basis (12).
    for (int i = 0; i < vendors.size(); ++i)
        step("default vendor", [&, i] {
            // The option field is 5 plus the vendor's position in the list: 5 is the freight
            // vendor, 6 duty, 7 insurance, 8 excise, 9 wharfage, 10 delivery and 11 miscellaneous.
            // When there is no options record, nothing is filled. Each runs in its own step, so
            // one failure spares the others.
            if (adsLXOPT->exists()) vendors[i]->setValue(adsLXOPT->fields()->Item(5 + i)->value());
        });
    step("default basis", [this] {
        // Set before the next step, which applies whatever basis the bill now has.
        if (adsLXOPT->exists()) fecDistType->setValue(adsLXOPT->fields()->Item(12)->value());
    });
    step("distribution basis", [this] {
        applyDistributionBasis(adsLXFBC->fields()->Item(QStringLiteral("DISTTYPE"))->value().toInt());
    });
    step("totals", [this] {
        for (QLabel* l : {lblTotalFreight, lblTotalAmount, lblTotalCharges}) l->setText(QStringLiteral("0.000"));
    });
    step("company record", [this] {
        // priceDecimals falls back on homeCurrency_ for lines without a price list.
        homeCurrency_ = dbLinkCmpRW()->homeCurrency();
        rateType_ = dbLinkCmpRW()->rateType();
    });
    step("import and export", [this] {
        // The same resource strings, trailing spaces included, as importExportRefusal checks, so
        // the menu and the refusal agree.
        const bool canImport = maintain_ && dbLinkCmpRW()->SecurityCheck(QStringLiteral("LXIMPORT  "));
        const bool canExport = maintain_ && dbLinkCmpRW()->SecurityCheck(QStringLiteral("LXEXPORT  "));
        for (const QString& prefix : {QStringLiteral("mnuFile_"), QStringLiteral("popmnuFile_")}) {
            if (KESTAVControl* w = wrapper(prefix + QStringLiteral("Import"))) w->setUIVisibleFlag(canImport);
            if (KESTAVControl* w = wrapper(prefix + QStringLiteral("Export"))) w->setUIVisibleFlag(canExport);
            // The separator stays when either entry shows.
            if (KESTAVControl* w = wrapper(prefix + QStringLiteral("s3"))) w->setUIVisibleFlag(canImport || canExport);
        }
    });
    step("view mode", [this] {
        // Users who may maintain keep the buttons and entry mode.
        if (maintain_) return;
        for (const char* name : {"APP_Save_Button", "APP_Delete_Button", "cmdPost", "cmdRefresh"})
            if (KESTAVControl* w = wrapper(QLatin1String(name))) w->setUIVisibleFlag(false);
        // Without the maintain right, the screen only shows records.
        setEntryMode(false);
    });
}

void KESTAVLX2000UICtrl::setControlCaption(QObject* ctl, const QString& text) {
    // Each caption is its own step, so one failing control does not stop the rest.
    step("caption", [&] { kv::tmpl::ctlSetCaption(ctl, text); });
}

void KESTAVLX2000UICtrl::localResCallout() {
    const QList<std::pair<int, QObject*>> captions = {
        {4000, fecFreightNo},      {4001, fecFreightVendor},    {4002, fecFreightAmt},     {4003, fecDistType},
        {4004, fecFreightDt},      {4005, fecWarfAmt},          {4006, fecTotVolume},      {4007, fecDutyVendor},
        {4009, fecTotweight},      {4010, fecInsurVendor},      {4011, fecDeliveryAmt},    {4013, fecInsuranceRate},
        {4014, fecFreightExAmt},   {4015, lblTotalAmt},       {4016, fecExciseVendor},
        {4018, fecFreightDesc},    {4019, fecWarfVendor},       {4020, fecDeliVendor},     {4021, fecMiscVendor},
        {4201, fecPoNumber},       {4202, fecVendorName},       {4203, fecPODate},         {4204, fecPoWeight},
        {4205, fecPoVolume},       {4206, fecPODuty},           {4207, fecPOInsur},        {4208, fecPOExcise},
        {4209, fecPOFreight},      {4210, fecPOCharges},        {4211, fecPOAmount},       {4221, lblAllPOTotalVolume},
        {4222, lblAllPOTotalWeight}, {4223, lblAllTotalAmount}, {4012, lblTotalFrght},     {4017, lblTotalChrgs},
    };
    // Every pair is set even if an earlier one failed.
    for (const auto& [number, ctl] : captions) setControlCaption(ctl, uiText(number));
    step("tab captions", [this] {
        SSTab1->setTabText(0, uiText(4101));
        SSTab1->setTabText(1, uiText(4102));
    });
    for (const GridColumn& col : kGridColumns)
        step("grid caption", [&] { avlPODetail->SetColumnCaption(col.number, uiText(col.captionText)); });
    step("SSTab1.Font", [this] {
        QFont f = SSTab1->font();
        // Same rule as at start: an empty family text keeps the font.
        if (!moduleText(1075).isEmpty()) f.setFamily(moduleText(1075));
        SSTab1->setFont(f);
    });
    setControlCaption(cmdRefresh, moduleText(1078));
    setControlCaption(cmdPrint, moduleText(1017));
    setControlCaption(action(QStringLiteral("mnuFile_Print")), commonText(1004));
    setControlCaption(action(QStringLiteral("popmnuFile_Print")), commonText(1016));
    setControlCaption(action(QStringLiteral("mnuFile_Import")), commonText(1007));
    setControlCaption(action(QStringLiteral("popmnuFile_Import")), commonText(1019));
    setControlCaption(action(QStringLiteral("mnuFile_Export")), commonText(1008));
    setControlCaption(action(QStringLiteral("popmnuFile_Export")), commonText(1020));
    setControlCaption(APP_Delete_Button, commonText(1027));
    // The existing-record caption only when the bill source is active and holds a stored record;
    // otherwise the same caption as at start.
    setControlCaption(APP_Save_Button, commonText(adsLXFBC->active() && adsLXFBC->exists() ? 1028 : 1045));
    // Post has no text of its own in the libraries' numbering: the module's.
    setControlCaption(cmdPost, moduleText(1079));
    // Room for every column's caption.
    step("grid widths", [this] { avlPODetail->fitColumns(true); });
}

void KESTAVLX2000UICtrl::initItemResizeInfo(std::vector<ItemResizeInfo>& items) {
    // Registers the Close button, the action buttons, the tab and the grid for the shell's
    // resizing, each with the value given beside it.
    items.push_back({APP_Close_Button, 15});
    for (QObject* b : {static_cast<QObject*>(APP_Delete_Button), static_cast<QObject*>(APP_Save_Button),
                       static_cast<QObject*>(cmdPost), static_cast<QObject*>(cmdRefresh), static_cast<QObject*>(cmdPrint)})
        items.push_back({b, 12});
    items.push_back({SSTab1, 10});
    items.push_back({avlPODetail, 10});
}

// Still called by activateDataSources' cleanup, so it must keep not throwing.
void KESTAVLX2000UICtrl::clearLookupInfo() {
    // The finders look their records up when they run: nothing is cached.
}

// Each view is taken out of views_ before it is deleted, so the map never keeps a deleted view. An
// id not present is simply skipped.
void KESTAVLX2000UICtrl::releaseViews(const QStringList& ids) {
    for (const QString& id : ids) {
        step("release view", [&] {
            if (QPointer<KestavView> v = views_.take(id)) delete v.data();
        });
    }
}

void KESTAVLX2000UICtrl::releaseModuleViews() {
    // erase returns the next entry, so every module view is deleted and the map ends empty.
    for (auto it = moduleViews_.begin(); it != moduleViews_.end(); it = moduleViews_.erase(it)) delete it->data();
}

void KESTAVLX2000UICtrl::deactivateDataSources() {
    // Dropped first, since it holds the data sources and views released below.
    calc_.reset();  // it works on the data sources and views released below
    // The cached decimals belong to this opening's session; the next opening looks them up again.
    priceDecimals_.clear();
    // Deleting through the QPointer clears it, so priceDecimals opens a fresh instance next time;
    // when none was opened this does nothing.
    delete priceLists_.data();
    // Each deactivation is its own step, so one failure does not keep the others active.
    for (KestavDataSource* ds : {adsLXFBC, adsLXFBH, adsLXFBD, adsLXOPT})
        step("deactivate", [ds] {
            if (ds->active()) ds->setActive(false);
        });
    // The listed views go first, in the list's order; the next call deletes whatever remains in
    // views_.
    releaseViews(kReleaseOrder);
    // Whatever the list above does not name (none today) goes too.
    releaseViews(views_.keys());
    // The module's own views go with the link and session they were opened on.
    releaseModuleViews();
}

QString KESTAVLX2000UICtrl::documentName() const {
    // Empty while the bill source is inactive.
    return adsLXFBC->active() ? adsLXFBC->fields()->Item(QStringLiteral("FREIGHTNO"))->value().toString().trimmed()
                              : QString();
}

// Orders and lines carry the landed costs the screen computes: they are
// exported, but only the bills' headers are imported (an imported line would
// be stored without its calculations); the import window says so.
QStringList KESTAVLX2000UICtrl::importExportViewIds(bool import) const {
    // Only bill headers are imported.
    if (import) return {QStringLiteral("LX0300")};
    // Export takes the headers with their orders and lines.
    return {QStringLiteral("LX0300"), QStringLiteral("LX0301"), QStringLiteral("LX0302")};
}

// Only import has a note; export shows none.
QString KESTAVLX2000UICtrl::importExportNote(bool import) const { return import ? uiText(4593) : QString(); }

// Import needs "LXIMPORT" and export "LXEXPORT", each with the maintain right.
QString KESTAVLX2000UICtrl::importExportRefusal(bool import) const {
    const QString resource = import ? QStringLiteral("LXIMPORT  ") : QStringLiteral("LXEXPORT  ");
    // An empty text means the action is allowed.
    if (maintain_ && dbLinkCmpRW() && dbLinkCmpRW()->SecurityCheck(resource)) return {};
    // The refusal text is given the user id, or an empty id when there is no session.
    return kv::tmpl::substituteArgs(uiText(import ? 4591 : 4592), {uiSession() ? uiSession()->userId() : QString()});
}

bool KESTAVLX2000UICtrl::mayMaintain() {
    // Errors already in the session are cleared first, so the message shown is this refusal alone.
    if (maintain_) return true;
    uiSession()->ClearErrors();
    addMessage(4590, KV_SEVERITY_ERROR, uiSession()->userId());
    showMessages();
    return false;
}

}  // namespace kv::lx2000

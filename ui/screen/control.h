// KESTAVLX2000UICtrl: the freight bill entry screen, program "LX2000".  The
// control builds its controls, data sources and views on the shell
// (ui/template/shell.h) and answers the shell's callouts: which link, data
// sources and views it opens and composes, the rights check, the start
// state, the captions and the resize table.
//
// Where the screen's code lives:
//   control.cpp      construction, layout, callouts, releasing
//   header.cpp       the bill header: adsLXFBC events, Save, Delete, Print,
//                    entry mode, unsaved changes, CreateFieldEdit
//   orders.cpp       the orders tab and line grid: adsLXFBH / adsLXFBD
//                    events, grid events, the distribution basis switch
//   post_button.cpp  the Post button and PostingLCU (posting itself lives in
//                    posting/, without widgets)
//   refresh.cpp      the Refresh button (the calculations live in calc/)
// Handlers reach the controls and data sources through the members below
// (fec*, ads*, avlPODetail ...) and the directly opened views through view().
#pragma once

#include <QMap>
#include <QPointer>
#include <QString>
#include <memory>
#include <utility>

#include "landed_cost.h"
#include "shell.h"

class QLabel;
class QGroupBox;
class QPushButton;
class QTabWidget;

namespace kv::ui {
class KestavDataSource;
class KestavField;
class KestavFields;
class KestavFieldEditControl;
class KestavView;
class KestavViewList;
}  // namespace kv::ui

namespace kv::lx2000 {

using kv::ui::KestavDataSource;
using kv::ui::KestavField;
using kv::ui::KestavFieldEditControl;
using kv::ui::KestavFields;
using kv::ui::KestavView;
using kv::ui::KestavViewList;

class KESTAVLX2000UICtrl : public kv::tmpl::KestavUiShell {
    Q_OBJECT
    Q_CLASSINFO("ProgID", "KestavLX2000.KESTAVLX2000UICtrl")
public:
    explicit KESTAVLX2000UICtrl(QWidget* parent = nullptr);
    ~KESTAVLX2000UICtrl() override;

    // ---- published operations of this screen
    // Posts the stored bill on the screen (the status window calls it; a host
    // may too) and shows it again, posted, in view mode.
    Q_INVOKABLE void PostingLCU();
    // Launches the module's report screen for a bill; answers a bill number.
    Q_INVOKABLE QString CreateFieldEdit(QObject** pCallingUserControl, const QString& sFreightNo);

    // ---- state the handlers share
    bool maintainRight() const { return maintain_; }
    // Every write the screen starts asks this first: false, with the message
    // shown, for a user without the maintain right (whichever way the action
    // was reached: a hidden button can still be clicked through GetControl).
    bool mayMaintain();
    bool editMode() const { return editMode_; }
    // Edit mode (true) or view mode (false) of the header.
    void setEntryMode(bool edit);
    // Shows volume or weight by the distribution basis (0 volume, 1 weight).
    void applyDistributionBasis(int distType);
    // A directly opened view by ID ("PO0620", "LX0300" for the second
    // instance of a module view); none while the screen is closed.
    KestavView* view(const QString& viewId) const;
    QString homeCurrency() const { return homeCurrency_; }
    QString rateType() const { return rateType_; }
    // Wrapper of a control by name (its enabled and visible request flags).
    kv::tmpl::KESTAVControl* wrapper(const QString& name) const;
    // The enabled request flag of the named controls (buttons and the like).
    void setControlsEnabled(std::initializer_list<const char*> names, bool enabled);
    // The Save button's caption: Save for a stored record, Add for a new one.
    void setSaveCaption(bool stored);
    // A message of the UI's text library into the session's error list (with
    // its parameter, if any), and the list shown.
    void addMessage(int number, int severity, const QString& parameter = QString());
    bool showMessages();
    // The landed-cost calculations over this screen's data sources and views;
    // none while the screen is closed.
    kv::screen::calc::LandedCost* landedCost() const { return calc_.get(); }

    // ---- controls (names as the customization profiles use them)
    KestavFieldEditControl *fecFreightNo, *fecFreightDesc, *fecFreightDt, *fecFreightVendor, *fecFreightAmt;
    KestavFieldEditControl *fecWarfVendor, *fecWarfAmt, *fecDeliVendor, *fecDeliveryAmt, *fecMiscVendor,
        *fecFreightExAmt;
    KestavFieldEditControl *fecDutyVendor, *fecInsurVendor, *fecInsuranceRate, *fecExciseVendor;
    KestavFieldEditControl *fecDistType, *fecTotweight, *fecTotVolume;
    QLabel *lblTotalFreight, *lblTotalCharges, *lblTotalAmount, *lblTotalFrght, *lblTotalChrgs, *lblTotalAmt;
    QTabWidget* SSTab1;
    KestavFieldEditControl *fecPoNumber, *fecVendorName, *fecPODate, *fecPoWeight, *fecPoVolume;
    KestavFieldEditControl *fecPOFreight, *fecPOCharges, *fecPODuty, *fecPOInsur, *fecPOExcise, *fecPOAmount;
    KestavViewList* avlPODetail;
    QGroupBox* fraPOSummary;
    KestavFieldEditControl *fecAllPOVolume, *fecAllPOWeight, *fecAllPOAmount;
    QLabel *lblAllPOTotalVolume, *lblAllPOTotalWeight, *lblAllTotalAmount;
    QPushButton *APP_Save_Button, *APP_Delete_Button, *cmdPost, *cmdRefresh, *cmdPrint, *APP_Close_Button;
    KestavDataSource *adsLXOPT, *adsLXFBC, *adsLXFBH, *adsLXFBD;

    // The grid's columns: number, field, design caption, editable, caption text.
    struct GridColumn {
        int number;
        const char* field;
        const char* designCaption;
        bool editable;
        int captionText;
    };
    static const GridColumn kGridColumns[37];
    // The grid's columns shown first, in this order (column numbers).
    static const QList<int> kLandedFirst;

protected:
    // ---- the shell's callouts
    void setDefaultResourcesCallout() override;
    void activateDataSources() override;
    bool checkAccessRights() override;
    void initAppCtlsCallout() override;
    void localResCallout() override;
    void initItemResizeInfo(std::vector<kv::tmpl::ItemResizeInfo>& items) override;
    void clearLookupInfo() override;
    void deactivateDataSources() override;
    void resetAccessRights() override { maintain_ = false; }
    bool unsavedChangesExist() override { return UnsavedChangesExist(); }
    bool saveRecord() override { return SaveRecord(); }
    QString documentName() const override;
    void printAction() override { cmdPrint_Click(); }
    QStringList importExportViewIds(bool import) const override;
    QString importExportNote(bool import) const override;
    QString importExportRefusal(bool import) const override;

    // ---- header (header.cpp)
    void adsLXFBC_OnKeyChanged(int eReason, KestavField* pField, KestavFields* pMultipleFields);
    void adsLXFBC_OnRecordChanged(int eReason, KestavField* pField, KestavFields* pMultipleFields);
    void adsLXFBC_OnRecordChanging(int eReason, int* pStatus, KestavField* pField, KestavFields* pMultipleFields);
    void APP_Save_Button_Click();
    void APP_Delete_Button_Click();
    void cmdPrint_Click();
    bool UnsavedChangesExist();
    bool SaveRecord();
    // What Save writes over: the bill and the order this desk showed as
    // stored, by their keys (trimmed; empty: none); any other is entered here
    // as new.  Another desk may have changed them since: Save reads them
    // again first (header_store.cpp).
    QString billShownStored_;
    std::pair<QString, QString> orderShownStored_;  // bill, order
    // A write refused because another desk changed the bill meanwhile: the
    // clerk is told what happened and to recall the bill.
    void refuseChangedMeanwhile(const kv::screen::calc::ChangedMeanwhile& e);
    // The three totals labels from the amount controls.
    void CalcHeaderAmt();
    // The vendor checks run for what users enter: on once the screen is open,
    // off while it closes and while the screen puts defaults itself.
    void openEndStep() override;
    void clearCallout() override { vendorChecks_ = false; }
    void applyNewBillDefaults();
    void startNewBill();
    void takeFirstOrder();
    void adsLXFBH_FollowedBill(int eReason, KestavField* pField, KestavFields* pMultipleFields);
    bool vendorAccepted(const QString& vendorId);
    bool billExists();
    bool billPosted();
    bool vendorChecks_ = false;
    bool firstOrderPending_ = false;
    // Delete: the stored orders of the bill (up to two); the screen after the
    // bill went with its last order; whether the order's delete takes the bill.
    int storedOrders();
    void showEmptyBill();
    bool deleteTakesBill_ = false;
    // SaveRecord is storing: a bill stored is computed again in the same
    // transaction, and a failing computation fails the save.
    bool saving_ = false;
    // The bill's field values, and those of a new bill as its defaults left
    // it (unsaved changes are the clerk's, not the defaults).
    QVariantList billValues();
    QVariantList newBillDefaults_;

    // ---- orders tab and line grid (orders.cpp)
    void adsLXFBH_OnKeyChanged(int eReason, KestavField* pField, KestavFields* pMultipleFields);
    void adsLXFBH_OnRecordChanged(int eReason, KestavField* pField, KestavFields* pMultipleFields);
    void adsLXFBH_OnRecordChanging(int eReason, int* pStatus, KestavField* pField, KestavFields* pMultipleFields);
    void askToSaveOrder(int* pStatus);
    void adsLXFBD_OnRecordChanging(int eReason, int* pStatus, KestavField* pField, KestavFields* pMultipleFields);
    void adsLXFBD_OnRecordChanged(int eReason, KestavField* pField, KestavFields* pMultipleFields);
    void avlPODetail_OnCellAction(int column);
    void avlPODetail_OnKeyPress(int keyCode, int column, int shift, const QString& cellText);
    void avlPODetail_OnEditable(const QString& fieldName, bool* editable);
    void SSTab1_Click(int page);
    // The order's vendor name and date from its purchase order, the number
    // control and the grid shown again.
    void HeaderRefresh();

    // ---- posting (post_button.cpp) and refresh (refresh.cpp)
    void cmdPost_Click();
    // Stores unsaved changes first (or refuses) and checks the stored bill;
    // false, with its reasons shown, when posting may not start.
    bool readyToPost(QString& freightNo);
    QPointer<QWidget> statusWindow_;  // frmStatus while the Post button's posting runs
    bool postingRuns_ = false;
    void cmdRefresh_Click();

private:
    void buildControls();
    void connectHandlers();
    void setTabOrder();
    KestavFieldEditControl* fieldEdit(const char* name, QWidget* parent, KestavDataSource* ds, const char* field,
                                      int x, int y, int w, int captionWidth);
    QLabel* label(const char* name, QWidget* parent, int x, int y, int w, bool total);
    QPushButton* button(QPushButton* existing, const char* name, int x, int y, int w);
    // Opens a view; `name` tells a second instance of a view apart.
    KestavView* openView(const QString& viewId, const QString& name = QString());
    void releaseViews(const QStringList& ids);
    void releaseModuleViews();
    void setControlCaption(QObject* ctl, const QString& text);
    void step(const char* what, const std::function<void()>& body);

    // The decimals of a grid cell (a selling price shows its currency's).
    int priceDecimals(int row, int column);
    QMap<QString, int> priceDecimals_;  // item and price list -> decimals
    QPointer<KestavView> priceLists_;    // LX0303, for priceDecimals
    bool maintain_ = false;
    bool editMode_ = true;
    QString homeCurrency_, rateType_;
    QMap<QString, QPointer<KestavView>> views_;        // other modules' views
    QMap<QString, QPointer<KestavView>> moduleViews_;  // LX0200, LX0303, LX0300..LX0302
    std::unique_ptr<kv::screen::calc::LandedCost> calc_;
};

}  // namespace kv::lx2000

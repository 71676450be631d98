// A small UI control for the desktop's tests (program "LXTEST"), loaded
// through the plugin interface like the real controls.  It publishes the
// members a host uses (UIName, UIIcon, ObjectHandle, SessionID, UIAppIsOpen,
// QueryCloseUIApp, CloseUIApp, OnUIForceSize, the minimum size and the three
// collections) and is built from the real components: it opens its session
// from the object handle through the session manager, edits freight bills
// of LX0300 through a real data source, field edit controls and a grid, and
// publishes them through the template's real collections.  Its size follows
// the user's stored UI_WIDTH / UI_HEIGHT (program "LXTEST") and is saved on
// closing.  Save asks before it stores; closing with changes asks to save.
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtPlugin>
#include <cmath>

#include "kestav_collections.h"
#include "kestav_datasource.h"
#include "kestav_field_edit.h"
#include "kestav_session.h"
#include "kestav_view_list.h"
#include "message_service.h"
#include "ui_error.h"
#include "ui_plugin.h"

namespace {

using namespace kv::ui;

// Twips per pixel, used both ways: the 560-pixel design width is reported as 8400 twips, and a
// stored width of 12000 twips becomes 800 pixels.
constexpr float kTwips = 15.0f;
const QString kProgram = QStringLiteral("LXTEST");

// The host reads and writes the properties through Qt's meta-object system. ObjectHandle and
// ServerName must be set before the control is first shown, because open() reads handle_ and
// server_ then. The data sources, fields and grid stay unbound until open() succeeds.
class DeskTestControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString UIName READ uiName)
    Q_PROPERTY(QPixmap UIIcon READ uiIcon)
    Q_PROPERTY(QString ObjectHandle MEMBER handle_)
    Q_PROPERTY(QString ServerName MEMBER server_)
    Q_PROPERTY(int SessionID MEMBER sessionId_)
    Q_PROPERTY(bool UIAppIsOpen READ isOpen)
    Q_PROPERTY(QString CompanyID READ companyId)
    Q_PROPERTY(float MinimumWidth READ minimumWidthTwips)
    Q_PROPERTY(float MinimumHeight READ minimumHeightTwips)
    Q_PROPERTY(float TwipsPerPixelX READ twipsPerPixel)
    Q_PROPERTY(float TwipsPerPixelY READ twipsPerPixel)
    Q_PROPERTY(QObject* UIAppControls READ appControls)
    Q_PROPERTY(QObject* UIDSControls READ dsControls)
    Q_PROPERTY(QObject* UIDBLinks READ dbLinks)
public:
    // Only builds the widgets. Two data sources read view LX0300: adsLXFBC holds the record the
    // fields edit, and adsList feeds the grid, so the grid reads through a source of its own.
    explicit DeskTestControl(QWidget* parent) : QWidget(parent) {
        auto* title = new QLabel(QStringLiteral("Freight bills (desk test control)"), this);
        title->setObjectName(QStringLiteral("lblTitle"));
        bills_ = new KestavDataSource(this);
        bills_->setObjectName(QStringLiteral("adsLXFBC"));
        bills_->setViewId(QStringLiteral("LX0300"));
        list_ = new KestavDataSource(this);
        list_->setObjectName(QStringLiteral("adsList"));
        list_->setViewId(QStringLiteral("LX0300"));
        no_ = new KestavFieldEditControl(this);
        no_->setObjectName(QStringLiteral("fecFreightNo"));
        no_->setCaption(QStringLiteral("Freight bill"));
        desc_ = new KestavFieldEditControl(this);
        desc_->setObjectName(QStringLiteral("fecFreightDesc"));
        desc_->setCaption(QStringLiteral("Description"));
        save_ = new QPushButton(QStringLiteral("&Save"), this);
        save_->setObjectName(QStringLiteral("APP_Save_Button"));
        grid_ = new KestavViewList(this);
        grid_->setObjectName(QStringLiteral("avlBills"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(title);
        layout->addWidget(no_);
        layout->addWidget(desc_);
        layout->addWidget(grid_, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(save_);
        layout->addLayout(buttons);
        connect(save_, &QPushButton::clicked, this, &DeskTestControl::save);

        appControls_ = new kv::tmpl::KESTAVControls(this);
        dsControls_ = new kv::tmpl::KESTAVDSControls(this);
        dbLinks_ = new kv::tmpl::KESTAVDBLinks(this);
        // UIAppControls gets five entries and UIDSControls two. UIDBLinks stays empty until open()
        // adds the company link.
        for (QObject* c : std::initializer_list<QObject*>{title, no_, desc_, save_, grid_}) appControls_->Add(c);
        dsControls_->Add(bills_);
        dsControls_->Add(list_);
        // The widget enforces no minimum itself: the minimum is published in twips and asked for
        // through OnUIForceSize in resizeEvent.
        setMinimumSize(0, 0);
    }
    // Releases the data sources, the link and the session through close(), also when CloseUIApp
    // already did so.
    ~DeskTestControl() override { close(); }

    QString uiName() const { return QStringLiteral("Desk Test"); }
    QPixmap uiIcon() const {
        QPixmap p(32, 32);
        p.fill(Qt::darkGreen);
        return p;
    }
    // Open exactly while the session manager holds a session; resizeEvent, QueryCloseUIApp and
    // CloseUIApp do nothing while it is closed.
    bool isOpen() const { return mgr_.isOpen(); }
    QString companyId() const { return mgr_.companyId(); }
    float minimumWidthTwips() const { return 560 * kTwips; }
    float minimumHeightTwips() const { return 360 * kTwips; }
    float twipsPerPixel() const { return kTwips; }
    QObject* appControls() const { return appControls_; }
    QObject* dsControls() const { return dsControls_; }
    QObject* dbLinks() const { return dbLinks_; }

    // Agrees to close without asking when nothing is open or the edited record is unchanged.
    // Cancel refuses. Yes agrees only if storing succeeds, and No agrees without storing.
    Q_INVOKABLE bool QueryCloseUIApp() {
        if (!isOpen() || !bills_->dirty()) return true;
        const int a = MessageService::instance().message(this, QMessageBox::Question, uiName(),
                                                         QStringLiteral("Save the changes to freight bill %1?").arg(no_->text()),
                                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (a == QMessageBox::Cancel) return false;
        if (a == QMessageBox::Yes) return store();
        return true;
    }

    // Remembers the size in twips only for a normal window, e.g. 800 x 500 pixels is stored as
    // 12000 and 7500, so a maximized or minimized size is never kept.
    Q_INVOKABLE void CloseUIApp() {
        if (!isOpen()) return;
        QWidget* top = window();
        if (!top->isMaximized() && !top->isMinimized()) {
            mgr_.Session()->SetUserProperty(kProgram, QStringLiteral("UI_WIDTH"), QString::number(width() * kTwips));
            mgr_.Session()->SetUserProperty(kProgram, QStringLiteral("UI_HEIGHT"), QString::number(height() * kTwips));
        }
        close();
    }

signals:
    void OnUIForceSize(float width, float height, float twipsPerPixelX, float twipsPerPixelY);

protected:
    // Opening waits for the first show, by which time the host has set the handle and server
    // properties; shownOnce_ keeps a later hide and show from opening a second time.
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        if (!shownOnce_) {
            shownOnce_ = true;
            open();
        }
    }
    // Shrinking below 560 x 360 pixels asks for the larger of the current and minimum size on each
    // axis, e.g. 500 x 400 pixels gives 8400 x 6000 twips.
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (!isOpen()) return;
        const int w = static_cast<int>(minimumWidthTwips() / kTwips), h = static_cast<int>(minimumHeightTwips() / kTwips);
        if (width() < w || height() < h)
            emit OnUIForceSize(std::max(width(), w) * kTwips, std::max(height(), h) * kTwips, kTwips, kTwips);
    }

private:
    void open() {
        try {
            // Any UiError from here to the grid's first read ends in the catch, which reports it
            // and tears down whatever part was opened.
            mgr_.Open(handle_, QStringLiteral("LX"), QStringLiteral("55A"), kProgram, server_);
            link_ = mgr_.OpenDBLink(1, 0);
            dbLinks_->Add(link_, QStringLiteral("mDBLinkCmpRW"));
            for (KestavDataSource* ds : {bills_, list_}) {
                ds->setDbLink(link_);
                ds->setActive(true);
            }
            no_->setDataSource(bills_);
            no_->setFieldName(QStringLiteral("FREIGHTNO"));
            desc_->setDataSource(bills_);
            desc_->setFieldName(QStringLiteral("DESC"));
            grid_->setColumnList(QStringLiteral("1,FREIGHTNO,-1,Bill,0,100,0,0,0,NONE,-1,NONE,#0,"
                                                "2,DESC,-1,Description,0,200,0,0,0,NONE,-1,NONE,#0,"));
            grid_->setDataSource(list_);
            // Init starts an empty record on the edit source once its fields are bound; ReRead
            // fills the grid from the list source.
            bills_->Init();
            grid_->ReRead();
        } catch (const UiError& e) {
            MessageService::instance().message(this, QMessageBox::Critical, uiName(),
                                               QStringLiteral("The UI cannot open: %1").arg(e.description()));
            close();
            return;
        }
        // The size remembered for the user, when larger than the design size.
        bool ok = false;
        // Only the width's conversion is checked. The remembered size is asked for only when both
        // sides exceed the design size: 12000 > 8400 and 7500 > 5400 gives 800 x 500 pixels.
        const float w = mgr_.Session()->GetUserProperty(kProgram, QStringLiteral("UI_WIDTH")).toFloat(&ok);
        const float h = mgr_.Session()->GetUserProperty(kProgram, QStringLiteral("UI_HEIGHT")).toFloat();
        if (ok && w > minimumWidthTwips() && h > minimumHeightTwips()) emit OnUIForceSize(w, h, kTwips, kTwips);
    }

    // Inserts the edited record, rereads the grid so the new row shows, then Init starts a fresh
    // empty record, which is why the number field reads empty after a save. A failure is shown and
    // returns false, so QueryCloseUIApp refuses to close.
    bool store() {
        try {
            bills_->Insert();
            grid_->ReRead();
            bills_->Init();
            return true;
        } catch (const UiError& e) {
            MessageService::instance().message(this, QMessageBox::Critical, uiName(), e.description());
            return false;
        }
    }

    // An empty or blank number only warns. Otherwise a Yes/No question defaulting to Yes, and
    // "Saved." follows only a successful store.
    void save() {
        if (no_->text().trimmed().isEmpty()) {
            MessageService::instance().message(this, QMessageBox::Warning, uiName(), QStringLiteral("Enter a freight bill number first."));
            return;
        }
        const int a = MessageService::instance().message(this, QMessageBox::Question, uiName(),
                                                         QStringLiteral("Save freight bill %1?").arg(no_->text()),
                                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (a == QMessageBox::Yes && store())
            MessageService::instance().message(this, QMessageBox::Information, uiName(), QStringLiteral("Saved."));
    }

    // Order matters: the sources stop using the link first, and the link collection is cleared
    // before the link is deleted so it holds no dangling pointer; the session closes last.
    void close() {
        for (KestavDataSource* ds : {list_, bills_})
            if (ds->active()) ds->setActive(false);
        dbLinks_->clear();
        delete link_;
        link_ = nullptr;
        mgr_.Close();
    }

    KestavSessionMgr mgr_;
    // Owned here: created by OpenDBLink in open() and deleted in close().
    KestavDBLink* link_ = nullptr;
    KestavDataSource* bills_;
    KestavDataSource* list_;
    KestavFieldEditControl* no_;
    KestavFieldEditControl* desc_;
    QPushButton* save_;
    KestavViewList* grid_;
    kv::tmpl::KESTAVControls* appControls_;
    kv::tmpl::KESTAVDSControls* dsControls_;
    kv::tmpl::KESTAVDBLinks* dbLinks_;
    // Written by the host through the ObjectHandle and ServerName properties; open() passes both
    // to the session manager.
    QString handle_, server_;
    int sessionId_ = 0;
    // Set on the first show, before open(), so a failed open is not retried on the next show.
    bool shownOnce_ = false;
};

// The plugin the desktop loads for LXTEST's registry entry.
class DeskTestPlugin : public QObject, public KestavUiPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KestavUiPlugin_iid FILE "test_control.json")
    Q_INTERFACES(kv::ui::KestavUiPlugin)
public:
    // Creates the control only for program LXTEST, compared without case; any other ID gets
    // nullptr.
    QWidget* createControl(const QString& programId, QWidget* parent) override {
        return programId.compare(kProgram, Qt::CaseInsensitive) == 0 ? new DeskTestControl(parent) : nullptr;
    }
    // Without a program ID the control is always created.
    QWidget* createControl(QWidget* parent) override { return new DeskTestControl(parent); }
};

}  // namespace

#include "test_control.moc"

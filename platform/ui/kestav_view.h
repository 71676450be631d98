// KestavView: the automation object over one view instance that a UI opens
// through a database link for its own reads and writes (no events).
#pragma once

#include <QObject>
#include <QVariant>
#include <memory>

#include "kestav_fields.h"
#include "view_instance.h"

namespace kv::ui {

class KestavView : public QObject, public FieldHost {
    Q_OBJECT
    Q_PROPERTY(QString ViewID READ viewId CONSTANT)
    Q_PROPERTY(int Order READ order WRITE setOrder)
    Q_PROPERTY(kv::ui::KestavFields* Fields READ fields CONSTANT)
    Q_PROPERTY(bool Exists READ exists)
    Q_PROPERTY(bool Dirty READ dirty)
    Q_PROPERTY(int Security READ security)
    Q_PROPERTY(int LastReturnCode READ lastReturnCode)
public:
    // Opens the view at once; throws UiError when it cannot be opened.
    KestavView(KvSession* session, KvLink link, const QString& viewId, int32_t flags, QObject* parent);
    // Over an instance another object owns (a data source's View): the same
    // record and cursor, without the owner's events.  The owner deletes this
    // object before the instance goes.
    KestavView(ViewInstance* borrowed, QObject* parent);
    ~KestavView() override;

    QString viewId() const { return engine_->viewId(); }
    int order() const { return engine_->order(); }
    void setOrder(int key) { engine_->setOrder(key); }
    KestavFields* fields() const { return fields_; }
    bool exists();
    bool dirty();
    int security() { return engine_->rights(); }
    int lastReturnCode() const { return engine_->lastStatus(); }

    // Browse with a filter ("" removes it) in ascending or descending order.
    Q_INVOKABLE void Browse(const QString& filter, bool ascending);
    Q_INVOKABLE bool GoTop() { return engine_->goTop(); }
    Q_INVOKABLE bool GoBottom() { return engine_->goBottom(); }
    Q_INVOKABLE bool GoNext() { return engine_->goNext(); }
    Q_INVOKABLE bool GoPrev() { return engine_->goPrev(); }
    Q_INVOKABLE bool Fetch() { return engine_->goNext(); }
    Q_INVOKABLE bool Read() { return engine_->read(); }
    Q_INVOKABLE void Init();
    // Clears the record to a new one with generated values; bInsert = true
    // asks the view to prepare the record for an insert.
    Q_INVOKABLE void RecordGenerate(bool insert);
    Q_INVOKABLE void RecordClear();
    Q_INVOKABLE void Insert();
    Q_INVOKABLE void Update();
    Q_INVOKABLE void Delete();
    Q_INVOKABLE void Verify();
    Q_INVOKABLE void Post();
    Q_INVOKABLE void Cancel();
    Q_INVOKABLE void Process();
    Q_INVOKABLE bool RevisionExists(int level = 1);
    // Compose with views in slot order (the order of the view's composed IDs);
    // a null entry leaves the slot empty.
    Q_INVOKABLE void Compose(const QList<kv::ui::KestavView*>& views);
    Q_INVOKABLE QStringList ComposedViewIDs() { return engine_->composedViewIds(); }
    Q_INVOKABLE QByteArray RecordBookMark() { return engine_->bookmark(); }
    Q_INVOKABLE bool GoToBookMark(const QByteArray& mark) { return engine_->goToBookmark(mark); }

    // FieldHost
    ViewInstance* engine() const override { return engine_; }
    QVariant fieldValue(int32_t number) override { return engine_->get(number); }
    void putFieldValue(int32_t number, const QVariant& value, bool verify) override;

private:
    void simple(int32_t op, const QString& what, int32_t number = 0);
    std::unique_ptr<ViewInstance> owned_;
    ViewInstance* engine_;
    KestavFields* fields_;
};

}  // namespace kv::ui

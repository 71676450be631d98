// The field collection of a view or a data source: KestavFields answers a
// KestavField by view field number or by name; each field gets and puts its
// value through the object that owns the instance (FieldHost), so that a
// data source can raise its change events around a Put.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "field_value.h"

namespace kv::ui {

class ViewInstance;

// What a field needs from its owner.
class FieldHost {
public:
    virtual ~FieldHost() = default;
    virtual ViewInstance* engine() const = 0;
    virtual QVariant fieldValue(int32_t number) = 0;
    virtual void putFieldValue(int32_t number, const QVariant& value, bool verify) = 0;
};

class KestavField : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ value WRITE setValue)
    Q_PROPERTY(QString Name READ name CONSTANT)
    Q_PROPERTY(int ID READ id CONSTANT)
    Q_PROPERTY(QString Description READ description CONSTANT)
    Q_PROPERTY(int Type READ type CONSTANT)
    Q_PROPERTY(int Size READ size CONSTANT)
    Q_PROPERTY(int Decimals READ decimals CONSTANT)
    Q_PROPERTY(bool Editable READ editable)
    Q_PROPERTY(bool IsKey READ isKey)
public:
    KestavField(FieldHost* host, int32_t number, QObject* parent);

    QVariant value() const;
    void setValue(const QVariant& v);
    Q_INVOKABLE void PutWithoutVerification(const QVariant& v);
    QString name() const;
    int id() const { return number_; }
    QString description() const;
    int type() const;
    int size() const;
    int decimals() const;
    bool editable() const;
    bool isKey() const;
    // The value list of a list field (presentation op 27), values and texts.
    Q_INVOKABLE QVariantList PresentationValues() const;
    Q_INVOKABLE QStringList PresentationTexts() const;
    const FieldMeta& meta() const;

private:
    FieldHost* host_;
    int32_t number_;
};

class KestavFields : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Count READ count)
public:
    KestavFields(FieldHost* host, QObject* parent);

    // Field by 1-based number or by name; null when there is none.
    Q_INVOKABLE kv::ui::KestavField* Item(const QVariant& numberOrName);
    int count() const;
    // Re-reads the attribute words of one field (or all when none is given):
    // views change editability after a Put or a new key.
    Q_INVOKABLE void Refresh(const QVariant& field = QVariant());
    // Fits the field objects to the view after it was (re)opened or closed;
    // objects handed out before stay valid for the collection's lifetime.
    void rebuild();

private:
    FieldHost* host_;
    std::vector<KestavField*> fields_;  // children of this collection
    int count_ = 0;
};

}  // namespace kv::ui

// Field objects of a view or data source (see kestav_fields.h).
#include "kestav_fields.h"

#include "view_instance.h"

namespace kv::ui {

namespace {
const FieldMeta& emptyMeta() {
    static const FieldMeta m;
    return m;
}
}  // namespace

KestavField::KestavField(FieldHost* host, int32_t number, QObject* parent)
    : QObject(parent), host_(host), number_(number) {}

const FieldMeta& KestavField::meta() const {
    ViewInstance* e = host_->engine();
    const FieldMeta* m = e ? e->field(number_) : nullptr;
    return m ? *m : emptyMeta();
}

QVariant KestavField::value() const { return host_->fieldValue(number_); }
void KestavField::setValue(const QVariant& v) { host_->putFieldValue(number_, v, true); }
void KestavField::PutWithoutVerification(const QVariant& v) { host_->putFieldValue(number_, v, false); }
QString KestavField::name() const { return meta().name; }
QString KestavField::description() const { return meta().description; }
int KestavField::type() const { return meta().type; }
int KestavField::size() const { return meta().size; }
int KestavField::decimals() const { return meta().decimals; }
bool KestavField::editable() const { return meta().editable(); }
bool KestavField::isKey() const { return meta().keySegment(); }

QVariantList KestavField::PresentationValues() const {
    QVariantList out;
    if (ViewInstance* e = host_->engine())
        for (const auto& p : e->listValues(number_)) out << p.first;
    return out;
}

QStringList KestavField::PresentationTexts() const {
    QStringList out;
    if (ViewInstance* e = host_->engine())
        for (const auto& p : e->listValues(number_)) out << p.second;
    return out;
}

KestavFields::KestavFields(FieldHost* host, QObject* parent) : QObject(parent), host_(host) {}

// Field objects are handed to hosts and scripts, which may keep them: they
// live as long as the collection.  A new instance of the view reuses them
// (field numbers are the view's); objects past the current count stay and
// answer as fields the view does not have.
void KestavFields::rebuild() {
    ViewInstance* e = host_->engine();
    count_ = e ? static_cast<int>(e->fields().size()) : 0;
    while (static_cast<int>(fields_.size()) < count_)
        fields_.push_back(new KestavField(host_, static_cast<int32_t>(fields_.size()) + 1, this));
}

int KestavFields::count() const { return count_; }

KestavField* KestavFields::Item(const QVariant& numberOrName) {
    bool isNumber = false;
    const int n = numberOrName.typeId() == QMetaType::QString ? 0 : numberOrName.toInt(&isNumber);
    if (isNumber) return n >= 1 && n <= count() ? fields_[static_cast<size_t>(n - 1)] : nullptr;
    ViewInstance* e = host_->engine();
    const FieldMeta* m = e ? e->field(numberOrName.toString()) : nullptr;
    return m ? fields_[static_cast<size_t>(m->number - 1)] : nullptr;
}

void KestavFields::Refresh(const QVariant&) {
    if (ViewInstance* e = host_->engine()) e->refreshAttributes();
}

}  // namespace kv::ui

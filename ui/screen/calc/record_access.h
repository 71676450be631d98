// Small helpers of the calculations: a field's value as an exact figure,
// flag or text, a put that stores a figure rounded to the field's decimals
// (exact.h), and a guard that switches a data source's change events off and
// restores them as they were.
#pragma once

#include <QString>
#include <QVariant>

#include "exact.h"
#include "kestav_datasource.h"
#include "kestav_fields.h"
#include "view_instance.h"

namespace kv::screen::calc {

inline Exact num(kv::ui::ViewInstance& e, int32_t f) { return exactOf(e.get(f).toString()); }
inline int flag(kv::ui::ViewInstance& e, int32_t f) { return e.get(f).toInt(); }
inline QString text(kv::ui::ViewInstance& e, int32_t f) { return e.get(f).toString(); }

inline Exact num(kv::ui::FieldHost* h, int32_t f) { return num(*h->engine(), f); }
inline int flag(kv::ui::FieldHost* h, int32_t f) { return flag(*h->engine(), f); }
inline QString text(kv::ui::FieldHost* h, int32_t f) { return text(*h->engine(), f); }

// The decimals a field keeps.
inline int decimalsOf(kv::ui::FieldHost* h, int32_t f) {
    const kv::ui::FieldMeta* m = h->engine()->field(f);
    return m ? m->decimals : 0;
}
// A figure into a decimal field, rounded once to the field's decimals.
inline void putFigure(kv::ui::FieldHost* h, int32_t f, const Exact& value) {
    h->putFieldValue(f, exactText(value, decimalsOf(h, f)), true);
}
inline void putValue(kv::ui::FieldHost* h, int32_t f, const QVariant& value) { h->putFieldValue(f, value, true); }
// Key values of a look-up: stored as given, without the view's checks.
inline void putKey(kv::ui::FieldHost* h, int32_t f, const QVariant& value) { h->putFieldValue(f, value, false); }

// Switches the four change events of a data source off for a scope and puts
// them back as they were, whatever way the scope is left.
class EventsOff {
public:
    explicit EventsOff(kv::ui::KestavDataSource* ds) : ds_(ds) {
        for (int i = 0; i < 4; ++i) saved_[i] = ds_->property(kNames[i]).toBool();
        ds_->SetFireEvents(false);
    }
    ~EventsOff() {
        for (int i = 0; i < 4; ++i) ds_->setProperty(kNames[i], saved_[i]);
    }
    EventsOff(const EventsOff&) = delete;
    EventsOff& operator=(const EventsOff&) = delete;

private:
    static constexpr const char* kNames[4] = {"FireOnRecordChanging", "FireOnRecordChanged", "FireOnKeyChanging",
                                              "FireOnKeyChanged"};
    kv::ui::KestavDataSource* ds_;
    bool saved_[4];
};

}  // namespace kv::screen::calc

// Conversion between a view field's stored bytes and the value the UI
// components hand around (QVariant):
//   char (1)          QString, trailing blanks removed
//   unsigned (2)      qulonglong; int16 (7), int32 (8) int; bool (9) bool
//   date (3)          QDate (null QDate for "no date", stored 0)
//   time (4)          QTime (hh:mm:ss.zzz, hundredths kept)
//   real (5)          double
//   decimal (6)       QString with exactly the field's decimals ("-12.340"), so
//                     that money never passes through floating point
#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

namespace kv::ui {

struct FieldMeta {
    int32_t number = 0;      // 1-based view field number
    QString name;            // "FREIGHTNO"
    QString description;     // the view's text for the field
    int16_t type = 0;        // KvFieldType
    int16_t size = 0;        // bytes
    int16_t decimals = 0;    // decimals of a type-6 field
    uint32_t attributes = 0; // attribute word as op 6 answers it
    bool readable() const { return attributes & 2u; }
    bool editable() const { return attributes & 4u; }
    bool keySegment() const { return attributes & 8u; }
    // What a person is shown for the field: its description, else its name.
    const QString& caption() const { return description.isEmpty() ? name : description; }
};

// The stored bytes (meta.size of them) as a value.
QVariant decodeField(const FieldMeta& meta, const unsigned char* bytes);

// A value into the field's storage.  False with why set when the value cannot
// be stored in the field (not a number, not a date, too many digits).
// A double put into a decimal field goes through its shortest exact text and
// is then rounded half away from zero to the field's decimals by decFromText.
bool encodeField(const FieldMeta& meta, const QVariant& value, std::vector<unsigned char>& out,
                 QString& why);

// The text a grid cell or an edit box shows for a value of the field.
QString fieldText(const FieldMeta& meta, const QVariant& value);

}  // namespace kv::ui

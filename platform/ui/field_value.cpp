// Field bytes to values and back (see field_value.h for the mapping).
#include "field_value.h"

#include <QDate>
#include <QTime>
#include <cstring>

#include "kestav/decimal.h"
#include "kestav/view.h"
#include "storage/text_fit.h"

namespace kv::ui {

namespace {

// Reads a T from bytes that need not be aligned, in the machine's byte order.
template <typename T>
T load(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint64_t loadUnsigned(const unsigned char* p, int16_t size) {
    uint64_t v = 0;
    // Builds the value from the highest byte down, so bytes 0x34, 0x12 with size 2 give 0x1234;
    // with a size over 8 only the first eight bytes survive the shifts.
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | p[i];  // little endian
    return v;
}

bool toInteger(const QVariant& value, qlonglong& out) {
    // A bool becomes 1 or 0 directly, since its text form would be "true" or "false".
    if (value.typeId() == QMetaType::Bool) {
        out = value.toBool() ? 1 : 0;
        return true;
    }
    bool ok = false;
    // Other values go through their trimmed text, so " 42 " gives 42.
    out = value.toString().trimmed().toLongLong(&ok);
    // A double whose text is not an integer is taken only when its value is whole; 2.5 fails
    // because the cast drops the fraction.
    if (!ok && value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        out = static_cast<qlonglong>(d);
        ok = static_cast<double>(out) == d;
    }
    return ok;
}

}  // namespace

QVariant decodeField(const FieldMeta& meta, const unsigned char* bytes) {
    switch (meta.type) {
        case KV_TYPE_CHAR: {
            // Trailing spaces and NULs are padding and are dropped; leading spaces stay.
            QByteArray raw(reinterpret_cast<const char*>(bytes), meta.size);
            int n = raw.size();
            while (n > 0 && (raw[n - 1] == ' ' || raw[n - 1] == '\0')) --n;
            return QString::fromUtf8(raw.left(n));
        }
        case KV_TYPE_UNSIGNED: return QVariant::fromValue<qulonglong>(loadUnsigned(bytes, meta.size));
        case KV_TYPE_DATE: {
            // A date is a yyyymmdd number split by division; 0 is the empty date and gives a null
            // QDate.
            const int32_t n = dateToNumber(bytes);
            if (n == 0) return QDate();
            return QDate(n / 10000, n / 100 % 100, n % 100);
        }
        case KV_TYPE_TIME: {
            const int32_t n = timeToNumber(bytes);
            // A time is hhmmss followed by hundredths, so 13453025 gives 13:45:30 and 250
            // milliseconds.
            return QTime(n / 1000000, n / 10000 % 100, n / 100 % 100, n % 100 * 10);
        }
        case KV_TYPE_REAL: return load<double>(bytes);
        case KV_TYPE_DECIMAL: {
            char text[32];
            // A decimal that fails to convert gives an empty string.
            if (decToText(bytes, meta.size, meta.decimals, text, sizeof text) != 0) return QString();
            return QString::fromLatin1(text);
        }
        case KV_TYPE_INT16: return static_cast<int>(load<int16_t>(bytes));
        case KV_TYPE_INT32: return static_cast<int>(load<int32_t>(bytes));
        // A bool is stored as a 16-bit integer; any nonzero value is true.
        case KV_TYPE_BOOL: return load<int16_t>(bytes) != 0;
        // Any other type gives an invalid QVariant.
        default: return {};
    }
}

bool encodeField(const FieldMeta& meta, const QVariant& value, std::vector<unsigned char>& out,
                 QString& why) {
    // The output starts as meta.size zero bytes, so each case writes only what it needs and the
    // rest stays zero.
    out.assign(static_cast<size_t>(meta.size), 0);
    qlonglong n = 0;
    switch (meta.type) {
        case KV_TYPE_CHAR: {
            const QByteArray text = value.toString().toUtf8();
            // textIntoField answers a problem as text; an empty answer means the text was placed.
            const std::string problem = kv::storage::textIntoField(
                std::string_view(text.constData(), static_cast<size_t>(text.size())), out.data(), meta.size);
            if (!problem.empty()) why = QString::fromStdString(problem);
            return problem.empty();
        }
        case KV_TYPE_DECIMAL: {
            // A double is written in its shortest round-trip form, anything else as trimmed text,
            // and empty text counts as 0.
            QString text = value.typeId() == QMetaType::Double
                               ? QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest)
                               : value.toString().trimmed();
            if (text.isEmpty()) text = QStringLiteral("0");
            // Any text with an exponent is refused before decFromText sees it, so "1e3", and the
            // shortest form of a very large or very small double, fail with the message below.
            if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive) ||
                decFromText(out.data(), meta.size, meta.decimals, text.toLatin1().constData()) != 0) {
                why = QStringLiteral("\"%1\" is not a number this field can hold (at most %2 decimals).")
                          .arg(value.toString())
                          .arg(meta.decimals);
                return false;
            }
            return true;
        }
        case KV_TYPE_DATE: {
            int32_t number = 0;
            if (value.typeId() == QMetaType::QDate) {
                const QDate d = value.toDate();
                // A valid QDate becomes its yyyymmdd number and an invalid one 0, the empty date.
                number = d.isValid() ? d.year() * 10000 + d.month() * 100 + d.day() : 0;
            } else {
                const QString t = value.toString().trimmed();
                const QDate d = QDate::fromString(t, Qt::ISODate);
                bool ok = false;
                number = d.isValid() ? d.year() * 10000 + d.month() * 100 + d.day()
                                     : (t.isEmpty() ? (ok = true, 0) : t.toInt(&ok));
                if (!d.isValid() && !ok) number = -1;
            }
            // Only nonzero numbers go through dateFromNumber's check; 0 is written separately
            // afterwards.
            if (number < 0 || (number != 0 && dateFromNumber(number, out.data()) != 0)) {
                why = QStringLiteral("\"%1\" is not a date (write it as yyyy-mm-dd).").arg(value.toString());
                return false;
            }
            if (number == 0) dateFromNumber(0, out.data());
            return true;
        }
        case KV_TYPE_TIME: {
            QTime t = value.typeId() == QMetaType::QTime ? value.toTime()
                                                          : QTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
            if (!t.isValid()) {
                why = QStringLiteral("\"%1\" is not a time (write it as hh:mm:ss).").arg(value.toString());
                return false;
            }
            // Milliseconds are cut to hundredths, so 250 ms is stored as 25.
            timeFromNumber(t.hour() * 1000000 + t.minute() * 10000 + t.second() * 100 + t.msec() / 10, out.data());
            return true;
        }
        case KV_TYPE_REAL: {
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (!ok) {
                why = QStringLiteral("\"%1\" is not a number.").arg(value.toString());
                return false;
            }
            std::memcpy(out.data(), &d, sizeof d);
            return true;
        }
        case KV_TYPE_UNSIGNED:
        case KV_TYPE_INT16:
        case KV_TYPE_INT32:
        case KV_TYPE_BOOL: {
            if (!toInteger(value, n)) {
                why = QStringLiteral("\"%1\" is not a whole number.").arg(value.toString());
                return false;
            }
            // An unsigned field under 8 bytes holds 0 up to 2 to the power of 8 times its size,
            // less one, so size 2 takes 0 to 65535; INT32 takes the 32-bit range, INT16 and BOOL
            // the 16-bit range, so a BOOL of 70000 is refused.
            const bool fits = meta.type == KV_TYPE_UNSIGNED
                                  ? n >= 0 && (meta.size >= 8 || n < (1LL << (8 * meta.size)))
                              : meta.type == KV_TYPE_INT32 ? n >= INT32_MIN && n <= INT32_MAX
                                                           : n >= INT16_MIN && n <= INT16_MAX;
            if (!fits) {
                why = QStringLiteral("%1 is out of the range the field holds.").arg(n);
                return false;
            }
            if (meta.type == KV_TYPE_UNSIGNED) {
                // Written low byte first, the order loadUnsigned reads back.
                for (int i = 0; i < meta.size; ++i) out[static_cast<size_t>(i)] = static_cast<unsigned char>(n >> (8 * i));
            } else if (meta.type == KV_TYPE_INT32) {
                const int32_t v = static_cast<int32_t>(n);
                std::memcpy(out.data(), &v, sizeof v);
            } else {
                // A BOOL stores 1 for any nonzero value.
                const int16_t v = static_cast<int16_t>(meta.type == KV_TYPE_BOOL ? (n != 0) : n);
                std::memcpy(out.data(), &v, sizeof v);
            }
            return true;
        }
        default:
            // The message carries the type's number, since there is no name to show for it.
            why = QStringLiteral("The field has a type (%1) the UI cannot edit.").arg(meta.type);
            return false;
    }
}

QString fieldText(const FieldMeta& meta, const QVariant& value) {
    switch (meta.type) {
        case KV_TYPE_DATE: {
            const QDate d = value.toDate();
            // An invalid date gives empty text.
            return d.isValid() ? d.toString(Qt::ISODate) : QString();
        }
        // Milliseconds are not part of the text.
        case KV_TYPE_TIME: return value.toTime().toString(QStringLiteral("hh:mm:ss"));
        // A bool is written as "1" or "0", text that toInteger reads back.
        case KV_TYPE_BOOL: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        default: return value.toString();
    }
}

}  // namespace kv::ui

// The engine of one open view instance (see view_instance.h).
#include "view_instance.h"

#include <cstring>

#include "kestav/db.h"
#include "kestav/decimal.h"

namespace kv::ui {

ViewInstance::ViewInstance(KvSession* session, KvLink link, QString viewId)
    : session_(session), link_(link), viewId_(std::move(viewId).trimmed().toUpper()) {}

ViewInstance::~ViewInstance() {
    close();
    if (bound_) viewRelease(bound_);
}

KvRotoEntry ViewInstance::routine() const { return bound_ ? viewRoto(bound_) : nullptr; }

int32_t ViewInstance::errorMark() const { return session_ ? kvErrorCount(session_) : 0; }

// Calling open on an open instance does nothing. Otherwise order, filter and both directions are
// reset first, so a reopened instance starts from a plain ascending browse with no filter.
void ViewInstance::open(int32_t flags) {
    if (instance_) return;
    order_ = 0;
    filter_.clear();
    ascending_ = fetchAscending_ = true;
    if (!session_) throw UiError(KV_INVALID_ARGUMENT, viewId_, QStringLiteral("No session is open: open the session before the view %1.").arg(viewId_));
    // The bound library is kept across close and open and is released only by the destructor, so a
    // reopen binds only when no earlier bind succeeded.
    if (!bound_) {
        bound_ = viewBind(viewId_.toLatin1().constData(), "LX");
        if (!bound_)
            throw UiError(KV_VIEW_NOT_BOUND, viewId_,
                          QStringLiteral("The view %1 cannot be opened: %2").arg(viewId_, QString::fromUtf8(kvViewBindError())));
    }
    // The session's error count before the open is recorded, as a mark of where this attempt's
    // errors begin.
    mark_ = errorMark();
    last_ = viewOpen(bound_, session_, link_, flags, &instance_);
    // A stopping status or a missing instance both count as failure; instance_ is cleared so
    // isOpen answers false, and a zero status is reported as KV_VIEW_NOT_BOUND so the error never
    // carries zero.
    if (kvStatusStops(last_) || !instance_) {
        instance_ = nullptr;
        throw failure(last_ ? last_ : static_cast<KvStatus>(KV_VIEW_NOT_BOUND), QStringLiteral("Open"));
    }
    int16_t count = 0;
    op(KV_OP_FIELD_COUNT, 0, 0, &count);
    fields_.clear();
    // View field numbers run from 1 to count, so fields_[n - 1] holds field n, which
    // field(int32_t) relies on.
    for (int32_t n = 1; n <= count; ++n) {
        FieldMeta m;
        m.number = n;
        char name[11] = {};
        int32_t tablePos = 0;
        op(KV_OP_FIELD_BY_POSITION, 0, n, name, &tablePos);
        // The name arrives as 10 fixed bytes, padded with spaces; the eleventh, zeroed byte keeps
        // the buffer terminated, and trimming drops the padding.
        m.name = QString::fromLatin1(name, 10).trimmed();
        char dname[11] = {}, desc[33] = {};
        // The description is optional: when the operation fails, it stays empty.
        if (op(KV_OP_FIELD_DESCRIPTION, n, 0, dname, desc) == 0) m.description = QString::fromUtf8(desc, 32).trimmed();
        int16_t t[4] = {};
        op(KV_OP_FIELD_TYPE, n, 0, t);
        // The type operation fills three int16 values in order: type, size in bytes and decimals.
        m.type = t[0];
        m.size = t[1];
        m.decimals = t[2];
        fields_.push_back(m);
    }
    // Attributes are read after every field is listed, by the same routine that callers use to
    // read them again later.
    refreshAttributes();
}

void ViewInstance::close() {
    if (!instance_) return;
    viewCloseInstance(bound_, instance_);
    instance_ = nullptr;
}

KvStatus ViewInstance::op(int32_t code, int32_t number, intptr_t handle, void* data, void* data2,
                          void* data3, uint32_t link) {
    // Without an open instance no call is made; KV_BAD_HANDLE is stored as the last status, which
    // failure later turns into the not-open message.
    if (!instance_) {
        last_ = KV_BAD_HANDLE;
        return last_;
    }
    KvCallBlock b{};
    b.op = code;
    b.instance = instance_;
    b.number = number;
    b.handle = handle;
    b.link = link;
    b.data = data;
    b.data2 = data2;
    b.data3 = data3;
    b.context = session_;
    last_ = static_cast<KvStatus>(viewOp(viewRoto(bound_), &b));
    return last_;
}

UiError ViewInstance::failure(KvStatus status, const QString& what) const {
    // The view raised its message onto the session's error list; the newest
    // one is the reason the user needs to read.  The list itself stays
    // pending for the error display.
    QString text;
    // The newest entry of the session's error list is read without removing it; when it cannot be
    // read, text stays empty and the fallback below applies.
    const int32_t count = errorMark();
    if (session_ && count > 0) {
        char buf[1024] = {}, source[64] = {};
        int32_t number = 0;
        int16_t severity = 0;
        if (kvErrorAt(session_, count - 1, &number, &severity, buf, sizeof buf, source, sizeof source) == 0)
            text = QString::fromUtf8(buf);
    }
    // A call on a closed instance gets this message instead of whatever older error is pending on
    // the session.
    if (!instance_ && status == KV_BAD_HANDLE)
        text = QStringLiteral("The view %1 is not open; activate it first.").arg(viewId_);
    if (text.isEmpty())
        text = QStringLiteral("The view %1 refused %2 with status %3.").arg(viewId_, what).arg(status);
    return UiError(status, viewId_, text);
}

void ViewInstance::require(KvStatus status, const QString& what) const {
    if (kvStatusStops(status)) throw failure(status, what);
}

const FieldMeta* ViewInstance::field(int32_t number) const {
    // Numbers outside 1..fields_.size() answer nullptr rather than reading past the vector.
    if (number < 1 || number > static_cast<int32_t>(fields_.size())) return nullptr;
    return &fields_[static_cast<size_t>(number - 1)];
}

const FieldMeta* ViewInstance::field(const QString& name) const {
    const QString n = name.trimmed();
    for (const FieldMeta& m : fields_)
        if (m.name.compare(n, Qt::CaseInsensitive) == 0) return &m;
    return nullptr;
}

void ViewInstance::refreshAttributes() {
    for (FieldMeta& m : fields_) {
        int32_t a = 0;
        if (op(KV_OP_FIELD_ATTRIBUTES, m.number, 0, &a) == 0) m.attributes = static_cast<uint32_t>(a);
    }
}

QByteArray ViewInstance::getBytes(int32_t number) {
    const FieldMeta* m = field(number);
    if (!m) throw UiError(1142, viewId_, QStringLiteral("The view %1 has no field number %2.").arg(viewId_).arg(number));
    // The buffer is exactly the field's size, as the view expects for a get.
    QByteArray buf(m->size, '\0');
    require(op(KV_OP_GET, number, m->size, buf.data()), QStringLiteral("Get of %1").arg(m->name));
    return buf;
}

QVariant ViewInstance::get(int32_t number) {
    const QByteArray b = getBytes(number);
    // field(number) cannot be null here because getBytes has already thrown for an unknown number.
    return decodeField(*field(number), reinterpret_cast<const unsigned char*>(b.constData()));
}

void ViewInstance::put(int32_t number, const QVariant& value, bool verify, const QString& what) {
    const FieldMeta* m = field(number);
    if (!m) throw UiError(1142, viewId_, QStringLiteral("The view %1 has no field number %2.").arg(viewId_).arg(number));
    std::vector<unsigned char> bytes;
    QString why;
    // Encoding errors are caught before the view is called, with the field's caption and name in
    // the message.
    if (!encodeField(*m, value, bytes, why))
        throw UiError(1140, viewId_, QStringLiteral("%1 (%2): %3").arg(m->caption(), m->name, why));
    // The verify flag travels in the call block's link slot as 1 or 0.
    require(op(KV_OP_PUT, number, m->size, bytes.data(), nullptr, nullptr, verify ? 1 : 0),
            what.isEmpty() ? QStringLiteral("Put of %1").arg(m->name) : what);
}

void ViewInstance::putBytes(int32_t number, const QByteArray& bytes, bool verify) {
    // op takes a writable pointer, so the bytes are copied; the size sent is the copy's, with no
    // check against the field's size.
    QByteArray copy = bytes;
    require(op(KV_OP_PUT, number, copy.size(), copy.data(), nullptr, nullptr, verify ? 1 : 0),
            QStringLiteral("Put"));
}

std::vector<int32_t> ViewInstance::keyFields(int32_t key) {
    int16_t count = 0;
    int32_t numbers[64] = {};
    require(op(KV_OP_KEY_DESCRIPTION, 0, key, nullptr, &count, numbers), QStringLiteral("Key description"));
    // The view may report more key fields than the 64 slots hold; the count is clamped so the
    // vector never reads past the array.
    return std::vector<int32_t>(numbers, numbers + (count < 64 ? count : 64));
}

QString ViewInstance::keyName(int32_t key) {
    char name[33] = {};
    int16_t count = 0;
    int32_t numbers[64] = {};
    // The same operation as keyFields, now with a name buffer of 32 bytes plus a terminator.
    require(op(KV_OP_KEY_DESCRIPTION, 0, key, name, &count, numbers), QStringLiteral("Key description"));
    return QString::fromUtf8(name, 32).trimmed();
}

namespace {
// Identify operation 1: the version into handle (4 chars), the date into data.
bool identify(KvBoundView* bound, char (&version)[4], unsigned char (&date)[5]) {
    const KvIdentifyEntry entry = bound ? viewIdentify(bound) : nullptr;
    if (!entry) return false;
    KvCallBlock b{};
    b.op = 1;
    b.handle = reinterpret_cast<intptr_t>(version);
    b.data = date;
    return entry(&b, sizeof b) == 0;
}
}  // namespace

QString ViewInstance::templateVersion() const {
    char version[4] = {};
    unsigned char date[5] = {};
    // The version is the first 3 characters of the 4-byte buffer.
    return identify(bound_, version, date) ? QString::fromLatin1(version, 3) : QString();
}

QDate ViewInstance::templateDate() const {
    char version[4] = {};
    unsigned char date[5] = {};
    if (!identify(bound_, version, date)) return {};
    const int32_t n = dateToNumber(date);
    // The number is split by its digits: the part above four digits is the year, the next two the
    // month, the last two the day.
    return QDate(n / 10000, n / 100 % 100, n % 100);
}

QString ViewInstance::description() const {
    const KvIdentifyEntry entry = bound_ ? viewIdentify(bound_) : nullptr;
    if (!entry) return {};
    // Identify operation 4: the description string into handle, number bytes at most.
    char text[128] = {};
    KvCallBlock b{};
    b.op = 4;
    b.context = session_;
    b.handle = reinterpret_cast<intptr_t>(text);
    // One byte less than the buffer is offered, so the final zero byte always remains and strnlen
    // finds an end.
    b.number = sizeof text - 1;
    if (entry(&b, sizeof b) != 0) return {};
    return QString::fromUtf8(text, static_cast<qsizetype>(strnlen(text, sizeof text))).trimmed();
}

int32_t ViewInstance::keyCount() {
    int16_t count = 0;
    // The status is ignored: without an open instance count stays 0.
    op(KV_OP_KEY_COUNT, 0, 0, &count);
    return count;
}

QStringList ViewInstance::composedViewIds() {
    QStringList out;
    if (!bound_) return out;
    KvCallBlock b{};
    int16_t needed = 0;
    b.op = KV_OP_COMPOSED_IDS;
    b.data2 = &needed;
    b.context = session_;
    // The first call, without a buffer, asks only for the size needed; a size of zero or less ends
    // with an empty list.
    viewRoto(bound_)(&b, sizeof b);
    if (needed <= 0) return out;
    // The ids sit in slots of 7 bytes each, read from ids.data() + 7 * i; seven spare zero bytes
    // follow the needed size.
    std::vector<char> ids(static_cast<size_t>(needed) + 7, '\0');
    int16_t count = 0;
    b.data = ids.data();
    b.data2 = &count;
    if (viewRoto(bound_)(&b, sizeof b) != 0) return out;
    for (int i = 0; i < count; ++i) out << QString::fromLatin1(ids.data() + 7 * i).trimmed();
    return out;
}

int32_t ViewInstance::rights() {
    int32_t mask = 0;
    require(op(KV_OP_INSTANCE_RIGHTS, 0, 0, &mask), QStringLiteral("Rights"));
    return mask;
}

QList<QPair<int, QString>> ViewInstance::listValues(int32_t number) {
    QList<QPair<int, QString>> out;
    struct Header {
        char kind;
        char pad;
        int16_t count;
        int16_t total;
    } h{};
    const FieldMeta* m = field(number);
    if (!m || !m->readable()) return out;
    // The first presentation call fills only the header: 'L' marks a list field, count the number
    // of entries and total the bytes of all texts.
    if (op(KV_OP_PRESENTATION, number, 0, &h) != 0 || h.kind != 'L' || h.count <= 0) return out;
    std::vector<int16_t> values(static_cast<size_t>(h.count));
    std::vector<char> texts(static_cast<size_t>(h.total) + 1, '\0');
    int16_t count = 0;
    KvCallBlock b{};
    b.op = KV_OP_PRESENTATION;
    b.instance = instance_;
    b.number = number;
    b.handle = static_cast<intptr_t>(texts.size());
    b.data2 = values.data();
    b.data3 = texts.data();
    // In this second call the context slot carries the count pointer instead of the session.
    b.context = &count;
    if (viewOp(viewRoto(bound_), &b) != 0) return out;
    const char* t = texts.data();
    // The texts are packed end to end, each ended by a zero byte; the loop stops at the smaller of
    // the two counts, so a larger answer cannot overrun values.
    for (int i = 0; i < count && i < h.count; ++i) {
        out.append({values[static_cast<size_t>(i)], QString::fromUtf8(t)});
        t += std::strlen(t) + 1;
    }
    return out;
}

}  // namespace kv::ui

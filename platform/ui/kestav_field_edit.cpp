// KestavFieldEditControl (see kestav_field_edit.h).
#include "kestav_field_edit.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "error_display.h"
#include "kestav/session.h"
#include "kestav/view.h"
#include "message_service.h"

namespace kv::ui {

namespace {

// A decimal's text without the zeros that end its decimals ("1500.000" ->
// "1500", "12.500" -> "12.5"): the number as a clerk types it.
QString withoutTrailingZeros(QString text) {
    if (!text.contains(QLatin1Char('.'))) return text;
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    if (text.isEmpty() || text == QLatin1String("-")) text = QStringLiteral("0");
    return text;
}

// A date format of the control ("yyyy'-'MM'-'dd") as a clerk reads it ("yyyy-mm-dd").
QString readableFormat(QString format) {
    return format.remove(QLatin1Char('\'')).replace(QStringLiteral("MM"), QStringLiteral("mm"));
}

}  // namespace

KestavFieldEditControl::KestavFieldEditControl(QWidget* parent)
    : QWidget(parent), caption_(new QLabel(this)), right_(new QLabel(this)), finderButton_(new QToolButton(this)),
      finder_(new kv::ui::ViewFinder(this)) {
    // A tab stop of its own (tab managers count it); the focus goes on to the editor.
    setFocusPolicy(Qt::StrongFocus);
    finderButton_->setText(QStringLiteral("..."));
    finderButton_->setToolTip(QStringLiteral("Find"));
    // Tab goes from field to field: the finder is opened from its field by
    // the keyboard, by a click here with the mouse.
    finderButton_->setFocusPolicy(Qt::NoFocus);
    finderButton_->hide();
    connect(finderButton_, &QToolButton::clicked, this, [this] { RunFinder(); });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    caption_->setMinimumWidth(110);
    layout->addWidget(caption_);
    layout->addWidget(finderButton_);
    layout->addWidget(right_);
    rebuildEditor();
}

QString KestavFieldEditControl::caption() const { return caption_->text(); }
void KestavFieldEditControl::setCaption(const QString& c) { caption_->setText(c); }
QString KestavFieldEditControl::rightLabel() const { return right_->text(); }
void KestavFieldEditControl::setRightLabel(const QString& t) { right_->setText(t); }

KestavField* KestavFieldEditControl::boundField() const {
    if (!ds_ || !ds_->active() || fieldName_.isEmpty()) return nullptr;
    return ds_->fields()->Item(fieldName_);
}

void KestavFieldEditControl::setDataSource(KestavDataSource* ds) {
    if (ds_) disconnect(ds_, nullptr, this, nullptr);
    ds_ = ds;
    if (ds_) {
        auto reload = [this](int, KestavField*, KestavFields*) { Reload(); };
        connect(ds_, &KestavDataSource::OnRecordChanged, this, reload);
        connect(ds_, &KestavDataSource::OnActivate, this, [this](bool) {
            rebuildEditor();
            Reload();
        });
    }
    rebuildEditor();
    Reload();
}

void KestavFieldEditControl::setFieldName(const QString& name) {
    fieldName_ = name.trimmed().toUpper();
    rebuildEditor();
    Reload();
}

void KestavFieldEditControl::setControlType(int t) {
    type_ = t;
    rebuildEditor();
    Reload();
}

int KestavFieldEditControl::effectiveType() const {
    if (type_ != Auto) return type_;
    const KestavField* f = boundField();
    if (!f) return Text;
    if (!f->PresentationValues().isEmpty()) return List;
    switch (f->type()) {
        case KV_TYPE_DECIMAL:
        case KV_TYPE_REAL: return Decimal;
        case KV_TYPE_DATE: return Date;
        case KV_TYPE_UNSIGNED:
        case KV_TYPE_INT16:
        case KV_TYPE_INT32:
        case KV_TYPE_BOOL: return Integer;
        default: return Text;
    }
}

void KestavFieldEditControl::rebuildEditor() {
    setFocusProxy(nullptr);
    delete editor_;
    line_ = nullptr;
    combo_ = nullptr;
    const int t = effectiveType();
    editorType_ = t;
    const KestavField* f = boundField();
    if (t == List) {
        combo_ = new QComboBox(this);
        if (f) {
            const QVariantList values = f->PresentationValues();
            const QStringList texts = f->PresentationTexts();
            for (qsizetype i = 0; i < values.size(); ++i)
                combo_->addItem(texts.value(i).isEmpty() ? values[i].toString() : texts[i], values[i]);
        }
        connect(combo_, &QComboBox::activated, this, [this](int) {
            if (!loading_) SaveValueToField();
        });
        editor_ = combo_;
    } else {
        // Texts, numbers and dates are typed: one line each.  No length
        // limit on the editor: a text longer than the field reaches the
        // field's checks and is refused with a message (a limit would cut it
        // without a word).
        line_ = new QLineEdit(this);
        if (t == Decimal) {
            // Any number of decimals may be typed: the view refuses what the
            // field cannot hold, with its message, rather than keys vanishing.
            line_->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*(\\.\\d*)?")), line_));
            line_->setAlignment(Qt::AlignRight);
        } else if (t == Integer) {
            line_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*")), line_));
            line_->setAlignment(Qt::AlignRight);
        } else if (t == Date) {
            // Digits and separators; the order of the parts is the format's.
            line_->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9./ -]{0,12}")), line_));
            line_->setPlaceholderText(readableFormat(dateFormat()));
        }
        line_->installEventFilter(this);
        connect(line_, &QLineEdit::editingFinished, this, [this] {
            if (!loading_ && line_->isModified()) SaveValueToField();
        });
        editor_ = line_;
    }
    static_cast<QHBoxLayout*>(layout())->insertWidget(1, editor_, 1);
    // The control takes the focus (and its place in the tab order) for its
    // editor: a new editor comes right after the control in the focus chain,
    // not at the end of the window's where a new widget goes.
    QWidget::setTabOrder(this, editor_);
    setFocusProxy(editor_);
    applyEditSwitches();
}

bool KestavFieldEditControl::eventFilter(QObject* watched, QEvent* event) {
    // A line edit being destroyed still sends its focus-out: it is no
    // QLineEdit any more by then (qobject_cast answers null), and is left alone.
    if (watched == line_ && qobject_cast<QLineEdit*>(watched) && (editorType_ == Decimal || editorType_ == Integer)) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // The number as typed while the editor has the focus, with all its
            // decimals when it is left; nothing typed is touched.
            if (!line_->isModified() && !loading_) {
                QPointer<QLineEdit> line(line_);
                QTimer::singleShot(0, this, [this, line] {
                    if (line && line == line_ && !line_->isModified()) Reload();
                });
            }
            // A click into the number selects it, as Tab does: typing replaces it.
            // (The click itself places the cursor first: the selection follows it.)
            if (event->type() == QEvent::FocusIn && !line_->isReadOnly()) {
                QPointer<QLineEdit> line(line_);
                QTimer::singleShot(0, this, [this, line] {
                    if (line && line == line_ && line_->hasFocus()) line_->selectAll();
                });
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KestavFieldEditControl::setReadOnly(bool on) {
    readOnly_ = on;
    applyEditSwitches();
}

void KestavFieldEditControl::setEntryEnabled(bool on) {
    entryEnabled_ = on;
    applyEditSwitches();
}

void KestavFieldEditControl::setFinderEnabled(bool on) {
    finderEnabled_ = on;
    applyEditSwitches();
}

void KestavFieldEditControl::applyEditSwitches() {
    const bool locked = readOnly_ || !entryEnabled_;
    if (line_) {
        line_->setReadOnly(locked);
        // A field that takes no typing looks so: the window's colour behind
        // its text instead of the white of a field to type in.
        QPalette p = line_->palette();
        const QPalette normal = QApplication::palette(line_);
        p.setBrush(QPalette::Base, locked ? normal.brush(QPalette::Window) : normal.brush(QPalette::Base));
        line_->setPalette(p);
    }
    if (combo_) combo_->setEnabled(!locked);
    finderButton_->setVisible(finder_->configured() && !readOnly_ && finderEnabled_);
}

QString KestavFieldEditControl::dateFormatOfMask(const QString& mask) {
    static const QRegularExpression part(QStringLiteral("%(\\d)d"));
    QString out;
    qsizetype at = 0;
    int twoDigit = 0, fourDigit = 0;
    // Separators are copied quoted, so that no letter of theirs reads as a format code.
    auto literal = [&](const QString& text) {
        if (!text.isEmpty()) out += QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    };
    for (auto it = part.globalMatch(mask); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        literal(mask.mid(at, m.capturedStart() - at));
        at = m.capturedEnd();
        const int width = m.captured(1).toInt();
        if (width == 4 && fourDigit++ == 0) out += QStringLiteral("yyyy");
        else if (width == 2 && twoDigit < 2) out += twoDigit++ == 0 ? QStringLiteral("MM") : QStringLiteral("dd");
        else return {};
    }
    if (twoDigit != 2 || fourDigit != 1) return {};
    literal(mask.mid(at));
    return out;
}

QString KestavFieldEditControl::dateFormat() const {
    const QString f = dateFormatOfMask(dateMask_);
    return f.isEmpty() ? QStringLiteral("yyyy-MM-dd") : f;
}

void KestavFieldEditControl::setDateMask(const QString& mask) {
    dateMask_ = mask;
    if (editorType_ == Date && line_) {
        line_->setPlaceholderText(readableFormat(dateFormat()));
        Reload();
    }
}

bool KestavFieldEditControl::typedDate(QDate& out) const {
    out = QDate();
    const QString typed = line_ ? line_->text().trimmed() : QString();
    if (typed.isEmpty()) return true;  // no date
    // The order of year, month and day is the format's.
    const QString format = dateFormat();
    const qsizetype y = format.indexOf(QStringLiteral("yyyy")), m = format.indexOf(QStringLiteral("MM")),
                    d = format.indexOf(QStringLiteral("dd"));
    QList<std::pair<qsizetype, QChar>> order = {{y, QLatin1Char('y')}, {m, QLatin1Char('m')}, {d, QLatin1Char('d')}};
    std::sort(order.begin(), order.end());
    QStringList parts;
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    for (auto it = digits.globalMatch(typed); it.hasNext();) parts << it.next().captured();
    if (parts.size() == 1 && parts[0].size() == 8) {
        // All eight digits without separators: cut by the format's widths.
        const QString all = parts[0];
        parts.clear();
        qsizetype at = 0;
        for (const auto& [pos, kind] : order) {
            const int width = kind == QLatin1Char('y') ? 4 : 2;
            parts << all.mid(at, width);
            at += width;
        }
    }
    if (parts.size() != 3) return false;
    int year = 0, month = 0, day = 0;
    for (int i = 0; i < 3; ++i) {
        const QChar kind = order[i].second;
        const QString part = parts[i];
        if (kind == QLatin1Char('y')) {
            if (part.size() != 4) return false;  // no century is guessed
            year = part.toInt();
        } else {
            if (part.size() > 2) return false;
            (kind == QLatin1Char('m') ? month : day) = part.toInt();
        }
    }
    out = QDate(year, month, day);
    return out.isValid();
}

QString KestavFieldEditControl::fieldDescription() const {
    const KestavField* f = boundField();
    return f ? f->description() : QString();
}

QString KestavFieldEditControl::displayName() const { return caption().isEmpty() ? fieldName_ : caption(); }

// A refusal of what was typed goes to the session's error list, shown as
// every message of the view's checks is; the field shows its value again.
void KestavFieldEditControl::refuse(const QString& text) {
    KvSession* session = ds_ && ds_->engine() ? ds_->engine()->session() : nullptr;
    if (session) {
        kvErrorAdd(session, KV_SEVERITY_ERROR, 0, text.toUtf8().constData(), displayName().toUtf8().constData());
        errordisplay::show(session, this);
    } else {
        MessageService::instance().message(this, QMessageBox::Warning, displayName(), text);
    }
    Reload();
}

void KestavFieldEditControl::Clear() {
    showValue(QVariant());
    if (combo_) combo_->setCurrentIndex(-1);
    if (line_) line_->setModified(false);
}

void KestavFieldEditControl::CurrentRecordChanged() { Reload(); }

void KestavFieldEditControl::showValue(const QVariant& v) {
    loading_ = true;
    if (line_) {
        QString text;
        if (editorType_ == Date) {
            const QDate d = v.toDate();
            text = d.isValid() ? d.toString(dateFormat()) : QString();
        } else {
            text = v.toString();
            if (editorType_ == Decimal && line_->hasFocus()) text = withoutTrailingZeros(text);
        }
        line_->setText(text);
        line_->setModified(false);
    } else if (combo_) {
        combo_->setCurrentIndex(combo_->findData(v.toInt()));
    }
    loading_ = false;
}

QVariant KestavFieldEditControl::editorValue() const {
    if (line_ && editorType_ == Date) {
        QDate d;
        return typedDate(d) ? QVariant(d) : QVariant();
    }
    if (line_) return line_->text();
    if (combo_) return combo_->currentData();
    return {};
}

QString KestavFieldEditControl::text() const {
    if (combo_) return combo_->currentText();
    if (line_ && editorType_ == Decimal) {
        // The field's own text while the editor shows the number as typed.
        if (!line_->isModified())
            if (KestavField* f = boundField()) return f->value().toString();
    }
    return line_ ? line_->text() : QString();
}

void KestavFieldEditControl::setText(const QString& t) {
    if (line_) {
        line_->setText(t);
        line_->setModified(true);
    } else if (combo_) {
        combo_->setCurrentIndex(combo_->findText(t));
    }
}

void KestavFieldEditControl::Reload() {
    if (KestavField* f = boundField()) {
        try {
            showValue(f->value());
        } catch (const UiError&) {
            showValue(QVariant());  // a field the view does not let us read shows empty
        }
    }
    applyEditSwitches();
}

QVariant KestavFieldEditControl::value() const {
    if (KestavField* f = boundField()) return f->value();
    return editorValue();
}

void KestavFieldEditControl::setValue(const QVariant& v) {
    if (KestavField* f = boundField()) {
        // The control holds the value while it is put, as if it was typed:
        // the data source's handlers read what is being entered from it.
        showValue(v);
        try {
            f->setValue(v);
        } catch (...) {
            Reload();
            throw;
        }
        Reload();
        emit ValueSaved(v);
        return;
    }
    showValue(v);
}

bool KestavFieldEditControl::SaveValueToField() {
    KestavField* f = boundField();
    if (!f || readOnly_ || !entryEnabled_) return false;
    // Nothing typed since the field's value was shown: nothing to store.
    if (line_ && !line_->isModified()) return true;
    if (line_ && editorType_ == Date) {
        QDate typed;
        if (!typedDate(typed)) {
            refuse(QStringLiteral("\"%1\" is not a date. Enter %2 as %3 (year, month and day as the format orders "
                                  "them; the year with four digits).")
                       .arg(line_->text().trimmed(), displayName(), readableFormat(dateFormat())));
            return false;
        }
    }
    if (line_ && editorType_ == Decimal) {
        // More decimals than the field holds would be rounded away unseen.
        const QString typed = line_->text().trimmed();
        const qsizetype point = typed.indexOf(QLatin1Char('.'));
        if (point >= 0 && typed.size() - point - 1 > f->decimals()) {
            refuse(QStringLiteral("%1 has more decimals than %2 holds: enter it with at most %3.")
                       .arg(typed, displayName())
                       .arg(f->decimals()));
            return false;
        }
    }
    const QVariant v = editorValue();
    try {
        if (f->value() == v || (f->type() == KV_TYPE_CHAR && f->value().toString() == v.toString())) return true;
        f->setValue(v);
    } catch (const UiError& e) {
        reportError(e, ds_->engine()->session(), this);
        Reload();
        return false;
    }
    Reload();
    emit ValueSaved(v);
    return true;
}

bool KestavFieldEditControl::RunFinder() {
    if (!finder_->configured() || !ds_ || !ds_->dbLink()) return false;
    try {
        FinderDialog dialog(*finder_, ds_->dbLink()->session(), ds_->dbLink()->link(),
                            boundField() ? boundField()->value() : editorValue(), this);
        if (MessageService::instance().exec(&dialog) != QDialog::Accepted || dialog.result().isEmpty()) return false;
        setValue(dialog.result().first());
        return true;
    } catch (const UiError& e) {
        reportError(e, ds_->dbLink()->session(), this);
        Reload();
        return false;
    }
}

void KestavFieldEditControl::keyPressEvent(QKeyEvent* event) {
    const bool finderKey = (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) ||
                           (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier);
    if (finderKey && finderButton_->isVisibleTo(this) && finderButton_->isEnabled()) {
        event->accept();
        RunFinder();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KestavFieldEditControl::SetFocus() {
    if (editor_) editor_->setFocus();
}

}  // namespace kv::ui

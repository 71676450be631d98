// KestavFieldEditControl (see kestav_field_edit.h).
#include "kestav_field_edit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include "error_display.h"
#include "kestav/view.h"
#include "message_service.h"

namespace kv::ui {

namespace {
// The earliest date the date editor shows; it stands for "no date".
const QDate kNoDate(1752, 9, 14);
}  // namespace

KestavFieldEditControl::KestavFieldEditControl(QWidget* parent)
    : QWidget(parent), caption_(new QLabel(this)), right_(new QLabel(this)), finderButton_(new QToolButton(this)),
      finder_(new kv::ui::ViewFinder(this)) {
    // A tab stop of its own (tab managers count it); the focus goes on to the editor.
    setFocusPolicy(Qt::StrongFocus);
    finderButton_->setText(QStringLiteral("..."));
    finderButton_->setToolTip(QStringLiteral("Find"));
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
    date_ = nullptr;
    const int t = effectiveType();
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
    } else if (t == Date) {
        date_ = new QDateEdit(this);
        date_->setDisplayFormat(dateFormat());
        date_->setMinimumDate(kNoDate);
        date_->setSpecialValueText(QStringLiteral(" "));
        date_->setCalendarPopup(true);
        date_->setDate(kNoDate);  // empty until a value is shown
        connect(date_, &QDateEdit::editingFinished, this, [this] {
            if (!loading_) SaveValueToField();
        });
        editor_ = date_;
    } else {
        line_ = new QLineEdit(this);
        if (f && (t == Text)) line_->setMaxLength(f->size());
        if (t == Decimal) {
            const int dec = f ? f->decimals() : 7;
            line_->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("-?\\d*(\\.\\d{0,%1})?").arg(dec)), line_));
            line_->setAlignment(Qt::AlignRight);
        } else if (t == Integer) {
            line_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*")), line_));
            line_->setAlignment(Qt::AlignRight);
        }
        connect(line_, &QLineEdit::editingFinished, this, [this] {
            if (!loading_ && line_->isModified()) SaveValueToField();
        });
        editor_ = line_;
    }
    static_cast<QHBoxLayout*>(layout())->insertWidget(1, editor_, 1);
    // The control takes the focus (and its place in the tab order) for its editor.
    setFocusProxy(editor_);
    applyEditSwitches();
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
    if (line_) line_->setReadOnly(locked);
    if (date_) date_->setReadOnly(locked);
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
    if (date_) date_->setDisplayFormat(dateFormat());
}

QString KestavFieldEditControl::fieldDescription() const {
    const KestavField* f = boundField();
    return f ? f->description() : QString();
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
        line_->setText(v.toString());
        line_->setModified(false);
    } else if (date_) {
        const QDate d = v.toDate();
        date_->setDate(d.isValid() ? d : kNoDate);
    } else if (combo_) {
        combo_->setCurrentIndex(combo_->findData(v.toInt()));
    }
    loading_ = false;
}

QVariant KestavFieldEditControl::editorValue() const {
    if (line_) return line_->text();
    if (date_) return date_->date() == kNoDate ? QVariant(QDate()) : QVariant(date_->date());
    if (combo_) return combo_->currentData();
    return {};
}

QString KestavFieldEditControl::text() const {
    if (combo_) return combo_->currentText();
    if (date_) return date_->date() == kNoDate ? QString() : date_->date().toString(dateFormat());
    return line_ ? line_->text() : QString();
}

void KestavFieldEditControl::setText(const QString& t) {
    if (line_) {
        line_->setText(t);
        line_->setModified(true);
    } else if (date_) {
        const QDate d = QDate::fromString(t, dateFormat());
        date_->setDate(d.isValid() ? d : kNoDate);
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

void KestavFieldEditControl::SetFocus() {
    if (editor_) editor_->setFocus();
}

}  // namespace kv::ui

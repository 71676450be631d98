// KestavFieldEditControl: edits one field of a data source.  A caption on
// the left, an editor fitted to the field (text, decimal, integer, date, or a
// drop-down of the field's value list from the view's presentation), an
// optional finder button, and a label on the right.  The editor follows the
// data source's record; a value the user finishes typing (or picks) is
// stored in the field at once, with the view's checks (SaveValueToField).
//
// Labels: Caption and LeftLabel are the label on the left, RightLabel the one
// on the right; Field is the bound field object and FieldDescription its
// description (the texts a host falls back on for a control's caption).
//
// A key field's control (the PO number) has two edit switches, both on by
// default: EntryEnabled (a value may be typed) and FinderEnabled (the finder
// button is offered); ReadOnly turns both off at once.  CurrentRecordChanged
// is called by the screen after the data source's current record changed
// under the control: it shows the record's value and forgets what was typed.
//
// DateMask (date fields): "%2d/%2d/%4d" shows and takes dates as month, day
// and year of 2, 2 and 4 digits ("12/13/2026"); the two-digit parts are month
// then day, the four-digit part the year, the separators as given.  Empty:
// ISO dates ("2026-12-13").  Text follows the mask.  A date is typed as
// text in that order: any separators (or none, all eight digits), month and
// day of one or two digits, the year of four; what is no date (2026-02-30)
// is refused with a message and the field keeps its value.
//
// Numbers: while the editor has the focus a decimal shows without its
// trailing zeros ("1500" for 1500.000), so that keys typed at its end go
// into the number; getting the focus (Tab or a click) selects the whole
// number, so that typing replaces it.  More decimals than the field holds
// are refused with a message when the entry is finished, not dropped while
// typing nor rounded away.
#pragma once

#include <QDate>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "kestav_datasource.h"
#include "view_finder.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace kv::ui {

class KestavFieldEditControl : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("DefaultProperty", "Value")
    Q_PROPERTY(QVariant Value READ value WRITE setValue USER true)
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(QString LeftLabel READ caption WRITE setCaption)
    Q_PROPERTY(QString RightLabel READ rightLabel WRITE setRightLabel)
    Q_PROPERTY(kv::ui::KestavField* Field READ boundField)
    Q_PROPERTY(QString FieldDescription READ fieldDescription)
    Q_PROPERTY(bool EntryEnabled READ entryEnabled WRITE setEntryEnabled)
    Q_PROPERTY(bool FinderEnabled READ finderEnabled WRITE setFinderEnabled)
    Q_PROPERTY(QString DateMask READ dateMask WRITE setDateMask)
    Q_PROPERTY(int ControlType READ controlType WRITE setControlType)
    Q_PROPERTY(bool ReadOnly READ readOnly WRITE setReadOnly)
    Q_PROPERTY(kv::ui::KestavDataSource* DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString FieldName READ fieldName WRITE setFieldName)
    Q_PROPERTY(kv::ui::ViewFinder* ViewFinder READ viewFinder CONSTANT)
    Q_PROPERTY(QString FinderFilter READ finderFilter WRITE setFinderFilter)
public:
    enum ControlType { Auto = 0, Text = 1, Decimal = 2, Date = 3, List = 4, Integer = 5 };
    Q_ENUM(ControlType)

    explicit KestavFieldEditControl(QWidget* parent = nullptr);

    // Bound: the field's value (put stores it in the field, with events and
    // checks; throws UiError when refused).  Unbound: the editor's value.
    QVariant value() const;
    void setValue(const QVariant& v);
    QString text() const;
    void setText(const QString& t);
    QString caption() const;
    void setCaption(const QString& c);
    QString rightLabel() const;
    void setRightLabel(const QString& t);
    int controlType() const { return type_; }
    void setControlType(int t);
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on);
    KestavDataSource* dataSource() const { return ds_; }
    void setDataSource(KestavDataSource* ds);
    QString fieldName() const { return fieldName_; }
    void setFieldName(const QString& name);
    kv::ui::ViewFinder* viewFinder() const { return finder_; }
    QString finderFilter() const { return finder_->filter; }
    void setFinderFilter(const QString& f) { finder_->filter = f; }

    KestavField* boundField() const;
    QString fieldDescription() const;
    bool entryEnabled() const { return entryEnabled_; }
    void setEntryEnabled(bool on);
    bool finderEnabled() const { return finderEnabled_; }
    void setFinderEnabled(bool on);
    QString dateMask() const { return dateMask_; }
    void setDateMask(const QString& mask);
    // The Qt display format of a date mask; empty when the mask is not one
    // of two two-digit parts and one four-digit part.
    static QString dateFormatOfMask(const QString& mask);

    // Empties the editor and forgets what was typed; the binding stays (the
    // UI clears its controls before it deactivates their data sources).
    Q_INVOKABLE void Clear();
    // The current record changed under the control: show its value.
    Q_INVOKABLE void CurrentRecordChanged();
    // Stores the editor's value in the field; false (after telling the user)
    // when the view refused it.
    Q_INVOKABLE bool SaveValueToField();
    // Shows the field's current value again.
    Q_INVOKABLE void Reload();
    // Runs the finder; true when a record was chosen and its value stored.
    Q_INVOKABLE bool RunFinder();
    Q_INVOKABLE void SetFocus();

    QWidget* editor() const { return editor_; }
    QToolButton* finderButton() const { return finderButton_; }

signals:
    // A value was stored in the field from this control.
    void ValueSaved(const QVariant& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // F4 or Alt+Down opens the finder (when the control offers one); the
    // editor passes both keys on when it has no use for them.
    void keyPressEvent(QKeyEvent* event) override;

private:
    int effectiveType() const;
    // The date typed in the editor; false when the text is no date.
    bool typedDate(QDate& out) const;
    // Tells the clerk why what was typed is refused; the field's value is shown again.
    void refuse(const QString& text);
    // The control's caption, else its field's name.
    QString displayName() const;
    QString dateFormat() const;
    void applyEditSwitches();
    void rebuildEditor();
    QVariant editorValue() const;
    void showValue(const QVariant& v);

    QLabel* caption_;
    QLabel* right_;
    QWidget* editor_ = nullptr;
    QLineEdit* line_ = nullptr;
    QComboBox* combo_ = nullptr;
    int editorType_ = Text;  // the type the editor was built for
    QToolButton* finderButton_;
    kv::ui::ViewFinder* finder_;
    QPointer<KestavDataSource> ds_;
    QString fieldName_;
    int type_ = Auto;
    bool readOnly_ = false;
    bool entryEnabled_ = true;
    bool finderEnabled_ = true;
    QString dateMask_;
    bool loading_ = false;
};

}  // namespace kv::ui

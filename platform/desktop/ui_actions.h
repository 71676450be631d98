// What a user does on a hosted UI control, done the way the user does it so
// that the same checks and events run: typing into a control (focus, the
// keys, leaving it), clicking a button or menu entry, reading a field of a
// data source or a grid cell.  Controls are found by name ("cmdSave",
// "txtNo(2)" for an element of a control array) through the control's
// UIAppControls collection, else among its widgets and menu entries.
// Every refusal is thrown as kv::ui::UiError with a text naming the control.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace kv::desk {

class UiActions {
public:
    explicit UiActions(QWidget* control) : control_(control) {}

    QObject* findControl(const QString& name) const;
    void type(const QString& controlName, const QString& text);
    void click(const QString& controlName);
    QString value(const QString& dataSourceName, const QString& fieldName) const;
    QString cell(const QString& gridName, int row, int column) const;

    // A value as a macro sees it in text: dates yyyy-MM-dd, decimals exact.
    static QString text(const QVariant& v);

private:
    // Brings forward the tab pages that hold w (as clicking their tabs does)
    // and refuses a control the user could not reach.
    void reach(QWidget* w, const QString& name, const char* doing) const;
    QWidget* control_;
};

}  // namespace kv::desk

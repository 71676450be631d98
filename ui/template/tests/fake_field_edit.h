// A stand-in with the published properties of the platform's field edit
// control that Caption falls back on (ControlType, Text, LeftLabel,
// RightLabel, the bound field's description).
#ifndef KV_TMPL_TESTS_FAKE_FIELD_EDIT_H
#define KV_TMPL_TESTS_FAKE_FIELD_EDIT_H

#include <QWidget>

namespace kvtest {

class KestavFieldEditControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER caption)
    Q_PROPERTY(int ControlType MEMBER controlType)
    Q_PROPERTY(QString Text MEMBER text)
    Q_PROPERTY(QString LeftLabel MEMBER leftLabel)
    Q_PROPERTY(QString RightLabel MEMBER rightLabel)
    Q_PROPERTY(QString FieldDescription MEMBER fieldDescription)
public:
    using QWidget::QWidget;
    QString caption, text, leftLabel, rightLabel, fieldDescription;
    int controlType = 0;
};

}  // namespace kvtest

#endif

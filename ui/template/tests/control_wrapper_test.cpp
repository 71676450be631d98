// KESTAVControl, KESTAVCustCtl and the collections: the four-requester rule,
// neutral answers when nothing is wrapped, names of control arrays, Caption,
// Value and TabStop, and the collections' keys and failures.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "kestav_field_edit.h"
#include "kestav_collections.h"
#include "kestav_control.h"
#include "kestav_custctl.h"

using namespace kv::tmpl;

namespace {

using Setter = void (KESTAVControl::*)(bool);

// One requester's pair of setters, one for its enabled flag and one for its visible flag, plus a
// name used in failure messages.
struct Requester {
    const char* name;
    Setter enabled;
    Setter visible;
};

// The requesters in bit order: bit 0 is customization and bit 3 is the screen, as the mask loop
// below reads them.
const Requester kRequesters[] = {
    {"customization", &KESTAVControl::setCustEnabledFlag, &KESTAVControl::setCustVisibleFlag},
    {"macro", &KESTAVControl::setMacroEnabledFlag, &KESTAVControl::setMacroVisibleFlag},
    {"template", &KESTAVControl::setTmplEnabledFlag, &KESTAVControl::setTmplVisibleFlag},
    {"screen", &KESTAVControl::setUIEnabledFlag, &KESTAVControl::setUIVisibleFlag},
};

}  // namespace

// Every combination of the four requesters: enabled (visible) only when all
// four agree, whatever order the flags were set in.
TEST(ControlWrapper, EnabledAndVisibleNeedAllFourRequesters) {
    QWidget form;
    auto* button = new QPushButton(QStringLiteral("Post"), &form);
    button->setObjectName(QStringLiteral("cmdPost"));
    // The form is shown so that the button can become visible when all four visible flags are
    // true, instead of being held back by a hidden parent.
    form.show();
    KESTAVControl w;
    w.setWrappedControl(button);
    // Bit i of mask sets both flags of requester i, so 15 is the only mask with all four flags
    // true. For example, mask 7 leaves the screen's flag false and the button disabled. Each mask
    // starts from the flags the previous mask left.
    for (int mask = 0; mask < 16; ++mask) {
        for (int i = 0; i < 4; ++i) {
            (w.*kRequesters[i].enabled)((mask >> i) & 1);
            (w.*kRequesters[i].visible)((mask >> i) & 1);
        }
        EXPECT_EQ(w.Enabled(), mask == 15) << mask;
        EXPECT_EQ(w.Visible(), mask == 15) << mask;
        EXPECT_EQ(button->isEnabled(), mask == 15) << mask;
    }
}

TEST(ControlWrapper, MacroCannotOverrideTheScreen) {
    QPushButton button;
    KESTAVControl w;
    w.setWrappedControl(&button);
    // The screen's false flag is set before the macro's true flag, to check that a later true from
    // another requester does not win.
    w.setUIEnabledFlag(false);
    w.setMacroEnabledFlag(true);
    EXPECT_FALSE(button.isEnabled());
    // QObject::setProperty returns true only for a declared property, so this asserts that
    // MacroEnabledFlag can be reached by name as well as by its setter.
    ASSERT_TRUE(w.setProperty("MacroEnabledFlag", false));  // late-bound, as a macro does
    w.setUIEnabledFlag(true);
    EXPECT_FALSE(button.isEnabled());
    w.setProperty("MacroEnabledFlag", true);
    // The button is enabled once macro and screen agree, which shows that the customization and
    // template flags start out true.
    EXPECT_TRUE(button.isEnabled());
    // visibility is independent of the enabled flags
    w.setTmplVisibleFlag(false);
    // isHidden reports an explicit hide, which holds even though the button was never shown.
    EXPECT_TRUE(button.isHidden());
    EXPECT_TRUE(button.isEnabled());
}

TEST(ControlWrapper, UnattachedAnswersNeutralValuesWithoutError) {
    // Nothing is attached to this wrapper. Every read gives an empty or zero value or false, and
    // every write, including all four requesters' setters, is accepted without an error.
    KESTAVControl w;
    EXPECT_EQ(w.GetControl(), nullptr);
    EXPECT_EQ(w.Name(), QString());
    EXPECT_EQ(w.Caption(), QString());
    EXPECT_EQ(w.Container(), nullptr);
    EXPECT_FALSE(w.Enabled());
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(w.Left(), 0);
    EXPECT_EQ(w.Width(), 0);
    EXPECT_EQ(w.TabIndex(), 0);
    EXPECT_FALSE(w.TabStop());
    EXPECT_FALSE(w.Value().isValid());
    EXPECT_FALSE(w.MacroEnabledFlag());
    for (const Requester& r : kRequesters) {
        EXPECT_NO_THROW((w.*r.enabled)(false)) << r.name;
        EXPECT_NO_THROW((w.*r.visible)(true)) << r.name;
    }
    EXPECT_NO_THROW(w.Move(10, 20));
    EXPECT_NO_THROW(w.SetFocus());
    EXPECT_NO_THROW(w.setValue(5));
    EXPECT_NO_THROW(w.setWidth(300));
    // An unattached KESTAVCustCtl behaves the same way: an empty name, false flags, and a setter
    // that does not throw.
    KESTAVCustCtl c;
    EXPECT_EQ(c.name(), QString());
    EXPECT_FALSE(c.enabledFlag());
    EXPECT_NO_THROW(c.setVisibleFlag(false));
    EXPECT_FALSE(c.visible());
}

TEST(ControlWrapper, WrappedControlIsSetOnce) {
    QLabel first, second;
    KESTAVControl w;
    w.setWrappedControl(&first);
    // The second call is ignored, and the first wrapped control stays.
    w.setWrappedControl(&second);
    EXPECT_EQ(w.GetControl(), &first);
}

TEST(ControlWrapper, NamesOfControlArrayElements) {
    QLineEdit plain, element;
    plain.setObjectName(QStringLiteral("txtNote"));
    element.setObjectName(QStringLiteral("fecCharge"));
    // The Index property makes the control an array element, so its name gains the index in
    // parentheses: "fecCharge" with Index 3 becomes "fecCharge(3)".
    element.setProperty("Index", 3);
    KESTAVControl a, b;
    a.setWrappedControl(&plain);
    b.setWrappedControl(&element);
    EXPECT_EQ(a.Name(), QStringLiteral("txtNote"));
    EXPECT_EQ(b.Name(), QStringLiteral("fecCharge(3)"));
}

TEST(ControlWrapper, GeometryIsInTwips) {
    QWidget form;
    auto* edit = new QLineEdit(&form);
    KESTAVControl w;
    w.setWrappedControl(edit);
    // The expected geometry implies 15 twips per pixel on both axes. 1500 and 300 become x 100 and
    // y 20, 3000 becomes width 200, and 315 becomes height 21. Left and Height read back the twips
    // values.
    w.Move(1500, 300);
    w.setWidth(3000);
    w.setHeight(315);
    EXPECT_EQ(edit->geometry(), QRect(100, 20, 200, 21));
    EXPECT_EQ(w.Left(), 1500);
    EXPECT_EQ(w.Height(), 315);
}

TEST(ControlWrapper, TabStopValueAndCaption) {
    QLabel label(QStringLiteral("Total"));
    QLineEdit text;
    QCheckBox check;
    KESTAVControl l, t, c;
    l.setWrappedControl(&label);
    t.setWrappedControl(&text);
    c.setWrappedControl(&check);
    EXPECT_FALSE(l.TabStop());  // a label has no tab stop, and no error
    EXPECT_TRUE(t.TabStop());
    t.setTabStop(false);
    EXPECT_FALSE(t.TabStop());
    t.setValue(QStringLiteral("abc"));
    EXPECT_EQ(text.text(), QStringLiteral("abc"));
    EXPECT_EQ(t.Value(), QVariant(QStringLiteral("abc")));
    c.setValue(1);  // assigning a check box's Value sets its state: 1 checked, 2 grey
    EXPECT_EQ(check.checkState(), Qt::Checked);
    c.setValue(2);
    EXPECT_EQ(check.checkState(), Qt::PartiallyChecked);
    // Value reads back the state number that was assigned, 2.
    EXPECT_EQ(c.Value(), QVariant(2));
    EXPECT_EQ(l.Caption(), QStringLiteral("Total"));
}

TEST(ControlWrapper, CaptionFallsBackOnFieldEditLabels) {
    kv::ui::KestavFieldEditControl fec;  // unbound: no field description to fall back on
    KESTAVControl w;
    w.setWrappedControl(&fec);
    fec.setControlType(kv::ui::KestavFieldEditControl::Decimal);  // type 2
    fec.setRightLabel(QStringLiteral("USD"));
    EXPECT_EQ(w.Caption(), QStringLiteral("USD"));  // type 2, empty Text, no left label: the right label
    fec.setText(QStringLiteral("12.5"));
    EXPECT_EQ(w.Caption(), QStringLiteral("12.5"));  // type 2 prefers its Text
    fec.setControlType(kv::ui::KestavFieldEditControl::Text);  // other types prefer the labels, then Text
    fec.setText(QStringLiteral("text last"));
    EXPECT_EQ(w.Caption(), QStringLiteral("USD"));
    fec.setRightLabel(QString());
    EXPECT_EQ(w.Caption(), QStringLiteral("text last"));
    fec.setControlType(kv::ui::KestavFieldEditControl::Date);  // type 3, nothing to show
    EXPECT_EQ(w.Caption(), QString());
    // An own caption takes precedence over the type rules, even for the Date type, which otherwise
    // shows nothing.
    fec.setCaption(QStringLiteral("Own caption"));
    EXPECT_EQ(w.Caption(), QStringLiteral("Own caption"));
}

TEST(ControlWrapper, FailureNamesControlMemberAndArguments) {
    // A plain QObject has no geometry, so the wrapper's geometry members fail with
    // kErrNoSuchMember.
    QObject notAWidget;
    notAWidget.setObjectName(QStringLiteral("fecFreightNo"));
    KESTAVControl w;
    w.setWrappedControl(&notAWidget);
    try {
        (void)w.Width();
        FAIL() << "Width of a control without geometry must fail";
    } catch (const UiError& e) {
        EXPECT_EQ(e.info().number, kErrNoSuchMember);
        // The description starts with the error number, the object's name, the wrapper class and
        // the member, followed by CRLF and two spaces before the further text.
        EXPECT_TRUE(e.info().description.startsWith(
            QStringLiteral("Error #438 - fecFreightNo (KESTAVControl) [Property (Get): Width]\r\n  ")));
    }
    try {
        w.Move(15, 30);
        FAIL();
    } catch (const UiError& e) {
        EXPECT_TRUE(e.info().description.startsWith(QStringLiteral("Error #438 - fecFreightNo (KESTAVControl) [Sub: Move]")));
        // A method failure ends with its arguments as name = value pairs.
        EXPECT_TRUE(e.info().description.endsWith(QStringLiteral("\r\n  Arguments: Left = 15, Top = 30")));
    }
    try {
        w.setTmplVisibleFlag(false);
        FAIL();
    } catch (const UiError& e) {
        // A property write shows the assigned Boolean as False or True.
        EXPECT_TRUE(e.info().description.contains(QStringLiteral("[Property (Let): TmplVisibleFlag = False]")));
    }
    KESTAVCustCtl c;
    c.setWrappedACtl(&w);
    try {
        c.setEnabledFlag(true);
        FAIL();
    } catch (const UiError& e) {
        // The KESTAVCustCtl failure puts its own context first and then carries the inner
        // KESTAVControl error, so "Error #438" appears twice.
        EXPECT_TRUE(e.info().description.startsWith(
            QStringLiteral("Error #438 - fecFreightNo (KESTAVCustCtl) [Property (Let): EnabledFlag = True]\r\n  Error #438")));
    }
}

TEST(ControlWrapper, CustomizableControlDrivesTheCustomizationFlags) {
    QPushButton button;
    KESTAVControl w;
    w.setWrappedControl(&button);
    KESTAVCustCtl c;
    c.setWrappedACtl(&w);
    // These setters write the wrapped control's customization flags. Because all four requesters
    // must agree, a false customization flag alone hides the button.
    c.setVisibleFlag(false);
    c.setEnabledFlag(false);
    EXPECT_FALSE(w.custVisibleFlag());
    EXPECT_TRUE(button.isHidden());
    EXPECT_FALSE(c.enabled());
    c.setVisibleFlag(true);
    c.setEnabledFlag(true);
    EXPECT_TRUE(c.visible());
    EXPECT_TRUE(c.enabled());
}

TEST(Collections, ItemsByKeyAndPosition) {
    QWidget form;
    auto* a = new QPushButton(&form);
    a->setObjectName(QStringLiteral("APP_Close_Button"));
    auto* b = new QLineEdit(&form);
    b->setObjectName(QStringLiteral("fecCharge"));
    b->setProperty("Index", 2);
    KESTAVControls ctls;
    KESTAVControl* wa = ctls.Add(a);
    KESTAVControl* wb = ctls.Add(b);
    EXPECT_EQ(ctls.Count(), 2);
    // Positions start at 1, and a string key is matched without regard to case.
    EXPECT_EQ(ctls.Item(1), wa);
    EXPECT_EQ(ctls.Item(QStringLiteral("app_close_button")), wa);  // keys ignore case
    // An array element is keyed by its indexed name.
    EXPECT_EQ(ctls.Item(QStringLiteral("fecCharge(2)")), wb);
    // NewEnum lists the wrappers in the order they were added.
    EXPECT_EQ(ctls.NewEnum(), (QObjectList{wa, wb}));
    KESTAVCustCtls cust;
    KESTAVCustCtl* cb = cust.Add(wb);
    EXPECT_EQ(cust.Item(QStringLiteral("fecCharge(2)")), cb);
    // Removing position 1 moves the remaining wrapper to position 1.
    ctls.Remove(1);
    EXPECT_EQ(ctls.Count(), 1);
    EXPECT_EQ(ctls.Item(1), wb);
}

TEST(Collections, FailuresCarryTheCollectionContext) {
    QPushButton a;
    a.setObjectName(QStringLiteral("cmdPost"));
    KESTAVControls ctls;
    ctls.Add(&a);
    // Each case pairs a key with its expected error number and with the key as the description
    // shows it. Positions 3 and 0 are out of range for a one-item collection. An unknown name is
    // an invalid call and appears quoted.
    struct {
        QVariant key;
        int number;
        const char* keyText;
    } cases[] = {{3, kErrSubscript, "3"}, {0, kErrSubscript, "0"}, {QStringLiteral("nope"), kErrInvalidCall, "\"nope\""}};
    for (const auto& c : cases) {
        try {
            ctls.Item(c.key);
            FAIL() << c.keyText;
        } catch (const UiError& e) {
            EXPECT_EQ(e.info().number, c.number);
            // The description names the collection class, the member and the argument, then ends
            // its context with a blank line.
            EXPECT_TRUE(e.info().description.startsWith(
                QStringLiteral("Collection Class: KESTAVControls\r\nProperty: (Get) Item\r\nArgument: vntIndexKey = ") +
                QString::fromUtf8(c.keyText) + QStringLiteral("\r\n\r\n")))
                << e.info().description.toStdString();
        }
    }
    // A name that differs from "cmdPost" only in case still collides, so Add throws
    // kErrDuplicateKey and the count stays at 1.
    QPushButton twin;
    twin.setObjectName(QStringLiteral("CMDPOST"));
    try {
        ctls.Add(&twin);
        FAIL();
    } catch (const UiError& e) {
        EXPECT_EQ(e.info().number, kErrDuplicateKey);
        EXPECT_TRUE(e.info().description.startsWith(QStringLiteral("  Collection Class: KESTAVControls\r\n  Function: AddHelper")));
    }
    EXPECT_EQ(ctls.Count(), 1);
    KESTAVDBLinks links;
    QObject link;
    links.Add(&link, QStringLiteral("mDBLinkCmpRW"));
    // The same object can be added again without a key. A key that differs from an existing one
    // only in case still fails.
    links.Add(&link, QString());  // no key
    EXPECT_EQ(links.Count(), 2);
    EXPECT_EQ(links.Item(QStringLiteral("mDBLinkCmpRW")), &link);
    EXPECT_THROW(links.Add(&link, QStringLiteral("MDBLINKCMPRW")), UiError);
}

TEST(Collections, ItemIsReachableByName) {
    QPushButton a;
    a.setObjectName(QStringLiteral("cmdPost"));
    KESTAVControls ctls;
    ctls.Add(&a);
    QObject* got = nullptr;
    // invokeMethod succeeds only when Item can be invoked by name, and the returned wrapper
    // exposes Name as a property, the way late-bound callers read it.
    ASSERT_TRUE(QMetaObject::invokeMethod(&ctls, "Item", Q_RETURN_ARG(QObject*, got),
                                          Q_ARG(QVariant, QVariant(QStringLiteral("cmdPost")))));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->property("Name").toString(), QStringLiteral("cmdPost"));
    EXPECT_EQ(ctls.property("Count").toInt(), 1);
}

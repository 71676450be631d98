// Screenshots of a test form built from the template's pieces: captions from
// the English resource library, a grid, buttons and a line anchored by the
// layout manager, and controls hidden and disabled through their wrappers.
// The PNGs land in test-artifacts/ of the build folder.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "control_props.h"
#include "kestav_collections.h"
#include "layout_manager.h"
#include "line_control.h"
#include "res_layout.h"
#include "ui_resources.h"

using namespace kv::tmpl;

namespace {

// Creates the artifact folder on every call (mkpath also succeeds when it already exists), grabs
// the widget's current rendering and saves it there; the image format follows the ".png"
// extension, and a failed save returns false so the EXPECT_TRUE around each call reports it.
bool save(QWidget& w, const QString& name) {
    QDir().mkpath(QStringLiteral(KV_TEST_ARTIFACTS));
    return w.grab().save(QDir(QStringLiteral(KV_TEST_ARTIFACTS)).filePath(name));
}

}  // namespace

TEST(Screenshots, TestFormGrowsAndHidesThroughWrappers) {
    // Default Names with the test resource folder: the first localize call always loads because no
    // code is loaded yet, so it returns true, and it throws instead of returning false when even
    // ENG is missing.
    UiResources res({}, QStringLiteral(KV_RESOURCE_DIR));
    ASSERT_TRUE(res.localize(QStringLiteral("ENG")));
    // Both libraries are owned by res and stay valid only while res lives and is not released or
    // reloaded.
    const ResourceLibrary* ui = res.ui();
    const ResourceLibrary* common = res.common();

    QWidget form;
    form.setWindowTitle(ui->string(101));
    form.setAutoFillBackground(true);
    // One caption and edit row per field: the object name the wrappers look it up by, the string
    // number in the UI library, and its top, in the same unit as the twipsToPixels form size.
    struct Field {
        const char* name;
        int text;
        double top;
    } fields[] = {{"fecFreightNo", 4000, 150}, {"fecFreightVendor", 4001, 525}, {"fecFreightAmt", 4002, 900}};
    // Collects only the three edits; the delete button is added to the wrapper collection
    // separately further down.
    QList<QObject*> all;
    for (const Field& f : fields) {
        auto* label = new QLabel(ui->string(f.text), &form);
        ctlSetGeometry(label, {150, f.top, 1800, 300});
        auto* edit = new QLineEdit(&form);
        edit->setObjectName(QString::fromLatin1(f.name));
        ctlSetGeometry(edit, {2100, f.top, 2400, 300});
        all << edit;
    }
    auto* basis = new QComboBox(&form);
    basis->setObjectName(QStringLiteral("fecDistType"));
    basis->addItems({QStringLiteral("Volume"), QStringLiteral("Weight")});
    ctlSetGeometry(basis, {4650, 150, 1500, 300});
    auto* grid = new QTableWidget(4, 4, &form);
    grid->setObjectName(QStringLiteral("avlPODetail"));
    grid->setHorizontalHeaderLabels({ui->string(4251), ui->string(4252), ui->string(4256), ui->string(4278)});
    ctlSetGeometry(grid, {150, 1350, 6000, 2250});
    auto* line = new KESTAVLine(&form);
    line->setPoints(150, 3750, 6150, 3750);
    auto* save_ = new QPushButton(common->string(1045), &form);
    save_->setObjectName(QStringLiteral("APP_Save_Button"));
    ctlSetGeometry(save_, {150, 3900, 1200, 375});
    auto* del = new QPushButton(common->string(1027), &form);
    del->setObjectName(QStringLiteral("APP_Delete_Button"));
    ctlSetGeometry(del, {1500, 3900, 1200, 375});
    auto* close = new QPushButton(common->string(1026), &form);
    close->setObjectName(QStringLiteral("APP_Close_Button"));
    ctlSetGeometry(close, {4950, 3900, 1200, 375});
    form.resize(twipsToPixels(6300), twipsToPixels(4425));
    applyResFonts(common, &form, true);
    form.show();

    // Each item pairs a control with a number that goes unchanged to the layout manager; the
    // captions are not listed, so they keep their place when the form grows.
    std::vector<ItemResizeInfo> items{{close, 15}, {save_, 12}, {del, 12}, {grid, 10}, {line, 14}, {basis, 3}};
    // Records the items against the same 6300 by 4425 extents the form was just sized to, before
    // sizeItems is called, so the later resize is measured from this layout.
    KESTAVLayoutManager::initItemSizeInfo(0, 6300, 0, 4425, items);
    EXPECT_TRUE(save(form, QStringLiteral("template-form.png")));

    form.resize(twipsToPixels(8400), twipsToPixels(5400));
    KESTAVLayoutManager::sizeItems(0, 8400, 0, 5400, items);
    // The form grows by 8400 - 6300 = 2100 in width, and the close button is expected to move
    // right by exactly that: its left goes from 4950 to 7050.
    EXPECT_EQ(ctlLeft(close), 4950 + 2100);
    EXPECT_TRUE(save(form, QStringLiteral("template-form-grown.png")));

    KESTAVControls ctls;
    for (QObject* o : all) ctls.Add(o);
    ctls.Add(del);
    // Flags set through the wrappers are expected to reach the widgets themselves, which the next
    // two checks read straight from the widgets.
    ctls.item(QStringLiteral("APP_Delete_Button"))->setUIEnabledFlag(false);
    ctls.item(QStringLiteral("fecFreightVendor"))->setCustVisibleFlag(false);
    EXPECT_FALSE(del->isEnabled());
    EXPECT_TRUE(form.findChild<QLineEdit*>(QStringLiteral("fecFreightVendor"))->isHidden());
    EXPECT_TRUE(save(form, QStringLiteral("template-form-wrapped.png")));
}

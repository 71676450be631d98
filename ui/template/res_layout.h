// Localized layout data read from custom data blocks of a resource library.
// A block is text lines separated by CRLF; its lines are:
//   name map (block 101 of the UI library):  ClassName=n        -> blocks n and n + 1
//   design size (block n):                    ScaleHeight,5400  /  ScaleWidth,9600   (twips)
//   placement (block n + 1):                  control,property,value[,array index]
//   fonts (block 101 of the library given):   Name,DejaVu Sans  /  Size,9  /  Bold,True
// These helpers report no errors: they answer false or an empty result.
#ifndef KV_TMPL_RES_LAYOUT_H
#define KV_TMPL_RES_LAYOUT_H

#include <QList>
#include <QObject>
#include <QStringList>

#include "resource_library.h"

class QWidget;

namespace kv::tmpl {

using kv::ui::kCustomData;
using kv::ui::PictureKind;
using kv::ui::ResourceLibrary;

// The lines of a custom data block; false when the library or the block is
// missing or the block has no line.
bool getResLines(const ResourceLibrary* lib, int block, QStringList& lines);

// n and n + 1 for the UI class name (case-insensitive) in the name map.
bool getLangLayoutIDs(const QString& uiName, const ResourceLibrary* lib, int& n, int& n1);

// Applies ScaleHeight / ScaleWidth lines with a value > 0 that differs from
// the current one; true when one of the two changed.
bool getDesignSize(const ResourceLibrary* lib, int block, double& height, double& width);

// The current page of every tab control among the controls.
struct SavedTab {
    QString name;
    int index = -1;  // array index, -1 when not an array element
    int page = 0;
};
QList<SavedTab> saveTabs(const QList<QObject*>& controls);
void restoreTabs(const QList<QObject*>& controls, const QList<SavedTab>& tabs);

// Applies the placement lines of a block to the named controls (a line that
// fails is skipped); tab controls keep their current page.  True when the
// block was found.
bool applyLayoutBlock(const ResourceLibrary* lib, const QList<QObject*>& controls, int block);

// Applies the font lines of block 101 to the target's font; with propagate,
// every child widget gets the target's font too (and view lists their
// HeadFont).  True when the block was found.
bool applyResFonts(const ResourceLibrary* lib, QWidget* target, bool propagate);

}  // namespace kv::tmpl

#endif

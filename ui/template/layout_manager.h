// KESTAVLayoutManager: keeps chosen controls anchored to the right and bottom
// edges of the UI's client area.  InitItemSizeInfo records each control's
// distances to those edges; SizeItems re-applies them to a new area.  All
// values are twips.
//
// Anchor flags: 1 keep the width (the left edge follows the right edge);
// 2 the right edge follows the area's right edge; 4 keep the height (the top
// follows the bottom); 8 the bottom edge follows the area's bottom edge.
// 15 keeps size and distance to the bottom-right corner, 12 moves only
// vertically, 10 stretches both ways, 3 moves only horizontally, 2 stretches
// only the width.
#ifndef KV_TMPL_LAYOUT_MANAGER_H
#define KV_TMPL_LAYOUT_MANAGER_H

#include <QObject>
#include <QPointer>
#include <vector>

namespace kv::tmpl {

enum AnchorFlag : int {
    kAnchorKeepWidth = 1,
    kAnchorRight = 2,
    kAnchorKeepHeight = 4,
    kAnchorBottom = 8,
};

struct ItemResizeInfo {
    QPointer<QObject> control;  // none: skipped
    int anchorFlags = 0;
    double rightMargin = 0;   // recorded by initItemSizeInfo
    double bottomMargin = 0;
};

class KESTAVLayoutManager {
public:
    // Both ignore every failure item by item and property by property.
    static void initItemSizeInfo(double scaleLeft, double scaleWidth, double scaleTop, double scaleHeight,
                                 std::vector<ItemResizeInfo>& items);
    static void sizeItems(double scaleLeft, double scaleWidth, double scaleTop, double scaleHeight,
                          std::vector<ItemResizeInfo>& items);
};

}  // namespace kv::tmpl

#endif

// A page layout as text (format in page_layout_text.h).
#include "page_layout_text.h"

#include <QMarginsF>
#include <QRegularExpression>
#include <QSizeF>
#include <QStringList>

#include "kv_list.h"

namespace kv::ui {

namespace {

// Two decimals, then trailing zeros and a bare point are cut: 210.00 gives "210", 12.50 gives
// "12.5", 0.00 gives "0".
QString number(qreal v) { return QString::number(v, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))); }

}  // namespace

QString pageLayoutToText(const QPageLayout& layout) {
    const QPageSize size = layout.pageSize();
    QString text;
    // A standard size is written by its key alone; only a custom size is written as millimetres.
    if (size.id() != QPageSize::Custom) {
        text += kvlist::pair(QStringLiteral("PAGESIZE"), QPageSize::key(size.id()));
    } else {
        const QSizeF mm = size.size(QPageSize::Millimeter);
        text += kvlist::pair(QStringLiteral("WIDTH"), number(mm.width()));
        text += kvlist::pair(QStringLiteral("HEIGHT"), number(mm.height()));
    }
    text += kvlist::pair(QStringLiteral("ORIENTATION"), layout.orientation() == QPageLayout::Landscape
                                                            ? QStringLiteral("Landscape")
                                                            : QStringLiteral("Portrait"));
    // Margins are always written in millimetres, whatever units the layout uses.
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    text += kvlist::pair(QStringLiteral("MARGINS"),
                         QStringList{number(m.left()), number(m.top()), number(m.right()), number(m.bottom())}.join(
                             QLatin1Char(',')));
    return text;
}

std::optional<QPageLayout> pageLayoutFromText(const QString& text) {
    QString name, width, height, orientation, margins;
    QPageSize size;
    if (kvlist::value(text, QStringLiteral("PAGESIZE"), name)) {
        // The search stops at the first id whose key matches; an unknown name leaves the size
        // invalid and the result empty.
        for (int id = 0; id < QPageSize::LastPageSize && !size.isValid(); ++id)
            if (QPageSize::key(QPageSize::PageSizeId(id)) == name) size = QPageSize(QPageSize::PageSizeId(id));
    } else if (kvlist::value(text, QStringLiteral("WIDTH"), width) && kvlist::value(text, QStringLiteral("HEIGHT"), height)) {
        bool okW = false, okH = false;
        const QSizeF mm(width.toDouble(&okW), height.toDouble(&okH));
        if (okW && okH && mm.width() > 0 && mm.height() > 0) size = QPageSize(mm, QPageSize::Millimeter);
    }
    if (!size.isValid()) return std::nullopt;
    // A missing orientation, or any value other than exactly "Landscape", gives Portrait.
    kvlist::value(text, QStringLiteral("ORIENTATION"), orientation);
    QMarginsF m;
    if (kvlist::value(text, QStringLiteral("MARGINS"), margins)) {
        const QStringList parts = margins.split(QLatin1Char(','));
        // The margins are used only with exactly four parts; a part that is no number reads as 0,
        // and any other count leaves all margins at 0.
        if (parts.size() == 4) m = QMarginsF(parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble());
    }
    return QPageLayout(size,
                       orientation == QLatin1String("Landscape") ? QPageLayout::Landscape : QPageLayout::Portrait, m,
                       QPageLayout::Millimeter);
}

}  // namespace kv::ui

// Localized layout blocks: name map, design size, placement and fonts (format
// in res_layout.h).
#include "res_layout.h"

#include <QFont>
#include <QTabWidget>
#include <QWidget>

#include "control_props.h"

namespace kv::tmpl {

// Clears lines first, so a false answer always leaves an empty list. The bytes are read as UTF-8
// and split only at CRLF, so a block with LF-only line ends comes back as one line. A non-empty
// block always splits into at least one string, so true follows from any non-empty block.
bool getResLines(const ResourceLibrary* lib, int block, QStringList& lines) {
    lines.clear();
    if (!lib) return false;
    const auto bytes = lib->data(block, kCustomData);
    if (!bytes || bytes->isEmpty()) return false;
    lines = QString::fromUtf8(*bytes).split(QStringLiteral("\r\n"));
    return !lines.isEmpty();
}

// The first line whose name matches decides: "Orders=200" gives n = 200 and n1 = 201. A matching
// line whose number does not parse ends the search with false. Lines without exactly one '=' are
// skipped.
bool getLangLayoutIDs(const QString& uiName, const ResourceLibrary* lib, int& n, int& n1) {
    QStringList lines;
    if (!getResLines(lib, 101, lines)) return false;
    for (const QString& line : lines) {
        const QStringList parts = line.split(QLatin1Char('='));
        if (parts.size() != 2 || parts[0].compare(uiName, Qt::CaseInsensitive) != 0) continue;
        bool ok = false;
        const int id = parts[1].trimmed().toInt(&ok);
        if (!ok) return false;
        n = id;
        n1 = id + 1;
        return true;
    }
    return false;
}

// Lines are "key,value"; the last valid line for a key wins. For example, "ScaleWidth,9600" with
// width at 9000 sets 9600 and returns true, while "ScaleWidth,0", a non-number or an unknown key
// changes nothing. The answer is true only when a value actually differed from the one passed in.
bool getDesignSize(const ResourceLibrary* lib, int block, double& height, double& width) {
    QStringList lines;
    if (!getResLines(lib, block, lines)) return false;
    bool changed = false;
    for (const QString& line : lines) {
        const QStringList parts = line.split(QLatin1Char(','));
        if (parts.size() != 2) continue;
        bool ok = false;
        const double v = parts[1].trimmed().toDouble(&ok);
        if (!ok || v <= 0) continue;
        double* target = nullptr;
        if (parts[0].trimmed().compare(QLatin1String("ScaleHeight"), Qt::CaseInsensitive) == 0) target = &height;
        else if (parts[0].trimmed().compare(QLatin1String("ScaleWidth"), Qt::CaseInsensitive) == 0) target = &width;
        if (target && *target != v) {
            *target = v;
            changed = true;
        }
    }
    return changed;
}

namespace {

// A control without an "Index" property counts as -1, the same index a placement line without a
// fourth field asks for.
int arrayIndexOf(const QObject* ctl) {
    const QVariant v = ctl->property("Index");
    return v.isValid() ? v.toInt() : -1;
}

// The name is compared case-insensitively and the array index exactly; the first control that
// matches both is returned.
QObject* findControl(const QList<QObject*>& controls, const QString& name, int index) {
    for (QObject* c : controls)
        if (c && c->objectName().compare(name, Qt::CaseInsensitive) == 0 && arrayIndexOf(c) == index) return c;
    return nullptr;
}

}  // namespace

// Each tab control is saved by name, array index and current page, the same key that restoreTabs
// looks it up by.
QList<SavedTab> saveTabs(const QList<QObject*>& controls) {
    QList<SavedTab> tabs;
    for (QObject* c : controls)
        if (auto* t = qobject_cast<QTabWidget*>(c)) tabs.append({t->objectName(), arrayIndexOf(t), t->currentIndex()});
    return tabs;
}

// A saved tab that no longer matches a tab control is skipped.
void restoreTabs(const QList<QObject*>& controls, const QList<SavedTab>& tabs) {
    for (const SavedTab& s : tabs)
        if (auto* t = qobject_cast<QTabWidget*>(findControl(controls, s.name, s.index))) t->setCurrentIndex(s.page);
}

// Pages are saved before any line is applied, because setting placement properties can change a
// tab control's current page. A line with a field count other than 3 or 4, a bad index or an
// unknown control is skipped. For example, "txtName,Left,1200" targets the control with index -1,
// and "optKind,Top,300,2" targets element 2. A value containing a comma adds a field, so that line
// is skipped.
bool applyLayoutBlock(const ResourceLibrary* lib, const QList<QObject*>& controls, int block) {
    QStringList lines;
    if (!getResLines(lib, block, lines)) return false;
    const QList<SavedTab> tabs = saveTabs(controls);
    for (const QString& line : lines) {
        const QStringList parts = line.split(QLatin1Char(','));
        if (parts.size() != 3 && parts.size() != 4) continue;
        int index = -1;
        if (parts.size() == 4) {
            bool ok = false;
            index = parts[3].trimmed().toInt(&ok);
            if (!ok) continue;
        }
        QObject* ctl = findControl(controls, parts[0].trimmed(), index);
        if (!ctl) continue;
        // The value field is passed untrimmed. Only std::exception is caught, so a line is skipped
        // only when it fails that way.
        try {
            ctlSetProperty(ctl, parts[1].trimmed(), parts[2]);
        } catch (const std::exception&) {
            // a line that does not fit the control is skipped
        }
    }
    restoreTabs(controls, tabs);
    return true;
}

namespace {

// One font line; false when the property is unknown or the value unusable.
bool applyFontLine(QFont& f, const QString& prop, const QString& value) {
    // Property names are trimmed and compared in lower case, so "Bold" and " bold" both match.
    // Each value is trimmed before it is parsed.
    const QString p = prop.trimmed().toLower();
    bool ok = true;
    const QVariant v(value.trimmed());
    if (p == QLatin1String("name")) f.setFamily(value.trimmed());
    else if (p == QLatin1String("size")) {
        const double pt = value.trimmed().toDouble(&ok);
        if (ok && pt > 0) f.setPointSizeF(pt);
        else ok = false;
    } else if (p == QLatin1String("bold")) f.setBold(v.toBool());
    else if (p == QLatin1String("italic")) f.setItalic(v.toBool());
    else if (p == QLatin1String("underline")) f.setUnderline(v.toBool());
    else if (p == QLatin1String("strikethrough")) f.setStrikeOut(v.toBool());
    else if (p == QLatin1String("weight")) {
        // Weights are given on the 100..900 scale of font files.
        const int w = value.trimmed().toInt(&ok);
        // Only whole numbers from 1 to 1000 are accepted; they are cast to QFont::Weight as they
        // stand.
        if (ok && w >= 1 && w <= 1000) f.setWeight(static_cast<QFont::Weight>(w));
        else ok = false;
    } else if (p == QLatin1String("charset")) {
        // Qt picks glyphs per character; the character set needs no setting.
    } else ok = false;
    return ok;
}

}  // namespace

// Every "property,value" line updates one copy of the target's font; for example, "Size,9" sets 9
// points. Lines that do not apply are ignored, yet the font is set on the target in any case.
// Children get the font only when propagate is set and at least one line applied. The answer is
// true whenever the block was read, even if no line applied.
bool applyResFonts(const ResourceLibrary* lib, QWidget* target, bool propagate) {
    QStringList lines;
    if (!target || !getResLines(lib, 101, lines)) return false;
    QFont f = target->font();
    int applied = 0;
    for (const QString& line : lines) {
        const QStringList parts = line.split(QLatin1Char(','));
        if (parts.size() == 2 && applyFontLine(f, parts[0], parts[1])) ++applied;
    }
    target->setFont(f);
    if (applied > 0 && propagate) {
        for (QWidget* w : target->findChildren<QWidget*>()) {
            w->setFont(f);
            // Only widgets that declare a HeadFont property get it set, and they get the same font
            // as everything else.
            if (w->metaObject()->indexOfProperty("HeadFont") >= 0) w->setProperty("HeadFont", f);
        }
    }
    return true;
}

}  // namespace kv::tmpl

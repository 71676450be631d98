// One localized resource library: numbered strings, pictures and custom data
// blocks, loaded at run time from one file.
//
// File format: a Qt binary resource file (rcc) built from the readable
// sources under resources/ui/<LANG>/ (see resources/ui/README.md).  Inside it:
//   strings.tsv      one string per line: number TAB text; in the text "\r",
//                    "\n", "\t" and "\\" stand for CR, LF, TAB and a backslash;
//                    lines starting with "#" and blank lines are skipped
//   bitmap/<n>       picture n of kind bitmap (any image format Qt reads; XPM in the sources)
//   icon/<n>         picture n of kind icon
//   data/<type>/<n>  data block n of the given type (10: custom data), raw bytes
#ifndef KV_TMPL_RESOURCE_LIBRARY_H
#define KV_TMPL_RESOURCE_LIBRARY_H

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>

namespace kv::tmpl {

enum class PictureKind { Bitmap = 0, Icon = 1 };
inline constexpr int kCustomData = 10;

class ResourceLibrary {
public:
    // Loads the library file; none (and *error set) when it is missing or unreadable.
    static std::unique_ptr<ResourceLibrary> load(const QString& filePath, QString* error = nullptr);
    ~ResourceLibrary();
    ResourceLibrary(const ResourceLibrary&) = delete;
    ResourceLibrary& operator=(const ResourceLibrary&) = delete;

    QString filePath() const { return filePath_; }
    bool hasString(int id) const { return strings_.contains(id); }
    QString string(int id) const { return strings_.value(id); }  // empty when absent
    QImage picture(int id, PictureKind kind) const;             // null when absent
    std::optional<QByteArray> data(int id, int type = kCustomData) const;

private:
    ResourceLibrary() = default;
    QString filePath_;
    QString root_;  // where the file is mapped in Qt's resource tree
    QHash<int, QString> strings_;
};

// Decodes one text of strings.tsv ("\r", "\n", "\t", "\\").
QString decodeResourceText(const QString& text);

}  // namespace kv::tmpl

#endif

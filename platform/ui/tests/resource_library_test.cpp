// Resource libraries: strings, pictures and data blocks from a readable
// file, the loader's file names, and malformed files refused by line.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "resource_library.h"
#include "ui_error.h"

namespace {

using namespace kv::ui;

void write(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(ResourceLibrary, LoadsStringsPicturesAndDataForALanguage) {
    QTemporaryDir dir;
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(dir.filePath(QStringLiteral("new.png"))));
    write(dir.filePath(QStringLiteral("KESTAVTmplResFRA.kvres")),
          "# common texts, French\n"
          "string 101 Avertissement\n"
          "string 1001 [\\nUI\n"
          "bitmap 2201 new.png\n"
          "data 2202 10 <<<END\n"
          "cmdOK,Left,5550\n"
          "cmdOK,Top,6750\n"
          "END\n");
    KestavResourceLoader loader;
    loader.Init(QStringLiteral("LX"), QStringLiteral("55A"), QStringLiteral("LX2000"), QString());
    loader.setDirectory(dir.path());
    loader.setLanguageCode(QStringLiteral("fra"));
    ResourceLibrary* lib = loader.LoadLibrary(QStringLiteral("KESTAVTmplRes"));
    EXPECT_EQ(QStringLiteral("Avertissement"), lib->LoadString(101));
    EXPECT_EQ(QStringLiteral("[\nUI"), lib->LoadString(1001));
    EXPECT_FALSE(lib->HasString(102));
    EXPECT_EQ(16, lib->LoadPicture(2201).width());
    EXPECT_TRUE(lib->LoadPicture(2201, ResourceLibrary::Icon).isNull());
    EXPECT_EQ(QByteArray("cmdOK,Left,5550\r\ncmdOK,Top,6750"), lib->LoadData(2202));
    EXPECT_TRUE(lib->LoadData(2202, 11).isEmpty());
    EXPECT_EQ(QStringLiteral("LX55AENGClient.kvres"), KestavResourceLoader::fileName(QStringLiteral("LX55A"), QStringLiteral("ENG"), QStringLiteral("Client")));
    loader.setLanguageCode(QStringLiteral("DEU"));
    try {
        loader.LoadLibrary(QStringLiteral("KESTAVTmplRes"));
        FAIL() << "no German library";
    } catch (const UiError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("KESTAVTmplResDEU.kvres")));
    }
    EXPECT_THROW(loader.LoadLibrary(QStringLiteral("../KESTAVTmplRes")), UiError);
}

TEST(ResourceLibrary, RefusesMalformedFilesNamingTheLine) {
    QTemporaryDir dir;
    struct Case {
        QByteArray text;
        int line;
    };
    const std::vector<Case> cases = {
        {"string 1 ok\nstrong 2 typo\n", 2},
        {"bitmap 3 /etc/picture.png\n", 1},
        {"string 1 a\ndata 5 10 <<<END\nnever closed\n", 2},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("bad.kvres"));
        write(path, c.text);
        try {
            ResourceLibrary lib(path);
            ADD_FAILURE() << c.text.constData();
        } catch (const UiError& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("line %1:").arg(c.line))) << e.description().toStdString();
        }
    }
}

}  // namespace

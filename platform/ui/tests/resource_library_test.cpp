// Resource libraries: the loader finds a language's library file beside the
// UI, reads its strings, pictures and data blocks, and refuses what is not a
// library name or not a library.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "resource_library.h"
#include "ui_error.h"

namespace {

using namespace kv::ui;

// The language code is given padded and in lower case, and every load below expects the loader to
// accept it. The library comes from the test program's own directory.
TEST(ResourceLibrary, LoadsStringsPicturesAndDataOfALanguage) {
    KestavResourceLoader loader;
    loader.Init(QStringLiteral("LX"), QStringLiteral("55A"), QStringLiteral("LX2000"), QString());
    loader.setDirectory(QCoreApplication::applicationDirPath());
    loader.setLanguageCode(QStringLiteral(" eng "));
    ResourceLibrary* lib = loader.LoadLibrary(QStringLiteral("KESTAVTmplRes"));
    // The loader is set as the library's QObject parent, so the library is deleted with the loader
    // and is never freed by the caller.
    EXPECT_EQ(&loader, lib->parent());
    EXPECT_TRUE(lib->HasString(103));
    EXPECT_FALSE(lib->LoadString(103).isEmpty());
    EXPECT_FALSE(lib->HasString(99999));
    EXPECT_TRUE(lib->LoadString(99999).isEmpty());
    EXPECT_FALSE(lib->LoadPicture(2201).isNull());
    // Asking with a second argument that matches nothing answers a null picture rather than
    // throwing. LoadData does the same at the next step with an empty block.
    EXPECT_TRUE(lib->LoadPicture(2201, 1).isNull());
    EXPECT_TRUE(lib->LoadData(101).contains("Name,"));  // the font block
    EXPECT_TRUE(lib->LoadData(101, 11).isEmpty());
    // The two-argument form joins base and suffix the way fileName spells it, with the language
    // code between them: LX55A, ENG and Client give LX55AENGClient.rcc.
    EXPECT_TRUE(loader.LoadLibrary(QStringLiteral("LX55A"), QStringLiteral("Client"))->HasString(1017));
    EXPECT_EQ(QStringLiteral("LX55AENGClient.rcc"),
              KestavResourceLoader::fileName(QStringLiteral("LX55A"), QStringLiteral("ENG"), QStringLiteral("Client")));
}

// The temporary directory holds only a file with the ENG library's name but plain text content.
// DEU has no file at all, and the last two bases are not bare library names.
TEST(ResourceLibrary, RefusesMissingFilesNonLibrariesAndPaths) {
    QTemporaryDir dir;
    QFile junk(dir.filePath(QStringLiteral("KESTAVTmplResENG.rcc")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("101\tnot a library\n");
    junk.close();
    KestavResourceLoader loader;
    loader.setDirectory(dir.path());
    struct Case {
        const char* language;
        const char* base;
        const char* mentions;
    };
    const Case cases[] = {
        {"DEU", "KESTAVTmplRes", "KESTAVTmplResDEU.rcc does not exist"},
        {"ENG", "KESTAVTmplRes", "KESTAVTmplResENG.rcc is not a resource library"},
        {"ENG", "../KESTAVTmplRes", "is not a resource library name"},
        {"ENG", "", "is not a resource library name"},
    };
    // Each case must throw UiError, so reaching ADD_FAILURE means a load returned. One loader
    // serves every case, so a failed load must leave it fit for the next language and base.
    for (const Case& c : cases) {
        loader.setLanguageCode(QString::fromLatin1(c.language));
        try {
            loader.LoadLibrary(QString::fromLatin1(c.base));
            ADD_FAILURE() << c.base << " " << c.language;
        } catch (const UiError& e) {
            EXPECT_TRUE(e.description().contains(QString::fromLatin1(c.mentions))) << e.description().toStdString();
        }
    }
}

}  // namespace

// The program registry runs a program library twice in one process: the
// library stays loaded after the first run returned, so what that run left
// behind (an object deleted later by the event loop) is still its own code.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "kv_list.h"
#include "program_registry.h"

namespace {

struct Registry {
    Registry() {
        EXPECT_TRUE(QFile::copy(QStringLiteral(KV_LEFTOVER_PROGRAM), dir.filePath(QStringLiteral("leftover.so"))));
        QFile f(dir.filePath(QStringLiteral("uiprograms.txt")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("LXLEFT  leftover.so\n");
        qputenv("KESTAV_UI_PROGRAMS", f.fileName().toLocal8Bit());
    }
    ~Registry() { qunsetenv("KESTAV_UI_PROGRAMS"); }
    QTemporaryDir dir;
};

QString runs(const QString& returned) {
    QString n;
    kv::ui::kvlist::value(returned, QStringLiteral("RUNS"), n);
    return n;
}

}  // namespace

TEST(ProgramRegistry, ASecondLaunchFindsTheLibraryStillLoaded) {
    Registry registry;
    for (const char* expected : {"1", "2"}) {
        const QString returned =
            kv::ui::programs::run(kv::ui::programs::resolve(QStringLiteral("lxleft"), QString()), QString(), nullptr);
        EXPECT_EQ(runs(returned), QLatin1String(expected)) << "one library for the process";
        // The object the run left is deleted now, after the program returned.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

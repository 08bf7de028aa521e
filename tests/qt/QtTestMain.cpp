// The Qt suites' main: a QCoreApplication (no display platform is needed to read images), whose
// plug-ins come from QT_PLUGIN_PATH alone, this build's folder, never an installed copy of ours.
#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setLibraryPaths(
        QString::fromLocal8Bit(qgetenv("QT_PLUGIN_PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts));
    return RUN_ALL_TESTS();
}

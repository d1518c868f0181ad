// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own start-up gives every window the built-in icon, in the sizes it is shipped in,
// once the menu has been painted, and names the menu entry the desktop matches the windows to; it
// leaves printing's libraries unloaded until something is printed, and Qt lists the program's own
// font files only. The checks run inside the start-up, once the menu is up; the program then ends
// through its menu.

#include "font_set.h"
#include "menu_window.h"
#include "program.h"
#include "test_screen.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstring>

#include <link.h>

using namespace tamrel;

namespace {

// The file names of the shared objects loaded in this process that contain `part`.
QStringList loadedObjects(const char* part)
{
    struct Search {
        const char* part;
        QStringList found;
    } search{part, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name && std::strstr(info->dlpi_name, s->part))
                s->found << QString::fromLocal8Bit(info->dlpi_name);
            return 0;
        },
        &search);
    return search.found;
}

} // namespace

class DesktopStartUpTest : public QObject {
    Q_OBJECT

public:
    Program* program = nullptr;
    // Whether the windows had their icon before the menu was first loaded.
    bool iconBeforeStart = true;

private slots:
    void initTestCase()
    {
        QTRY_VERIFY(!QApplication::windowIcon().isNull());
        QVERIFY(program && program->menu().isVisible());
    }

    // The first picture does not wait for it.
    void iconComesAfterTheStart() { QVERIFY(!iconBeforeStart); }

    // The start reads the machine's font rules for them while it makes the windows; they are in place
    // before any text is drawn or measured.
    void onlyTheProgramsFontFiles()
    {
        const QString stranger = testing::strangerInFontSet();
        QVERIFY2(stranger.isEmpty(), qPrintable(stranger));
    }

    void iconHasTheShippedSizes()
    {
        const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
        QCOMPARE(sizes, (QList<QSize>{{32, 32}, {48, 48}, {256, 256}}));
    }

    void iconIsThePictureOfTheShippedFile_data()
    {
        QTest::addColumn<int>("size");
        for (const int size : {32, 48, 256})
            QTest::newRow(qPrintable(QStringLiteral("%1x%1").arg(size))) << size;
    }
    void iconIsThePictureOfTheShippedFile()
    {
        QFETCH(int, size);
        const QString file =
            QStringLiteral(TAMREL_ASSETS_DIR "/icons/hicolor/%1x%1/apps/tamrel.png").arg(size);
        // Premultiplied: a fully transparent pixel has no colour to compare.
        const auto format = QImage::Format_ARGB32_Premultiplied;
        const QImage shipped = QImage(file).convertToFormat(format);
        QVERIFY2(!shipped.isNull(), qPrintable(file));
        const QImage shown = QApplication::windowIcon().pixmap(QSize(size, size), 1.0).toImage();
        QCOMPARE(shown.convertToFormat(format), shipped);
    }

    // Qt's print support and CUPS (with its own score of libraries) wait for the first print.
    void printingIsNotLoaded_data()
    {
        QTest::addColumn<QString>("library");
        QTest::newRow("Qt's print support") << QStringLiteral("libQt6PrintSupport.so");
        QTest::newRow("CUPS") << QStringLiteral("libcups.so");
        QTest::newRow("the print module") << QStringLiteral("tamrel-print.so");
    }
    void printingIsNotLoaded()
    {
        QFETCH(QString, library);
        const QStringList loaded = loadedObjects(qPrintable(library));
        QVERIFY2(loaded.isEmpty(), qPrintable(loaded.join(u' ')));
        // The search itself finds what is loaded.
        QVERIFY(!loadedObjects("libQt6Widgets.so").isEmpty());
    }

    void windowsTakeTheProgramsIcon()
    {
        QVERIFY(program);
        QCOMPARE(program->menu().windowIcon().availableSizes(), QApplication::windowIcon().availableSizes());
    }

    // The menu entry of that name is installed with the program and shows the same icon.
    void desktopFileNamesTheMenuEntry()
    {
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("tamrel"));
        QFile entry(QStringLiteral(TAMREL_ASSETS_DIR "/") + QGuiApplication::desktopFileName()
                    + QStringLiteral(".desktop"));
        QVERIFY2(entry.open(QIODevice::ReadOnly), qPrintable(entry.fileName()));
        const QList<QByteArray> lines = entry.readAll().split('\n');
        QVERIFY(lines.contains("Icon=tamrel"));
        QVERIFY(lines.contains("Exec=tamrel"));
    }
};

int main(int argc, char** argv)
{
    tamrel::testing::useTestScreen();
    DesktopStartUpTest test;
    int failures = -1;
    const int exitCode = runProgram(argc, argv, [&](Program& program) {
        test.program = &program;
        test.iconBeforeStart = !QApplication::windowIcon().isNull();
        // Once the menu is up; then its end button ends the program and the start-up returns.
        QTimer::singleShot(0, &program.menu(), [&] {
            failures = QTest::qExec(&test, argc, argv);
            program.menu().commandEnde()->click();
        });
    });
    return failures != 0 ? 1 : exitCode;
}

#include "desktop_startup_test.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The fonts after the program's start-up: Qt's font database holds the program's own font files only,
// whatever else the machine has installed, and Qt's own texts come in the program's family too.

#include "font_set.h"
#include "qt_fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QInputDialog>
#include <QLabel>
#include <QTest>

using namespace tamrel;

namespace {
bool narrowed = false;
}

class QtFontsTest : public QObject {
    Q_OBJECT
private slots:
    void onlyTheProgramsFontFiles()
    {
        QVERIFY(narrowed);
        const QString stranger = testing::strangerInFontSet();
        QVERIFY2(stranger.isEmpty(), qPrintable(stranger));
    }

    // A dialog of Qt's own, never given a font by the program: its texts in Liberation Sans, in the
    // windows' size, whatever family the desktop's default font names.
    void qtsOwnTextsInTheProgramsFont()
    {
        QInputDialog dialog;
        dialog.setLabelText(QStringLiteral("Gegenspannung Ug"));
        auto* label = dialog.findChild<QLabel*>();
        QVERIFY(label);
        const QFontInfo info(label->font());
        QCOMPARE(info.family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(info.pixelSize(), 13);
    }
};

int main(int argc, char** argv)
{
    narrowed = useOnlyProgramFontFiles();
    QApplication app(argc, argv);
    installFontSubstitutes();
    useProgramFontForQt(9.75);
    QtFontsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qt_fonts_test.moc"

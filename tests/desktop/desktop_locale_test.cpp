// SPDX-License-Identifier: GPL-3.0-or-later
// The user's locale, end to end through the simulation window: the numbers the program prints on its
// canvas take the locale's decimal separator, while the answers typed into its dialogs are read with
// "." whatever the locale.

#include "desktop_rig.h"

#include <QLocale>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

// The run scene's Ub label, written as plain text where the scene writes it.
QImage labelAlone(const QString& text)
{
    QtCanvas canvas;
    canvas.setFontSize(12);
    printAt(canvas, 250, 320, text.toStdString());
    return canvas.picture();
}

} // namespace

class DesktopLocaleTest : public QObject {
    Q_OBJECT

    QLocale m_usersLocale;

private slots:
    void initTestCase()
    {
        installFontSubstitutes();
        m_usersLocale = QLocale();
    }
    void cleanup() { QLocale::setDefault(m_usersLocale); }

    void printedNumbersFollowTheLocaleAnswersDoNot_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<double>("UB");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("notLabel");
        const QLocale german(QLocale::German, QLocale::Germany);
        const QLocale american(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("de_DE") << german << "10.5" << 10.5 << " Ub =  10,5  V " << " Ub =  10.5  V ";
        QTest::newRow("en_US") << american << "10.5" << 10.5 << " Ub =  10.5  V " << " Ub =  10,5  V ";
        // A comma ends the number in every locale.
        QTest::newRow("de_DE, answered 10,5") << german << "10,5" << 10.0 << " Ub =  10  V "
                                              << " Ub =  10,5  V ";
    }
    void printedNumbersFollowTheLocaleAnswersDoNot()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, answer);
        QFETCH(double, UB);
        QFETCH(QString, label);
        QFETCH(QString, notLabel);
        QLocale::setDefault(locale);

        DesktopRig rig(true);
        SimWindow* sim = rig.openMode(0);
        ModalAnswerer dialogs;
        dialogs.answers = {answer, QStringLiteral("2"), QStringLiteral("0")};
        QTest::mouseClick(control<QPushButton>(sim, "cmdStart"), Qt::LeftButton);

        QCOMPARE(dialogs.seen.size(), 3U);
        QCOMPARE(dialogs.seen[0].objectName, QStringLiteral("tamrelInputDialog"));
        QCOMPARE(sim->controller().phase(), Phase::RunShown);
        QCOMPARE(sim->controller().run().UB, UB);

        // Where either text would have ink, the window's picture holds exactly the expected label.
        const QImage expected = labelAlone(label);
        const QImage other = labelAlone(notLabel);
        const QRect area = (inkBounds(expected) | inkBounds(other)).adjusted(-2, -2, 2, 2);
        const QImage shown = sim->canvas().picture();
        QVERIFY(!area.isEmpty() && shown.rect().contains(area));
        QCOMPARE(shown.copy(area), expected.copy(area));
        QVERIFY(shown.copy(area) != other.copy(area));
    }
};

TAMREL_GUI_TEST_MAIN(DesktopLocaleTest)
#include "desktop_locale_test.moc"

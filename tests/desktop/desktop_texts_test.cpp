// SPDX-License-Identifier: GPL-3.0-or-later
// The words the user reads in the program's own dialogs and boxes, as those show them: the help box,
// each parameter dialog, the read-out and the mode text after a run. Compared with the one list of
// the program's texts.

#include "desktop_rig.h"

#include <QLineEdit>
#include <QTextEdit>

using namespace tamrel;
using namespace tamrel::testing;

Q_DECLARE_METATYPE(std::vector<tamrel::testing::texts::dialog::Words>)

namespace {

// A title bar holds one line: the line breaks some titles begin with are not shown.
QString titleBar(std::string_view title)
{
    QString shown = qtext(title);
    shown.remove(u'\r');
    return shown;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class DesktopTextsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutes(); }

    void theHelpBox()
    {
        DesktopRig rig(true);
        ModalAnswerer modals;
        SimWindow* sim = rig.openMode(0);
        QTest::mouseClick(control<QPushButton>(sim, "cmdtext"), Qt::LeftButton);

        QCOMPARE(modals.seen.size(), 1U);
        const SeenModal& box = modals.seen.front();
        QCOMPARE(box.title, titleBar(texts::help::kTitle));
        QCOMPARE(box.text, shownLines(texts::help::kText));
        QCOMPARE(box.buttonTexts, QStringList{qtext(texts::dialog::kOk)});
    }

    void theDialogsOfARun_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("readout");
        QTest::addColumn<QString>("modeText");
        QTest::addColumn<std::vector<texts::dialog::Words>>("asked");
        using namespace texts;
        QTest::newRow("a") << 0 << QStringList{"10.5", "2", "0"} << qtext(readout::count(27))
                           << qtext(readout::kModeA)
                           << std::vector<dialog::Words>{dialog::kUB, dialog::kUG, dialog::kSE};
        // UG 0 and SE 0: every run of the sweep counts all its electrons; the curve empties the box.
        QTest::newRow("b") << 1 << QStringList{"4", "0", "0"} << QString() << qtext(readout::kModeB)
                           << std::vector<dialog::Words>{dialog::kStep, dialog::kUG, dialog::kSE};
    }
    void theDialogsOfARun()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, answers);
        QFETCH(QString, readout);
        QFETCH(QString, modeText);
        QFETCH(std::vector<texts::dialog::Words>, asked);
        DesktopRig rig(true);
        ModalAnswerer modals;
        modals.answers.assign(answers.begin(), answers.end());
        SimWindow* sim = rig.openMode(mode);
        QTest::mouseClick(control<QPushButton>(sim, "cmdStart"), Qt::LeftButton);

        QCOMPARE(modals.seen.size(), asked.size());
        const QStringList buttons = sorted({qtext(texts::dialog::kOk), qtext(texts::dialog::kCancel)});
        for (std::size_t i = 0; i < asked.size(); ++i) {
            const SeenModal& seen = modals.seen[i];
            const QByteArray which = QByteArray::number(static_cast<int>(i));
            QVERIFY2(seen.title == titleBar(asked[i].title), which + ": " + seen.title.toUtf8());
            QVERIFY2(seen.text == shownLines(asked[i].prompt), which + ": " + seen.text.toUtf8());
            QVERIFY2(seen.defaultAnswer == qtext(asked[i].defaultAnswer), which);
            QVERIFY2(sorted(seen.buttonTexts) == buttons, which);
        }
        QCOMPARE(control<QLineEdit>(sim, "txtIA")->text(), readout);
        QCOMPARE(control<QTextEdit>(sim, "txtFR")->toPlainText(), modeText);
        QCOMPARE(control<QPushButton>(sim, "cmdStart")->text(), qtext(texts::controls::kStartRunning));
    }
};

TAMREL_GUI_TEST_MAIN(DesktopTextsTest)
#include "desktop_texts_test.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Text conversion, the program font, the event pump and the modal
// dialogs (answered from a timer, as a user would).

#include "qt_services.h"
#include "test_screen.h"
#include "texts.h"
#include "unit_mapping.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTime>
#include <QTimer>

#include <functional>

using namespace tamrel;

namespace {

// Runs check on the modal widget as soon as it is open; the check must close it.
void whenModalOpens(const std::function<void(QWidget*)>& check)
{
    // The timer lives on the heap because this function returns before the dialog exists. The
    // caller then makes its blocking dialog call, and the timeouts arrive while that call handles
    // events, so whenModalOpens has to come first.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, check] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopping comes before the check, since the check may itself handle events and a
            // further tick would run it a second time on the same dialog. deleteLater is used
            // because the timer is still inside its own timeout signal.
            poll->stop();
            poll->deleteLater();
            check(modal);
        }
    });
    poll->start(10);
}

// The buttons' words as the user reads them.
const QString kOk = QString::fromUtf8(tamrel::testing::texts::dialog::kOk.data());
const QString kCancel = QString::fromUtf8(tamrel::testing::texts::dialog::kCancel.data());

// The match is on the whole text, including any & that marks a shortcut key. Callers take null to
// mean that the dialog has no such button.
QPushButton* buttonWithText(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data first fills the table
// whose rows the matching test is run with. The dialog tests share one pattern: arm
// whenModalOpens, make the blocking call, then compare what the callback stored in locals.
class QtServicesTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests; the font test relies on the substitutes being in place.
    void initTestCase() { installFontSubstitutes(); }

    void displayText_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lone CR") << QByteArray("a\rb") << "a\nb";
        // A CR LF pair is one line break, while two lone CRs, as in the next row, stay two.
        QTest::newRow("CR LF") << QByteArray("a\r\nb") << "a\nb";
        QTest::newRow("two CRs first") << QByteArray("\r\rSE") << "\n\nSE";
        QTest::newRow("LF kept") << QByteArray("a\nb") << "a\nb";
        // The literal is split before "er" because a hex escape takes in all hex digits that
        // follow it: without the split, the e would become part of \x9f.
        QTest::newRow("umlauts") << QByteArray("Sto\xc3\x9f-Erwartung, gr\xc3\xb6\xc3\x9f" "er")
                                 << QString::fromUtf8("Stoß-Erwartung, größer");
    }
    void displayText()
    {
        QFETCH(QByteArray, utf8);
        QFETCH(QString, expected);
        QCOMPARE(toDisplayText(std::string_view(utf8.constData(), utf8.size())), expected);
    }

    void programFontIsLiberationSansInWholePixels_data()
    {
        // The expected pixels are points * 96 / 72, rounded: 9.75 gives 13, and 14 gives 18.67, so
        // 19. The last row gives 0.4, which would round to 0, but the size never goes below one
        // pixel.
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("pixels");
        QTest::newRow("8.25") << 8.25 << 11;
        QTest::newRow("9.75 window font") << 9.75 << 13;
        QTest::newRow("12") << 12.0 << 16;
        QTest::newRow("13.5") << 13.5 << 18;
        QTest::newRow("14") << 14.0 << 19;
        QTest::newRow("72: an inch") << 72.0 << 96;
        QTest::newRow("too small for a pixel: one") << 0.3 << 1;
    }
    void programFontIsLiberationSansInWholePixels()
    {
        QFETCH(double, points);
        QFETCH(int, pixels);
        const QFont font = programFont(points, true);
        // QFont::family() returns the name that was asked for; QFontInfo below tells which font
        // that name resolves to.
        QCOMPARE(font.family(), QStringLiteral("MS Sans Serif"));
        const QFontInfo info(font);
        QCOMPARE(info.family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(info.pixelSize(), pixels);
        QVERIFY(info.bold());
    }

    void pumpRunsBeforePumpThenPendingEvents()
    {
        QStringList order;
        QtEventPump pump([&order] { order << "before"; });
        // The queued connection posts the call instead of running it here, so "event" can only be
        // added once the pump handles events.
        QMetaObject::invokeMethod(qApp, [&order] { order << "event"; }, Qt::QueuedConnection);
        pump.pump();
        QCOMPARE(order, QStringList({"before", "event"}));

        order.clear();
        QMetaObject::invokeMethod(qApp, [&order] { order << "event"; }, Qt::QueuedConnection);
        pump.waitForEvents();
        QCOMPARE(order, QStringList({"before", "event"}));

        // With nothing to handle the wait still ends.
        order.clear();
        pump.waitForEvents();
        QCOMPARE(order, QStringList({"before"}));
    }

    // The wait sleeps until something happens: an event that comes well inside its bound (a tenth of
    // a second) is handled within the same wait.
    void waitSleepsUntilAnEventComes()
    {
        QtEventPump pump;
        bool fired = false;
        QTimer::singleShot(25, [&fired] { fired = true; });
        pump.waitForEvents();
        QVERIFY(fired);
    }

    void inputBox_data()
    {
        // An empty typed means no keys are pressed, so the first row confirms the default. The
        // cancelled row types 9 first, to show that typed text is dropped and the answer is empty.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("answer");
        QTest::newRow("default confirmed") << QString() << false << "2";
        QTest::newRow("typed over the default") << "7,5" << false << "7,5";
        QTest::newRow("cancelled") << "9" << true << "";
    }
    void inputBox()
    {
        QFETCH(QString, typed);
        QFETCH(bool, cancel);
        QFETCH(QString, answer);
        // Read while open, compared after it closed: a failed check must not leave the dialog open.
        struct Seen {
            QString objectName, exactTitle, titleBar, label, selected;
            QPoint position;
            bool ok = false, abbrechen = false;
        } seen;
        whenModalOpens([&](QWidget* modal) {
            auto* edit = modal->findChild<QLineEdit*>();
            auto* dialog = qobject_cast<QInputDialog*>(modal);
            // Read before any typing, which would clear the selection. A missing child is stored
            // as an empty string, so the comparisons fail after the dialog has closed.
            seen = {modal->objectName(), modal->property("tamrelTitle").toString(), modal->windowTitle(),
                    dialog ? dialog->labelText() : QString(), edit ? edit->selectedText() : QString(),
                    modal->pos(), buttonWithText(modal, kOk) != nullptr, buttonWithText(modal, kCancel) != nullptr};
            // The keys replace the default because it is selected: the answer is "7,5" and not
            // "27,5".
            if (edit && !typed.isEmpty())
                QTest::keyClicks(edit, typed);
            // Without the wanted button the dialog is closed anyway, as inputBox would otherwise
            // keep waiting.
            if (QPushButton* button = buttonWithText(modal, cancel ? kCancel : kOk))
                QTest::mouseClick(button, Qt::LeftButton);
            else
                modal->close();
        });
        QtDialogs dialogs;
        const std::string result =
            dialogs.inputBox("Ug in V \r\rEmpfohlen 2 V", "\r\rGegen-Spannung Ug", "2", 1500, 3000);
        QCOMPARE(QString::fromStdString(result), answer);
        QCOMPARE(seen.objectName, QStringLiteral("tamrelInputDialog"));
        // The property keeps the title with its two leading CRs, while the title bar shows it
        // without them.
        QCOMPARE(seen.exactTitle, QStringLiteral("\r\rGegen-Spannung Ug"));
        QCOMPARE(seen.titleBar, QStringLiteral("Gegen-Spannung Ug"));
        QCOMPARE(seen.label, QStringLiteral("Ug in V \n\nEmpfohlen 2 V"));
        QCOMPARE(seen.selected, QStringLiteral("2"));
        QCOMPARE(seen.position, QPoint(UnitMapping::twipsToPixels(1500), UnitMapping::twipsToPixels(3000)));
        QVERIFY(seen.ok && seen.abbrechen);
    }

    // A position past the screen's edge still shows the whole dialog.
    void inputBoxStaysOnTheScreen()
    {
        QtDialogs dialogs;
        QRect placed;
        whenModalOpens([&](QWidget* modal) {
            // frameGeometry includes the window's frame, so title bar and borders must fit on the
            // screen as well.
            placed = modal->frameGeometry();
            modal->close();
        });
        // A million twips, at 1440 to the inch, is about 694 inches, beyond the edge of any
        // ordinary screen in both directions.
        dialogs.inputBox("Ub", "Ub", "10.5", 1'000'000, 1'000'000);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // A default QRect is empty, so this also fails if the callback never ran.
        QVERIFY(!placed.isEmpty());
        QVERIFY2(available.contains(placed), qPrintable(QString("%1,%2 %3x%4 in %5x%6").arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height()).arg(available.width()).arg(available.height())));
    }

    void messageBoxHasOneOkButton()
    {
        QString objectName, title, text;
        qsizetype buttons = 0;
        whenModalOpens([&](QWidget* modal) {
            auto* label = modal->findChild<QLabel*>(QStringLiteral("tamrelMessageText"));
            objectName = modal->objectName();
            title = modal->windowTitle();
            text = label ? label->text() : QString();
            // Counting QAbstractButton takes in check boxes and tool buttons too, so an extra
            // button of any kind breaks the count.
            buttons = modal->findChildren<QAbstractButton*>().size();
            if (QPushButton* ok = buttonWithText(modal, kOk))
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                modal->close();
        });
        QtDialogs dialogs;
        dialogs.messageBox("eins\r\rzwei", tamrel::testing::texts::help::kTitle);
        QCOMPARE(objectName, QStringLiteral("tamrelMessageBox"));
        QCOMPARE(title, QString::fromUtf8(tamrel::testing::texts::help::kTitle.data()));
        QCOMPARE(text, QStringLiteral("eins\n\nzwei"));
        QCOMPARE(buttons, 1);
    }

    // A notice shows what it is given as it is written: a file's name with angle brackets in it is
    // no markup.
    void messageBoxShowsMarkupAsWritten()
    {
        const QString line = QStringLiteral("/tmp/<b>Versuch</b>.png");
        int shownWidth = 0;
        int writtenWidth = 0;
        whenModalOpens([&](QWidget* modal) {
            if (auto* label = modal->findChild<QLabel*>(QStringLiteral("tamrelMessageText"))) {
                // Read as markup, the line would lose its tags and shrink from 23 characters to
                // the 16 of "/tmp/Versuch.png", making the label narrower than the written text.
                shownWidth = label->sizeHint().width();
                writtenWidth = QFontMetrics(label->font()).horizontalAdvance(line);
            }
            modal->close();
        });
        QtDialogs dialogs;
        dialogs.messageBox(line.toStdString(), "Bild speichern");
        // If the label is not found, both widths stay 0 and the comparison below would pass; this
        // check stops that.
        QVERIFY(writtenWidth > 0);
        QVERIFY2(shownWidth >= writtenWidth, qPrintable(QStringLiteral("%1 < %2").arg(shownWidth).arg(writtenWidth)));
    }

    // The seed of a run: the wall clock's seconds since midnight, to the millisecond.
    void clockGivesSecondsSinceMidnight()
    {
        QtClock clock;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const double before = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
            const double seconds = clock.secondsSinceMidnight();
            const double after = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
            // For example 86399.999 before and 0.001 after: no value can lie between them, so the
            // readings are taken again.
            if (after < before)
                continue; // midnight passed between the readings
            QVERIFY2(seconds >= 0.0 && seconds < 86400.0, qPrintable(QString::number(seconds, 'f', 3)));
            // Both ends are included because all three readings can fall in the same millisecond.
            // A clock finer than a millisecond could fail here: 10.0004 lies above an after of
            // 10.000.
            QVERIFY2(seconds >= before && seconds <= after,
                     qPrintable(QString("%1 not in [%2, %3]").arg(seconds, 0, 'f', 3).arg(before, 0, 'f', 3).arg(after, 0, 'f', 3)));
            return;
        }
        // Reached only if all three attempts saw the time run backwards; a good reading returns
        // above.
        QFAIL("the clock kept passing midnight");
    }
};

TAMREL_GUI_TEST_MAIN(QtServicesTest)
#include "qt_services_test.moc"

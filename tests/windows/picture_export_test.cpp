// SPDX-License-Identifier: GPL-3.0-or-later
// Copying and saving the simulation window's picture through the real window: the clipboard after a
// sweep, after a mode-a run and at every other moment, from any control, from the canvas's menu and
// from inside the Start handler's pumps; saving as PNG, and a save that cannot be written.

#include "export_rig.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <memory>
#include <set>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

QList<QStringList> tableRows(const QString& text)
{
    QList<QStringList> rows;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
        rows << line.split(u'\t');
    return rows;
}

// The count shown after a mode-a run, read from the read-out, not from the handler.
QString shownCount(SimWindow* sim)
{
    return control<QLineEdit>(sim, "txtIA")->text().section(u' ', -1);
}

// Runs action at every `every`-th pump for as long as *running stays true.
void repeatAtPumps(int every, const std::shared_ptr<bool>& running, const std::function<void()>& action)
{
    afterPumps(every, [=] {
        if (!*running)
            return;
        action();
        repeatAtPumps(every, running, action);
    });
}

// Sets the default locale for one test.
struct LocaleForTest {
    explicit LocaleForTest(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleForTest() { QLocale::setDefault(QLocale::c()); }
};

enum class Moment { Idle, Intro, Dialog, Run, NextRunAfterAShownRun, Sweep };

// The entries a 1.5 V sweep stores its counts at, one per run from 1 V to 29.5 V.
const std::vector<std::size_t> kEntriesOfOneAndAHalf{2,  4,  6,  7,  8,  10, 12, 13, 14, 16,
                                                     18, 19, 20, 22, 24, 25, 26, 28, 30, 31};

void click(SimWindow* sim, const char* name) { control<QPushButton>(sim, name)->click(); }

QStringList fileNames(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

Q_DECLARE_METATYPE(Moment)

class PictureExportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutes(); }
    void init() { clearClipboard(); }

    void afterASweepTheTableOfItsRunsAndThePicture()
    {
        LocaleForTest german(QLocale(QLocale::German, QLocale::Germany));
        ExportRig rig;
        SimWindow* sim = rig.openActive(1);
        QVERIFY(sim);
        rig.dialogs.answers = {"1.5", "2", ".3"};
        click(sim, "cmdStart");
        QCOMPARE(sim->controller().phase(), Phase::CurveShown);

        typeCtrl(sim, Qt::Key_C);
        const ClipboardContent copied = clipboardContent();
        QVERIFY(copied.hasText);
        const QList<QStringList> rows = tableRows(copied.text);
        QCOMPARE(rows.size(), 1 + static_cast<int>(kEntriesOfOneAndAHalf.size()));
        QCOMPARE(rows[0], (QStringList{"Ub in V", "Ia"}));
        std::set<int> counts;
        for (std::size_t i = 0; i < kEntriesOfOneAndAHalf.size(); ++i) {
            const int count = sim->controller().currents()[kEntriesOfOneAndAHalf[i]];
            counts.insert(count);
            const QString ub = QString::number(1 + 1.5 * static_cast<double>(i)).replace(u'.', u',');
            QCOMPARE(rows[static_cast<int>(i) + 1], (QStringList{ub, QString::number(count)}));
        }
        QVERIFY2(counts.size() > 2, "the counts must differ, or a row with the wrong entry would pass");
        QCOMPARE(copied.image, sim->canvas().picture());
    }

    void afterAModeARunItsValuesAndThePicture()
    {
        LocaleForTest english(QLocale(QLocale::English, QLocale::UnitedStates));
        ExportRig rig;
        SimWindow* sim = rig.openActive(0);
        QVERIFY(sim);
        rig.dialogs.answers = {"10.5", "2", ".3"};
        click(sim, "cmdStart");
        QCOMPARE(sim->controller().phase(), Phase::RunShown);

        typeCtrl(sim, Qt::Key_C);
        const ClipboardContent copied = clipboardContent();
        QCOMPARE(tableRows(copied.text),
                 (QList<QStringList>{{"Ub in V", "Ug in V", "SE", "Ia"}, {"10.5", "2", "0.3", shownCount(sim)}}));
        QCOMPARE(copied.image, sim->canvas().picture());
    }

    void atAnyOtherMomentThePictureAlone_data()
    {
        QTest::addColumn<Moment>("moment");
        QTest::newRow("idle scene") << Moment::Idle;
        QTest::newRow("intro") << Moment::Intro;
        QTest::newRow("parameter dialog") << Moment::Dialog;
        QTest::newRow("mode-a run") << Moment::Run;
        QTest::newRow("the next run, while the last one's phase is kept") << Moment::NextRunAfterAShownRun;
        QTest::newRow("sweep") << Moment::Sweep;
    }
    void atAnyOtherMomentThePictureAlone()
    {
        QFETCH(Moment, moment);
        ExportRig rig;
        SimWindow* sim = rig.openActive(moment == Moment::Sweep ? 1 : 0);
        QVERIFY(sim);

        std::optional<ClipboardContent> copied;
        QImage shown;
        bool handlerBusy = false;
        const auto copyNow = [&] {
            if (copied)
                return;
            handlerBusy = sim->controller().busy();
            shown = sim->canvas().picture();
            typeCtrl(sim, Qt::Key_C);
            copied = clipboardContent();
        };
        const auto copyDuringTheRun = [&](const Asked&) {
            if (rig.dialogs.answers.size() == 1) // the last dialog: the run comes next
                afterPumps(moment == Moment::Sweep ? 3000 : 300, copyNow);
        };

        switch (moment) {
        case Moment::Idle:
            copyNow();
            break;
        case Moment::Intro:
            rig.dialogs.answers = {"10.5", "2", ".3"};
            afterPumps(20, copyNow);
            break;
        case Moment::Dialog:
            rig.dialogs.answers = {"10.5", "2", ".3"};
            rig.dialogs.onAsk = [&](const Asked&) {
                if (rig.dialogs.calls.size() == 2)
                    copyNow();
            };
            break;
        case Moment::Run:
        case Moment::Sweep:
            rig.dialogs.answers = {moment == Moment::Sweep ? "1" : "10.5", "2", ".3"};
            rig.dialogs.onAsk = copyDuringTheRun;
            break;
        case Moment::NextRunAfterAShownRun:
            rig.dialogs.answers = {"10.5", "2", ".3"};
            click(sim, "cmdStart");
            QCOMPARE(sim->controller().phase(), Phase::RunShown);
            click(sim, "cmdzuruck");
            rig.dialogs.answers = {"20", "2", ".3"};
            rig.dialogs.onAsk = copyDuringTheRun;
            break;
        }
        if (moment != Moment::Idle)
            click(sim, "cmdStart");

        QVERIFY(copied);
        QCOMPARE(handlerBusy, moment != Moment::Idle);
        QVERIFY(!copied->hasText);
        QVERIFY(!copied->image.isNull());
        QCOMPARE(copied->image, shown);
    }

    void copyingDuringARunChangesNothingOfIt_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("mode a") << 0;
        QTest::newRow("mode b") << 1;
    }
    void copyingDuringARunChangesNothingOfIt()
    {
        QFETCH(int, mode);
        struct Outcome {
            QImage picture;
            QString readout;
            CurrentArray currents;
            int copies = 0;
        };
        // The generator is seeded from the rig's fixed clock at the first click: both runs draw the
        // same numbers unless copying changed the run.
        const auto runOnce = [mode](bool copyInside) {
            ExportRig rig;
            SimWindow* sim = rig.openActive(mode);
            Outcome outcome;
            if (!sim)
                return outcome;
            rig.dialogs.answers = {mode == 0 ? "10.5" : "2", "2", ".3"};
            const auto copying = std::make_shared<bool>(copyInside);
            repeatAtPumps(97, copying, [&] {
                typeCtrl(sim, Qt::Key_C);
                ++outcome.copies;
            });
            click(sim, "cmdStart");
            *copying = false;
            outcome.picture = sim->canvas().picture();
            outcome.readout = control<QLineEdit>(sim, "txtIA")->text();
            outcome.currents = sim->controller().currents();
            return outcome;
        };
        const Outcome plain = runOnce(false);
        const Outcome copied = runOnce(true);
        QVERIFY(!plain.picture.isNull());
        QVERIFY2(copied.copies > 5, qPrintable(QString::number(copied.copies)));
        QCOMPARE(copied.readout, plain.readout);
        QVERIFY(copied.currents == plain.currents);
        QCOMPARE(copied.picture, plain.picture);
    }

    void ctrlCFromAnyControl_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("selectAll");
        for (const char* name : {"cmdStart", "cmdzuruck", "cmdNeu", "cmdtext", "cmdDruck", "hsbSpeed",
                                 "lblSchnell", "txtFR", "txtIA"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
        QTest::newRow("lblSchnell with its text selected copies the text") << QStringLiteral("lblSchnell") << true;
        QTest::newRow("txtIA with its text selected copies the text") << QStringLiteral("txtIA") << true;
    }
    void ctrlCFromAnyControl()
    {
        QFETCH(QString, focus);
        QFETCH(bool, selectAll);
        ExportRig rig;
        SimWindow* sim = rig.openActive(0);
        QVERIFY(sim);
        rig.dialogs.answers = {"10.5", "2", ".3"};
        click(sim, "cmdStart");
        auto* target = control(sim, qPrintable(focus));
        // Not by Tab: that would select a line's text, and a selection is copied as text.
        target->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), target);
        QString selection;
        if (selectAll) {
            if (auto* text = qobject_cast<QTextEdit*>(target)) {
                text->selectAll();
                selection = text->toPlainText();
            } else {
                auto* line = qobject_cast<QLineEdit*>(target);
                line->selectAll();
                selection = line->text();
            }
        }

        typeCtrl(sim, Qt::Key_C);
        const ClipboardContent copied = clipboardContent();
        if (selectAll) {
            QCOMPARE(copied.text.trimmed(), selection.trimmed());
            QVERIFY(copied.image.isNull());
        } else {
            QCOMPARE(tableRows(copied.text).value(1).value(3), shownCount(sim));
            QCOMPARE(copied.image, sim->canvas().picture());
        }
    }

    void theCanvasMenu_data()
    {
        QTest::addColumn<bool>("afterRun");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("wantTable");
        const QString picture = qtext(texts::canvasMenu::kCopyPicture);
        const QString values = qtext(texts::canvasMenu::kCopyValues);
        QTest::newRow("idle: the picture") << false << picture << false;
        QTest::newRow("after a run: the picture alone") << true << picture << false;
        QTest::newRow("after a run: the values and the picture") << true << values << true;
    }
    void theCanvasMenu()
    {
        QFETCH(bool, afterRun);
        QFETCH(QString, entry);
        QFETCH(bool, wantTable);
        ExportRig rig;
        SimWindow* sim = rig.openActive(0);
        QVERIFY(sim);
        if (afterRun) {
            rig.dialogs.answers = {"10.5", "2", ".3"};
            click(sim, "cmdStart");
        }
        const QPoint at(200, 150);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, sim->canvas().mapToGlobal(at));
        QApplication::sendEvent(&sim->canvas(), &request);
        QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList entries;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            entries << action->text();
            if (action->text() == entry)
                chosen = action;
        }
        QCOMPARE(entries, (QStringList{qtext(texts::canvasMenu::kCopyValues), qtext(texts::canvasMenu::kCopyPicture)}));
        // Without values on show there is nothing to copy as values.
        QCOMPARE(menu->actions().first()->isEnabled(), afterRun);
        QVERIFY(chosen && chosen->isEnabled());
        chosen->trigger();
        menu->close();
        // Closed, it is gone: between clicks the program has no other windows than its own three.
        processDeferredDeletes();
        QVERIFY(menu.isNull());

        const ClipboardContent copied = clipboardContent();
        QCOMPARE(copied.hasText, wantTable);
        if (wantTable)
            QCOMPARE(tableRows(copied.text).value(1).value(3), shownCount(sim));
        QCOMPARE(copied.image, sim->canvas().picture());
    }

    void ctrlSSavesThePictureOrSaysWhyNot_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("lockFolder");
        QTest::addColumn<bool>("saved");
        QTest::newRow("a new file") << QStringLiteral("new") << false << true;
        QTest::newRow("over an old file") << QStringLiteral("old") << false << true;
        QTest::newRow("cancelled") << QStringLiteral("cancel") << false << false;
        QTest::newRow("under a regular file") << QStringLiteral("underFile") << false << false;
        // The picture is written, but cannot take the place of a folder: the last step fails.
        QTest::newRow("over a folder of that name") << QStringLiteral("overFolder") << false << false;
        QTest::newRow("in a folder without write permission") << QStringLiteral("new") << true << false;
        QTest::newRow("over an old file in a folder without write permission")
            << QStringLiteral("old") << true << false;
    }
    void ctrlSSavesThePictureOrSaysWhyNot()
    {
        QFETCH(QString, where);
        QFETCH(bool, lockFolder);
        QFETCH(bool, saved);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString folder = temp.filePath(QStringLiteral("Bilder"));
        QVERIFY(QDir().mkpath(folder));
        const QByteArray oldBytes = "an older picture";
        QString path = folder + QStringLiteral("/Tamrel.png");
        if (where == u"old") {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write(oldBytes) == oldBytes.size());
        }
        if (where == u"overFolder")
            QVERIFY(QDir().mkpath(path));
        if (where == u"underFile") {
            QFile plain(folder + QStringLiteral("/Notizen.txt"));
            QVERIFY(plain.open(QIODevice::WriteOnly));
            path = plain.fileName() + QStringLiteral("/Tamrel.png");
        }
        if (lockFolder) {
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            QFile probe(folder + QStringLiteral("/probe"));
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                // Running as root: folder permissions do not bind; the other failing cases still do.
                QSKIP("this user may write into any folder");
            }
        }
        const QStringList filesBefore = fileNames(folder);

        ExportRig rig;
        SimWindow* sim = rig.openActive(0);
        QVERIFY(sim);
        rig.dialogs.answers = {"10.5", "2", ".3"};
        click(sim, "cmdStart");
        rig.fileAnswers = {where == u"cancel" ? QString() : path};
        control(sim, "hsbSpeed")->setFocus();

        typeCtrl(sim, Qt::Key_S);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QCOMPARE(rig.fileDialogParents, (std::vector<QWidget*>{sim}));
        if (saved) {
            QVERIFY(rig.dialogs.messages.empty());
            QCOMPARE(fileNames(folder), QStringList{"Tamrel.png"});
            QImage written(path, "PNG");
            QCOMPARE(written.size(), sim->canvas().picture().size());
            QCOMPARE(written.convertToFormat(QImage::Format_RGB32),
                     sim->canvas().picture().convertToFormat(QImage::Format_RGB32));
            return;
        }
        QCOMPARE(fileNames(folder), filesBefore);
        if (where == u"old") {
            QFile old(path);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), oldBytes);
        }
        if (where == u"overFolder")
            QVERIFY(QFileInfo(path).isDir());
        if (where == u"cancel") {
            QVERIFY(rig.dialogs.messages.empty());
            return;
        }
        QCOMPARE(rig.dialogs.messages.size(), 1U);
        QCOMPARE(rig.dialogs.messages[0].title, std::string(texts::notice::kSaveTitle));
        const QString text = QString::fromStdString(rig.dialogs.messages[0].prompt);
        QVERIFY2(text.startsWith(qtext(texts::notice::kSaveFailed) + QStringLiteral("\r\r") + path + QStringLiteral("\r\r")),
                 qPrintable(text));
    }

    void theDesktopsSaveDialogAsksForAPng()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        QString title;
        QStringList filters;
        bool saving = false;
        QString suffix;
        QTimer answer;
        answer.setInterval(10);
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            answer.stop();
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            saving = dialog->acceptMode() == QFileDialog::AcceptSave;
            suffix = dialog->defaultSuffix();
            dialog->selectFile(temp.filePath(QStringLiteral("Versuch")));
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept checks the name, as the button does
        });
        answer.start();
        QWidget parent;
        const QString chosen = askPictureFileName(&parent);

        QCOMPARE(title, qtext(texts::notice::kSaveTitle));
        QVERIFY(saving);
        QCOMPARE(filters, QStringList{qtext(texts::notice::kSaveFilter)});
        QCOMPARE(suffix, QStringLiteral("png"));
        QCOMPARE(chosen, temp.filePath(QStringLiteral("Versuch.png")));
    }
};

TAMREL_GUI_TEST_MAIN(PictureExportTest)
#include "picture_export_test.moc"

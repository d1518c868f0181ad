// SPDX-License-Identifier: GPL-3.0-or-later
// Copying and saving the simulation window's picture through the real window: the clipboard after a
// sweep, after a mode-a run and at every other moment, from any control, from the canvas's menu and
// from inside the Start handler's pumps; saving as PNG, and a save that cannot be written: onto a
// nearly full stick (a small tmpfs of the test's own), a read-only one, one pulled while the save
// dialog is open.

#include "file_replace.h"
#include "program_rig.h"
#include "small_disk.h"

#include <QBuffer>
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

#include <cerrno>
#include <filesystem>
#include <memory>
#include <set>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

// Drives the real simulation window through ProgramRig and checks what Ctrl+C, the canvas menu and
// Ctrl+S leave on the clipboard or the disk. A typical test queues the answers to the parameter
// dialogs, clicks cmdStart, then copies or saves and compares the result with the canvas's picture
// and the controller's values. The click returns only when the run or sweep is over, so whatever
// must happen inside it is armed beforehand with onAsk or afterPumps. Tests of failing saves also
// compare the folder with its state before the save.
QList<QStringList> tableRows(const QString& text)
{
    QList<QStringList> rows;
    // Empty lines are dropped, so a line break at the end adds no row. Empty cells within a line
    // are kept, so the columns hold their places.
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
        rows << line.split(u'\t');
    return rows;
}

// The count shown after a mode-a run, read from the read-out, not from the handler.
QString shownCount(SimWindow* sim)
{
    // Section -1 is what follows the last space; a text without a space comes back whole.
    return control<QLineEdit>(sim, "txtIA")->text().section(u' ', -1);
}

// Runs action at every `every`-th pump for as long as *running stays true.
void repeatAtPumps(int every, const std::shared_ptr<bool>& running, const std::function<void()>& action)
{
    // The callback arms the next one itself, which makes the chain. It runs after this function
    // has returned, hence the captures by value. The flag is tested before the action because the
    // action may refer to the caller's locals: the caller clears the flag before they go, and a
    // callback still waiting then does nothing and ends the chain.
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
    // Sets the C locale, not the one that was there before, so two of these must not be nested:
    // the inner one's end would also end the outer one's effect.
    ~LocaleForTest() { QLocale::setDefault(QLocale::c()); }
};

// Idle copies without any click on Start; the other moments lie inside the Start handler.
// NextRunAfterAShownRun is there because a finished run's values must not be copied with the
// picture of the run that follows it.
enum class Moment { Idle, Intro, Dialog, Run, NextRunAfterAShownRun, Sweep };

// The entries a 1.5 V sweep stores its counts at, one per run from 1 V to 29.5 V.
const std::vector<std::size_t> kEntriesOfOneAndAHalf{2,  4,  6,  7,  8,  10, 12, 13, 14, 16,
                                                     18, 19, 20, 22, 24, 25, 26, 28, 30, 31};

void click(SimWindow* sim, const char* name) { control<QPushButton>(sim, name)->click(); }

// Hidden files are listed too, so that a temporary file left behind by a failed save shows up in
// the comparisons. Folders are not listed.
QStringList fileNames(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}


// SmallRun: a run without collisions, whose picture is smaller than a file device's buffer.
enum class Shown { IdleScene, Run, SmallRun, Curve };

// Brings the window to what is to be saved: the idle scene, a mode-a run's end or a sweep's curve.
bool show(ProgramRig& rig, SimWindow* sim, Shown shown)
{
    if (shown == Shown::IdleScene)
        return true;
    // The window must already be open in the fitting mode: 1 for Curve, 0 for the runs. The first
    // answer means something different in each, the step between the runs of a sweep (1.5) or the
    // voltage of a single run (10.5).
    if (shown == Shown::Curve)
        rig.dialogs.answers = {"1.5", "2", ".3"};
    else if (shown == Shown::Run)
        rig.dialogs.answers = {"10.5", "2", ".3"};
    else
        rig.dialogs.answers = {"10.5", "2", "0"}; // no collisions: a picture of a few kilobytes
    control<QPushButton>(sim, "cmdStart")->click();
    // The phase can be read at once, because the click comes back only after the handler has
    // finished. False tells the caller that the window never got to what was to be saved.
    return sim->controller().phase() == (shown == Shown::Curve ? Phase::CurveShown : Phase::RunShown);
}

// Encodes the picture in memory to learn how many bytes its PNG takes, before anything is written
// to the disk under test. The full-disk test also expects the saved file to have exactly this
// size, so format and default quality here must stay the same as in the program's own save.
qint64 pngSize(const QImage& picture)
{
    QByteArray png;
    QBuffer memory(&png);
    memory.open(QIODevice::WriteOnly);
    picture.save(&memory, "PNG");
    return png.size();
}

// A file that cannot be opened gives an empty array, so a picture that has vanished fails the
// comparison with its old bytes.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the user reads when the picture could not be saved at path.
std::string notSavedMessage(const QString& path, const QString& reason)
{
    // Both values go into one arg() call, which replaces the two places in a single pass; chained
    // calls would also replace a "%2" that happened to be part of the path.
    return (qtext(texts::notice::kSaveFailed) + QStringLiteral("\r\r%1\r\r%2").arg(path, reason)).toStdString();
}

// A folder "Bilder" on the small disk, with an older picture "Versuch.png" in it when old is not
// empty; the picture's path, or an empty one when the disk does not take them.
QString picturesOn(const SmallDisk& disk, const QByteArray& old)
{
    const QString folder = QString::fromStdString(disk.path()) + QStringLiteral("/Bilder");
    const QString path = folder + QStringLiteral("/Versuch.png");
    if (!QDir().mkpath(folder))
        return {};
    QFile file(path);
    // With old empty the condition stops before open(), so no file is made and the caller gets
    // only the path for a new name.
    if (!old.isEmpty() && !(file.open(QIODevice::WriteOnly) && file.write(old) == old.size()))
        return {};
    return path;
}

const QString kDiskFull = qtext(texts::notice::kDiskFull);

} // namespace

// The enums are columns of the data tables, and QTest keeps those as meta types. The macros stand
// outside the unnamed namespace because they specialise a Qt template, which cannot be done from
// in there.
Q_DECLARE_METATYPE(Moment)
Q_DECLARE_METATYPE(Shown)

class PictureExportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutes(); }
    // QTest calls init() before every test function and every data row, so a copy that did nothing
    // cannot pass on what the row before left on the clipboard.
    void init() { clearClipboard(); }

    void afterASweepTheTableOfItsRunsAndThePicture()
    {
        // Set before the rig is built, so the window opens and copies under it. The German locale
        // makes a decimal comma the expected form, which a copy that ignores the locale would
        // miss.
        LocaleForTest german(QLocale(QLocale::German, QLocale::Germany));
        ProgramRig rig;
        SimWindow* sim = rig.openActive(1);
        QVERIFY(sim);
        rig.dialogs.answers = {"1.5", "2", ".3"};
        click(sim, "cmdStart");
        QCOMPARE(sim->controller().phase(), Phase::CurveShown);

        typeCtrl(sim, Qt::Key_C);
        const ClipboardContent copied = clipboardContent();
        QVERIFY(copied.hasText);
        const QList<QStringList> rows = tableRows(copied.text);
        // One heading and one row for each of the 20 runs: 21 rows.
        QCOMPARE(rows.size(), 1 + static_cast<int>(kEntriesOfOneAndAHalf.size()));
        QCOMPARE(rows[0], (QStringList{"Ub in V", "Ia"}));
        std::set<int> counts;
        for (std::size_t i = 0; i < kEntriesOfOneAndAHalf.size(); ++i) {
            // currents() is indexed by entry, not by run. Run 3, at 5.5 V, has its count at entry
            // 7, so reading currents()[i] would compare the wrong counts.
            const int count = sim->controller().currents()[kEntriesOfOneAndAHalf[i]];
            counts.insert(count);
            // QString::number() takes no notice of the locale and writes a point, so the comma is
            // put in here. Run 0 gives "1", run 1 "2,5" and run 19, the last, "29,5".
            const QString ub = QString::number(1 + 1.5 * static_cast<double>(i)).replace(u'.', u',');
            QCOMPARE(rows[static_cast<int>(i) + 1], (QStringList{ub, QString::number(count)}));
        }
        QVERIFY2(counts.size() > 2, "the counts must differ, or a row with the wrong entry would pass");
        QCOMPARE(copied.image, sim->canvas().picture());
    }

    void afterAModeARunItsValuesAndThePicture()
    {
        // The counterpart to the German sweep: here a decimal point is expected. The answer ".3"
        // must come back as "0.3", so the table holds the number as formatted and not the text as
        // typed.
        LocaleForTest english(QLocale(QLocale::English, QLocale::UnitedStates));
        ProgramRig rig;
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
        ProgramRig rig;
        SimWindow* sim = rig.openActive(moment == Moment::Sweep ? 1 : 0);
        QVERIFY(sim);

        std::optional<ClipboardContent> copied;
        QImage shown;
        bool handlerBusy = false;
        // Only the first call copies, so the three captured values belong to one moment. The
        // picture is taken right before the key, as a run goes on drawing and a later one would
        // differ from the copy.
        const auto copyNow = [&] {
            if (copied)
                return;
            handlerBusy = sim->controller().busy();
            shown = sim->canvas().picture();
            typeCtrl(sim, Qt::Key_C);
            copied = clipboardContent();
        };
        // Each dialog takes one of the three queued answers, so a single one left marks the last
        // dialog. The pumps are counted from there. Their number must stay below what the run or
        // sweep makes, or nothing is copied and the check on copied fails.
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
            // Armed before the click, which does not return until the whole run is over.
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
            // This first run goes to its end before onAsk is set, so the hook cannot fire in it.
            // It uses up its three answers, which is why the list is filled again for the second
            // run.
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
        // Shows that the copy took place where the row says: inside the Start handler, or outside
        // it for the idle scene. Without this a copy made too late could pass as one made during
        // the run.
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
            // Each call builds its own rig and window, so nothing carries over from the plain run
            // to the one with copies.
            ProgramRig rig;
            SimWindow* sim = rig.openActive(mode);
            Outcome outcome;
            if (!sim)
                return outcome;
            rig.dialogs.answers = {mode == 0 ? "10.5" : "2", "2", ".3"};
            // With copyInside false the chain ends at its first callback without a key press. The
            // flag has to be cleared straight after the click, because the action refers to sim
            // and outcome, which end with this call.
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
        // Equal outcomes would prove nothing had no copy been made during the run, so at least six
        // are required.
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
        // Selected text comes before the picture: in a text field Ctrl+C keeps its usual meaning
        // as long as something is selected.
        QTest::newRow("lblSchnell with its text selected copies the text") << QStringLiteral("lblSchnell") << true;
        QTest::newRow("txtIA with its text selected copies the text") << QStringLiteral("txtIA") << true;
    }
    void ctrlCFromAnyControl()
    {
        QFETCH(QString, focus);
        QFETCH(bool, selectAll);
        ProgramRig rig;
        SimWindow* sim = rig.openActive(0);
        QVERIFY(sim);
        rig.dialogs.answers = {"10.5", "2", ".3"};
        click(sim, "cmdStart");
        auto* target = control(sim, qPrintable(focus));
        // Not by Tab: that would select a line's text, and a selection is copied as text.
        target->setFocus(Qt::OtherFocusReason);
        // A control that refuses the focus would leave the key to some other widget, and the row
        // would test that one instead.
        QCOMPARE(QApplication::focusWidget(), target);
        QString selection;
        if (selectAll) {
            if (auto* text = qobject_cast<QTextEdit*>(target)) {
                text->selectAll();
                selection = text->toPlainText();
            } else {
                // Reached by whatever is not a QTextEdit and used without a check, so a row with
                // selectAll must name a control of one of these two classes.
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
            // Row 1 holds the values and cell 3 the count. value() returns an empty default when
            // the index is out of range, so a missing table ends in a failed comparison and not in
            // an access past the end.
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
    // Opens the canvas's menu with a context menu event and triggers one entry. Both entries must
    // be there whether or not a run is on show; what changes is whether the values can be chosen.
    void theCanvasMenu()
    {
        QFETCH(bool, afterRun);
        QFETCH(QString, entry);
        QFETCH(bool, wantTable);
        ProgramRig rig;
        SimWindow* sim = rig.openActive(0);
        QVERIFY(sim);
        if (afterRun) {
            rig.dialogs.answers = {"10.5", "2", ".3"};
            click(sim, "cmdStart");
        }
        const QPoint at(200, 150);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, sim->canvas().mapToGlobal(at));
        // The event must return with the menu still open. A menu that ran its own loop with exec()
        // would hold the test here, with nobody to close it.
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
        // The QPointer becomes null only when the menu object is destroyed, so this tells deletion
        // from mere hiding.
        QVERIFY(menu.isNull());

        const ClipboardContent copied = clipboardContent();
        // Copying the values puts the table beside the picture, while copying the picture leaves
        // the text out even when a run's values are on show.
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
        // The path goes on below Notizen.txt as if that were a folder, so no file can be created
        // there.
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
            // Read and execute are kept, so the folder can still be listed and entered; only
            // creating, renaming and removing files in it is refused.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            QFile probe(folder + QStringLiteral("/probe"));
            // Tries the lock before relying on it. If the file can be made all the same, it is
            // removed and the permissions are put back before the skip, so the temporary folder
            // can be cleaned up.
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                // Running as root: folder permissions do not bind; the other failing cases still do.
                QSKIP("this user may write into any folder");
            }
        }
        // Taken after the older picture and the other obstacles are in place, so any difference
        // later comes from the save.
        const QStringList filesBefore = fileNames(folder);

        ProgramRig rig;
        SimWindow* sim = rig.openActive(0);
        QVERIFY(sim);
        rig.dialogs.answers = {"10.5", "2", ".3"};
        click(sim, "cmdStart");
        rig.fileAnswers = {where == u"cancel" ? QString() : path};
        control(sim, "hsbSpeed")->setFocus();

        typeCtrl(sim, Qt::Key_S);
        // Given back before the checks, because a failing check leaves the function at once and a
        // locked folder could not be emptied by QTemporaryDir.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // The dialog was asked for exactly once, with the simulation window as its parent.
        QCOMPARE(rig.fileDialogParents, (std::vector<QWidget*>{sim}));
        if (saved) {
            QVERIFY(rig.dialogs.messages.empty());
            QCOMPARE(fileNames(folder), QStringList{"Tamrel.png"});
            QImage written(path, "PNG");
            QCOMPARE(written.size(), sim->canvas().picture().size());
            // Reading a PNG may give another pixel format than the canvas uses, and QImage counts
            // pictures of different formats as unequal. Both are brought to RGB32 so that the
            // pixels decide.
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
        // Checked up to the path and the break after it only, since the reason that follows
        // depends on which step failed.
        QVERIFY2(text.startsWith(qtext(texts::notice::kSaveFailed) + QStringLiteral("\r\r") + path + QStringLiteral("\r\r")),
                 qPrintable(text));
    }

    // A nearly full USB stick: the picture is larger than the space left, which is below or above the
    // 16 KiB a buffered file device holds back until its close.
    void ctrlSOntoAFullDisk_data()
    {
        QTest::addColumn<Shown>("shown");
        QTest::addColumn<int>("freeKiB");
        QTest::addColumn<bool>("overOld");
        QTest::addColumn<bool>("saved");
        QTest::newRow("a small run, 4 KiB free, a new name") << Shown::SmallRun << 4 << false << false;
        QTest::newRow("a small run, 4 KiB free, over an old picture") << Shown::SmallRun << 4 << true << false;
        QTest::newRow("a run, 8 KiB free, over an old picture") << Shown::Run << 8 << true << false;
        QTest::newRow("the idle scene, 20 KiB free, a new name") << Shown::IdleScene << 20 << false << false;
        QTest::newRow("the curve, 20 KiB free, over an old picture") << Shown::Curve << 20 << true << false;
        QTest::newRow("a run, 64 KiB free, over an old picture") << Shown::Run << 64 << true << true;
    }
    void ctrlSOntoAFullDisk()
    {
        QFETCH(Shown, shown);
        QFETCH(int, freeKiB);
        QFETCH(bool, overOld);
        QFETCH(bool, saved);
        SmallDisk disk(256 * 1024);
        if (!disk.mounted())
            QSKIP(disk.whyNot().c_str());
        // With 30,000 bytes the old picture takes up a good part of the 256 KiB disk, and any
        // truncation of it shows in the free space.
        const QByteArray old(30'000, 'o');
        const QString path = picturesOn(disk, overOld ? old : QByteArray());
        QVERIFY(!path.isEmpty());
        const QString folder = QFileInfo(path).path();
        const std::size_t freeBytes = static_cast<std::size_t>(freeKiB) * 1024;
        // Filled up only after the old picture is written, so the free bytes are what is left
        // beside it. A save that keeps the old file until the new one is complete has just these
        // to work with.
        QVERIFY(disk.leaveFree(freeBytes));

        ProgramRig rig;
        SimWindow* sim = rig.openActive(shown == Shown::Curve ? 1 : 0);
        QVERIFY(sim);
        QVERIFY(show(rig, sim, shown));
        const QImage picture = sim->canvas().picture();
        const qint64 size = pngSize(picture);
        // Checks the row itself before the save: a picture expected to be saved must fit, one
        // expected to fail must not. For the 64 KiB row that means at most 65,536 bytes. If the
        // drawing changes its size, this fails and prints the new one.
        QVERIFY2(saved == (size <= static_cast<qint64>(freeBytes)), qPrintable(QString::number(size)));
        rig.fileAnswers = {path};
        typeCtrl(sim, Qt::Key_S);

        if (saved) {
            QVERIFY(rig.dialogs.messages.empty());
            QCOMPARE(fileBytes(path).size(), size);
            QCOMPARE(QImage(path, "PNG").convertToFormat(QImage::Format_RGB32),
                     picture.convertToFormat(QImage::Format_RGB32));
            QCOMPARE(fileNames(folder), QStringList{"Versuch.png"});
            return;
        }
        QCOMPARE(rig.dialogs.messages.size(), 1U);
        QCOMPARE(rig.dialogs.messages[0].title, std::string(texts::notice::kSaveTitle));
        QCOMPARE(rig.dialogs.messages[0].prompt, notSavedMessage(path, kDiskFull));
        QCOMPARE(fileNames(folder), overOld ? QStringList{"Versuch.png"} : QStringList{});
        if (overOld)
            QCOMPARE(fileBytes(path), old);
        // To the byte what it was before the save: a partial file left under any name would show
        // here, even outside the folder listed above.
        QCOMPARE(disk.freeBytes(), freeBytes);
    }

    // Ctrl+S twice during one sweep, inside the Start handler's pumps; in between, the stick fills.
    // The first picture stays whole, the second leaves nothing, and the sweep ends as it would.
    void theDiskFillsBetweenTwoSavesOfASweep()
    {
        SmallDisk disk(256 * 1024);
        if (!disk.mounted())
            QSKIP(disk.whyNot().c_str());
        const QString first = QString::fromStdString(disk.path()) + QStringLiteral("/Ub-1.png");
        const QString second = QString::fromStdString(disk.path()) + QStringLiteral("/Ub-2.png");
        ProgramRig rig;
        SimWindow* sim = rig.openActive(1);
        QVERIFY(sim);
        rig.fileAnswers = {first, second};
        QImage firstPicture;
        bool filled = false;
        rig.dialogs.answers = {"1.5", "2", ".3"};
        rig.dialogs.onAsk = [&](const Asked&) {
            if (rig.dialogs.answers.size() != 1) // the last dialog: the sweep comes next
                return;
            // typeCtrl() returns when the first save is done, so the disk is filled only after
            // that picture is complete. The second wait is armed from within the first and counts
            // its 2000 pumps from there. Both must fit into the sweep.
            afterPumps(2000, [&] {
                firstPicture = sim->canvas().picture();
                typeCtrl(sim, Qt::Key_S);
                filled = disk.leaveFree(4 * 1024);
                afterPumps(2000, [&] { typeCtrl(sim, Qt::Key_S); });
            });
        };
        click(sim, "cmdStart");

        QCOMPARE(sim->controller().phase(), Phase::CurveShown);
        QVERIFY(filled);
        // Both names were asked for, so the second Ctrl+S did come before the sweep ended.
        QVERIFY(rig.fileAnswers.empty());
        QCOMPARE(QImage(first, "PNG").convertToFormat(QImage::Format_RGB32),
                 firstPicture.convertToFormat(QImage::Format_RGB32));
        QVERIFY(!QFileInfo::exists(second));
        QCOMPARE(rig.dialogs.messages.size(), 1U);
        QCOMPARE(rig.dialogs.messages[0].prompt, notSavedMessage(second, kDiskFull));
        // Only names containing ".png" are compared, as other files may lie in the disk's top
        // folder. The filter looks for the text anywhere in the name, so a leftover with something
        // added after ".png" would be found too.
        QCOMPARE(fileNames(QString::fromStdString(disk.path())).filter(u".png"), QStringList{"Ub-1.png"});
    }

    // A folder that takes nothing: a read-only stick (read-only for root too), and a folder removed
    // (the stick pulled) while the save dialog is open. The old picture stays, nothing is made.
    void aFolderThatTakesNothing_data()
    {
        // The errno value serves twice: it selects how the folder is made to fail, and
        // writeFailureReason() turns it into the reason expected in the message.
        QTest::addColumn<int>("error");
        QTest::newRow("read-only") << EROFS;
        QTest::newRow("gone while the dialog is open") << ENOENT;
    }
    void aFolderThatTakesNothing()
    {
        QFETCH(int, error);
        SmallDisk disk(256 * 1024);
        if (!disk.mounted())
            QSKIP(disk.whyNot().c_str());
        const QByteArray old = "an older picture";
        const QString path = picturesOn(disk, old);
        QVERIFY(!path.isEmpty());
        const QString folder = QFileInfo(path).path();
        ProgramRig rig;
        SimWindow* sim = rig.openActive(0);
        QVERIFY(sim);
        QVERIFY(show(rig, sim, Shown::Run));
        // Done only now, because the old picture had to be written first. In the other case the
        // folder goes while the dialog is open, after the window was brought to its picture but
        // before the save can write.
        if (error == EROFS)
            QVERIFY(disk.makeReadOnly());
        else
            rig.whileSaveDialogOpen = [&] { QDir(folder).removeRecursively(); };
        rig.fileAnswers = {path};
        typeCtrl(sim, Qt::Key_S);

        QCOMPARE(rig.dialogs.messages.size(), 1U);
        QCOMPARE(rig.dialogs.messages[0].prompt,
                 notSavedMessage(path, QString::fromStdString(writeFailureReason(error))));
        if (error == EROFS) {
            QCOMPARE(fileNames(folder), QStringList{"Versuch.png"});
            QCOMPARE(fileBytes(path), old);
        } else {
            // The save must report the missing folder and not create it anew.
            QVERIFY(!QFileInfo::exists(folder));
        }
    }

    // The other tests get their file names from rig.fileAnswers; this one calls
    // askPictureFileName() itself. The call does not return while its dialog is open, so a timer
    // that runs in the dialog's own event loop gives the answer.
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
            // Answered as a user does, once the dialog is up with the cursor in its name field: typed
            // into that field. (selectFile() leaves a field with the focus alone, so a name set that
            // way after the dialog became active was never taken.)
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            // Too early, the tick does nothing and the next one, 10 ms later, looks again. The
            // focus must be in a line edit of this very dialog, or the name would go elsewhere.
            if (!dialog || !dialog->isActiveWindow() || !name || name->window() != dialog)
                return;
            // Stopped first, so that no further tick can answer a second time while accept() is at
            // work.
            answer.stop();
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            saving = dialog->acceptMode() == QFileDialog::AcceptSave;
            suffix = dialog->defaultSuffix();
            name->setText(temp.filePath(QStringLiteral("Versuch")));
            // accept() is protected in QFileDialog but public in QDialog, hence the cast. It is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept checks the name, as the button does
        });
        answer.start();
        QWidget parent;
        const QString chosen = askPictureFileName(&parent);

        QCOMPARE(title, qtext(texts::notice::kSaveTitle));
        QVERIFY(saving);
        QCOMPARE(filters, QStringList{qtext(texts::notice::kSaveFilter)});
        QCOMPARE(suffix, QStringLiteral("png"));
        // "Versuch" was typed without an ending; the default suffix makes it "Versuch.png".
        QCOMPARE(chosen, temp.filePath(QStringLiteral("Versuch.png")));
    }
};

TAMREL_GUI_TEST_MAIN(PictureExportTest)
#include "picture_export_test.moc"

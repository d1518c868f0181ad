// SPDX-License-Identifier: GPL-3.0-or-later
// The menu entry's projector action: it has the program choose its scale, and the program run at
// the scale it chooses on a large projector (2) in a child process, whose copied and saved pictures must be those of a screen of that
// ratio, one unit line as many device pixels wide as the ratio and of its pure colour.

#include "program_rig.h"
#include "image_helpers.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

// Set in the child: the folder it leaves its pictures in.
constexpr const char* kPictureDirVariable = "TAMREL_PICTURE_DIR";

// The Exec line of the desktop action of the given name, empty when there is none.
QString actionCommand(const QString& desktopFile, const QString& actionName)
{
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inAction = false;
    QString name;
    QString exec;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            if (inAction && name == actionName)
                return exec;
            inAction = line.startsWith(u"[Desktop Action ");
            name.clear();
            exec.clear();
        } else if (inAction && line.startsWith(u"Name=")) {
            name = line.mid(5);
        } else if (inAction && line.startsWith(u"Exec=")) {
            exec = line.mid(5);
        }
    }
    return inAction && name == actionName ? exec : QString();
}

// The child: the program at the scale it was started with; the idle scene copied and saved.
int leavePicturesIn(const QString& dir)
{
    installFontSubstitutes();
    ProgramRig rig;
    SimWindow* sim = rig.openActive(0);
    if (!sim) {
        std::fputs("the simulation window did not become active\n", stderr);
        return 1;
    }
    rig.fileAnswers = {dir + QStringLiteral("/saved.png")};
    typeCtrl(sim, Qt::Key_S);
    typeCtrl(sim, Qt::Key_C);
    return clipboardContent().image.save(dir + QStringLiteral("/copied.png"), "PNG") ? 0 : 1;
}

// A vertical line one unit wide at canvas x, from y = from to y = to: empty when it covers exactly
// as many device columns as the ratio, all in its colour, with white on either side.
QString verticalLineFault(const QImage& picture, double ratio, double x, double from, double to, QRgb colour)
{
    const DeviceGrid grid{ratio};
    const int first = grid.x(x);
    for (int row = grid.y(from); row <= grid.y(to); ++row) {
        for (int column = first - 1; column <= first + grid.span(); ++column) {
            const bool inside = column >= first && column < first + grid.span();
            const QRgb wanted = inside ? colour : kWhitePixel;
            if (picture.pixel(column, row) != wanted)
                return QStringLiteral("at column %1, row %2: %3, wanted %4")
                    .arg(column)
                    .arg(row)
                    .arg(picture.pixel(column, row), 8, 16)
                    .arg(wanted, 8, 16);
        }
    }
    return {};
}

} // namespace

class DesktopProjectorTest : public QObject {
    Q_OBJECT

private slots:
    void theProjectorActionGivesThePictureOfItsRatio()
    {
        const QString command =
            actionCommand(QStringLiteral(TAMREL_ASSETS_DIR "/tamrel.desktop"), QStringLiteral("Großansicht (Beamer)"));
        QVERIFY2(!command.isEmpty(), "tamrel.desktop has no action \"Großansicht (Beamer)\"");
        // It has the program choose the scale for the screen (projector_screens.sh checks the
        // choice); here the pictures at the scale it chooses on a large projector, 2.
        QVERIFY2(command.contains(QStringLiteral("TAMREL_PROJECTOR=1")), qPrintable(command));
        const int ratio = 2;

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(ratio));
        // The child sets its own screen as every test program does, at the ratio it is told.
        environment.insert(QStringLiteral("TAMREL_TEST_DPR"), QString::number(ratio));
        environment.insert(QString::fromLatin1(kPictureDirVariable), dir.path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);

        for (const char* name : {"saved.png", "copied.png"}) {
            const QImage picture(dir.filePath(QString::fromLatin1(name)), "PNG");
            QCOMPARE(picture.size(), QSize(1516, 1146));
            // The cathode's left edge, above and below its label's reach.
            const QString fault = verticalLineFault(picture, ratio, 2, 101, 149, qRgb(254, 0, 0));
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(name), fault)));
        }
        QCOMPARE(QImage(dir.filePath(QStringLiteral("saved.png"))).convertToFormat(QImage::Format_RGB32),
                 QImage(dir.filePath(QStringLiteral("copied.png"))).convertToFormat(QImage::Format_RGB32));
    }
};

int main(int argc, char** argv)
{
    tamrel::testing::useTestScreen();
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kPictureDirVariable))
        return leavePicturesIn(qEnvironmentVariable(kPictureDirVariable));
    DesktopProjectorTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "desktop_projector_test.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "program.h"

#include "accessibility.h"
#include "backdrop_window.h"
#include "focus_ring.h"
#include "menu_window.h"
#include "one_program.h"
#include "pacing.h"
#include "qt_clock.h"
#include "qt_dialogs.h"
#include "qt_fonts.h"
#include "random_source.h"
#include "sim_window.h"
#include "start_limits.h"
#include "unit_mapping.h"
#include "x11_window_hints.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QSettings>
#include <QLibraryInfo>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tamrel {

namespace {

// The program places its windows itself (the menu and the simulation window centred, the dialogs at
// their positions), which a Wayland compositor does not allow a client. Where the session also offers
// an X display (XWayland), Qt's X11 plugin is used, with Wayland as the fallback; a platform the user
// chose, in QT_QPA_PLATFORM or by -platform, stands.
void preferX11WhereOffered(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return;
    qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

// Whether Qt will show the program through its X11 plugin (the platform chosen, or offered first).
bool onX11(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return std::strncmp(argv[i + 1], "xcb", 3) == 0;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return !qEnvironmentVariableIsEmpty("DISPLAY") && (platform.isEmpty() || platform.startsWith("xcb"));
}

// Qt's scale factor for the monitor the program shows on, read from the X server before Qt starts
// (Qt reads the factor once, at its start). The menu entry's projector action sets TAMREL_PROJECTOR:
// the factor is then the largest that fits. A factor the user has set stands where the simulation
// window fits at it; one that would put part of it off the screen is lowered to the largest that
// fits, and the program says so.
void fitScaleToScreen(int argc, char** argv)
{
    const bool projector = !qEnvironmentVariableIsEmpty("TAMREL_PROJECTOR");
    bool given = false;
    const double wanted = qgetenv("QT_SCALE_FACTOR").toDouble(&given);
    if ((!projector && !given) || !qEnvironmentVariableIsEmpty("QT_SCREEN_SCALE_FACTORS") || !onX11(argc, argv))
        return;
    // At 1 or less the simulation window fits on any screen that holds it at 1: nothing to read.
    if (given && wanted <= 1.0)
        return;
    const std::optional<X11Screen> screen = x11PointerScreen();
    if (!screen)
        return;
    const QSize work = screen->workArea.size();
    const QSize allowance(kFrameAllowanceWidth, kFrameAllowanceHeight);
    // A factor that fits with the largest frame fits with any: the window manager is not asked.
    if (given && fittingScaleFactor(wanted, work, allowance) == wanted)
        return;
    const std::optional<QMargins> drawn = x11FrameBeforeMapping();
    const QSize frame = drawn ? QSize(drawn->left() + drawn->right(), drawn->top() + drawn->bottom()) : allowance;
    if (!given) {
        qputenv("QT_SCALE_FACTOR", QByteArray::number(projectorScaleFactor(work, frame)));
        return;
    }
    const double fitting = fittingScaleFactor(wanted, work, frame);
    if (fitting == wanted)
        return;
    qputenv("QT_SCALE_FACTOR", QByteArray::number(fitting));
    std::fprintf(stderr,
                 "Tamrel-Quisbo-Experiment: Bei QT_SCALE_FACTOR=%s passt das Simulationsfenster nicht auf den "
                 "Bildschirm (%d × %d frei); es wird mit %s gezeigt.\n",
                 QByteArray::number(wanted).constData(), work.width(), work.height(),
                 QByteArray::number(fitting).constData());
}

// Where the session has no session bus, D-Bus would start one for the program on its first call
// (its autolaunch: a dbus-daemon that outlives the program, and a file about it in the home folder).
// The program asks the bus only for what a session offers (the screen reader's bus, the desktop's
// settings); without one it does without. A bus that the session has at its usual place stands.
void noSessionBusOfItsOwn()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

// Qt's file dialog keeps the folders it showed and its sizes in the user's QtProject.conf; the
// program keeps nothing between its starts, so those settings go where nothing can be written, for
// anyone, root included (a path beneath a device).
void keepNoSettings()
{
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
}

// Built in, so the windows have their icon also where the program is not installed; as the pixels
// themselves (premultiplied RGBA, made from the shipped PNGs by the build), so that nothing is decoded:
// decoding the three PNGs cost more processor time at every start than giving the icon to the windows.
QImage builtInIcon(int size)
{
    const QResource resource(QStringLiteral(":/icons/tamrel-%1.rgba").arg(size));
    QImage image(size, size, QImage::Format_RGBA8888_Premultiplied);
    const QByteArray pixels = resource.uncompressedData();
    if (image.isNull() || pixels.size() != image.sizeInBytes() || image.bytesPerLine() != qsizetype{size} * 4)
        return {};
    std::memcpy(image.bits(), pixels.constData(), static_cast<std::size_t>(pixels.size()));
    return image;
}

void setProgramIcon()
{
    QIcon icon;
    for (const int size : {32, 48, 256})
        if (const QImage image = builtInIcon(size); !image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    QApplication::setWindowIcon(icon);
}

// The icon is for the desktop's task bar and window switcher, not for the first picture: it is read
// and given to the windows once the menu has been painted. Given before, every window made at start
// would carry all its sizes to the X server as it is made, a quarter of a megabyte each.
class IconAfterFirstPaint final : public QObject {
public:
    explicit IconAfterFirstPaint(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // After the paint in progress has gone to the screen.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    setProgramIcon();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

std::unique_ptr<QtDialogs> ownDialogsUnlessGiven(const ProgramServices& services)
{
    return services.dialogs ? nullptr : std::make_unique<QtDialogs>();
}

} // namespace

void installQtGermanTexts()
{
    static QTranslator translator;
    if (translator.isEmpty()
        && translator.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
}

Program::Program(ProgramServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_ownDialogs(ownDialogsUnlessGiven(m_services))
    , m_dialogs(m_services.dialogs ? *m_services.dialogs : *m_ownDialogs)
    , m_backdrop(std::make_unique<BackdropWindow>())
{
    installAccessibility();
    installFocusRings();
    auto calibrate = m_services.calibrate;
    if (!calibrate)
        calibrate = [&clock = m_services.clock] { return measureCalibration(clock); };
    keepDialogsWhereAsked();
    // With several monitors, the program's windows and its dialogs on the one the pointer is on.
    if (QScreen* pointer = QGuiApplication::screenAt(QCursor::pos()))
        m_backdrop->setScreen(pointer);
    m_menu = new MenuWindow(m_state, *m_backdrop, std::move(calibrate));

    connect(m_menu, &MenuWindow::modeChosen, this, &Program::openSimulation);
    connect(m_menu, &MenuWindow::endRequested, this, &Program::end);
}

// The backdrop owns the other windows as their parent.
Program::~Program() = default;

SimWindow* Program::simulation() const
{
    return m_sim;
}

void Program::start()
{
    m_menu->load();
}

void Program::openSimulation()
{
    auto* sim = new SimWindow(m_state,
                              WindowServices{m_dialogs, m_services.clock, m_services.random, m_services.print,
                                             m_services.choosePictureFile},
                              m_backdrop.get());
    m_sim = sim;
    if (m_ownDialogs)
        m_ownDialogs->setParentWindow(sim);
    connect(sim, &SimWindow::left, this, &Program::returnToMenu);
    sim->load();
    sim->show();
    m_backdrop->coverBeneath(*sim);
    sim->activateWindow();
}

void Program::bringToFront()
{
    QWidget* inUse = m_sim ? static_cast<QWidget*>(m_sim) : m_menu;
    if (!inUse->isVisible())
        return;
    const auto toFront = [](QWidget& window) {
        if (!tamrel::bringToFront(window)) {
            window.raise();
            window.activateWindow();
        }
    };
    toFront(*inUse);
    if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog != inUse)
        toFront(*dialog);
    m_backdrop->coverBeneath(*inUse);
}

void Program::returnToMenu()
{
    m_sim = nullptr;
    if (m_ownDialogs)
        m_ownDialogs->setParentWindow(m_menu);
    m_menu->load();
}

void Program::end()
{
    m_menu->unload();
    if (m_sim)
        m_sim->unloadForEnd();
    m_sim = nullptr;
    m_backdrop->hide();
    emit finished();
}

namespace {

bool simulationWindowFits(double factor, QSize work, QSize frame)
{
    return units::kCanvasPixelWidth * factor + frame.width() <= work.width()
           && units::kCanvasPixelHeight * factor + frame.height() <= work.height();
}

} // namespace

double projectorScaleFactor(QSize work, QSize frame)
{
    constexpr double kStep = 0.25;
    double factor = 1.0;
    while (simulationWindowFits(factor + kStep, work, frame))
        factor += kStep;
    return factor;
}

double fittingScaleFactor(double wanted, QSize work, QSize frame)
{
    if (wanted <= 1.0 || simulationWindowFits(wanted, work, frame))
        return wanted;
    return std::min(wanted, projectorScaleFactor(work, frame));
}

int runProgram(int& argc, char** argv, const std::function<void(Program&)>& beforeStart)
{
    if (const std::string why = takeNeededLimits(); !why.empty()) {
        std::fputs(why.c_str(), stderr);
        return 1;
    }
    preferX11WhereOffered(argc, argv);
    fitScaleToScreen(argc, argv);
    noSessionBusOfItsOwn();
    keepNoSettings();
    QApplication app(argc, argv);
    installQtGermanTexts();
    // The program ends through its menu only; hiding the menu for the simulation window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    // The desktop matches the windows to the menu entry, tamrel.desktop, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("tamrel"));
    installFontSubstitutes();
    useProgramFontForQt(kWindowFontPoints);
    // Read while the windows are made and shown, which reach no font, and in place before the menu's
    // first paint draws the first text.
    ProgramFontFiles fontFiles;

    OneProgram place;
    switch (place.claim()) {
    case OneProgram::Start::OtherInFront:
        std::fputs("Tamrel-Quisbo-Experiment läuft bereits; sein Fenster ist jetzt vorn.\n", stderr);
        return 0;
    case OneProgram::Start::OtherSilent:
        std::fputs("Tamrel-Quisbo-Experiment läuft bereits, antwortet aber nicht.\n", stderr);
        return 1;
    case OneProgram::Start::First:
    case OneProgram::Start::Unchecked:
        break;
    }

    QtClock clock;
    SeededRandom random;
    Program program(ProgramServices{clock, random});
    QObject::connect(&place, &OneProgram::frontWanted, &program, &Program::bringToFront);
    QObject::connect(&program, &Program::finished, &app, &QApplication::quit, Qt::QueuedConnection);
    if (beforeStart)
        beforeStart(program);
    new IconAfterFirstPaint(program.menu());
    program.start();
    fontFiles.use();
    // Returned from, not exited: as the application object ends, Qt's X11 plugin hands what the
    // program put on the clipboard to the desktop's clipboard manager, so a table copied before the
    // end can still be pasted into a worksheet after it.
    return QApplication::exec();
}

} // namespace tamrel

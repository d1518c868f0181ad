#include "qt_services.h"
#include "unit_mapping.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tamrel {

namespace {

const QString kProgramFamily = QStringLiteral("MS Sans Serif");

// A title bar shows one line: the control characters (the leading CRs of some titles) go.
QString titleBarText(std::string_view title)
{
    QString text = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return text;
}

QScreen* screenFor(QWidget* parent)
{
    if (parent && parent->screen())
        return parent->screen();
    return QGuiApplication::primaryScreen();
}

} // namespace

QFont programFont(double points, bool bold, bool italic)
{
    QFont font(kProgramFamily);
    font.setStyleHint(QFont::SansSerif);
    // Pixels, not points: a point size would be scaled by each device's logical DPI and move the
    // texts on the fixed layout. Whole pixels, as the original font rendering had them.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void installFontSubstitutes()
{
    QFont::insertSubstitution(kProgramFamily, QStringLiteral("Liberation Sans"));
}

QString toDisplayText(std::string_view text)
{
    QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

QtEventPump::QtEventPump(std::function<void()> beforePump)
    : m_beforePump(std::move(beforePump))
{
}

void QtEventPump::pump()
{
    if (m_beforePump)
        m_beforePump();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtEventPump::waitForEvents()
{
    if (m_beforePump)
        m_beforePump();
    // The timer bounds the sleep, so a lost mouse release cannot keep the run waiting for ever.
    if (!m_wakeUp) {
        m_wakeUp = std::make_unique<QTimer>();
        m_wakeUp->setSingleShot(true);
        m_wakeUp->setInterval(kLongestWaitMs);
    }
    m_wakeUp->start();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    m_wakeUp->stop();
}

QtEventPump::~QtEventPump() = default;

QtDialogs::QtDialogs(QWidget* parent)
    : m_parent(parent)
{
}

void QtDialogs::setParentWindow(QWidget* parent) { m_parent = parent; }

std::string QtDialogs::inputBox(std::string_view prompt, std::string_view title, std::string_view defaultAnswer,
                                int leftTwips, int topTwips)
{
    QInputDialog dialog(m_parent);
    dialog.setObjectName(QStringLiteral("tamrelInputDialog"));
    dialog.setProperty("tamrelTitle", QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    dialog.setWindowTitle(titleBarText(title));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(toDisplayText(prompt));
    dialog.setTextValue(QString::fromUtf8(defaultAnswer.data(), static_cast<qsizetype>(defaultAnswer.size())));
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
    dialog.adjustSize();
    // With its native window made, the dialog knows its frame, so the whole frame stays on screen.
    dialog.winId();

    QScreen* screen = screenFor(m_parent);
    const QPoint wanted(UnitMapping::twipsToPixels(leftTwips), UnitMapping::twipsToPixels(topTwips));
    if (screen) {
        const QRect available = screen->availableGeometry();
        const QSize frame = dialog.frameGeometry().size();
        const QPoint position = screen->geometry().topLeft() + wanted;
        dialog.move(std::clamp(position.x(), available.left(),
                               std::max(available.left(), available.right() + 1 - frame.width())),
                    std::clamp(position.y(), available.top(),
                               std::max(available.top(), available.bottom() + 1 - frame.height())));
    } else {
        dialog.move(wanted);
    }

    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue().toStdString();
}

void QtDialogs::messageBox(std::string_view text, std::string_view title)
{
    QMessageBox box(m_parent);
    box.setObjectName(QStringLiteral("tamrelMessageBox"));
    box.setProperty("tamrelTitle", QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    box.setWindowTitle(titleBarText(title));
    box.setWindowModality(Qt::ApplicationModal);
    box.setText(toDisplayText(text));
    box.setStandardButtons(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

double QtClock::secondsSinceMidnight()
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

double QtClock::monotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace tamrel

// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_services.h"
#include "unit_mapping.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QMargins>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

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

QScreen* screenFor(const QWidget* parent)
{
    if (parent && parent->screen())
        return parent->screen();
    return QGuiApplication::primaryScreen();
}

// The frame the window manager puts around a window. Before a dialog is shown its own frame is
// unknown, so that of its parent, framed by the same window manager, stands in for it.
QMargins frameMargins(const QWidget& dialog, const QWidget* parent)
{
    const auto margins = [](const QWidget& window) {
        const QRect outer = window.frameGeometry();
        const QRect inner = window.geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                        outer.bottom() - inner.bottom());
    };
    if (dialog.frameGeometry() != dialog.geometry())
        return margins(dialog);
    if (parent && parent->isVisible())
        return margins(*parent->window());
    return {};
}

// The top left corner of the dialog's outer frame for the wanted position, moved only as far as it
// takes to keep the whole frame on the screen.
QPoint frameCornerOnScreen(QPoint wanted, QSize frame, const QScreen* screen)
{
    if (!screen)
        return wanted;
    const QRect available = screen->availableGeometry();
    const QPoint position = screen->geometry().topLeft() + wanted;
    return {std::clamp(position.x(), available.left(), std::max(available.left(), available.right() + 1 - frame.width())),
            std::clamp(position.y(), available.top(), std::max(available.top(), available.bottom() + 1 - frame.height()))};
}

// Puts a dialog's outer frame at a screen position. Until the window manager has framed the dialog
// the frame is the parent's guess; once the real frame is known the dialog is placed once more, and
// then left where the user moves it.
class FramePlacement final : public QObject {
public:
    FramePlacement(QWidget& dialog, const QWidget* parent, QPoint wanted)
        : QObject(&dialog), m_dialog(dialog), m_parent(parent), m_wanted(wanted)
    {
        place();
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The dialog's layout may still size it while it is being shown. The window manager frames it
        // after that, not always with a move of its own; the first event that finds a frame places
        // it for good.
        if (event->type() == QEvent::Show || event->type() == QEvent::Resize) {
            place();
        } else if (m_dialog.isVisible() && m_dialog.frameGeometry() != m_dialog.geometry()) {
            m_dialog.removeEventFilter(this);
            place();
        }
        return false;
    }

private:
    void place()
    {
        const QMargins frame = frameMargins(m_dialog, m_parent);
        const QSize outer = m_dialog.size().grownBy(frame);
        const QPoint corner = frameCornerOnScreen(m_wanted, outer, screenFor(m_parent));
        // move() places the outer frame's corner of a top-level window.
        if (m_dialog.frameGeometry().topLeft() != corner || !m_dialog.isVisible())
            m_dialog.move(corner);
    }

    QWidget& m_dialog;
    const QWidget* m_parent;
    QPoint m_wanted;
};

// Room a title bar takes besides the title: the window menu and the buttons of the window manager,
// whose title font is not known to the program, so the title is measured a size larger and in bold.
int titleBarWidth(const QWidget& dialog, const QString& title)
{
    QFont font = dialog.font();
    font.setBold(true);
    font.setPixelSize(QFontInfo(dialog.font()).pixelSize() + 2);
    const QFontMetrics metrics(font);
    constexpr int kDecorationsInLines = 6;
    return metrics.horizontalAdvance(title) + kDecorationsInLines * metrics.height();
}

// The help box: the text as it is, every line of it on one line, in a box as large as the text needs;
// where the screen is smaller, the box fills the screen and the text scrolls.
class MessageBox final : public QDialog {
public:
    MessageBox(QWidget* parent, const QString& text) : QDialog(parent)
    {
        auto* label = new QLabel(text);
        label->setObjectName(QStringLiteral("tamrelMessageText"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setContentsMargins(8, 8, 8, 8);

        m_scroll = new QScrollArea;
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setWidget(label);

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
        buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_scroll);
        layout->addWidget(buttons);
    }

    // As large as the text and the button need, within the screen's free area, frame included.
    void fitToText(QScreen* screen)
    {
        const QWidget* text = m_scroll->widget();
        const QSize chrome = sizeHint() - m_scroll->sizeHint();
        QSize wanted = text->sizeHint() + chrome;
        if (screen) {
            const QSize room = screen->availableGeometry().size().shrunkBy(frameMargins(*this, parentWidget()));
            const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
            // A scroll bar in one direction takes room in the other.
            if (wanted.width() > room.width())
                wanted.rheight() += scrollBar;
            if (wanted.height() > room.height())
                wanted.rwidth() += scrollBar;
            wanted = wanted.boundedTo(room);
        }
        resize(wanted);
    }

private:
    QScrollArea* m_scroll;
};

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
    // Wide enough that the window manager shows the whole title, as well as every prompt line. The
    // dialog's layout sets its minimum size from its contents, so the prompt holds the width open.
    if (auto* label = dialog.findChild<QLabel*>()) {
        const QMargins around =
            dialog.contentsMargins() + (dialog.layout() ? dialog.layout()->contentsMargins() : QMargins());
        label->setMinimumWidth(titleBarWidth(dialog, dialog.windowTitle()) - around.left() - around.right());
    }
    dialog.adjustSize();

    const QPoint wanted(UnitMapping::twipsToPixels(leftTwips), UnitMapping::twipsToPixels(topTwips));
    new FramePlacement(dialog, m_parent, wanted);

    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue().toStdString();
}

void QtDialogs::messageBox(std::string_view text, std::string_view title)
{
    MessageBox box(m_parent, toDisplayText(text));
    box.setObjectName(QStringLiteral("tamrelMessageBox"));
    box.setProperty("tamrelTitle", QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    box.setWindowTitle(titleBarText(title));
    box.setWindowModality(Qt::ApplicationModal);
    box.fitToText(screenFor(m_parent));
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

void QtClock::pause(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace tamrel

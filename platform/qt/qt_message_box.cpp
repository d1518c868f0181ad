// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_dialogs.h"

#include "dialog_placement.h"
#include "display_text.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace tamrel {

namespace {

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
        nameButtonBox(*buttons);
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
        // Fixed: window managers then offer no maximising.
        setFixedSize(wanted);
        // The text takes the focus only where it has to be scrolled; a screen reader then hears what it
        // is. Where it is whole on the screen, the tab key goes to OK alone.
        const bool scrolls = wanted.width() < text->sizeHint().width() + chrome.width()
                             || wanted.height() < text->sizeHint().height() + chrome.height();
        m_scroll->setFocusPolicy(scrolls ? Qt::StrongFocus : Qt::NoFocus);
        m_scroll->setAccessibleName(QStringLiteral("Text der Meldung"));
        m_scroll->viewport()->setAccessibleName(QStringLiteral("Text der Meldung"));
    }

private:
    QScrollArea* m_scroll;
};

} // namespace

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

} // namespace tamrel

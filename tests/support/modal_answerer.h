// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Answers the program's own Qt dialogs from a timer, as a user would, and records what it saw.

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

namespace tamrel::testing {

struct SeenModal {
    QString objectName;
    QString title;
    QString text;
    int buttons = 0;
    QRect frame;
    QRect available;
    // An input dialog's answer as it opened, and the words on its buttons in their order.
    QString defaultAnswer = {};
    QStringList buttonTexts = {};
};

// Watches for modal windows while it lives: records each one, answers input dialogs from `answers`
// (cancels when none is left) and presses OK on message boxes. Anything else, or a box still open
// after a few seconds, is closed so that a test cannot hang.
// The program's own message box is a dialog with one text and one OK button (QMessageBox wraps long
// lines, so it is not used); Qt's boxes are recognised as well.
class ModalAnswerer final : public QObject {
public:
    std::deque<QString> answers;
    std::vector<SeenModal> seen;
    // Called with each modal window as it is recorded, before it is answered.
    std::function<void(QWidget*)> onRecord;

    ModalAnswerer()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            m_other = nullptr;
            return;
        }
        // Boxes and input dialogs close as soon as they are answered, so each poll that finds one
        // finds a new one (they may come one after another at the same address).
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            record(modal);
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        } else if (QDialogButtonBox* buttons = programMessageButtons(modal)) {
            record(modal);
            if (QAbstractButton* ok = buttons->button(QDialogButtonBox::Ok))
                ok->click();
            else
                modal->close();
        } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            record(modal);
            if (answers.empty()) {
                input->reject();
                return;
            }
            input->setTextValue(answers.front());
            answers.pop_front();
            input->accept();
        } else if (modal != m_other) {
            m_other = modal;
            m_openedAt.start();
            record(modal);
        } else if (m_openedAt.hasExpired(5000)) {
            modal->close();
        }
    }

    static QDialogButtonBox* programMessageButtons(QWidget* modal)
    {
        if (modal->objectName() != QStringLiteral("tamrelMessageBox"))
            return nullptr;
        return modal->findChild<QDialogButtonBox*>();
    }

    void record(QWidget* modal)
    {
        SeenModal s{modal->objectName(), modal->windowTitle(), {}, 0, modal->frameGeometry(), {}};
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            s.text = box->text();
            s.buttons = static_cast<int>(box->buttons().size());
        } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            s.text = input->labelText();
            s.defaultAnswer = input->textValue();
        } else if (QDialogButtonBox* buttons = programMessageButtons(modal)) {
            if (auto* label = modal->findChild<QLabel*>(QStringLiteral("tamrelMessageText")))
                s.text = label->text();
            s.buttons = static_cast<int>(buttons->buttons().size());
        }
        if (auto* box = modal->findChild<QDialogButtonBox*>())
            for (const QAbstractButton* button : box->buttons())
                s.buttonTexts << button->text();
        if (QScreen* screen = modal->screen())
            s.available = screen->availableGeometry();
        seen.push_back(s);
        if (onRecord)
            onRecord(modal);
    }

    QTimer m_timer;
    QElapsedTimer m_openedAt;
    QWidget* m_other = nullptr;
};

} // namespace tamrel::testing

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The whole program with scripted dialogs and a save dialog answered from a queue: for copying and
// saving the simulation window's picture without a modal dialog.

#include "picture_export.h"
#include "program_rig.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <deque>

namespace tamrel::testing {

struct ExportRig {
    FixedClock clock;
    SeededRandom random;
    ScriptedDialogs dialogs;
    // The answers of the save dialog, in turn; an empty one cancels.
    std::deque<QString> fileAnswers;
    std::vector<QWidget*> fileDialogParents;

    Program program{ProgramServices{clock, random, &dialogs, [] { return 1000.0; },
                                    [](QWidget&) { return PrintResult::Printed; },
                                    [this](QWidget* parent) {
                                        fileDialogParents.push_back(parent);
                                        if (fileAnswers.empty())
                                            return QString();
                                        const QString answer = fileAnswers.front();
                                        fileAnswers.pop_front();
                                        return answer;
                                    }}};

    // Start-up, the mode's button, and the simulation window made the active one, as the window
    // manager would: window shortcuts reach only the active window.
    SimWindow* openActive(int mode)
    {
        program.start();
        (mode == 0 ? program.menu().cmda() : program.menu().cmdb())->click();
        SimWindow* sim = program.simulation();
        return makeActive(sim) ? sim : nullptr;
    }
};

// A key of the window's as the user types it, to whichever control has the focus.
inline void typeCtrl(SimWindow* sim, Qt::Key key)
{
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target && target->window() == sim ? target : sim, key, Qt::ControlModifier);
}

struct ClipboardContent {
    bool hasText = false;
    QString text;
    QImage image;
};

inline ClipboardContent clipboardContent()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return {};
    return {data->hasText(), data->text(), qvariant_cast<QImage>(data->imageData())};
}

inline void clearClipboard()
{
    QGuiApplication::clipboard()->clear();
}

} // namespace tamrel::testing

// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's windows against the one description both editions are made from: every control of
// it is there under its name, at its place, in its font, shown or hidden, stacked and reached by Tab
// in its order, and named and described to a screen reader as it says.

#include "program_rig.h"

#include "control_factory.h"
#include "unit_mapping.h"
#include "windows.h"

#include <QAccessible>
#include <QFontInfo>
#include <QPushButton>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

QString toQ(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The controls a Tab reaches from first, in order, every control shown.
QStringList tabChain(QWidget* first)
{
    QStringList names;
    QWidget* widget = first;
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            names << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != first && names.size() < 50);
    return names;
}

bool takesFocus(ControlKind kind)
{
    return kind != ControlKind::Label && kind != ControlKind::Panel && kind != ControlKind::Picture;
}

} // namespace

Q_DECLARE_METATYPE(const tamrel::WindowDescription*)

class DescriptionTest : public QObject {
    Q_OBJECT

    QWidget* open(ProgramRig& rig, const WindowDescription* description)
    {
        if (description == &kMenuWindow) {
            rig.program.start();
            return &rig.menu();
        }
        return rig.openMode(0);
    }

private slots:
    void initTestCase()
    {
        // As a screen reader's bridge does when it connects.
        QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
    }

    void windows_data()
    {
        QTest::addColumn<const WindowDescription*>("description");
        QTest::newRow("menu") << &kMenuWindow;
        QTest::newRow("simulation window") << &kSimWindow;
    }

    void everyControlIsThereAsDescribed_data() { windows_data(); }
    void everyControlIsThereAsDescribed()
    {
        QFETCH(const WindowDescription*, description);
        ProgramRig rig;
        QWidget* window = open(rig, description);
        QVERIFY(window);
        QCOMPARE(window->objectName(), toQ(description->name));
        QCOMPARE(window->windowTitle(), toQ(description->title));
        QCOMPARE(QAccessible::queryAccessibleInterface(window)->text(QAccessible::Name),
                 toQ(description->accessibleName));
        QCOMPARE(window->size(), pixelsOf(*description, {0, 0, description->width, description->height}).size());
        QCOMPARE(window->focusWidget(), control(window, std::string(description->firstFocus).c_str()));

        const QObjectList children = window->children();
        qsizetype below = -1;
        for (const ControlDescription& row : description->controls) {
            const std::string name(row.name);
            QWidget* widget = control(window, name.c_str());
            QVERIFY2(widget->parentWidget() == window, name.c_str());
            // Made in the description's order, so each lies above the ones before it.
            const qsizetype at = children.indexOf(widget);
            QVERIFY2(at > below, name.c_str());
            below = at;
            QCOMPARE(widget->geometry(), pixelsOf(*description, row.rect));
            QCOMPARE(widget->isVisibleTo(window), !row.hidden);
            const double points = row.fontPoints > 0 ? row.fontPoints : description->fontPoints;
            QCOMPARE(QFontInfo(widget->font()).pixelSize(), UnitMapping::pointsToPixels(points));
            QCOMPARE(widget->font().bold(), row.bold);
            QCOMPARE(widget->font().italic(), row.italic);
            if (auto* button = qobject_cast<QPushButton*>(widget))
                QCOMPARE(button->isDefault(), row.isDefault);

            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
            QVERIFY2(iface, name.c_str());
            // A reader says runs of blanks as one.
            if (row.kind != ControlKind::Panel)
                QCOMPARE(iface->text(QAccessible::Name).simplified(), toQ(accessibleNameOf(row)).simplified());
            if (!row.describedWhileRunning)
                QCOMPARE(iface->text(QAccessible::Description), toQ(row.accessibleDescription));
        }
    }

    void tabGoesInTheDescribedOrder_data() { windows_data(); }
    void tabGoesInTheDescribedOrder()
    {
        QFETCH(const WindowDescription*, description);
        ProgramRig rig;
        QWidget* window = open(rig, description);
        QStringList described;
        for (const ControlDescription* row : tabOrder(*description)) {
            if (takesFocus(row->kind))
                described << toQ(row->name);
        }
        QCOMPARE(tabChain(control(window, qPrintable(described.front()))), described);
    }
};

TAMREL_GUI_TEST_MAIN(DescriptionTest)
#include "description_test.moc"

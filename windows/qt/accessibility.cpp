// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility.h"

#include "qt_windows.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace tamrel {

namespace {

// The picture's text, kept with the widget that shows the picture.
class PictureTextSource final : public QObject {
public:
    PictureTextSource(QWidget& picture, std::function<QString()> text)
        : QObject(&picture), m_text(std::move(text))
    {
    }
    QString text() const { return m_text ? m_text() : QString(); }

private:
    std::function<QString()> m_text;
};

// A graphic that reads as text: its name says what it is, its text (and its description, for readers
// that only look there) is the whole picture in words. Nothing of it can be selected or edited.
class PictureAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    PictureAccessible(QWidget* picture, const PictureTextSource& source)
        : QAccessibleWidget(picture, QAccessible::Graphic), m_source(source)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return toQString(controlOf(kSimWindow, "canvas").accessibleName);
        case QAccessible::Description:
            return m_source.text();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = m_source.text();
        if (endOffset < 0 || endOffset > all.size())
            endOffset = static_cast<int>(all.size());
        if (startOffset < 0 || startOffset > endOffset)
            return {};
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(m_source.text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    const PictureTextSource& m_source;
};

constexpr const char* kAnnouncementLabel = "announcementText";

bool isProgramWindow(const QString& className, const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && widget->isWindow()
           && (className == QLatin1String("tamrel::MenuWindow") || className == QLatin1String("tamrel::SimWindow"));
}

QAccessibleInterface* programInterfaces(const QString& className, QObject* object)
{
    // Qt reads a plain QWidget as a "filler", also when it is a window of its own.
    if (isProgramWindow(className, object))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (className == QLatin1String("tamrel::Announcement"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    if (object->objectName() == QLatin1String(kAnnouncementLabel) && qobject_cast<Announcement*>(object->parent()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StaticText);
    if (auto* widget = qobject_cast<QWidget*>(object)) {
        for (const QObject* child : widget->children())
            if (const auto* source = dynamic_cast<const PictureTextSource*>(child))
                return new PictureAccessible(widget, *source);
    }
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(programInterfaces);
        return true;
    }();
    (void)installed;
}

void exposePictureText(QWidget& picture, std::function<QString()> text)
{
    new PictureTextSource(picture, std::move(text));
}

Announcement::Announcement(QWidget& window)
    : QWidget(&window), m_label(new QWidget(this))
{
    setObjectName(QStringLiteral("announcement"));
    // One pixel in the corner that paints nothing: a place on the screen like any shown element, and
    // nothing to see.
    for (QWidget* part : {static_cast<QWidget*>(this), m_label}) {
        part->setFocusPolicy(Qt::NoFocus);
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        part->setGeometry(0, 0, 1, 1);
    }
    m_label->setObjectName(QLatin1String(kAnnouncementLabel));
    hide();
}

void Announcement::announce(const QString& text)
{
    hide();
    m_label->setAccessibleName(text);
    show();
}

QString Announcement::text() const
{
    return m_label->accessibleName();
}

} // namespace tamrel

// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility.h"

#include "qt_windows.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>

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
constexpr const char* kDecoration = "tamrelDecoration";

// Nothing a screen reader presents: not on show, whatever the widget's own state.
class DecorationAccessible final : public QAccessibleWidget {
public:
    explicit DecorationAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Client) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

// A text box read as a text: its lines are the lines of its text, not the rows its wrapping makes,
// so a screen reader that reads the line at the caret reads the whole sentence of the mode text, not
// its first row ("a) Eine"). Its parts (the viewport, the scroll bars it never shows) are not
// presented.
class TextBoxAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TextBoxAccessible(QTextEdit* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !box()->isReadOnly();
        state.multiLine = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return box()->toPlainText();
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    void selection(int, int* startOffset, int* endOffset) const override
    {
        const QTextCursor cursor = box()->textCursor();
        *startOffset = cursor.selectionStart();
        *endOffset = cursor.selectionEnd();
    }
    int selectionCount() const override { return box()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override
    {
        QTextCursor cursor = box()->textCursor();
        cursor.clearSelection();
        box()->setTextCursor(cursor);
    }
    void setSelection(int, int startOffset, int endOffset) override
    {
        QTextCursor cursor = box()->textCursor();
        cursor.setPosition(startOffset);
        cursor.setPosition(endOffset, QTextCursor::KeepAnchor);
        box()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return box()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor cursor = box()->textCursor();
        cursor.setPosition(position);
        box()->setTextCursor(cursor);
    }
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = box()->toPlainText();
        if (endOffset < 0 || endOffset > all.size())
            endOffset = static_cast<int>(all.size());
        if (startOffset < 0 || startOffset > endOffset)
            return {};
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(box()->toPlainText().size()); }
    QRect characterRect(int offset) const override
    {
        QTextCursor cursor = box()->textCursor();
        cursor.setPosition(std::clamp(offset, 0, characterCount()));
        const QRect caret = box()->cursorRect(cursor);
        const QString character = text(offset, offset + 1);
        const int width = character.isEmpty() ? 0 : box()->fontMetrics().horizontalAdvance(character);
        return QRect(box()->viewport()->mapToGlobal(caret.topLeft()), QSize(width, caret.height()));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return box()->cursorForPosition(box()->viewport()->mapFromGlobal(point)).position();
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    QTextEdit* box() const { return static_cast<QTextEdit*>(widget()); }
};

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
    if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->property(kDecoration).toBool())
        return new DecorationAccessible(widget);
    if (className == QLatin1String("QTextEdit"))
        return new TextBoxAccessible(static_cast<QTextEdit*>(object));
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

void markAsDecoration(QWidget& widget)
{
    widget.setProperty(kDecoration, true);
}

void exposePictureText(QWidget& picture, std::function<QString()> text)
{
    new PictureTextSource(picture, std::move(text));
}

Announcement::Announcement(QWidget& window)
    : QWidget(&window), m_label(new QWidget(this)), m_hide(new QTimer(this))
{
    m_hide->setSingleShot(true);
    m_hide->setInterval(kShownMs);
    connect(m_hide, &QTimer::timeout, this, &QWidget::hide);
    setObjectName(QStringLiteral("announcement"));
    // Orca says it before the text: short.
    setAccessibleName(QStringLiteral("Meldung"));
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
    m_hide->start();
}

QString Announcement::text() const
{
    return m_label->accessibleName();
}

} // namespace tamrel

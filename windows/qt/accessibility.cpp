// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility.h"

#include "display_text.h"
#include "picture_text.h"
#include "qt_canvas.h"
#include "qt_fonts.h"
#include "qt_windows.h"
#include "unit_mapping.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace tamrel {

namespace {

// The picture's text and each character's box on the canvas, in the canvas's pixels.
struct PlacedText {
    QString text;
    std::vector<QRect> boxes;
};

// A text's characters laid out in one font as the canvas draws them, from its left edge.
class LaidOutText {
public:
    LaidOutText(const QString& text, const QFont& font) : m_layout(text, font)
    {
        m_layout.beginLayout();
        m_line = m_layout.createLine();
        m_line.setLineWidth(1e6);
        m_layout.endLayout();
    }
    // The left edge of the character at the index; the text's length gives its right end.
    double x(int index) const { return m_line.cursorToX(index); }

private:
    QTextLayout m_layout;
    QTextLine m_line;
};

// The box from left to right, rounded to whole pixels so that neighbours abut.
QRect box(double left, double right, double top, double height)
{
    const int x = static_cast<int>(std::lround(left));
    const int y = static_cast<int>(std::lround(top));
    return QRect(x, y, std::max(0, static_cast<int>(std::lround(right)) - x),
                 static_cast<int>(std::lround(top + height)) - y);
}

// Where the canvas put each character of the picture's lines, by the same rules as it prints: a text
// from its position's top left, a part that continues a statement where the one before it ended, a
// line below the lines before it by their fonts' spacing. A blank of the line's own spans the gap
// between the words beside it; a line's end stands right after its last character.
PlacedText placeOnCanvas(const PictureLines& placed, const std::string& values, const QFont& canvasFont)
{
    std::map<TextFont, QFont> fonts;
    const auto fontOf = [&](const TextFont& size) -> const QFont& {
        auto [it, added] = fonts.try_emplace(size);
        if (added)
            it->second = size ? programFont(*size) : canvasFont;
        return it->second;
    };
    PlacedText out;
    const auto endLine = [&](double right, double top, double height) {
        out.text += u'\n';
        out.boxes.push_back(box(right, right, top, height));
    };
    for (const PictureLine& line : placed.lines) {
        std::size_t end = 0;
        double right = 0.0;
        double top = 0.0;
        double height = 0.0;
        for (const PictureLine::Stretch& stretch : line.stretches) {
            const PrintedText& text = placed.texts[stretch.text];
            double left = UnitMapping::exactX(text.x);
            double stretchTop = UnitMapping::exactY(text.y);
            for (const TextFont& above : text.linesAbove)
                stretchTop += QFontMetricsF(fontOf(above)).lineSpacing();
            for (std::size_t part = 0; part < stretch.part; ++part) {
                const QFont& font = fontOf(text.parts[part].font);
                left += QFontMetricsF(font).horizontalAdvance(toDisplayText(text.parts[part].text));
            }
            const PrintedText::Part& part = text.parts[stretch.part];
            const QFont& font = fontOf(part.font);
            const LaidOutText printed(toDisplayText(part.text), font);
            const int first = static_cast<int>(toDisplayText(part.text.substr(0, stretch.offset)).size());
            const QString word = QString::fromStdString(part.text.substr(stretch.offset, stretch.length));
            if (stretch.start > end) {
                // The blank between two words: from the one before to this one, none where they overlap.
                const double next = left + printed.x(first);
                out.text += u' ';
                out.boxes.push_back(box(right, std::max(right, next), top, height));
            }
            top = stretchTop;
            height = QFontMetricsF(font).height();
            for (int i = 0; i < word.size(); ++i) {
                out.text += word[i];
                out.boxes.push_back(box(left + printed.x(first + i), left + printed.x(first + i + 1), top, height));
            }
            right = left + printed.x(first + static_cast<int>(word.size()));
            end = stretch.start + stretch.length;
        }
        endLine(right, top, height);
    }
    // The values: lines in the canvas's own font below the picture's bottom edge.
    const QFontMetricsF metrics(canvasFont);
    double top = units::kCanvasPixelHeight;
    for (const QString& line : QString::fromStdString(values).split(u'\n', Qt::SkipEmptyParts)) {
        const LaidOutText laidOut(line, canvasFont);
        for (int i = 0; i < line.size(); ++i) {
            out.text += line[i];
            out.boxes.push_back(box(laidOut.x(i), laidOut.x(i + 1), top, metrics.height()));
        }
        endLine(laidOut.x(static_cast<int>(line.size())), top, metrics.height());
        top += metrics.lineSpacing();
    }
    return out;
}

// The picture's text, kept with the canvas that shows the picture, and laid out anew only when the
// texts on it or the values behind it have changed.
class PictureTextSource final : public QObject {
public:
    PictureTextSource(QtCanvas& picture, const CanvasTexts& texts, std::function<std::string()> values)
        : QObject(&picture), m_picture(picture), m_texts(texts), m_values(std::move(values))
    {
    }
    const PlacedText& placed() const
    {
        std::string values = m_values ? m_values() : std::string();
        if (!m_cache || m_cache->revision != m_texts.revision() || m_cache->values != values) {
            PlacedText text = placeOnCanvas(m_texts.placedLines(), values, m_picture.font());
            m_cache = Cache{m_texts.revision(), std::move(values), std::move(text)};
        }
        return m_cache->placed;
    }
    QString text() const { return placed().text; }
    const QWidget& picture() const { return m_picture; }

private:
    struct Cache {
        unsigned long revision;
        std::string values;
        PlacedText placed;
    };
    QtCanvas& m_picture;
    const CanvasTexts& m_texts;
    std::function<std::string()> m_values;
    mutable std::optional<Cache> m_cache;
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
    // On the screen, as a screen reader asks for it.
    QRect characterRect(int offset) const override
    {
        const std::vector<QRect>& boxes = m_source.placed().boxes;
        if (offset < 0 || offset >= static_cast<int>(boxes.size()))
            return {};
        const QRect& box = boxes[static_cast<std::size_t>(offset)];
        return box.translated(m_source.picture().mapToGlobal(QPoint(0, 0)));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = m_source.picture().mapFromGlobal(point);
        const std::vector<QRect>& boxes = m_source.placed().boxes;
        const auto hit = std::find_if(boxes.begin(), boxes.end(), [&](const QRect& box) { return box.contains(local); });
        return hit == boxes.end() ? -1 : static_cast<int>(hit - boxes.begin());
    }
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

void exposePictureText(QtCanvas& picture, const CanvasTexts& texts, std::function<std::string()> values)
{
    new PictureTextSource(picture, texts, std::move(values));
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

#pragma once
// Finding what a picture shows: the rectangle around the pixels of one kind, and how to say it.

#include <QImage>
#include <QRect>
#include <QString>

namespace tamrel::testing {

// The smallest rectangle around the pixels that match.
template <typename Predicate>
QRect boundsOf(const QImage& image, Predicate matches)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (matches(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

inline QString describe(const QRect& r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace tamrel::testing

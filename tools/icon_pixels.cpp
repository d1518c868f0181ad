// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the pixels of a PNG as the program keeps its window icon: premultiplied RGBA, one byte each
// for red, green, blue and alpha on every machine, row after row without padding. The build turns the
// shipped icons into these, so that the program reads its icon at start without decoding a PNG.
//
//   icon_pixels in.png out.rgba SIZE

#include <QFile>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s in.png out.rgba SIZE\n", argv[0]);
        return 2;
    }
    const int size = std::atoi(argv[3]);
    const QImage image = QImage(QString::fromLocal8Bit(argv[1]), "PNG").convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull() || image.width() != size || image.height() != size) {
        std::fprintf(stderr, "%s: %s is no PNG of %d x %d pixels\n", argv[0], argv[1], size, size);
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    const qsizetype rowBytes = qsizetype{size} * 4;
    for (int row = 0; row < size; ++row)
        if (out.write(reinterpret_cast<const char*>(image.constScanLine(row)), rowBytes) != rowBytes) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
            return 1;
        }
    return out.flush() ? 0 : 1;
}

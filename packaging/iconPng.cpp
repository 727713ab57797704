// Writes the program's icon resource as PNG files for the desktop, so that the desktop icon is
// always the picture the window shows: iconPng DIR writes DIR/strimble-<size>.png per icon.
#include <QImage>
#include <QString>
#include <cstdio>

#include "platform/frame/pointerIcon.h"
#include "resources/resources.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output-directory\n", argv[0]);
        return 2;
    }
    const auto images = pm::decodeBitmapArray(mainIcon.bytes, mainIcon.size);
    if (images.empty()) {
        std::fprintf(stderr, "%s: the icon resource does not decode\n", argv[0]);
        return 1;
    }
    for (const QImage &image : images) {
        const QString path = QString("%1/strimble-%2.png").arg(QString::fromLocal8Bit(argv[1])).arg(image.width());
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(path));
            return 1;
        }
    }
    return 0;
}

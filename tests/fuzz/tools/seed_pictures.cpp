// Writes the picture seeds of photo_normalizer into the folder it is given:
// small JPEG, PNG and WebP files made with the cook log tests' helpers, one
// with an EXIF orientation and one that declares more pixels than it holds.
#include "data/cook_log/test_images.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder of photo_normalizer>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const std::pair<const char *, QByteArray> seeds[] = {
        {"small.jpg", test_images::encoded(12, 8, "JPG")},
        {"rotated.jpg", test_images::withExifOrientation(test_images::encoded(12, 8, "JPG"), 6)},
        {"mirrored.jpg", test_images::withExifOrientation(test_images::encoded(9, 5, "JPG"), 5)},
        {"small.png", test_images::encoded(9, 7, "PNG")},
        {"small.webp", test_images::encoded(10, 6, "WEBP")},
        {"wide.jpg", test_images::encoded(96, 6, "JPG")},
        {"declares_large.png", test_images::pngDeclaring(5000, 5000)},
    };
    for (const auto &[name, bytes] : seeds) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", name);
            return 1;
        }
    }
    return 0;
}

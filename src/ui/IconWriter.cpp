// Writes the program's icon into an icon-theme tree at build time, from the same drawing as the
// window's own: OUT_DIR/<size>x<size>/apps/tavrix.png for every size given.
// Usage: tavrix_icon OUT_DIR SIZE...
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "Icons.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: tavrix_icon OUT_DIR SIZE...\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        if (size <= 0 || !QDir().mkpath(folder) ||
            !tavrix::AppIconPixmap(size).save(folder + QStringLiteral("/tavrix.png"))) {
            std::fprintf(stderr, "tavrix_icon: cannot write the %s icon\n", argv[i]);
            return 1;
        }
    }
    return 0;
}

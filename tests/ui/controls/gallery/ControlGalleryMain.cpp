// The control gallery: every control of the kit in its states. It prints where each control
// is once shown, and a line for each change made by input, for the end-to-end tests.
#include <cstdio>

#include <QApplication>
#include <QTimer>

#include "ControlGallery.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ControlGallery gallery;
    gallery.setWindowTitle(QStringLiteral("Control gallery"));
    gallery.setWindowFlags(Qt::FramelessWindowHint);
    gallery.move(0, 0);
    QObject::connect(&gallery, &ControlGallery::reported, [](const QString &line) {
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    });
    gallery.show();
    QTimer::singleShot(300, &gallery, [&gallery] {
        std::printf("%s", gallery.geometryReport().constData());
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}

// Renders, on the build machine, the pictures that the main window's first
// paint shows, at the densities most screens have, into the folder that the
// game reads them from before it renders anything itself:
//   zechbold-render-shipped <folder> <density>...
// The folder's renderings are in the form the game keeps on disk, under the
// name of this Qt's version, so a game running with another Qt finds none
// there and renders its own.
#include "desktop/canvas/formcanvas.h"
#include "desktop/pictures/picturestore.h"
#include "ui/form1.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: zechbold-render-shipped <folder> <density>...\n");
        return 2;
    }
    // No display is needed to render, and none may be at hand.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "zechbold-render-shipped: cannot make %s\n", argv[1]);
        return 1;
    }
    using namespace zb;
    const ui::Form1 form;
    for (int i = 2; i < argc; ++i) {
        bool isNumber = false;
        const qreal ratio = QByteArray(argv[i]).toDouble(&isNumber);
        if (!isNumber || ratio < 1 || ratio > 4) {
            std::fprintf(stderr, "zechbold-render-shipped: no density: %s\n", argv[i]);
            return 2;
        }
        // The store keeps on disk what it renders; one of its own for each
        // density, gone before the next, holds no more than one density.
        desktop::PictureStore pictures;
        pictures.keepOnDisk(folder);
        for (const auto &shown : desktop::FormCanvas::picturesShown(form))
            pictures.picture(shown.name, desktop::Placement::of(shown.logicalBox, ratio));
    }
    return 0;
}

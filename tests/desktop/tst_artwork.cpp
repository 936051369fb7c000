// The artwork as the game renders it: every picture at its exact size at
// 1x and 2x, opaque pictures without a transparent pixel, and patches whose
// borders match the background they are laid on.
#include "geometry.h"
#include "picturestore.h"
#include "ui/form1.h"

#include <QTest>

using namespace zb;

namespace {

struct Art {
    QString name;
    QSize size;
    bool opaque;
};

// Every picture element of the main window at the pixel size of its box,
// the background and the program icon.
QList<Art> allArt()
{
    QList<Art> art = { { "background", { 507, 477 }, true }, { "icon", { 32, 32 }, false } };
    ui::Form1 form;
    for (const ui::Element *element : form.elements())
        if (const auto *picture = dynamic_cast<const ui::Picture *>(element))
            art.append({ picture->picture(), desktop::toPixels(picture->box()).size(), true });
    return art;
}

int channelDistance(QRgb a, QRgb b)
{
    return std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
        std::abs(qBlue(a) - qBlue(b)) });
}

} // namespace

class TestArtwork : public QObject {
    Q_OBJECT
private slots:
    void everyPictureHasItsSizeAndOpaqueOnesCoverTheirBox_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("opaque");
        QTest::addColumn<qreal>("ratio");
        for (const Art &art : allArt())
            for (qreal ratio : { 1.0, 2.0 })
                QTest::addRow("%s@%gx", qPrintable(art.name), ratio)
                    << art.name << art.size << art.opaque << ratio;
    }
    void everyPictureHasItsSizeAndOpaqueOnesCoverTheirBox()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(bool, opaque);
        QFETCH(qreal, ratio);
        QVERIFY2(desktop::PictureStore::exists(name), qPrintable(name + " is missing"));
        const QImage image = desktop::PictureStore::instance().render(name, size, ratio);
        QCOMPARE(image.size(), size * ratio);
        int transparent = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                transparent += qAlpha(image.pixel(x, y)) < 255;
        if (opaque)
            QCOMPARE(transparent, 0);
        else // the icon is a disc: its corners are see-through
            QVERIFY(qAlpha(image.pixel(0, 0)) == 0
                && qAlpha(image.pixel(image.rect().center())) == 255);
    }

    // A patch laid over the background changes only the pet or adds smoke:
    // along its border it must show the background's own pixels.
    void patchesMatchTheBackgroundAlongTheirBorders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qreal>("ratio");
        for (const char *patch : { "imgSchlafen1", "imgSchlafen2", "imgRuelps", "imgPusten1",
                 "imgPusten2", "imgRauch1", "imgRauch2", "imgZiehen", "imgSaufen" })
            for (qreal ratio : { 1.0, 2.0 })
                QTest::addRow("%s@%gx", patch, ratio) << QString(patch) << ratio;
    }
    void patchesMatchTheBackgroundAlongTheirBorders()
    {
        QFETCH(QString, name);
        QFETCH(qreal, ratio);
        ui::Form1 form;
        const QRect box = desktop::toPixels(form.find(name)->box());
        auto &store = desktop::PictureStore::instance();
        const QImage background = store.render("background", { 507, 477 }, ratio);
        const QImage patch = store.render(name, box.size(), ratio);
        const QPoint origin = box.topLeft() * ratio;
        int worst = 0;
        QPoint where;
        auto compare = [&](int x, int y) {
            const int d
                = channelDistance(patch.pixel(x, y), background.pixel(origin + QPoint(x, y)));
            if (d > worst) {
                worst = d;
                where = { x, y };
            }
        };
        for (int x = 0; x < patch.width(); ++x) {
            compare(x, 0);
            compare(x, patch.height() - 1);
        }
        for (int y = 0; y < patch.height(); ++y) {
            compare(0, y);
            compare(patch.width() - 1, y);
        }
        // Only antialiasing noise is allowed.
        QVERIFY2(worst <= 8,
            qPrintable(QString("difference %1 at %2,%3").arg(worst).arg(where.x()).arg(where.y())));
    }
};

QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"

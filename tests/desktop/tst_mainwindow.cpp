// The main window on screen (offscreen platform): its size, what it shows,
// the hover help through real mouse events, and that it repaints only
// what changed.
#include "desktop/canvas/formcanvas.h"
#include "desktop/canvas/gamestyle.h"
#include "desktop/canvas/gaugebar.h"
#include "desktop/canvas/geometry.h"
#include "desktop/pictures/picturestore.h"
#include "pixels.h"
#include "runninggame.h"
#include "sim/death.h"

#include <QMenuBar>
#include <QProgressBar>
#include <QTest>

#include <array>
#include <functional>

#ifdef __GLIBC__
#include <link.h>
#endif

using namespace zb;
using zb::testing::channelDistance;
using zb::testing::differences;
using zb::testing::howTheyDiffer;
using zb::testing::RunningGame;

namespace {

QPoint pixelCentre(const ui::Element &element)
{
    return desktop::toPixels(ui::absoluteBox(element)).center();
}

QRect pixelBox(const ui::Element &element)
{
    return desktop::toPixels(ui::absoluteBox(element));
}

// Paints each rectangle of a region on its own, as the window system asks
// for them, over a copy of `image`; the rectangle's top-left corner lands
// on the offset.
QImage shot(QWidget &canvas, const QRegion &region, QImage image)
{
    for (const QRect &rect : region)
        canvas.render(&image, rect.topLeft(), rect, QWidget::DrawChildren);
    return image;
}

// The canvas's device pixels at a ratio, all in one colour.
QImage backdrop(const QWidget &canvas, qreal ratio, const QColor &colour)
{
    QImage image(canvas.size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(colour);
    return image;
}

// The device pixels of a logical box at a ratio.
QRect deviceBox(const QRect &box, qreal ratio)
{
    return QRectF(box.x() * ratio, box.y() * ratio, box.width() * ratio, box.height() * ratio)
        .toAlignedRect();
}

// The lowest device row of a text's letters in `box`: a pixel is the
// text's where it lies nearer the text's colour than what shows without
// the text. Only the columns of the first `columns` logical pixels from
// the text's left end count where that is given, so that the stem of a
// capital and not the tail of a "g" is what stands on the line.
int lowestInkRow(const QImage &shown, const QImage &without, const QRect &box, QRgb colour,
    int columns = 0, qreal ratio = 1)
{
    const QRect inside = box & shown.rect();
    const auto ink = [&](int x, int y) {
        return channelDistance(shown.pixel(x, y), colour)
            < channelDistance(without.pixel(x, y), colour) / 2;
    };
    int left = inside.right() + 1;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (ink(x, y))
                left = std::min(left, x);
    const int right = columns > 0 ? left + int(columns * ratio) : inside.right();
    int lowest = -1;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = left; x <= std::min(right, inside.right()); ++x)
            if (ink(x, y))
                lowest = y;
    return lowest;
}

// Collects the areas of the paint events a widget gets.
struct PaintedAreas : QObject {
    explicit PaintedAreas(QWidget &widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
    QRegion painted;
};

// Counts the paint events a widget gets.
struct PaintCount : QObject {
    explicit PaintCount(QWidget &widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
    int paints = 0;
};

// The image format plugins the process has loaded.
QStringList loadedImagePlugins()
{
    QStringList found;
#ifdef __GLIBC__
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            const QString path = QString::fromLocal8Bit(info->dlpi_name);
            if (path.contains(QLatin1String("/imageformats/")))
                static_cast<QStringList *>(data)->append(path);
            return 0;
        },
        &found);
#endif
    return found;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        desktop::installFontSubstitutions();
        desktop::installGameStyle();
    }

    // Kept first: a message box's icon, read later, may load them.
    void theMainWindowOpensWithoutLoadingImagePlugins()
    {
#ifndef __GLIBC__
        QSKIP("the loaded libraries are listed through glibc");
#endif
        RunningGame running;
        QVERIFY(running.frame().findChild<QMenuBar *>());
        QCOMPARE(loadedImagePlugins(), QStringList());
    }

    void theWindowHasItsExactClientSizeAndLooksAsDesigned()
    {
        RunningGame running;
        desktop::WindowFrame *frame = &running.frame();
        QVERIFY(frame->isVisible());
        QCOMPARE(frame->windowTitle(), QString("Zechbold V1.01"));
        QCOMPARE(frame->canvas().size(), QSize(505, 476));
        QVERIFY(frame->findChild<QMenuBar *>());
        QCOMPARE(frame->findChildren<QProgressBar *>().size(), 3);

        const QImage shot = frame->canvas().grab().toImage();
        const ui::Form1 &form = running.form();
        // The caption tiles are filled with their status colours.
        const QPoint alcoholTile = pixelCentre(form.lblPromille) + QPoint(40, 0);
        QCOMPARE(QColor(shot.pixel(alcoholTile)), QColor(0xFF, 0xFF, 0x00));
        const QPoint nicotineTile = pixelCentre(form.lblNikotin) + QPoint(40, 0);
        QCOMPARE(QColor(shot.pixel(nicotineTile)), QColor(0x00, 0xC0, 0x00));
    }

    void hoveringAnIconWritesTheHelpLineAndTheBackgroundClearsIt()
    {
        RunningGame running;
        ui::Form1 &form = running.form();
        desktop::FormCanvas &canvas = running.frame().canvas();

        QTest::mouseMove(&canvas, pixelCentre(form.imgFlasche));
        QCOMPARE(
            form.lblHilfe.text(), QString("Tappich trinkt einen Schluck von seinem Hopfensaft"));
        // Over a gauge the help stays: the gauge is a widget of its own.
        QTest::mouseMove(&canvas, pixelCentre(form.PBarNikotin));
        QCOMPARE(
            form.lblHilfe.text(), QString("Tappich trinkt einen Schluck von seinem Hopfensaft"));
        form.lblName.setText(QString());
        QTest::mouseMove(&canvas, pixelCentre(form.imgFlasche));
        QCOMPARE(form.lblHilfe.text(), QString(" trinkt einen Schluck von seinem Hopfensaft"));
        QTest::mouseMove(&canvas, QPoint(300, 280));
        QCOMPARE(form.lblHilfe.text(), QString());
    }

    // The canvas hands the game both halves of a click: where the button
    // went down counts as much as where it came up.
    void aClickOnTheCanvasIsAPressAndAReleaseOnTheSameIcon()
    {
        RunningGame running;
        ui::Form1 &form = running.form();
        desktop::FormCanvas &canvas = running.frame().canvas();
        QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(300, 280));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, pixelCentre(form.imgFlasche));
        QCOMPARE(form.lblAktion.text(), QString());
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, pixelCentre(form.imgFlasche));
        QCOMPARE(form.lblAktion.text(), QString("trinken"));
    }

    // What the element table and the pet's state put on the screen: each
    // row renders the main window in a state and looks at one element,
    // comparing the canvas with the same canvas without that element, so
    // that the checks hold whatever the drawings look like in detail.
    //   picture       wherever the picture differs from what lies below it,
    //                 its own pixels are seen, except under visible
    //                 elements above it: stacking order and place
    //   transparent   the text is drawn in its colour, and the box's
    //                 bottom row (below the letters) shows what lies below
    //   opaque        the text is drawn in its colour on the back colour
    //   auto-size     a text wider than the design box is drawn beyond
    //                 its right edge
    //   font height   the letters stand at least this many pixels high
    void theScreenShowsWhatTheElementsSay_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("check");
        QTest::addColumn<int>("value");
        QTest::newRow("idle: the bottle icon") << "idle"
                                               << "imgFlasche"
                                               << "picture" << 0;
        QTest::newRow("idle: the cigarette icon") << "idle"
                                                  << "imgZigarette"
                                                  << "picture" << 0;
        QTest::newRow("idle: the vomit icon") << "idle"
                                              << "imgKotzen"
                                              << "picture" << 0;
        QTest::newRow("idle: the upper smoke frame") << "idle"
                                                     << "imgRauch1"
                                                     << "picture" << 0;
        QTest::newRow("idle: the name") << "idle"
                                        << "lblName"
                                        << "transparent" << 0xA00000;
        QTest::newRow("idle: the name's font") << "idle"
                                               << "lblName"
                                               << "font height" << 13;
        QTest::newRow("idle: a readout") << "idle"
                                         << "lblNikotinSatz"
                                         << "transparent" << 0xA00000;
        QTest::newRow("idle: a unit") << "idle"
                                      << "Label1"
                                      << "transparent" << -1;
        QTest::newRow("idle: a clock label") << "idle"
                                             << "lblMinute"
                                             << "transparent" << 0x0000C0;
        QTest::newRow("idle: the hours grow with their text") << "idle"
                                                              << "lblStunde"
                                                              << "auto-size" << 0;
        QTest::newRow("idle: a caption tile") << "idle"
                                              << "lblHunger"
                                              << "opaque" << 0x000000;
        QTest::newRow("drinking: the drinking picture") << "drinking"
                                                        << "imgSaufen"
                                                        << "picture" << 0;
        QTest::newRow("drinking: the help line") << "drinking"
                                                 << "lblHilfe"
                                                 << "opaque" << 0x0000FF;
        QTest::newRow("asleep: the sleeping picture over the drinking one") << "asleep"
                                                                            << "imgSchlafen1"
                                                                            << "picture" << 0;
        QTest::newRow("dead: the death picture over the scene") << "dead"
                                                                << "imgtot"
                                                                << "picture" << 0;
        QTest::newRow("dead: the death message over the death picture") << "dead"
                                                                        << "Label8"
                                                                        << "transparent" << -1;
    }
    void theScreenShowsWhatTheElementsSay()
    {
        QFETCH(QString, state);
        QFETCH(QString, element);
        QFETCH(QString, check);
        QFETCH(int, value);
        RunningGame running;
        ui::Form1 &form = running.form();
        desktop::FormCanvas &canvas = running.frame().canvas();
        QCOMPARE(canvas.devicePixelRatioF(), 1.0);
        if (state != "idle") {
            form.imgFlasche.onClick();
            form.Timer3.tick(); // step 1: the drinking picture
            form.mouseMove(form.imgFlasche.box().center());
            QVERIFY(form.imgSaufen.isVisible());
        }
        if (state == "asleep") {
            form.Label7.setText("299");
            form.Timer3.tick(); // the sleep begins during the drink
            QVERIFY(form.imgSchlafen1.isVisible() && form.imgSaufen.isVisible());
        }
        if (state == "dead") {
            sim::die(form);
            QVERIFY(form.imgtot.isVisible());
        }
        ui::Element &seen = *form.find(element);
        auto *label = ui::as<ui::Label>(&seen);
        QRect designBox = pixelBox(seen);
        if (check == "auto-size") {
            designBox = pixelBox(seen);
            label->setText("100");
        }
        const QImage shown = canvas.grab().toImage();
        seen.hide();
        const QImage without = canvas.grab().toImage();
        seen.show();
        const QRect box = pixelBox(seen);
        const QList<QPoint> drawn = differences(shown, without, box);
        QVERIFY2(!drawn.isEmpty(), "the element draws nothing");

        const QColor textColour
            = value >= 0 ? QColor(QRgb(value)) : canvas.palette().color(QPalette::ButtonText);
        auto inColour = [&](const QColor &colour) {
            return std::any_of(drawn.begin(), drawn.end(),
                [&](QPoint at) { return channelDistance(shown.pixel(at), colour.rgb()) <= 40; });
        };
        if (check == "picture") {
            const QImage own = running.shell.pictures()
                                   .picture(static_cast<ui::Picture &>(seen).picture(),
                                       desktop::Placement::of(box, 1.0))
                                   ->image();
            QRegion above;
            for (const ui::Element *other : form.elements()) {
                if (other == &seen)
                    break;
                if (other->isVisible() && other->kind() != ui::ElementKind::Timer)
                    above += pixelBox(*other);
            }
            int compared = 0;
            const QRect inside = box & shown.rect();
            for (int y = inside.top(); y <= inside.bottom(); ++y) {
                for (int x = inside.left(); x <= inside.right(); ++x) {
                    const QPoint at(x, y);
                    const QRgb expected = own.pixel(at - box.topLeft());
                    if (above.contains(at) || channelDistance(expected, without.pixel(at)) <= 2)
                        continue;
                    ++compared;
                    QVERIFY2(channelDistance(shown.pixel(at), expected) <= 2,
                        qPrintable(QString("at %1,%2").arg(x).arg(y)));
                }
            }
            QVERIFY(compared > 20);
        } else if (check == "transparent") {
            QVERIFY2(inColour(textColour), "no pixel in the text colour");
            for (int x = box.left(); x <= box.right(); ++x) {
                const QPoint at(x, box.bottom());
                QVERIFY2(shown.pixel(at) == without.pixel(at),
                    qPrintable(QString("a back fill at %1,%2").arg(at.x()).arg(at.y())));
            }
        } else if (check == "opaque") {
            QVERIFY2(inColour(textColour), "no pixel in the text colour");
            const QColor back = label->look().backColor ? QColor(QRgb(*label->look().backColor))
                                                        : canvas.palette().color(QPalette::Button);
            // Inside the sunken border, below the letters.
            const QPoint below(box.center().x(), box.bottom() - 3);
            QCOMPARE(QColor(shown.pixel(below)), back);
        } else if (check == "auto-size") {
            QVERIFY2(std::any_of(drawn.begin(), drawn.end(),
                         [&](QPoint at) { return at.x() > designBox.right(); }),
                "the text stops at the design box");
        } else if (check == "font height") {
            int top = box.bottom();
            int bottom = box.top();
            for (QPoint at : drawn) {
                top = std::min(top, at.y());
                bottom = std::max(bottom, at.y());
            }
            QVERIFY2(bottom - top + 1 >= value, qPrintable(QString::number(bottom - top + 1)));
        }
    }

    // A text or a picture changed and changed back within one event ends as
    // it began and must not cost a paint; a changed clock text repaints.
    void nothingIsRepaintedWhenNothingVisibleChanged()
    {
        RunningGame running;
        ui::Form1 &form = running.form();
        desktop::FormCanvas &canvas = running.frame().canvas();
        QVERIFY(QTest::qWaitForWindowExposed(&running.frame()));
        QTest::qWait(100); // the first paints of a new window settle
        const int before = canvas.paintCount();
        form.lblHilfe.setText("für einen Augenblick");
        form.lblHilfe.setText(QString());
        form.imgRauch1.hide();
        form.imgRauch1.show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(canvas.paintCount(), before);
        form.lblSekunde.setText("5");
        QTRY_VERIFY(canvas.paintCount() > before);
    }

    // The game says only that an element changed; the canvas remembers
    // where it drew it, so the place an element left is painted over too.
    void aMovedOrHiddenElementIsPaintedOverWhereItWas()
    {
        RunningGame running;
        ui::Form1 &form = running.form();
        desktop::FormCanvas &canvas = running.frame().canvas();
        QVERIFY(QTest::qWaitForWindowExposed(&running.frame()));
        QTest::qWait(100); // the first paints of a new window settle
        const PaintedAreas areas(canvas);
        const QRect bottleWas = pixelBox(form.imgFlasche);
        form.imgFlasche.setTop(form.imgFlasche.box().top() + 3000);
        const QRect bottleIs = pixelBox(form.imgFlasche);
        const QRect smokeWas = pixelBox(form.imgRauch1);
        form.imgRauch1.hide();
        QTRY_VERIFY(areas.painted.contains(bottleWas));
        QVERIFY(areas.painted.contains(bottleIs));
        QVERIFY(areas.painted.contains(smokeWas));
    }

    // A paint draws only the elements that meet its region, and of the
    // room only the part in it: what it leaves is what a whole paint draws,
    // at fractional ratios too, where pictures reach into the pixels around
    // their boxes.
    void aPaintOfTheChangedPartsEndsAsAWholePaint_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1") << 1.0;
        QTest::newRow("1.5") << 1.5;
        QTest::newRow("1.75") << 1.75;
        QTest::newRow("2") << 2.0;
    }

    void aPaintOfTheChangedPartsEndsAsAWholePaint()
    {
        QFETCH(qreal, ratio);
        RunningGame running;
        ui::Form1 &form = running.form();
        desktop::FormCanvas &canvas = running.frame().canvas();
        QVERIFY(QTest::qWaitForWindowExposed(&running.frame()));
        const QImage blank = backdrop(canvas, ratio, Qt::magenta);
        const QImage before = shot(canvas, canvas.rect(), blank);

        QRegion changed
            = pixelBox(form.imgFlasche) | pixelBox(form.imgRauch1) | pixelBox(form.lblSekunde);
        form.imgFlasche.setTop(form.imgFlasche.box().top() + 1500);
        form.imgRauch1.hide();
        form.lblSekunde.setText("59");
        changed |= pixelBox(form.imgFlasche) | pixelBox(form.lblSekunde);
        QRegion area;
        for (const QRect &rect : changed)
            area |= rect.adjusted(-1, -1, 1, 1);

        const QImage partly = shot(canvas, area, before);
        const QImage whole = shot(canvas, canvas.rect(), blank);
        QCOMPARE(partly.size(), whole.size());
        const QString partlyAndWhole = howTheyDiffer(partly, whole);
        QVERIFY2(partlyAndWhole.isEmpty(),
            qPrintable("a paint of the changed parts and a whole paint: " + partlyAndWhole));
        // Nothing of the backdrop shows through: the room is left out only
        // under the elements that cover it.
        const QString twoBackdrops
            = howTheyDiffer(shot(canvas, canvas.rect(), backdrop(canvas, ratio, Qt::green)), whole);
        QVERIFY2(
            twoBackdrops.isEmpty(), qPrintable("whole paints on two backdrops: " + twoBackdrops));
    }

    // A level's readout and unit stand on the line of its caption, whose
    // text the tile's border sets two pixels in and whose unit is in a
    // larger font, at every ratio a desktop offers: the bottom of the
    // caption's capital, of the digits and of the unit sign on one row of
    // device pixels.
    void theLevelsStandOnTheLineOfTheirCaptions_data()
    {
        QTest::addColumn<qreal>("ratio");
        for (qreal ratio : { 1.0, 1.25, 1.5, 1.75, 2.0 })
            QTest::addRow("%g", ratio) << ratio;
    }
    void theLevelsStandOnTheLineOfTheirCaptions()
    {
        QFETCH(qreal, ratio);
        RunningGame running;
        ui::Form1 &form = running.form();
        desktop::FormCanvas &canvas = running.frame().canvas();
        const QImage blank = backdrop(canvas, ratio, Qt::magenta);
        const QImage shown = shot(canvas, canvas.rect(), blank);
        const auto lowest = [&](ui::Label &label, int columns) {
            label.hide();
            const QImage without = shot(canvas, canvas.rect(), blank);
            label.show();
            const QRgb colour = label.look().foreColor
                ? QRgb(*label.look().foreColor)
                : canvas.palette().color(QPalette::ButtonText).rgb();
            // Inside a border, which at a fractional ratio reaches a little
            // further: its dark lines are not the text's.
            const int border = label.look().border ? 3 : 0;
            const QRect inside = pixelBox(label).adjusted(border, border, -border, -border);
            return lowestInkRow(shown, without, deviceBox(inside, ratio), colour, columns, ratio);
        };
        const std::vector<std::array<ui::Label *, 3>> rows
            = { { &form.lblPromille, &form.lblPromilleSatz, &form.Label1 },
                  { &form.lblNikotin, &form.lblNikotinSatz, &form.Label5 },
                  { &form.lblHunger, &form.lblHungerSatz, &form.Label6 } };
        for (const auto &[caption, readout, unit] : rows) {
            const int line = lowest(*caption, 3);
            QVERIFY(line >= 0);
            QCOMPARE(lowest(*readout, 0), line);
            QCOMPARE(lowest(*unit, 0), line);
        }
    }

    // The keyboard's focus frame runs along the rim of the icon's key,
    // rounded as the key is: it changes the middle of every side of the
    // rim, nothing in the corners the rounding leaves to the grey field,
    // and nothing outside the icon, where its neighbours stand.
    void theFocusFrameFollowsTheKeysRoundedRim_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<qreal>("ratio");
        for (const char *icon : { "imgFlasche", "imgZigarette", "imgKotzen" })
            for (qreal ratio : { 1.0, 1.25, 1.5, 1.75, 2.0 })
                QTest::addRow("%s@%g", icon, ratio) << QString(icon) << ratio;
    }
    void theFocusFrameFollowsTheKeysRoundedRim()
    {
        QFETCH(QString, icon);
        QFETCH(qreal, ratio);
        RunningGame running;
        ui::Form1 &form = running.form();
        desktop::FormCanvas &canvas = running.frame().canvas();
        QVERIFY(QTest::qWaitForWindowActive(&running.frame()));
        canvas.setFocus();
        QTest::keyClick(&canvas, Qt::Key_Shift); // the keyboard is in use
        while (canvas.focus().current() != form.find(icon))
            QTest::keyClick(&canvas, Qt::Key_Down);
        const QImage blank = backdrop(canvas, ratio, Qt::magenta);
        const QImage framed = shot(canvas, canvas.rect(), blank);
        canvas.clearFocus();
        const QImage plain = shot(canvas, canvas.rect(), blank);

        const QRect box = pixelBox(*form.find(icon));
        const QList<QPoint> changed = differences(framed, plain, framed.rect());
        const QRect device = deviceBox(box, ratio);
        for (QPoint at : changed)
            QVERIFY2(device.contains(at), qPrintable(QString("at %1,%2").arg(at.x()).arg(at.y())));
        // Logical pixels on the rim in the middle of each side, and in
        // each corner outside the rounding.
        const auto changes = [&](qreal x, qreal y) {
            const QPoint at(int(std::floor((box.x() + x + 0.5) * ratio)),
                int(std::floor((box.y() + y + 0.5) * ratio)));
            return changed.contains(at);
        };
        const int w = box.width(), h = box.height();
        QVERIFY(changes(w / 2, 2) && changes(w / 2, h - 4));
        QVERIFY(changes(2, h / 2) && changes(w - 4, h / 2));
        QVERIFY(!changes(2, 2) && !changes(w - 4, 2));
        QVERIFY(!changes(2, h - 4) && !changes(w - 4, h - 4));
    }

    // A label that sizes itself to its text is as wide as the text it has
    // now, also when it has had that text before.
    void anAutoSizedLabelIsAsWideAsItsText()
    {
        RunningGame running;
        ui::Form1 &form = running.form();
        const desktop::FormCanvas &canvas = running.frame().canvas();
        const QFontMetrics metrics(desktop::toQFont(form.lblSekunde.look().font));
        for (const QString text : { "5", "59", "5", "1111", "59", "" }) {
            form.lblSekunde.setText(text);
            QCOMPARE(canvas.measureText(form.lblSekunde),
                QSize(metrics.horizontalAdvance(text), metrics.height()) * desktop::twipsPerPixel);
        }
    }

    // The smoke's two frames take each other's place every second and a
    // half. A swap repaints only where they differ, and what it leaves is
    // what a whole paint draws. Also run with the canvas itself at 1.5 and
    // 2, where the part found in device pixels goes back to logical ones.
    void aPictureInPlaceOfAnotherRepaintsOnlyWhereTheyDiffer()
    {
        RunningGame running;
        ui::Form1 &form = running.form();
        desktop::FormCanvas &canvas = running.frame().canvas();
        QVERIFY(QTest::qWaitForWindowExposed(&running.frame()));
        form.imgRauch2.hide();
        QTest::qWait(100); // the first paints of a new window settle
        const QImage blank = backdrop(canvas, canvas.devicePixelRatioF(), Qt::magenta);
        const QImage before = shot(canvas, canvas.rect(), blank);

        const PaintedAreas areas(canvas);
        form.imgRauch1.hide();
        form.imgRauch2.show();
        QTRY_VERIFY(!areas.painted.isEmpty());
        // Taken before the shots below, whose paints it would collect too.
        const QRegion swapped = areas.painted;
        const QRect smoke = pixelBox(form.imgRauch2);
        const QRegion painted = swapped & smoke.adjusted(-1, -1, 1, 1);
        qint64 paintedPixels = 0;
        for (const QRect &rect : painted)
            paintedPixels += qint64(rect.width()) * rect.height();
        QVERIFY2(paintedPixels < qint64(smoke.width()) * smoke.height() * 3 / 4,
            qPrintable(QString("%1 of %2 pixels painted")
                           .arg(paintedPixels)
                           .arg(smoke.width() * smoke.height())));

        const QString fromWhole
            = howTheyDiffer(shot(canvas, swapped, before), shot(canvas, canvas.rect(), blank));
        QVERIFY2(fromWhole.isEmpty(), qPrintable("the swap and a whole paint: " + fromWhole));
    }

    // The canvas holds the renderings it shows, however long the window
    // rests; one that went out of view is the store's to let go.
    void aPictureOutOfViewIsLetGoAndOneInViewIsKept()
    {
        RunningGame running;
        ui::Form1 &form = running.form();
        QVERIFY(QTest::qWaitForWindowExposed(&running.frame()));
        QTest::qWait(100); // the first paints of a new window settle
        auto &store = running.shell.pictures();
        const auto watch = [&](const ui::Picture &picture) {
            return std::weak_ptr<const desktop::Rendering>(
                store.picture(picture.picture(), desktop::Placement::of(pixelBox(picture), 1.0)));
        };
        const auto shown = watch(form.imgZigarette);
        const auto hidden = watch(form.imgRauch1);
        QVERIFY(!shown.expired() && !hidden.expired());
        form.imgRauch1.hide();
        QCoreApplication::processEvents();
        store.letGo(std::chrono::milliseconds(0));
        QVERIFY(!shown.expired());
        QVERIFY(hidden.expired());
    }

    // QProgressBar repaints at once on a step it shows, and drags the
    // canvas under it along; a level written many times in one handler
    // is drawn once, with the next ordinary paint.
    void aLevelChangeIsPaintedLaterAndOnce()
    {
        RunningGame running;
        ui::Form1 &form = running.form();
        QVERIFY(QTest::qWaitForWindowExposed(&running.frame()));
        QTest::qWait(100); // the first paints of a new window settle
        auto *bar
            = running.frame().canvas().findChild<desktop::GaugeBar *>(form.PBarPromille.name());
        QVERIFY(bar);
        PaintCount count(*bar);
        const int before = bar->position();
        for (int step = 1; step <= 13; ++step)
            form.PBarPromille.setValue(form.PBarPromille.minimum()
                + (form.PBarPromille.maximum() - form.PBarPromille.minimum()) * float(step) / 13);
        QCOMPARE(count.paints, 0);
        QVERIFY(bar->position() != before);
        QTRY_COMPARE(count.paints, 1);
        QTest::qWait(50);
        QCOMPARE(count.paints, 1);
    }

    // The once-a-minute decays of nicotine and hunger move their bars by a
    // fraction of a pixel; painting them again would show the same pixels.
    void aLevelChangeTooSmallToShowPaintsNothing()
    {
        RunningGame running;
        ui::Form1 &form = running.form();
        QVERIFY(QTest::qWaitForWindowExposed(&running.frame()));
        QTest::qWait(100);
        auto *bar = running.frame().canvas().findChild<QProgressBar *>(form.PBarNikotin.name());
        QVERIFY(bar);
        form.PBarNikotin.setValue(40);
        QTest::qWait(50);
        const QImage shown = bar->grab().toImage(); // grabbing paints too
        PaintCount count(*bar);
        PaintedAreas areas(*bar);
        form.PBarNikotin.setValue(39.9f);
        QTest::qWait(50);
        QCOMPARE(count.paints, 0);
        form.PBarNikotin.setValue(30);
        QTRY_COMPARE(count.paints, 1);
        // Of a step the bar paints the end of its fill, not the whole bar.
        QVERIFY(areas.painted.boundingRect().width() < bar->width() / 2);
        QVERIFY(bar->grab().toImage() != shown);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

// The look of the game as it renders it: every picture for the device pixels
// of its box at every ratio a desktop offers, opaque pictures without a
// transparent pixel, patches and close-ups that continue the background
// along their borders, sunken frames that end on their box's last pixels,
// one font family everywhere, plain message box buttons, and a birth
// certificate that shows its date and time whole in every locale.
#include "desktop/app/shell.h"
#include "desktop/canvas/artwork.h"
#include "desktop/canvas/geometry.h"
#include "desktop/pictures/artrenderer.h"
#include "life/game.h"
#include "pixels.h"
#include "runninggame.h"
#include "ui/form1.h"
#include "ui/form2.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QProxyStyle>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <map>

using namespace zb;
using zb::testing::channelDistance;
using zb::testing::RunningGame;

namespace {

const QList<qreal> ratios = { 1, 1.25, 1.5, 1.75, 2 };

using desktop::artwork::scene;
using desktop::artwork::seamTolerance;

const QRect backgroundBox(QPoint(0, 0), desktop::artwork::backgroundSize);

struct Art {
    QString name;
    QRect box; // where the main window shows it, in logical pixels
    bool opaque;
};

// Every picture element of the main window where the game shows it (the
// close-ups moved onto the scene), the background and the program icon.
QList<Art> allArt()
{
    QList<Art> art = { { "background", backgroundBox, true }, { "icon", { 0, 0, 32, 32 }, false } };
    ui::Form1 form;
    form.imgtot.setLeft(ui::Form1::closeUpLeft);
    form.imgtot.setTop(ui::Form1::closeUpTop);
    for (ui::Picture *vomit :
        { &form.imgKotzen1, &form.imgKotzen2, &form.imgKotzen3, &form.imgKotzen4 }) {
        vomit->setLeft(ui::Form1::closeUpLeft);
        vomit->setTop(ui::Form1::closeUpTop);
    }
    for (const ui::Element *element : form.elements())
        if (const auto *picture = ui::as<ui::Picture>(element))
            art.append({ picture->picture(), desktop::toPixels(picture->box()), true });
    return art;
}

Art artNamed(const QString &name)
{
    for (const Art &art : allArt())
        if (art.name == name)
            return art;
    return {};
}

QImage rendered(const QString &name, const QRect &box, qreal ratio)
{
    return desktop::art::render(name, desktop::Placement::of(box, ratio))
        .convertToFormat(QImage::Format_ARGB32);
}

const QImage &background(qreal ratio)
{
    static std::map<qreal, QImage> rendered;
    auto it = rendered.find(ratio);
    if (it == rendered.end())
        it = rendered.emplace(ratio, ::rendered("background", backgroundBox, ratio)).first;
    return it->second;
}

// The largest difference between a picture laid at its place and the
// background below it, over the picture's pixels that `compared` accepts.
struct Difference {
    int worst = 0;
    QPoint where;
};
template <class Accept>
Difference differenceFromBackground(const Art &art, qreal ratio, Accept compared)
{
    const QImage picture = rendered(art.name, art.box, ratio);
    const QPoint origin = desktop::Placement::of(art.box, ratio).pixels.topLeft();
    Difference difference;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            if (!compared(picture, x, y, origin + QPoint(x, y)))
                continue;
            const int d = channelDistance(
                picture.pixel(x, y), background(ratio).pixel(origin + QPoint(x, y)));
            if (d > difference.worst)
                difference = { d, origin + QPoint(x, y) };
        }
    return difference;
}

// The canvas painted at a ratio, `offset` logical pixels down, as below a
// menu bar: at a fractional ratio the canvas then begins in the middle of
// a device pixel.
QImage renderedAt(QWidget &canvas, qreal ratio, int offset = 0)
{
    QImage image((canvas.size() + QSize(0, offset)) * ratio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    canvas.render(&painter, QPoint(0, offset));
    painter.end();
    image.setDevicePixelRatio(1);
    return image;
}

// Walks from `from` by `step` device pixels until the colour changes and
// returns the first pixel that differs from where the walk began.
QRgb firstChange(const QImage &image, QPoint from, QPoint step)
{
    const QRgb outside = image.pixel(from);
    for (QPoint at = from; image.rect().contains(at); at += step)
        if (image.pixel(at) != outside)
            return image.pixel(at);
    return outside;
}

// A style that puts icons on dialog buttons, as some desktop themes do.
class IconsOnButtons : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
        QStyleHintReturn *returned) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace

class TestArtwork : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { desktop::installFontSubstitutions(); }

    // Twips go to the nearest pixel, on both sides of zero.
    void twipsGoToTheNearestPixel_data()
    {
        QTest::addColumn<int>("twips");
        QTest::addColumn<int>("pixels");
        QTest::newRow("just under half") << 7 << 0;
        QTest::newRow("just over half") << 8 << 1;
        QTest::newRow("a whole pixel") << 15 << 1;
        QTest::newRow("one and a half, under") << 22 << 1;
        QTest::newRow("one and a half, over") << 23 << 2;
        QTest::newRow("left of the window, under half") << -7 << 0;
        QTest::newRow("left of the window, over half") << -8 << -1;
        QTest::newRow("left of the window, one and a half") << -23 << -2;
        QTest::newRow("the largest") << std::numeric_limits<int>::max() << 143165576;
        QTest::newRow("the smallest") << std::numeric_limits<int>::min() << -143165577;
    }
    void twipsGoToTheNearestPixel()
    {
        QFETCH(int, twips);
        QFETCH(int, pixels);
        QCOMPARE(desktop::toPixels(twips), pixels);
    }

    void everyPictureCoversTheDevicePixelsOfItsBox_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<bool>("opaque");
        QTest::addColumn<qreal>("ratio");
        for (const Art &art : allArt())
            for (qreal ratio : ratios)
                QTest::addRow("%s@%gx", qPrintable(art.name), ratio)
                    << art.name << art.box << art.opaque << ratio;
    }
    void everyPictureCoversTheDevicePixelsOfItsBox()
    {
        QFETCH(QString, name);
        QFETCH(QRect, box);
        QFETCH(bool, opaque);
        QFETCH(qreal, ratio);
        QVERIFY2(desktop::art::exists(name), qPrintable(name + " is missing"));
        const desktop::Placement placement = desktop::Placement::of(box, ratio);
        const QImage image = rendered(name, box, ratio);
        QCOMPARE(image.size(), placement.pixels.size());
        if (ratio == std::floor(ratio))
            QCOMPARE(image.size(), box.size() * ratio);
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
    // along its border it shows the background's own pixels, also where a
    // fractional ratio puts its edge in the middle of a device pixel.
    void patchesMatchTheBackgroundAlongTheirBorders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qreal>("ratio");
        for (const char *patch : { "imgSchlafen1", "imgSchlafen2", "imgRuelps", "imgPusten1",
                 "imgPusten2", "imgRauch1", "imgRauch2", "imgZiehen", "imgSaufen" })
            for (qreal ratio : ratios)
                QTest::addRow("%s@%gx", patch, ratio) << QString(patch) << ratio;
    }
    void patchesMatchTheBackgroundAlongTheirBorders()
    {
        QFETCH(QString, name);
        QFETCH(qreal, ratio);
        const Difference border = differenceFromBackground(
            artNamed(name), ratio, [](const QImage &patch, int x, int y, QPoint) {
                return x == 0 || y == 0 || x == patch.width() - 1 || y == patch.height() - 1;
            });
        // Only antialiasing noise is allowed.
        QVERIFY2(border.worst <= seamTolerance,
            qPrintable(QString("difference %1 at %2,%3")
                           .arg(border.worst)
                           .arg(border.where.x())
                           .arg(border.where.y())));
    }

    // The ambient smoke lies below the sleeping and burping pictures: where
    // they cover it, the haze must not reach, or it would end there in a
    // hard straight edge while they show.
    void theHazeStaysClearOfThePatchesAboveIt_data()
    {
        QTest::addColumn<QString>("smoke");
        QTest::addColumn<QRect>("covered");
        QTest::addColumn<qreal>("ratio");
        ui::Form1 form;
        const auto &elements = form.elements();
        for (const ui::Picture *smoke : { &form.imgRauch1, &form.imgRauch2 }) {
            const QRect haze = desktop::toPixels(smoke->box());
            for (auto it = elements.begin(); *it != smoke; ++it) {
                const auto *above = ui::as<ui::Picture>(*it);
                const QRect box = above ? desktop::toPixels(above->box()) : QRect();
                if (above && above != &form.imgRauch1 && box.intersects(haze))
                    for (qreal ratio : { 1.0, 1.5, 2.0 })
                        QTest::addRow("%s under %s@%gx", qPrintable(smoke->name()),
                            qPrintable(above->name()), ratio)
                            << smoke->picture() << (box & haze) << ratio;
            }
        }
    }
    void theHazeStaysClearOfThePatchesAboveIt()
    {
        QFETCH(QString, smoke);
        QFETCH(QRect, covered);
        QFETCH(qreal, ratio);
        const QRect pixels = desktop::Placement::of(covered, ratio).pixels;
        const Difference haze = differenceFromBackground(artNamed(smoke), ratio,
            [&pixels](const QImage &, int, int, QPoint at) { return pixels.contains(at); });
        QVERIFY2(haze.worst <= seamTolerance,
            qPrintable(QString("difference %1 at %2,%3")
                           .arg(haze.worst)
                           .arg(haze.where.x())
                           .arg(haze.where.y())));
    }

    // The smoke's two frames take each other's place every second and a
    // half for as long as the game runs, and the screen repaints the
    // rectangle where they differ: only the crest of the haze drifts, in a
    // fifth of the picture at most.
    void theSmokesTwoFramesDifferInASmallPart_data()
    {
        QTest::addColumn<qreal>("ratio");
        for (qreal ratio : ratios)
            QTest::addRow("%gx", ratio) << ratio;
    }
    void theSmokesTwoFramesDifferInASmallPart()
    {
        QFETCH(qreal, ratio);
        const Art smoke = artNamed("imgRauch1");
        const QImage one = rendered("imgRauch1", smoke.box, ratio);
        const QImage two = rendered("imgRauch2", artNamed("imgRauch2").box, ratio);
        QCOMPARE(one.size(), two.size());
        QRect differ;
        for (int y = 0; y < one.height(); ++y)
            for (int x = 0; x < one.width(); ++x)
                if (one.pixel(x, y) != two.pixel(x, y))
                    differ |= QRect(x, y, 1, 1);
        QVERIFY2(!differ.isEmpty(), "the smoke stands still");
        QVERIFY2(qint64(differ.width()) * differ.height() * 5 <= qint64(one.width()) * one.height(),
            qPrintable(QString("%1 x %2 of %3 x %4 differ")
                           .arg(differ.width())
                           .arg(differ.height())
                           .arg(one.width())
                           .arg(one.height())));
    }

    // On the screen, too: a pose shown in the main window changes nothing
    // outside its patch, and nothing along its border beyond antialiasing,
    // wherever the canvas begins on the device.
    void aPatchOnScreenLiesWhereTheBackgroundExpectsIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("offset");
        for (const char *patch :
            { "imgSchlafen1", "imgRuelps", "imgPusten2", "imgZiehen", "imgSaufen" })
            for (qreal ratio : ratios)
                for (int offset : { 0, 19 })
                    QTest::addRow("%s@%gx+%d", patch, ratio, offset)
                        << QString(patch) << ratio << offset;
    }
    void aPatchOnScreenLiesWhereTheBackgroundExpectsIt()
    {
        QFETCH(QString, name);
        QFETCH(qreal, ratio);
        QFETCH(int, offset);
        RunningGame running;
        desktop::FormCanvas &canvas = running.shell.frameOf("Form1")->canvas();
        ui::Element &patch = *running.game.mainWindow()->find(name);
        const QImage idle = renderedAt(canvas, ratio, offset);
        patch.show();
        const QImage posing = renderedAt(canvas, ratio, offset);
        const int top = int(std::lround(offset * ratio));
        const QRect inner = desktop::Placement::of(desktop::toPixels(patch.box()), ratio)
                                .pixels.translated(0, top)
                                .adjusted(1, 1, -1, -1);
        Difference difference;
        for (int y = top; y < idle.height(); ++y)
            for (int x = 0; x < idle.width(); ++x) {
                const int d = channelDistance(idle.pixel(x, y), posing.pixel(x, y));
                if (!inner.contains(x, y) && d > difference.worst)
                    difference = { d, { x, y } };
            }
        QVERIFY2(difference.worst <= seamTolerance,
            qPrintable(QString("difference %1 at %2,%3")
                           .arg(difference.worst)
                           .arg(difference.where.x())
                           .arg(difference.where.y())));
    }

    // The close-ups are a little larger than the framed scene they cover:
    // where they reach over its frame and the field around, they show them
    // as the background does, so the frame looks the same on all sides.
    void closeUpsShowTheFrameWhereTheyReachOverIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qreal>("ratio");
        for (const char *closeUp :
            { "imgtot", "imgKotzen1", "imgKotzen2", "imgKotzen3", "imgKotzen4" })
            for (qreal ratio : ratios)
                QTest::addRow("%s@%gx", closeUp, ratio) << QString(closeUp) << ratio;
    }
    void closeUpsShowTheFrameWhereTheyReachOverIt()
    {
        QFETCH(QString, name);
        QFETCH(qreal, ratio);
        const QRect inside = desktop::Placement::of(scene, ratio).pixels;
        const Difference outside = differenceFromBackground(artNamed(name), ratio,
            [&inside](const QImage &, int, int, QPoint at) { return !inside.contains(at); });
        QVERIFY2(outside.worst <= seamTolerance,
            qPrintable(QString("difference %1 at %2,%3")
                           .arg(outside.worst)
                           .arg(outside.where.x())
                           .arg(outside.where.y())));
    }

    // A single border is a sunken frame along the inside of the box: its
    // light line is the box's last column and row, with none of the fill
    // showing beyond it, and its dark line the first ones.
    void aSunkenFrameRunsAlongTheEdgesOfItsBox_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("element");
        QTest::addColumn<qreal>("ratio");
        const std::pair<const char *, const char *> framed[]
            = { { "Form1", "lblPromille" }, { "Form1", "lblNikotin" }, { "Form1", "lblHunger" },
                  { "Form1", "lblHilfe" }, { "Form2", "Picture1" } };
        for (const auto &[window, element] : framed)
            for (qreal ratio : { 1.0, 1.5, 2.0 })
                QTest::addRow("%s@%gx", element, ratio)
                    << QString(window) << QString(element) << ratio;
    }
    void aSunkenFrameRunsAlongTheEdgesOfItsBox()
    {
        QFETCH(QString, window);
        QFETCH(QString, element);
        QFETCH(qreal, ratio);
        RunningGame running;
        ui::showInfoDialog(running.shell.windows());
        desktop::FormCanvas &canvas = running.shell.frameOf(window)->canvas();
        const QImage image = renderedAt(canvas, ratio);
        const QRect box = desktop::toPixels(
            ui::absoluteBox(*running.shell.windows().find(window)->find(element)));
        const auto device = [ratio](qreal logical) { return int(std::floor(logical * ratio)); };
        const int row = device(box.center().y() + 0.5);
        const int column = device(box.center().x() + 0.5);
        const QColor light(Qt::white);
        const QColor dark(128, 128, 128);
        QCOMPARE(QColor(firstChange(image, { device(box.right() + 2.5), row }, { -1, 0 })), light);
        QCOMPARE(
            QColor(firstChange(image, { column, device(box.bottom() + 2.5) }, { 0, -1 })), light);
        QCOMPARE(QColor(firstChange(image, { device(box.left() - 1.5), row }, { 1, 0 })), dark);
        QCOMPARE(QColor(firstChange(image, { column, device(box.top() - 1.5) }, { 0, 1 })), dark);
    }

    // The menu bar and the message boxes write in the windows' standard
    // font. On Linux everything the game writes is in one family, as no
    // free font has the metrics of Trebuchet MS; Windows has the design's
    // two fonts, MS Sans Serif in its outline successor.
    void everyTextIsInTheFamiliesOfTheDesign()
    {
        RunningGame running;
        const QMenuBar *menuBar = running.shell.frameOf("Form1")->findChild<QMenuBar *>();
        QVERIFY(menuBar);
        const auto box = desktop::Shell::messageBox({ "Zechbold", "x", ui::Message::Icon::None });
        ui::FontSpec questionMark;
        questionMark.family = "Trebuchet MS";
        questionMark.points = 48;
        const QString standard = QFontInfo(desktop::toQFont({})).family();
        const QString question = QFontInfo(desktop::toQFont(questionMark)).family();
        QCOMPARE(QFontInfo(menuBar->font()).family(), standard);
        QCOMPARE(QFontInfo(box->font()).family(), standard);
#ifdef Q_OS_WIN
        // Wine has neither font: the stand-ins are Windows fonts where Wine
        // has them, else the Linux system's fonts.
        QVERIFY2(
            QStringList({ "Microsoft Sans Serif", "MS Sans Serif", "Arial", "Liberation Sans" })
                .contains(standard),
            qPrintable(standard));
        QVERIFY2(
            QStringList({ "Trebuchet MS", "Verdana", "Tahoma", "DejaVu Sans", "Liberation Sans" })
                .contains(question),
            qPrintable(question));
#else
        QCOMPARE(standard, QString("Liberation Sans"));
        QCOMPARE(question, QString("Liberation Sans"));
#endif
    }

    void messageBoxButtonsCarryNoIcon()
    {
        QApplication::setStyle(new IconsOnButtons);
        const auto box = desktop::Shell::messageBox({ "Zechbold", "x", ui::Message::Icon::None });
        QApplication::setStyle(QString());
        QVERIFY(!box->buttons().isEmpty());
        for (const QAbstractButton *button : box->buttons())
            QVERIFY(button->icon().isNull());
    }

    // A message box breaks its text into as few lines as the screen leaves
    // room for, none of them short: the hidden message stands on one line,
    // a text three times as long on lines that fewer could not hold even
    // across the whole screen, its last one at least half full; and the
    // box stays on the screen.
    void aMessageTakesAsFewLinesAsItsTextNeeds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("the hidden message") << ui::Form2::hiddenMessage << 1;
        const QString longer = QStringList(3, ui::Form2::hiddenMessage).join(' ');
        QTest::newRow("three times as long") << longer << 0;
    }
    void aMessageTakesAsFewLinesAsItsTextNeeds()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        const auto box = desktop::Shell::messageBox({ "Zechbold", text, ui::Message::Icon::None });
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        const QLabel *label = nullptr;
        for (const QLabel *candidate : box->findChildren<QLabel *>())
            if (candidate->text() == text)
                label = candidate;
        QVERIFY(label);
        const QFontMetrics metrics(label->font());
        const int shown = label->height() / metrics.lineSpacing();
        const int length = metrics.horizontalAdvance(text);
        const int screen = box->screen()->availableGeometry().width();
        QVERIFY2(box->width() <= screen, qPrintable(QString::number(box->width())));
        if (lines > 0)
            QCOMPARE(shown, lines);
        QVERIFY((shown - 1) * (screen - (box->width() - label->width())) < length);
        QVERIFY((shown - 1) * label->width() + label->width() / 2 <= length);
        box->close();
    }

    // The date and the time of birth stand in the locale's own forms, whole:
    // a longer text moves what follows it to the right, and the line keeps
    // its design where the texts fit.
    void theBirthCertificateShowsItsDateAndTimeWhole_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("asDesigned");
        QTest::newRow("C") << "C" << false;
        QTest::newRow("en_US") << "en_US" << false;
        QTest::newRow("de_DE") << "de_DE" << true;
    }
    void theBirthCertificateShowsItsDateAndTimeWhole()
    {
        QFETCH(QString, locale);
        QFETCH(bool, asDesigned);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        QTemporaryDir dir;
        desktop::Shell shell;
        life::Game game(shell.windows(), life::SaveFiles(dir.path()),
            [] { return QDateTime(QDate(2026, 12, 13), QTime(23, 3, 2)); });
        game.start();
        QLocale::setDefault(before);

        const auto *dialog = shell.windows().get<ui::Form3>();
        QVERIFY(dialog);
        const desktop::FormCanvas &canvas = shell.frameOf("Form3")->canvas();
        const ui::Label *line[] = { &dialog->Label3, &dialog->Label4, &dialog->Label5,
            &dialog->Label6, &dialog->Label7 };
        int end = 0;
        for (const ui::Label *label : line) {
            const int width = canvas.measureText(*label).width();
            QVERIFY2(width <= label->box().width(), qPrintable(label->text() + " is cut"));
            QVERIFY2(label->box().left() > end,
                qPrintable(label->text() + " runs into the text before"));
            end = label->box().left() + width;
        }
        QVERIFY2(end <= dialog->clientSize().width(), "zur Welt. runs off the dialog");
        QCOMPARE(
            dialog->Label7.box().left() == 2760 && dialog->Label5.box().left() == 1440, asDesigned);
    }
};

QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"

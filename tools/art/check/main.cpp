// Review command for Zechbold's artwork.
//
// Renders every picture in assets/ the way the game does (QtSvg, each
// picture for the device pixels it covers at its place), checks pixel sizes
// and opacity, compares the border of every patch with the background
// underneath it at every ratio the desktop offers (1, 1.25, 1.5, 1.75, 2),
// and writes PNGs of each picture and of the composed scene in every state
// of the pet at 1x, 1.5x and 2x.
//
// usage: zechbold-artcheck <assets-dir> <output-dir>
// exit code 0 when every check passes, 1 otherwise.
//
// usage: zechbold-artcheck --places
// writes, as JSON, the place of every picture of the main window in logical
// pixels, {"imgFlasche": [x, y, w, h], ...}, as the game lays it out (the
// close-ups where the game moves them); the art generator cuts its patches
// to these places.

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextStream>
#include <QXmlStreamReader>

#include "desktop/canvas/artwork.h"
#include "desktop/canvas/geometry.h"
#include "desktop/pictures/artrenderer.h"
#include "ui/form1.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

enum class Kind { Background, Patch, CloseUp, ActionIcon, ProgramIcon };

struct Element {
    std::string name;
    int w;
    int h;
    Kind kind;
    int x = 0; // position in the main window, in logical pixels
    int y = 0;
    QRect box() const { return QRect(x, y, w, h); }
};

Kind kindOf(const zb::ui::Form1 &form, const zb::ui::Picture &picture)
{
    for (const zb::ui::Picture *closeUp :
        { &form.imgtot, &form.imgKotzen1, &form.imgKotzen2, &form.imgKotzen3, &form.imgKotzen4 })
        if (&picture == closeUp)
            return Kind::CloseUp;
    for (const zb::ui::Picture *icon : { &form.imgKotzen, &form.imgZigarette, &form.imgFlasche })
        if (&picture == icon)
            return Kind::ActionIcon;
    return Kind::Patch;
}

// Every picture with its size and its place in the main window, as the
// game's own element table has them (the close-ups where the game moves
// them), the background and the program icon beside them.
std::vector<Element> allElements()
{
    const QSize background = zb::desktop::artwork::backgroundSize;
    std::vector<Element> elements
        = { { "background", background.width(), background.height(), Kind::Background } };
    const zb::ui::Form1 form;
    for (const zb::ui::Element *element : form.elements()) {
        const auto *picture = zb::ui::as<zb::ui::Picture>(element);
        if (!picture)
            continue;
        const Kind kind = kindOf(form, *picture);
        QRect twips = picture->box();
        if (kind == Kind::CloseUp)
            twips.moveTopLeft({ zb::ui::Form1::closeUpLeft, zb::ui::Form1::closeUpTop });
        const QRect box = zb::desktop::toPixels(twips);
        elements.push_back({ picture->picture().toStdString(), box.width(), box.height(), kind,
            box.x(), box.y() });
    }
    elements.push_back({ "icon", 32, 32, Kind::ProgramIcon });
    // Grouped by kind for the report and the contact sheet.
    std::stable_sort(elements.begin(), elements.end(),
        [](const Element &a, const Element &b) { return a.kind < b.kind; });
    return elements;
}

const std::vector<Element> kElements = allElements();

// Scenes worth looking at: the background with some pictures laid on top.
struct Composite {
    const char *file;
    std::vector<const char *> layers;
};

const std::vector<Composite> kComposites = {
    { "scene_idle", {} },
    { "scene_drinking", { "imgSaufen" } },
    { "scene_burping", { "imgRuelps" } },
    { "scene_drawing", { "imgZiehen" } },
    { "scene_blowing1", { "imgPusten1" } },
    { "scene_blowing2", { "imgPusten2" } },
    { "scene_smoke1", { "imgRauch1" } },
    { "scene_smoke2", { "imgRauch2" } },
    { "scene_smoky_blowing", { "imgRauch2", "imgPusten2" } },
    { "scene_sleeping1", { "imgSchlafen1" } },
    { "scene_sleeping2", { "imgSchlafen2" } },
    { "scene_vomit1", { "imgKotzen1" } },
    { "scene_vomit2", { "imgKotzen2" } },
    { "scene_vomit3", { "imgKotzen3" } },
    { "scene_vomit4", { "imgKotzen4" } },
    { "scene_dead", { "imgtot" } },
};

// Largest per-channel difference still taken as antialiasing noise.
constexpr int kSeamTolerance = zb::desktop::artwork::seamTolerance;

int failures = 0;
std::map<std::string, int> warningsPerFile;
std::string currentFile;

void messageHandler(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    std::fprintf(stderr, "  qt: [%s] %s\n", currentFile.c_str(), qPrintable(msg));
    ++warningsPerFile[currentFile];
}

void fail(const QString &what)
{
    std::printf("  FAIL %s\n", qPrintable(what));
    ++failures;
}

// The ratios a desktop offers; pictures are written for the first, the
// middle and the last.
const std::vector<qreal> kRatios = { 1, 1.25, 1.5, 1.75, 2 };

bool written(qreal ratio)
{
    return ratio == 1 || ratio == 1.5 || ratio == 2;
}

QString ratioName(qreal ratio)
{
    return QString::number(ratio) + "x";
}

// Renders a picture as the game does: for the device pixels its box covers
// at its place in the window.
QImage render(QSvgRenderer &r, const Element &e, qreal ratio)
{
    const auto placement = zb::desktop::Placement::of(e.box(), ratio);
    return zb::desktop::art::renderSvg(r, placement).convertToFormat(QImage::Format_ARGB32);
}

QPoint devicePlace(const Element &e, qreal ratio)
{
    return zb::desktop::Placement::of(e.box(), ratio).pixels.topLeft();
}

int transparentPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x]) != 255)
                ++n;
    }
    return n;
}

int channelDiff(QRgb a, QRgb b)
{
    return std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
        std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b)) });
}

struct Seam {
    int worst = 0;
    int worstX = 0; // patch pixel with the largest difference
    int worstY = 0;
    int outliers = 0;
    int count = 0;
    double mean = 0;
};

// Compares the outermost ring of the patch with the background below it.
Seam seam(const QImage &patch, const QImage &bg, int ox, int oy)
{
    Seam s;
    long sum = 0;
    const int w = patch.width(), h = patch.height();
    auto visit = [&](int x, int y) {
        const int d = channelDiff(patch.pixel(x, y), bg.pixel(ox + x, oy + y));
        if (d > s.worst) {
            s.worst = d;
            s.worstX = x;
            s.worstY = y;
        }
        if (d > kSeamTolerance)
            ++s.outliers;
        sum += d;
        ++s.count;
    };
    for (int x = 0; x < w; ++x) {
        visit(x, 0);
        visit(x, h - 1);
    }
    for (int y = 1; y < h - 1; ++y) {
        visit(0, y);
        visit(w - 1, y);
    }
    s.mean = s.count ? double(sum) / s.count : 0;
    return s;
}

// Reads width, height and viewBox of the root element.
bool rootAttributes(const QString &path, QString &w, QString &h, QString &vb)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&f);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            w = xml.attributes().value("width").toString();
            h = xml.attributes().value("height").toString();
            vb = xml.attributes().value("viewBox").toString();
            return xml.name() == QLatin1String("svg");
        }
    }
    return false;
}

// The pictures' places in the main window, by picture name, in the order
// of the report.
void printPlaces()
{
    std::printf("{");
    const char *separator = "\n";
    for (const Element &e : kElements) {
        if (e.kind == Kind::Background || e.kind == Kind::ProgramIcon)
            continue;
        std::printf("%s  \"%s\": [%d, %d, %d, %d]", separator, e.name.c_str(), e.x, e.y, e.w, e.h);
        separator = ",\n";
    }
    std::printf("\n}\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::string(argv[1]) == "--places") {
        printPlaces();
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(
            stderr, "usage: %s <assets-dir> <output-dir>\n       %s --places\n", argv[0], argv[0]);
        return 2;
    }
    const QDir assets(QString::fromLocal8Bit(argv[1]));
    QDir out(QString::fromLocal8Bit(argv[2]));
    out.mkpath(".");
    qInstallMessageHandler(messageHandler);

    // rendered pictures by ratio and name
    std::map<qreal, std::map<std::string, QImage>> images;

    for (const Element &e : kElements) {
        currentFile = e.name;
        const QString path = assets.filePath(QString::fromStdString(e.name) + ".svg");
        std::printf("%s.svg\n", e.name.c_str());
        QString aw, ah, avb;
        if (!rootAttributes(path, aw, ah, avb)) {
            fail(QString("%1: missing or not an <svg> root").arg(path));
            continue;
        }
        if (aw != QString::number(e.w) || ah != QString::number(e.h))
            fail(QString("root width/height %1x%2, expected %3x%4").arg(aw, ah).arg(e.w).arg(e.h));
        if (avb.isEmpty())
            fail("root has no viewBox");

        QSvgRenderer r(path);
        if (!r.isValid()) {
            fail("QSvgRenderer cannot load it");
            continue;
        }
        const QSize ds = r.defaultSize();
        if (e.kind != Kind::ProgramIcon && ds != QSize(e.w, e.h))
            fail(QString("default size %1x%2, expected %3x%4")
                     .arg(ds.width())
                     .arg(ds.height())
                     .arg(e.w)
                     .arg(e.h));

        for (qreal ratio : kRatios) {
            QImage img = render(r, e, ratio);
            if (written(ratio))
                img.save(out.filePath(
                    QString("%1@%2.png").arg(QString::fromStdString(e.name), ratioName(ratio))));
            if (e.kind != Kind::ProgramIcon) {
                const int t = transparentPixels(img);
                if (t)
                    fail(QString("%1 transparent pixels at %2").arg(t).arg(ratioName(ratio)));
            } else {
                if (qAlpha(img.pixel(0, 0)) != 0)
                    fail("program icon corner is not transparent");
                if (qAlpha(img.pixel(img.width() / 2, img.height() / 2)) != 255)
                    fail("program icon centre is not opaque");
            }
            images[ratio][e.name] = img;
        }
        std::printf("  size %dx%d, rendered at every ratio%s\n", ds.width(), ds.height(),
            e.kind == Kind::ProgramIcon ? "" : ", opaque checked");
        if (e.kind == Kind::ProgramIcon) {
            QImage big = render(r, e, 8);
            big.save(out.filePath("icon@256.png"));
        }
    }
    currentFile = "-";

    // Seams: each patch must continue the background along its border.
    std::printf("\nseams (border ring vs background; max channel difference, tolerance %d)\n",
        kSeamTolerance);
    for (const Element &e : kElements) {
        if (e.kind != Kind::Patch)
            continue;
        for (qreal ratio : kRatios) {
            auto &set = images[ratio];
            if (!set.count(e.name) || !set.count("background"))
                continue;
            const QPoint at = devicePlace(e, ratio);
            const Seam s = seam(set[e.name], set["background"], at.x(), at.y());
            std::printf("  %-13s %-5s worst %3d at (%d,%d)  mean %5.2f  over-tolerance %d/%d\n",
                e.name.c_str(), qPrintable(ratioName(ratio)), s.worst, at.x() + s.worstX,
                at.y() + s.worstY, s.mean, s.outliers, s.count);
            if (s.worst > kSeamTolerance)
                fail(QString("%1 seam at %2: %3 border pixels differ")
                         .arg(QString::fromStdString(e.name), ratioName(ratio))
                         .arg(s.outliers));
        }
    }

    // Close-ups: they cover the framed scene and reach a little over its
    // frame; there they must show the frame and the field as the
    // background does, so the frame looks the same on all four sides.
    std::printf("\nclose-ups over the frame (pixels outside the scene vs background)\n");
    for (const Element &e : kElements) {
        if (e.kind != Kind::CloseUp)
            continue;
        for (qreal ratio : kRatios) {
            auto &set = images[ratio];
            if (!set.count(e.name) || !set.count("background"))
                continue;
            const QRect inside
                = zb::desktop::Placement::of(zb::desktop::artwork::scene, ratio).pixels;
            const QPoint at = devicePlace(e, ratio);
            const QImage &picture = set[e.name];
            int worst = 0, count = 0;
            QPoint where;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) {
                    if (inside.contains(at + QPoint(x, y)))
                        continue;
                    ++count;
                    const int d = channelDiff(
                        picture.pixel(x, y), set["background"].pixel(at + QPoint(x, y)));
                    if (d > worst) {
                        worst = d;
                        where = at + QPoint(x, y);
                    }
                }
            std::printf("  %-13s %-5s worst %3d at (%d,%d) over %d pixels\n", e.name.c_str(),
                qPrintable(ratioName(ratio)), worst, where.x(), where.y(), count);
            if (worst > kSeamTolerance)
                fail(QString("%1 at %2 covers the frame differently")
                         .arg(QString::fromStdString(e.name), ratioName(ratio)));
        }
    }

    // Composed scenes, each kept for the states sheet at 1x.
    std::vector<std::pair<QString, QImage>> states;
    for (const Composite &c : kComposites) {
        for (qreal ratio : kRatios) {
            auto &set = images[ratio];
            if (!written(ratio) || !set.count("background"))
                continue;
            QImage scene = set["background"].copy();
            QPainter p(&scene);
            for (const char *layer : c.layers) {
                auto it = std::find_if(kElements.begin(), kElements.end(),
                    [&](const Element &e) { return std::string(e.name) == layer; });
                if (it == kElements.end() || !set.count(layer))
                    continue;
                p.drawImage(devicePlace(*it, ratio), set[layer]);
            }
            p.end();
            scene.save(out.filePath(QString("%1@%2.png").arg(c.file, ratioName(ratio))));
            if (ratio == 1)
                states.emplace_back(QString(c.file).mid(6), scene);
        }
    }

    // Contact sheets: every picture at 1x with its name, and the scene in
    // every state of the pet, four to a row.
    auto sheetOf = [](const std::vector<std::pair<QString, QImage>> &tiles, int cell, qreal zoom) {
        const int columns = 4;
        const int rows = int(tiles.size() + columns - 1) / columns;
        QImage sheet(columns * cell, rows * (cell + 18), QImage::Format_ARGB32);
        sheet.fill(QColor("#f4f1ea"));
        QPainter p(&sheet);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (size_t i = 0; i < tiles.size(); ++i) {
            const QRect box(int(i % columns) * cell, int(i / columns) * (cell + 18), cell, cell);
            const QImage &img = tiles[i].second;
            QSizeF size = QSizeF(img.size()) * zoom;
            size.scale(QSizeF(box.size() - QSize(8, 8)), Qt::KeepAspectRatio);
            QRectF target(QPointF(0, 0), size.boundedTo(QSizeF(img.size()) * zoom));
            target.moveCenter(QRectF(box).center());
            p.drawImage(target, img);
            p.setPen(Qt::black);
            p.drawText(QRect(box.left(), box.bottom(), cell, 18), Qt::AlignCenter, tiles[i].first);
        }
        return sheet;
    };
    {
        std::vector<std::pair<QString, QImage>> pictures;
        for (const Element &e : kElements)
            if (images[1].count(e.name))
                pictures.emplace_back(QString::fromStdString(e.name), images[1][e.name]);
        sheetOf(pictures, 260, 1.0).save(out.filePath("contact_sheet.png"));
        sheetOf(states, 300, 0.6).save(out.filePath("states_sheet.png"));
    }

    // Action icons side by side, enlarged, for a quick look.
    {
        QImage sheet(3 * 56 * 4 + 40, 51 * 4 + 20, QImage::Format_ARGB32);
        sheet.fill(QColor("#c0c0c0"));
        QPainter p(&sheet);
        int x = 10;
        for (const char *n : { "imgKotzen", "imgZigarette", "imgFlasche" }) {
            if (!images[2].count(n))
                continue;
            const QImage &img = images[2][n];
            p.drawImage(QRect(x, 10, img.width() * 2, img.height() * 2), img);
            x += 56 * 4 + 10;
        }
        p.end();
        sheet.save(out.filePath("icons_sheet.png"));
    }

    std::printf("\nrenderer messages per file:");
    if (warningsPerFile.empty())
        std::printf(" none");
    for (const auto &[file, n] : warningsPerFile) {
        std::printf(" %s=%d", file.c_str(), n);
        ++failures;
    }
    std::printf("\n\n%s: %d problem(s)\n", failures ? "FAILED" : "OK", failures);
    return failures ? 1 : 0;
}

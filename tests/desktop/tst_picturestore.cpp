// The picture store: whatever its workers are rendering when the store
// ends (as it does when the application object is destroyed) is waited
// for, so that no thread paints after the fonts and the window system are
// gone; a rendering stays while a window holds it and goes once nobody has
// asked for it for a while; a large one is kept packed and draws the very
// pixels it was rendered with; renderings kept on disk come back whole or
// not at all.
#include "desktop/pictures/artrenderer.h"
#include "desktop/pictures/picturestore.h"

#include "filebytes.h"
#include "mounts.h"
#include "pixels.h"

#include <QDir>
#include <QDirIterator>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <QtEndian>

#include <chrono>
#include <memory>
#include <optional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace zb;

namespace {

// The store's workers that run in this process, as the system lists them.
int workersRunning()
{
    int running = 0;
    const QDir tasks("/proc/self/task");
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + "/comm"));
        if (name.open(QIODevice::ReadOnly)
            && name.readAll().trimmed() == desktop::PictureStore::workerName)
            ++running;
    }
    return running;
}

// CRC-32 as zlib computes it, to forge saved renderings that pass the
// check sum.
quint32 crc32Of(QByteArrayView bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Saved bytes with a field of the header changed and the check sum made
// to fit again.
QByteArray withNumber(QByteArray bytes, int at, quint32 number)
{
    qToLittleEndian(number, bytes.data() + at);
    qToLittleEndian(
        crc32Of(QByteArrayView(bytes).first(bytes.size() - 4)), bytes.data() + bytes.size() - 4);
    return bytes;
}

// Saved bytes with one byte changed and the check sum made to fit again.
QByteArray withByteChanged(QByteArray bytes, qsizetype at)
{
    bytes[at] = char(bytes[at] ^ 0x5a);
    qToLittleEndian(
        crc32Of(QByteArrayView(bytes).first(bytes.size() - 4)), bytes.data() + bytes.size() - 4);
    return bytes;
}

const desktop::Placement room = desktop::Placement::of(QRect(0, 0, 507, 477), 1);

// Every file in the folders of `directory`, with its size.
QStringList filesIn(const QString &directory)
{
    QStringList found;
    QDirIterator files(
        directory, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        found << files.fileName() + ' ' + QString::number(files.fileInfo().size());
    }
    return found;
}

// The one rendering file in a folder of `directory`.
QString onlyFileIn(const QString &directory)
{
    QStringList found;
    const QDir parent(directory);
    for (const QString &folder : parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString &file : QDir(parent.filePath(folder)).entryList(QDir::Files))
            found << parent.filePath(folder) + '/' + file;
    return found.size() == 1 ? found.first() : QString();
}

// The room as a store renders it when it keeps its renderings in
// `directory`, and the file it keeps it in there.
struct KeptRoom {
    QImage rendered;
    QString file;
};
KeptRoom keepRoomIn(const QString &directory)
{
    desktop::PictureStore store;
    store.keepOnDisk(directory);
    const QImage rendered = store.picture("background", room)->image();
    return { rendered, onlyFileIn(directory) };
}

} // namespace

class TestPictureStore : public QObject {
    Q_OBJECT
private slots:
    void noWorkerOutlivesTheStore()
    {
#ifndef Q_OS_LINUX
        // Wine shows a program the /proc of Linux, but not its own threads.
        QSKIP("only Linux lists the threads of a process in /proc");
#endif
        if (!QDir("/proc/self/task").exists())
            QSKIP("the system does not list the threads of a process");
        // Large renderings keep a worker busy for a while.
        std::vector<desktop::PictureStore::Request> requests;
        for (int size = 400; size < 480; size += 2)
            requests.push_back({ "background", QRect(0, 0, size, size) });
        auto store = std::make_unique<desktop::PictureStore>();
        store->prefetch(requests, 4.0);
        // Looked at once per try: QTRY_COMPARE would count again after the
        // count it waited for, and a thread that the worker starts (a
        // painter's helper from Qt's thread pool) bears the worker's name
        // for the moment before it takes its own.
        QVERIFY(QTest::qWaitFor([] { return workersRunning() == 1; }));
        store.reset();
        QCOMPARE(workersRunning(), 0);

        // The next store renders afresh.
        const auto picture = desktop::PictureStore().picture(
            "imgFlasche", desktop::Placement::of(QRect(0, 0, 56, 51), 1.0));
        QCOMPARE(picture->size(), QSize(56, 51));
    }

    // A rendering is the same object for as long as the store keeps it,
    // and a new one once it has been let go.
    void aRenderingGoesOnlyWhenNobodyHoldsItAndItHasRested_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("restedMs");
        QTest::addColumn<bool>("kept");
        QTest::newRow("held by a window") << true << 0 << true;
        QTest::newRow("held by nobody, rested") << false << 0 << false;
        QTest::newRow("held by nobody, asked for just now") << false << 3600000 << true;
    }
    void aRenderingGoesOnlyWhenNobodyHoldsItAndItHasRested()
    {
        QFETCH(bool, held);
        QFETCH(int, restedMs);
        QFETCH(bool, kept);
        desktop::PictureStore store;
        const auto placement = desktop::Placement::of(QRect(60, 40, 85, 99), 2.0);
        auto holder = store.picture("imgSaufen", placement);
        const std::weak_ptr<const desktop::Rendering> watched = holder;
        if (!held)
            holder.reset();
        store.letGo(std::chrono::milliseconds(restedMs));
        const auto again = store.picture("imgSaufen", placement);
        QCOMPARE(!watched.expired() && again == watched.lock(), kept);
        holder.reset();
        store.letGo(std::chrono::milliseconds(0));
    }

    // The first draw shows the room from the pixels rendered or read on
    // the worker, the later ones from its tiles: both show what was
    // rendered, wherever the part lies.
    void theFirstDrawAndTheLaterOnesShowTheSame_data()
    {
        QTest::addColumn<bool>("readBack");
        QTest::addColumn<QList<QRect>>("parts");
        for (const bool readBack : { false, true }) {
            const char *made = readBack ? "read back" : "rendered";
            QTest::addRow("%s, whole", made) << readBack << QList<QRect> { { 0, 0, 1014, 954 } };
            QTest::addRow("%s, across tiles", made)
                << readBack << QList<QRect> { { 45, 70, 100, 37 } };
            QTest::addRow("%s, last corner", made)
                << readBack << QList<QRect> { { 1000, 950, 14, 4 } };
            QTest::addRow("%s, around what covers it", made)
                << readBack
                << QList<QRect> { { 0, 0, 1014, 300 }, { 0, 300, 200, 100 }, { 700, 300, 314, 100 },
                       { 0, 400, 1014, 554 } };
        }
    }
    void theFirstDrawAndTheLaterOnesShowTheSame()
    {
        QFETCH(bool, readBack);
        QFETCH(QList<QRect>, parts);
        const QImage rendered
            = desktop::art::render("background", desktop::Placement::of(QRect(0, 0, 507, 477), 2));
        auto rendering = std::make_shared<const desktop::Rendering>(rendered);
        if (readBack)
            rendering = desktop::Rendering::fromSaved(rendering->saved());
        QVERIFY(rendering && rendering->isPacked());
        for (const char *paint : { "first", "second" }) {
            QImage screen(rendered.size(), QImage::Format_RGB32);
            screen.fill(Qt::magenta);
            QPainter painter(&screen);
            rendering->draw(painter, parts);
            painter.end();
            for (const QRect &part : parts) {
                const QString difference
                    = zb::testing::howTheyDiffer(screen.copy(part), rendered.copy(part));
                QVERIFY2(difference.isEmpty(),
                    qPrintable(QString("%1 paint: %2").arg(paint, difference)));
            }
            QCOMPARE(rendering->tilesKeptUnpacked(), 0);
        }
    }

    // What a paint draws again and again (the clock, the smoke) stays
    // unpacked; what is drawn once, or whole, does not stay.
    void aTileStaysUnpackedWhenASmallPartDrawsItAgain()
    {
        const desktop::Rendering rendering(
            desktop::art::render("background", desktop::Placement::of(QRect(0, 0, 507, 477), 1)));
        QVERIFY(rendering.isPacked());
        QImage screen(rendering.size(), QImage::Format_RGB32);
        QPainter painter(&screen);
        const int tile = desktop::Rendering::tileSize;
        const QRect clock(tile + 4, tile + 4, tile, tile); // over four tiles
        rendering.draw(painter, screen.rect());
        rendering.draw(painter, screen.rect());
        QCOMPARE(rendering.tilesKeptUnpacked(), 0);
        rendering.draw(painter, clock);
        QCOMPARE(rendering.tilesKeptUnpacked(), 0);
        rendering.draw(painter, clock);
        QCOMPARE(rendering.tilesKeptUnpacked(), 4);
        rendering.draw(painter, screen.rect());
        QCOMPARE(rendering.tilesKeptUnpacked(), 4);
    }

    // The tiles of an action that is over go; those of the clock, drawn
    // since, stay. A tile that went is kept again from its second draw.
    void keptTilesGoOnceNoPartHasDrawnThemForAWhile()
    {
        using namespace std::chrono_literals;
        const desktop::Rendering rendering(
            desktop::art::render("background", desktop::Placement::of(QRect(0, 0, 507, 477), 1)));
        QImage screen(rendering.size(), QImage::Format_RGB32);
        QPainter painter(&screen);
        const int tile = desktop::Rendering::tileSize;
        const QRect action(4 * tile, 4 * tile, tile, 2 * tile); // two tiles
        const QRect clock(tile, tile, tile, tile); // one
        const std::chrono::steady_clock::time_point start {};
        const auto actionOver = start + 1h;
        rendering.draw(painter, screen.rect(), start); // the window's first paint
        QVERIFY(!rendering.letGoOfRestedTiles(start, 5s)); // none kept yet
        rendering.draw(painter, action, actionOver - 100ms);
        rendering.draw(painter, action, actionOver);
        rendering.draw(painter, clock, actionOver + 1s);
        rendering.draw(painter, clock, actionOver + 2s);
        QCOMPARE(rendering.tilesKeptUnpacked(), 3);

        QVERIFY(!rendering.letGoOfRestedTiles(actionOver + 4s, 5s));
        QCOMPARE(rendering.tilesKeptUnpacked(), 3);
        QVERIFY(rendering.letGoOfRestedTiles(actionOver + 5s, 5s));
        QCOMPARE(rendering.tilesKeptUnpacked(), 1);
        rendering.draw(painter, action, actionOver + 6s);
        QCOMPARE(rendering.tilesKeptUnpacked(), 1);
        rendering.draw(painter, action, actionOver + 7s);
        QCOMPARE(rendering.tilesKeptUnpacked(), 3);
    }

    // A tile that a part draws once a minute, as a readout's or the
    // minutes', waits twice as long for its next draw; but not for ever.
    void aTileDrawnAtLongerIntervalsWaitsTwiceAsLong_data()
    {
        QTest::addColumn<int>("intervalS");
        QTest::addColumn<int>("restedS");
        QTest::addColumn<bool>("kept");
        QTest::newRow("every second, rested 4 s") << 1 << 4 << true;
        QTest::newRow("every second, rested 5 s") << 1 << 5 << false;
        QTest::newRow("every 10 s, rested 19 s") << 10 << 19 << true;
        QTest::newRow("every 10 s, rested 20 s") << 10 << 20 << false;
        QTest::newRow("every minute, rested 119 s") << 60 << 119 << true;
        QTest::newRow("every minute, rested 120 s") << 60 << 120 << false;
        QTest::newRow("every 10 min, rested 179 s") << 600 << 179 << true;
        QTest::newRow("every 10 min, rested 180 s") << 600 << 180 << false;
    }
    void aTileDrawnAtLongerIntervalsWaitsTwiceAsLong()
    {
        using namespace std::chrono_literals;
        QFETCH(int, intervalS);
        QFETCH(int, restedS);
        QFETCH(bool, kept);
        const desktop::Rendering rendering(
            desktop::art::render("background", desktop::Placement::of(QRect(0, 0, 507, 477), 1)));
        QImage screen(rendering.size(), QImage::Format_RGB32);
        QPainter painter(&screen);
        const int tile = desktop::Rendering::tileSize;
        const QRect readout(tile + 2, tile + 2, 8, 8);
        const std::chrono::steady_clock::time_point start
            = std::chrono::steady_clock::time_point {} + 1h;
        const std::chrono::seconds interval(intervalS);
        // Kept from its second draw; the third is drawn while it is kept,
        // and whole draws in between count as draws too.
        rendering.draw(painter, readout, start);
        rendering.draw(painter, readout, start + interval);
        rendering.draw(painter, screen.rect(), start + interval + interval / 2);
        const auto last = start + 2 * interval;
        rendering.draw(painter, readout, last);
        QCOMPARE(rendering.tilesKeptUnpacked(), 1);
        rendering.letGoOfRestedTiles(last + std::chrono::seconds(restedS), 5s);
        QCOMPARE(rendering.tilesKeptUnpacked(), kept ? 1 : 0);
    }

    void aPackedRenderingDrawsThePixelsItWasMadeFrom_data()
    {
        QTest::addColumn<QRect>("part");
        const int tile = desktop::Rendering::tileSize;
        QTest::newRow("all of it") << QRect(0, 0, 2000, 2000);
        QTest::newRow("across four tiles") << QRect(tile - 3, tile - 5, 9, 11);
        QTest::newRow("the ragged last tile") << QRect(700, 680, 100, 100);
        QTest::newRow("one pixel") << QRect(2 * tile, tile + 1, 1, 1);
        // Partly over the tiles the small parts above left unpacked.
        QTest::newRow("a wide band from the side") << QRect(5, tile - 8, 400, 20);
        QTest::newRow("outside") << QRect(-50, -50, 40, 40);
    }
    void aPackedRenderingDrawsThePixelsItWasMadeFrom()
    {
        QFETCH(QRect, part);
        // The room at a fractional ratio: its size is no multiple of a tile.
        static const QImage original = desktop::art::render(
            "background", desktop::Placement::of(QRect(0, 0, 507, 477), 1.5));
        static const desktop::Rendering rendering(original);
        QVERIFY(rendering.isPacked());
        QCOMPARE(rendering.size(), original.size());

        QImage drawn(original.size(), original.format());
        drawn.fill(Qt::magenta);
        QPainter painter(&drawn);
        rendering.draw(painter, part);
        painter.end();
        const QRect inside = part & original.rect();
        const QRgb magenta = QColor(Qt::magenta).rgb();
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb expected = inside.contains(x, y) ? original.pixel(x, y) : magenta;
                if (drawn.pixel(x, y) != expected)
                    QFAIL(qPrintable(QString("at %1,%2").arg(x).arg(y)));
            }
        QCOMPARE(rendering.image(), original);
    }

    // Two frames that take each other's place differ in a rectangle: its
    // first and last lines and columns are where pixels differ.
    void twoRenderingsDifferWithinTheRectangleOfTheirDifferentPixels_data()
    {
        QTest::addColumn<QList<QPoint>>("changed");
        QTest::addColumn<QRect>("difference");
        QTest::newRow("none") << QList<QPoint> {} << QRect();
        QTest::newRow("the first pixel") << QList<QPoint> { { 0, 0 } } << QRect(0, 0, 1, 1);
        QTest::newRow("the last pixel") << QList<QPoint> { { 39, 29 } } << QRect(39, 29, 1, 1);
        QTest::newRow("two corners")
            << QList<QPoint> { { 39, 0 }, { 0, 29 } } << QRect(0, 0, 40, 30);
        QTest::newRow("inside, the left end on a later line")
            << QList<QPoint> { { 20, 5 }, { 30, 6 }, { 7, 12 } } << QRect(7, 5, 24, 8);
    }
    void twoRenderingsDifferWithinTheRectangleOfTheirDifferentPixels()
    {
        QFETCH(QList<QPoint>, changed);
        QFETCH(QRect, difference);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGray);
        const desktop::Rendering before(image);
        for (const QPoint &at : changed)
            image.setPixel(at, qRgb(200, 100, 0));
        const desktop::Rendering after(image);
        QCOMPARE(before.differenceFrom(after), std::optional<QRect>(difference));
        QCOMPARE(after.differenceFrom(before), std::optional<QRect>(difference));
    }

    // The room is packed, and another size is another picture: neither is
    // compared.
    void renderingsThatCannotBeComparedCheaplyAreNot()
    {
        const desktop::Rendering room(
            desktop::art::render("background", desktop::Placement::of(QRect(0, 0, 507, 477), 1)));
        QVERIFY(room.isPacked());
        QCOMPARE(room.differenceFrom(room), std::nullopt);
        const desktop::Rendering small(QImage(40, 30, QImage::Format_RGB32));
        const desktop::Rendering wide(QImage(41, 30, QImage::Format_RGB32));
        QCOMPARE(small.differenceFrom(wide), std::nullopt);
    }

    void aSavedRenderingReadsBackAsItWas_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("the room, packed") << "background" << QRect(0, 0, 507, 477) << 1.5;
        QTest::newRow("an icon, with alpha") << "imgFlasche" << QRect(0, 0, 56, 51) << 2.0;
    }
    void aSavedRenderingReadsBackAsItWas()
    {
        QFETCH(QString, name);
        QFETCH(QRect, box);
        QFETCH(qreal, ratio);
        const desktop::Rendering rendering(
            desktop::art::render(name, desktop::Placement::of(box, ratio)));
        const auto back = desktop::Rendering::fromSaved(rendering.saved());
        QVERIFY(back);
        QCOMPARE(back->isPacked(), rendering.isPacked());
        QCOMPARE(back->image(), rendering.image());
    }

    void damagedOrForeignBytesReadAsNoRendering_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray saved
            = desktop::Rendering(desktop::art::render("imgFlasche", room)).saved();
        QByteArray flipped = saved;
        flipped[saved.size() / 2] = char(flipped[saved.size() / 2] ^ 1);
        QByteArray otherMark = saved;
        otherMark[7] = '2';
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("cut short") << saved.left(saved.size() - 100);
        QTest::newRow("one bit changed") << flipped;
        QTest::newRow("another mark") << otherMark;
        // Check sums that fit, around headers that do not.
        QTest::newRow("a format of its own") << withNumber(saved, 8, QImage::Format_Mono);
        QTest::newRow("no width") << withNumber(saved, 12, 0);
        QTest::newRow("a huge height") << withNumber(saved, 16, 1u << 30);
        QTest::newRow("a tile too many") << withNumber(saved, 20, 1000);
        QTest::newRow("a tile ending past the bytes") << withNumber(saved, 24, 1u << 20);
        // Packed tiles are checked when read, not only once drawn: a hole
        // would otherwise show at every later start.
        const QByteArray packed
            = desktop::Rendering(desktop::art::render("background", room)).saved();
        QTest::newRow("a tile that does not unpack") << withByteChanged(packed, packed.size() - 9);
    }
    void damagedOrForeignBytesReadAsNoRendering()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!desktop::Rendering::fromSaved(bytes));
        // The forged check sums fit: a header forged unchanged reads.
        const desktop::Rendering icon(desktop::art::render("imgFlasche", room));
        QVERIFY(desktop::Rendering::fromSaved(
            withNumber(icon.saved(), 12, quint32(icon.size().width()))));
    }

    // The next start reads what this one saved, and renders a file that is
    // damaged anew, over it.
    void aRenderingKeptOnDiskServesTheNextStart()
    {
        const QTemporaryDir cache;
        const auto [rendered, file] = keepRoomIn(cache.path());
        QVERIFY(!file.isEmpty());
        std::optional<desktop::PictureStore> store;

        // A stand-in under the same name shows that the file is read.
        QImage standIn(rendered.size(), rendered.format());
        standIn.fill(Qt::darkCyan);
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(desktop::Rendering(standIn).saved());
        out.close();
        store.emplace();
        store->keepOnDisk(cache.path());
        QCOMPARE(store->picture("background", room)->image(), standIn);

        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("not a rendering");
        out.close();
        store.emplace();
        store->keepOnDisk(cache.path());
        QCOMPARE(store->picture("background", room)->image(), rendered);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QVERIFY(desktop::Rendering::fromSaved(out.readAll()));
        store.reset();
    }

    // The renderings made at build time come first and are only read: the
    // player's cache gets nothing of what they hold, and a picture they
    // lack, or hold damaged, is rendered and kept there as ever.
    void theRenderingsMadeAtBuildComeFirstAndAreOnlyRead_data()
    {
        QTest::addColumn<QString>("built");
        QTest::newRow("made at build") << "made";
        QTest::newRow("not made") << "none";
        QTest::newRow("damaged") << "damaged";
    }
    void theRenderingsMadeAtBuildComeFirstAndAreOnlyRead()
    {
        QFETCH(QString, built);
        const QTemporaryDir atBuild, cache;
        // The build renders them as the game would, here a stand-in under
        // the same name, to show whose pixels are drawn.
        const auto [rendered, file] = keepRoomIn(atBuild.path());
        QVERIFY(!file.isEmpty());
        QImage standIn(rendered.size(), rendered.format());
        standIn.fill(Qt::darkCyan);
        if (built == "made")
            zb::testing::writeBytes(file, desktop::Rendering(standIn).saved());
        else if (built == "damaged")
            zb::testing::writeBytes(file, "not a rendering");
        else
            QVERIFY(QFile::remove(file));
        const QByteArray before = zb::testing::bytesOf(file);

        std::optional<desktop::PictureStore> store;
        store.emplace();
        store->readMadeAtBuild(atBuild.path());
        store->keepOnDisk(cache.path());
        QCOMPARE(store->picture("background", room)->image(), built == "made" ? standIn : rendered);
        store.reset();
        QCOMPARE(onlyFileIn(cache.path()).isEmpty(), built == "made");
        QCOMPARE(zb::testing::bytesOf(file), before);
    }

    // Whatever stands in the place of a kept rendering, the picture is the
    // one asked for: neither a pipe that never ends nor an endless device
    // keeps the game from starting, and a rendering of another size or
    // with a tile that does not unpack is rendered afresh.
    void whatStandsInAKeptRenderingsPlaceIsNeverTrusted_data()
    {
        QTest::addColumn<QString>("standing");
        QTest::newRow("a rendering of another size") << "another size";
        QTest::newRow("a tile that does not unpack") << "broken tile";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a file larger than any rendering") << "huge";
#ifdef Q_OS_UNIX
        QTest::newRow("a named pipe") << "pipe";
        QTest::newRow("a link to an endless device") << "device";
        QTest::newRow("a link to a rendering") << "link";
#endif
    }
    void whatStandsInAKeptRenderingsPlaceIsNeverTrusted()
    {
        QFETCH(QString, standing);
        const QTemporaryDir cache;
        const auto [rendered, file] = keepRoomIn(cache.path());
        QVERIFY(!file.isEmpty());
        std::optional<desktop::PictureStore> store;
        const QByteArray saved = [&] {
            QFile in(file);
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        }();
        QVERIFY(QFile::remove(file));

        QImage wider(rendered.width() + 1, rendered.height(), rendered.format());
        wider.fill(Qt::darkCyan);
        QFile out(file);
        if (standing == "folder") {
            QVERIFY(QDir().mkpath(file));
        } else if (standing == "huge") {
            QVERIFY(out.open(QIODevice::WriteOnly));
            QVERIFY(out.resize(65 * 1024 * 1024));
        } else if (standing == "pipe") {
#ifdef Q_OS_UNIX
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
#endif
        } else if (standing == "device") {
            QVERIFY(QFile::link("/dev/zero", file));
        } else if (standing == "link") {
            // Even a link to the very rendering is no file the game wrote.
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(saved);
            out.close();
            QVERIFY(QFile::rename(file, cache.filePath("elsewhere")));
            QVERIFY(QFile::link(cache.filePath("elsewhere"), file));
        } else {
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(standing == "another size" ? desktop::Rendering(wider).saved()
                                                 : withByteChanged(saved, saved.size() - 9));
        }
        out.close();
        store.emplace();
        store->keepOnDisk(cache.path());
        QCOMPARE(store->picture("background", room)->image(), rendered);
        store.reset();
    }

    // A disk that fills up while a rendering is written keeps no rendering
    // file at all, rather than an empty or a cut one.
    void aFullDiskKeepsNoRenderingFile()
    {
        const QTemporaryDir cache;
        std::optional<desktop::PictureStore> store;
        testing::FolderMount disk(testing::FolderMount::Kind::SmallDisk, cache.path());
        if (!disk.mounted())
            QSKIP("A small disk of its own needs root and Linux.");
        store.emplace();
        store->keepOnDisk(cache.path());
        // The room at twice the density packs to more than the disk holds.
        const auto large = desktop::Placement::of(QRect(0, 0, 507, 477), 2);
        QVERIFY(store->picture("background", large));
        store.reset();
        QCOMPARE(filesIn(cache.path()), QStringList());
    }

    // Renderings of another version of Qt go; nothing else in the folder.
    void theFirstSaveClearsRenderingsOfOtherVersionsOnly()
    {
        const QTemporaryDir cache;
        std::optional<desktop::PictureStore> store;
        const QDir parent(cache.path());
        const QString stale = "0123456789abcdef";
        const QString staleFile = stale + '/' + QString(40, 'a') + ".tiles";
        QVERIFY(parent.mkpath(stale) && parent.mkpath("notes"));
        for (const QString &file :
            { staleFile, stale + "/mine.txt", QString("notes/keep.tiles") }) {
            QFile touch(parent.filePath(file));
            QVERIFY(touch.open(QIODevice::WriteOnly));
        }
#ifdef Q_OS_UNIX
        // Links are never followed: the files they lead to are elsewhere.
        const QTemporaryDir elsewhere;
        const QString lookalike = QString(40, 'b') + ".tiles";
        QFile(elsewhere.filePath(lookalike)).open(QIODevice::WriteOnly);
        QVERIFY(QFile::link(elsewhere.path(), parent.filePath("fedcba9876543210")));
        QVERIFY(
            QFile::link(elsewhere.filePath(lookalike), parent.filePath(stale + '/' + lookalike)));
#endif
        store.emplace();
        store->keepOnDisk(cache.path());
        store->picture("imgFlasche", room);
        store.reset();
        QVERIFY(!parent.exists(staleFile));
        QVERIFY(parent.exists(stale + "/mine.txt"));
        QVERIFY(parent.exists("notes/keep.tiles"));
#ifdef Q_OS_UNIX
        QVERIFY(QFileInfo::exists(elsewhere.filePath(lookalike)));
#endif
    }
};

QTEST_MAIN(TestPictureStore)
#include "tst_picturestore.moc"

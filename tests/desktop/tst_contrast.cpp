// Every text of every window reads against what lies under it, at 4.5:1 or
// more, whatever the desktop's theme: measured on the windows as drawn.
// The suite runs this with the light palette of Qt's own style, and again
// under the themes of GNOME and KDE, dark and of high contrast.
//
// A label is drawn once with its text and once without: the pixels that
// differ are its letters, and what the second drawing shows there is what
// lies under them. The letters' colour is their pixel that stands out most;
// the contrast is taken against the ground pixel under the letters that is
// nearest to it. A widget's text is measured against the colour that fills
// most of the widget.
#include "desktop/app/shell.h"
#include "desktop/app/titlebar.h"
#include "desktop/canvas/gamestyle.h"
#include "desktop/canvas/geometry.h"
#include "desktop/platform/compositorframes.h"
#include "life/game.h"
#include "savedpet.h"
#include "sim/death.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace zb;

namespace {

constexpr double enough = 4.5;

struct Measure {
    double contrast = 0;
    QColor ink;
    QColor ground;
};

// Letters where `with` differs from `without` inside the box.
std::optional<Measure> measureLetters(const QImage &with, const QImage &without, const QRect &box)
{
    QList<QPoint> letters;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                letters << QPoint(x, y);
    if (letters.isEmpty())
        return std::nullopt;
    Measure best;
    for (const QPoint &at : letters) {
        const double standsOut
            = desktop::contrastRatio(with.pixelColor(at), without.pixelColor(at));
        if (standsOut > best.contrast) {
            best.contrast = standsOut;
            best.ink = with.pixelColor(at);
        }
    }
    Measure worst { 1e9, best.ink, {} };
    for (const QPoint &at : letters) {
        const double ratio = desktop::contrastRatio(best.ink, without.pixelColor(at));
        if (ratio < worst.contrast)
            worst = { ratio, best.ink, without.pixelColor(at) };
    }
    return worst;
}

// Text on a face of one colour: the colour that fills most of the rect is
// the face, the pixel that stands out most from it the letters'.
Measure againstFace(const QImage &image, const QRect &rect)
{
    QHash<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb face = 0;
    int most = 0;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
        if (count.value() > most) {
            most = count.value();
            face = count.key();
        }
    }
    Measure measure { 0, {}, QColor(face) };
    for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
        const double ratio = desktop::contrastRatio(QColor(count.key()), measure.ground);
        if (ratio > measure.contrast) {
            measure.contrast = ratio;
            measure.ink = QColor(count.key());
        }
    }
    return measure;
}

// The game with its windows open in the state a row names.
struct Scene {
    explicit Scene(const QString &state)
    {
        if (state == "birth")
            QFile::remove(pet.dir.filePath("drobelk.sav"));
        game.start();
        if (state == "birth")
            return;
        ui::Form1 &form = *game.mainWindow();
        form.Timer3.tick();
        // The help line has a text while the pointer is over the bottle.
        form.mouseMove(form.imgFlasche.box().center());
        if (state == "dead")
            sim::die(form);
        if (state == "dialogs") {
            form.info.click();
            form.Neu.click();
        }
        QCoreApplication::processEvents();
    }

    desktop::Shell shell;
    testing::SavedPet pet;
    life::Game game { shell.windows(), life::SaveFiles(pet.path()) };
};

QString describe(const Measure &measure)
{
    return QString("%1:1, %2 on %3")
        .arg(measure.contrast, 0, 'f', 2)
        .arg(measure.ink.name(), measure.ground.name());
}

} // namespace

class TestContrast : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qInfo("theme's palette: text %s on %s, the game's: %s on %s",
            qPrintable(m_theme.color(QPalette::WindowText).name()),
            qPrintable(m_theme.color(QPalette::Window).name()),
            qPrintable(QApplication::palette().color(QPalette::WindowText).name()),
            qPrintable(QApplication::palette().color(QPalette::Window).name()));
        // A dark theme that did not load would leave nothing to measure.
        if (qEnvironmentVariable("GTK_THEME").endsWith(QLatin1String(":dark"))
            || qEnvironmentVariableIsSet("ZECHBOLD_TEST_SCHEME"))
            QVERIFY2(desktop::isDarkPalette(m_theme), "the dark theme was not loaded");
        // The light look stays, whatever the theme.
        QVERIFY(!desktop::isDarkPalette(QApplication::palette()));
    }

    void theTitleBarTheGameDrawsReads_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("an active window's") << true;
        QTest::newRow("an inactive window's") << false;
    }
    void theTitleBarTheGameDrawsReads()
    {
        QFETCH(bool, active);
        // Where the compositor draws none.
        desktop::assumeCompositorDrawsTitleBars(false);
        Scene scene("dialogs");
        desktop::assumeCompositorDrawsTitleBars(true);
        desktop::WindowFrame *frame = scene.shell.frameOf("Form4");
        desktop::WindowFrame *other = scene.shell.frameOf("Form2");
        QVERIFY(frame && other);
        QVERIFY(QTest::qWaitForWindowExposed(frame) && QTest::qWaitForWindowExposed(other));
        (active ? frame : other)->activateWindow();
        QTRY_COMPARE(frame->isActiveWindow(), active);
        auto *bar = frame->findChild<desktop::TitleBar *>();
        QVERIFY(bar);
        const QImage with = bar->grab().toImage();
        const QString title = frame->windowTitle();
        frame->setWindowTitle(QString());
        const QImage without = bar->grab().toImage();
        frame->setWindowTitle(title);
        const QRect caption(0, 0, bar->closeControl().left(), bar->height());
        const std::optional<Measure> measure = measureLetters(with, without, caption);
        QVERIFY2(measure, "no letters drawn");
        qInfo("%s", qPrintable(describe(*measure)));
        QVERIFY2(measure->contrast >= enough, qPrintable(describe(*measure)));
    }

    void everyLabelReadsAgainstWhatLiesUnderIt_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("windowName");
        QTest::addColumn<QString>("label");
        const auto add = [](const char *state, const char *window, const char *label) {
            QTest::addRow("%s: %s %s", state, window, label) << state << window << label;
        };
        for (const char *label : { "lblName", "lblStunde", "Label2", "lblMinute", "Label4",
                 "lblSekunde", "lblPromille", "lblNikotin", "lblHunger", "lblPromilleSatz",
                 "lblNikotinSatz", "lblHungerSatz", "Label1", "Label5", "Label6", "lblHilfe" })
            add("living", "Form1", label);
        add("dead", "Form1", "Label8");
        for (const char *label : { "Label1", "Label2", "Label3", "Label4" })
            add("dialogs", "Form2", label);
        add("dialogs", "Form4", "Label1");
        for (const char *label :
            { "Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7", "Label8" })
            add("birth", "Form3", label);
    }
    void everyLabelReadsAgainstWhatLiesUnderIt()
    {
        QFETCH(QString, state);
        QFETCH(QString, windowName);
        QFETCH(QString, label);
        Scene scene(state);
        desktop::WindowFrame *frame = scene.shell.frameOf(windowName);
        QVERIFY(frame);
        ui::Element *element = scene.shell.windows().find(windowName)->find(label);
        QVERIFY(element && element->isVisible());
        const ui::Label::Look &look = ui::as<ui::Label>(element)->look();
        desktop::FormCanvas &canvas = frame->canvas();
        const QImage with = canvas.grab().toImage();
        QRect box = desktop::toPixels(ui::absoluteBox(*element)).intersected(with.rect());
        // The sunken frame is no text.
        if (look.border)
            box.adjust(2, 2, -2, -2);
        if (!look.transparent) {
            const Measure measure = againstFace(with, box);
            qInfo("%s", qPrintable(describe(measure)));
            QVERIFY2(measure.contrast >= enough, qPrintable(describe(measure)));
            return;
        }
        element->hide();
        const QImage without = canvas.grab().toImage();
        element->show();
        const std::optional<Measure> measure = measureLetters(with, without, with.rect());
        QVERIFY2(measure, "no letters drawn");
        qInfo("%s", qPrintable(describe(*measure)));
        QVERIFY2(measure->contrast >= enough, qPrintable(describe(*measure)));
    }

    void everyWidgetsTextReadsOnItsFace_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("windowName");
        QTest::addColumn<QString>("widget");
        QTest::newRow("the menu bar") << "living"
                                      << "Form1"
                                      << "menuBar";
        QTest::newRow("Neustart") << "dead"
                                  << "Form1"
                                  << "cmdNeustart";
        QTest::newRow("Info's OK") << "dialogs"
                                   << "Form2"
                                   << "Command1";
        QTest::newRow("the restart question's OK") << "dialogs"
                                                   << "Form4"
                                                   << "Command1";
        QTest::newRow("the name box") << "birth"
                                      << "Form3"
                                      << "txtName";
        QTest::newRow("Geburt eintragen") << "birth"
                                          << "Form3"
                                          << "cmdEintragen";
    }
    void everyWidgetsTextReadsOnItsFace()
    {
        QFETCH(QString, state);
        QFETCH(QString, windowName);
        QFETCH(QString, widget);
        Scene scene(state);
        desktop::WindowFrame *frame = scene.shell.frameOf(windowName);
        QVERIFY(frame);
        QWidget *shown = widget == "menuBar" ? frame->findChild<QMenuBar *>()
                                             : frame->findChild<QWidget *>(widget);
        QVERIFY(shown && shown->isVisible());
        // The name box's text unselected, as it reads once typing begins.
        if (auto *edit = qobject_cast<QLineEdit *>(shown))
            edit->deselect();
        const QImage image = shown->grab().toImage();
        const Measure measure = againstFace(image, image.rect());
        qInfo("%s", qPrintable(describe(measure)));
        QVERIFY2(measure.contrast >= enough, qPrintable(describe(measure)));
    }

public:
    QPalette m_theme = QApplication::palette();
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // A KDE Plasma session hands Qt programs the colours of its scheme;
    // Breeze Dark's are these.
    if (qEnvironmentVariable("ZECHBOLD_TEST_SCHEME") == QLatin1String("BreezeDark")) {
        QPalette breezeDark(QColor(0xfc, 0xfc, 0xfc), QColor(0x31, 0x36, 0x3b));
        breezeDark.setColor(QPalette::Window, QColor(0x2a, 0x2e, 0x32));
        breezeDark.setColor(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
        breezeDark.setColor(QPalette::Base, QColor(0x1b, 0x1e, 0x20));
        breezeDark.setColor(QPalette::Text, QColor(0xfc, 0xfc, 0xfc));
        breezeDark.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
        QApplication::setPalette(breezeDark);
    }
    TestContrast test;
    desktop::installGameStyle();
    desktop::installFontSubstitutions();
    return QTest::qExec(&test, argc, argv);
}

#include "tst_contrast.moc"

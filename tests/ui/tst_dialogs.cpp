// The element tables of the three dialogs, and the Info dialog's own
// handlers: the hidden corner and its message.
#include "recordingview.h"
#include "ui/form2.h"
#include "ui/form3.h"
#include "ui/form4.h"
#include "virtualwindows.h"

#include <QTest>

using namespace zb;
using zb::testing::RecordingView;
using zb::testing::VirtualLoop;
using zb::testing::VirtualWindows;

Q_DECLARE_METATYPE(ui::FontSpec)

namespace {

// The Info dialog on a window set of its own.
struct InfoDialog : VirtualWindows {
    InfoDialog() { windows.setView(&view); }
    ui::Form2 *open() { return &ui::showInfoDialog(windows); }
    ui::Form2 *dialog() const { return windows.get<ui::Form2>(); }
    // Clicks and double-clicks at a place of the open dialog.
    void doubleClickAt(QPoint twips) { VirtualWindows::doubleClickAt(*dialog(), twips); }
    void clickAt(QPoint twips) { VirtualWindows::clickAt(*dialog(), twips); }
    // The bottom-left corner where the hidden spot lies.
    static QPoint corner() { return { 180, 3200 }; }

    RecordingView view;
};

ui::FontSpec font(double points, bool bold, bool italic = false, bool underline = false,
    QString family = QStringLiteral("MS Sans Serif"))
{
    return { family, points, bold, italic, underline };
}

std::unique_ptr<ui::Window> create(const QString &name, ui::WindowSet &windows)
{
    if (name == "Form2")
        return std::make_unique<ui::Form2>(windows);
    if (name == "Form3")
        return std::make_unique<ui::Form3>();
    return std::make_unique<ui::Form4>();
}

QStringList names(const std::vector<ui::Element *> &elements)
{
    QStringList list;
    for (const ui::Element *element : elements)
        list << element->name();
    return list;
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void eachDialogHasItsCaptionSizeFrameAndFocusOrder_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<bool>("resizable");
        QTest::addColumn<QStringList>("stacking");
        QTest::addColumn<QStringList>("tabOrder");
        QTest::newRow("Info") << "Form2"
                              << "Info" << QSize(4680, 3390) << true
                              << QStringList { "Command1", "Picture1", "Image1", "Label4", "Label3",
                                     "Label2", "Image2", "Label1" }
                              << QStringList { "Picture1", "Command1" };
        QTest::newRow("birth certificate")
            << "Form3"
            << "Geburtsurkunde" << QSize(4065, 4335) << false
            << QStringList { "Command1", "cmdEintragen", "txtName", "Label8", "Label7", "Label6",
                   "Label5", "Label4", "Label3", "Label2", "Label1" }
            << QStringList { "txtName", "cmdEintragen", "Command1" };
        QTest::newRow("restart confirmation") << "Form4"
                                              << "Neu starten ?" << QSize(5340, 2220) << false
                                              << QStringList { "Label1", "Command1", "Command2" }
                                              << QStringList { "Command1", "Command2" };
    }
    void eachDialogHasItsCaptionSizeFrameAndFocusOrder()
    {
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QSize, client);
        QFETCH(bool, resizable);
        QFETCH(QStringList, stacking);
        QFETCH(QStringList, tabOrder);
        VirtualLoop loop;
        ui::WindowSet windows(loop);
        const auto dialog = create(window, windows);
        QCOMPARE(dialog->name(), window);
        QCOMPARE(dialog->caption(), caption);
        QCOMPARE(dialog->clientSize(), client);
        QCOMPARE(dialog->frame().resizable, resizable);
        // Tool windows: not in the task bar, and without an icon.
        QVERIFY(!dialog->frame().inTaskBar);
        QVERIFY(!dialog->frame().hasIcon);
        QVERIFY(dialog->menuBar().empty());
        QVERIFY(dialog->timers().empty());
        QCOMPARE(names(dialog->elements()), stacking);
        QCOMPARE(names(dialog->tabOrder()), tabOrder);
    }

    void eachElementStandsAsDesigned_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("text");
        QTest::addColumn<ui::FontSpec>("font");
        QTest::addColumn<int>("foreColor"); // -1: the system's
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<int>("align");
        QTest::addColumn<QString>("parent");
        const int left = int(ui::Align::Left), centre = int(ui::Align::Center);
        const ui::FontSpec standard = font(8.25, false);
        const ui::FontSpec bold = font(8.25, true);
        // The birth certificate.
        QTest::newRow("Form3 Label1")
            << "Form3"
            << "Label1" << QRect(120, 240, 5295, 495) << true << "Geburtsurkunde"
            << font(18, false, true, true) << -1 << false << left << "";
        QTest::newRow("Form3 Label2") << "Form3"
                                      << "Label2" << QRect(120, 960, 4695, 255) << true
                                      << "Herzlichen Glückwunsch ! Dein Zechbold kam" << standard
                                      << -1 << false << left << "";
        QTest::newRow("Form3 Label3") << "Form3"
                                      << "Label3" << QRect(120, 1320, 375, 255) << true
                                      << "am:" << standard << -1 << false << left << "";
        QTest::newRow("Form3 Label4") << "Form3"
                                      << "Label4" << QRect(480, 1320, 855, 255) << true
                                      << "20.20.20" << bold << -1 << false << left << "";
        QTest::newRow("Form3 Label5") << "Form3"
                                      << "Label5" << QRect(1440, 1320, 375, 255) << true
                                      << "um:" << standard << -1 << false << left << "";
        QTest::newRow("Form3 Label6") << "Form3"
                                      << "Label6" << QRect(1800, 1320, 1215, 255) << true
                                      << "20:20:20" << bold << -1 << false << left << "";
        QTest::newRow("Form3 Label7") << "Form3"
                                      << "Label7" << QRect(2760, 1320, 1335, 255) << true
                                      << "zur Welt." << standard << -1 << false << left << "";
        QTest::newRow("Form3 Label8")
            << "Form3"
            << "Label8" << QRect(120, 1920, 3495, 375) << true
            << "Gib deinem Zechbold einen Namen:" << bold << -1 << false << left << "";
        QTest::newRow("Form3 txtName")
            << "Form3"
            << "txtName" << QRect(120, 2400, 3615, 375) << true << "< Name >" << font(9.75, true)
            << 0xA00000 << false << centre << "";
        QTest::newRow("Form3 cmdEintragen")
            << "Form3"
            << "cmdEintragen" << QRect(120, 2880, 1815, 1215) << true << "Geburt eintragen"
            << standard << -1 << false << left << "";
        QTest::newRow("Form3 Command1") << "Form3"
                                        << "Command1" << QRect(1920, 2880, 1815, 1215) << true
                                        << "Abbrechen" << standard << -1 << false << left << "";
        // The restart confirmation.
        QTest::newRow("Form4 Label1")
            << "Form4"
            << "Label1" << QRect(480, 720, 4455, 375) << true << "Zechbold wirklich neu starten ?"
            << bold << -1 << false << centre << "";
        QTest::newRow("Form4 Command1") << "Form4"
                                        << "Command1" << QRect(840, 1320, 1935, 375) << true << "OK"
                                        << standard << -1 << false << left << "";
        QTest::newRow("Form4 Command2") << "Form4"
                                        << "Command2" << QRect(2760, 1320, 1935, 375) << true
                                        << "Abbrechen" << standard << -1 << false << left << "";
        // The Info dialog.
        const ui::FontSpec onPanel = font(12, true);
        QTest::newRow("Form2 Command1") << "Form2"
                                        << "Command1" << QRect(1920, 2880, 1455, 375) << true
                                        << "OK" << standard << -1 << false << left << "";
        QTest::newRow("Form2 Label4")
            << "Form2"
            << "Label4" << QRect(120, 1560, 3135, 255) << true << "Version 1.01" << onPanel
            << 0xFFFFFF << true << left << "Picture1";
        QTest::newRow("Form2 Label3")
            << "Form2"
            << "Label3" << QRect(120, 960, 2175, 255) << true << "Zechbold " << onPanel << 0xFFFFFF
            << true << left << "Picture1";
        QTest::newRow("Form2 Label2")
            << "Form2"
            << "Label2" << QRect(120, 360, 3135, 495) << true << "Brezelwerk-Software" << onPanel
            << 0xFFFFFF << true << left << "Picture1";
        QTest::newRow("Form2 Label1")
            << "Form2"
            << "Label1" << QRect(240, 600, 495, 1215) << true << "?"
            << font(48, true, false, false, "Trebuchet MS") << 0x000080 << false << left << "";
    }
    void eachElementStandsAsDesigned()
    {
        QFETCH(QString, window);
        QFETCH(QString, element);
        QFETCH(QRect, box);
        QFETCH(bool, visible);
        QFETCH(QString, text);
        QFETCH(ui::FontSpec, font);
        QFETCH(int, foreColor);
        QFETCH(bool, transparent);
        QFETCH(int, align);
        QFETCH(QString, parent);
        VirtualLoop loop;
        ui::WindowSet windows(loop);
        const auto dialog = create(window, windows);
        const ui::Element *found = dialog->find(element);
        QVERIFY(found);
        QCOMPARE(found->box(), box);
        QCOMPARE(found->isVisible(), visible);
        QCOMPARE(found->parent() ? found->parent()->name() : QString(), parent);
        const std::optional<ui::Rgb> colour
            = foreColor < 0 ? std::nullopt : std::optional<ui::Rgb>(ui::Rgb(foreColor));
        if (const auto *label = ui::as<ui::Label>(found)) {
            QCOMPARE(label->text(), text);
            QCOMPARE(label->look().font, font);
            QCOMPARE(label->look().foreColor, colour);
            QCOMPARE(label->look().backColor, std::optional<ui::Rgb>());
            QCOMPARE(label->look().transparent, transparent);
            QCOMPARE(int(label->look().align), align);
            QVERIFY(!label->look().border);
            QVERIFY(!label->look().autoSize);
        } else if (const auto *button = ui::as<ui::Button>(found)) {
            QCOMPARE(button->caption(), text);
            QCOMPARE(button->font(), font);
        } else if (const auto *textBox = ui::as<ui::TextBox>(found)) {
            QCOMPARE(textBox->text(), text);
            QCOMPARE(textBox->font(), font);
            QCOMPARE(textBox->foreColor(), colour);
            QCOMPARE(int(textBox->align()), align);
        } else {
            QFAIL("unexpected kind of element");
        }
    }

    // The box of the time reaches under "zur Welt.", which must stay
    // readable.
    void zurWeltLiesInFrontOfTheTimesBox()
    {
        const ui::Form3 dialog;
        QVERIFY(dialog.Label6.box().intersects(dialog.Label7.box()));
        QCOMPARE(dialog.hitTest(QPoint(2800, 1400)), &dialog.Label7);
    }

    // The name box takes a name up to its length limit, whoever writes it,
    // and cuts off the rest, as the desktop's line edit does with typing.
    void theNameBoxCutsANameAtItsLengthLimit()
    {
        ui::Form3 dialog;
        const int limit = dialog.txtName.maxLength();
        QCOMPARE(limit, ui::Form3::nameLength);
        const QString name = QString(limit - 1, u'x') + "yz";
        dialog.txtName.setText(name);
        QCOMPARE(dialog.txtName.text(), name.left(limit));
        dialog.txtName.setText("Rex");
        QCOMPARE(dialog.txtName.text(), QString("Rex"));
    }

    void theInfoPanelIsDarkGreenAndHoldsTheIconAndTheWords()
    {
        InfoDialog info;
        ui::Form2 &dialog = *info.open();
        QCOMPARE(dialog.Picture1.box(), QRect(960, 480, 3615, 2175));
        QCOMPARE(dialog.Picture1.backColor(), ui::Rgb(0x004000));
        QCOMPARE(dialog.Image1.box(), QRect(2520, 1200, 480, 480));
        QCOMPARE(dialog.Image1.picture(), QString("icon"));
        QCOMPARE(dialog.Image1.parent(), &dialog.Picture1);
        // The hidden corner has no picture and is not shown at first.
        QCOMPARE(dialog.Image2.box(), QRect(0, 3000, 375, 375));
        QVERIFY(dialog.Image2.picture().isEmpty());
        QVERIFY(!dialog.Image2.isVisible());
        QCOMPARE(dialog.Image2.parent(), nullptr);
    }

    // Places inside the panel count from its inner area, and the hit test
    // finds the panel's children only there; over the border it is the
    // panel itself.
    void thePointerFindsThePanelsChildrenInsideThePanel_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("found");
        const QPoint inner(960 + 30, 480 + 30);
        QTest::newRow("the icon") << inner + QPoint(2520 + 240, 1200 + 240) << "Image1";
        QTest::newRow("the icon lies over the version where they overlap")
            << inner + QPoint(2600, 1600) << "Image1";
        QTest::newRow("the version") << inner + QPoint(200, 1600) << "Label4";
        QTest::newRow("the maker") << inner + QPoint(200, 400) << "Label2";
        QTest::newRow("bare panel") << inner + QPoint(3400, 2000) << "Picture1";
        QTest::newRow("the panel's border") << QPoint(965, 485) << "Picture1";
        QTest::newRow("the question mark") << QPoint(300, 700) << "Label1";
        QTest::newRow("OK") << QPoint(2000, 2900) << "Command1";
        QTest::newRow("the disarmed corner is bare surface") << QPoint(180, 3200) << "";
    }
    void thePointerFindsThePanelsChildrenInsideThePanel()
    {
        QFETCH(QPoint, at);
        QFETCH(QString, found);
        InfoDialog info;
        const ui::Element *hit = info.open()->hitTest(at);
        QCOMPARE(hit ? hit->name() : QString(), found);
    }

    void theHiddenMessageAppearsOncePerArming_data()
    {
        QTest::addColumn<QStringList>("gestures");
        QTest::addColumn<int>("messages");
        QTest::addColumn<bool>("armedAfterwards");
        QTest::newRow("corner on a fresh dialog") << QStringList { "corner" } << 0 << false;
        QTest::newRow("icon, corner") << QStringList { "icon", "corner" } << 1 << false;
        QTest::newRow("icon twice, corner")
            << QStringList { "icon", "icon", "corner" } << 1 << false;
        QTest::newRow("the corner is disarmed after the message")
            << QStringList { "icon", "corner", "corner" } << 1 << false;
        QTest::newRow("armed again, shown again")
            << QStringList { "icon", "corner", "icon", "corner" } << 2 << false;
        QTest::newRow("arming alone shows nothing") << QStringList { "icon" } << 0 << true;
        QTest::newRow("single clicks do nothing")
            << QStringList { "click icon", "click corner" } << 0 << false;
        QTest::newRow("a single click on the armed corner does nothing")
            << QStringList { "icon", "click corner" } << 0 << true;
        QTest::newRow("double-clicks elsewhere do nothing")
            << QStringList { "icon", "question mark", "panel" } << 0 << true;
    }
    void theHiddenMessageAppearsOncePerArming()
    {
        QFETCH(QStringList, gestures);
        QFETCH(int, messages);
        QFETCH(bool, armedAfterwards);
        InfoDialog info;
        ui::Form2 &dialog = *info.open();
        for (const QString &gesture : gestures) {
            if (gesture == "icon")
                info.doubleClickOnPlaceOf(dialog.Image1);
            else if (gesture == "corner")
                info.doubleClickAt(InfoDialog::corner());
            else if (gesture == "click icon")
                info.clickAt(InfoDialog::centreOf(dialog.Image1));
            else if (gesture == "click corner")
                info.clickAt(InfoDialog::corner());
            else if (gesture == "question mark")
                info.doubleClickOnPlaceOf(dialog.Label1);
            else if (gesture == "panel")
                info.doubleClickAt(QPoint(4400, 2500));
        }
        QCOMPARE(int(info.view.messages.size()), messages);
        QCOMPARE(dialog.Image2.isVisible(), armedAfterwards);
        for (const ui::Message &message : info.view.messages) {
            QCOMPARE(message.text,
                QString("Diese Software wurde von Tappich entwickelt. Wenn du's nicht "
                        "glaubst, dann frag ihn doch, du Arschloch"));
            QCOMPARE(message.caption, QString("Zechbold"));
            QVERIFY(message.icon == ui::Message::Icon::None);
        }
        QVERIFY(info.windows.find("Form2"));
    }

    // The corner is disarmed only once the player has closed the box.
    void theCornerStaysArmedWhileTheBoxWaits()
    {
        InfoDialog info;
        ui::Form2 &dialog = *info.open();
        bool armedWhileShowing = false;
        info.view.whileMessageShows = [&] { armedWhileShowing = dialog.Image2.isVisible(); };
        info.doubleClickOnPlaceOf(dialog.Image1);
        info.doubleClickAt(InfoDialog::corner());
        QVERIFY(armedWhileShowing);
        QVERIFY(!dialog.Image2.isVisible());
    }

    void infoAgainBringsTheSameDialogToTheFrontAsItWas()
    {
        InfoDialog info;
        ui::Form2 *first = info.open();
        info.doubleClickOnPlaceOf(first->Image1);
        QCOMPARE(info.open(), first);
        QVERIFY(first->Image2.isVisible());
        QCOMPARE(info.view.logged("opened"), QStringList { "Form2" });
        QCOMPARE(info.view.logged("raised"), QStringList { "Form2" });
        QCOMPARE(int(info.windows.windows().size()), 1);
        info.doubleClickAt(InfoDialog::corner());
        QCOMPARE(int(info.view.messages.size()), 1);
    }

    void okDiscardsTheDialogAndTheNextOneIsDisarmed()
    {
        InfoDialog info;
        ui::Form2 *first = info.open();
        info.doubleClickOnPlaceOf(first->Image1);
        info.loop.deliver([&] { first->Command1.onClick(); });
        QCOMPARE(info.dialog(), nullptr);
        QCOMPARE(info.view.logged("closed"), QStringList { "Form2" });
        ui::Form2 *second = info.open();
        QVERIFY(second->isShown());
        QVERIFY(!second->Image2.isVisible());
        info.doubleClickAt(InfoDialog::corner());
        QVERIFY(info.view.messages.empty());
    }
};

QTEST_GUILESS_MAIN(TestDialogs)
#include "tst_dialogs.moc"

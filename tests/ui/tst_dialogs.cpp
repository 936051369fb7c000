// The dialogs' rules: which element the pointer finds, the name box's
// limit, and the Info dialog's own handlers, the hidden corner and its
// message. How the dialogs look is tst_dialogwindows' to check, on screen.
#include "recordingview.h"
#include "ui/form2.h"
#include "ui/form3.h"
#include "virtualwindows.h"

#include <QTest>

using namespace zb;
using zb::testing::RecordingView;
using zb::testing::VirtualWindows;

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

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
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

// Which window system the game talks on each desktop: the one that shows it
// sharp and framed as its windows ask.
#include "desktop/platform/platform.h"

#include <QTest>

using zb::desktop::Session;

namespace {

// GNOME's answer to GetCurrentState as gdbus prints it, with one logical
// monitor at the given scale and the given layout (1 logical, 2 physical).
QString mutterState(const QString &scales, int layout)
{
    QString monitors;
    int x = 0;
    // One entry per space-separated scale: "1.0 1.25" gives a monitor at x 0 with scale 1.0 marked
    // true and one at x 1024 with scale 1.25 marked false.
    for (const QString &scale : scales.split(' ')) {
        if (!monitors.isEmpty())
            monitors += ", ";
        monitors += QString("(%1, 0, %2, uint32 0, %3, [('Meta-0', 'MetaVendor', "
                            "'MetaVirtualMonitor', '0x00')], @a{sv} {})")
                        .arg(x)
                        .arg(scale, x == 0 ? "true" : "false");
        x += 1024;
    }
    // The mode's own 2.0 and its list of scales are the same in every answer, so a parser that
    // took them for the scale in use would fail the row with the logical layout at 1.
    return QString("(uint32 2, [(('Meta-0', 'MetaVendor', 'MetaVirtualMonitor', '0x00'), "
                   "[('2048x1536@60.000', 2048, 1536, 60.0, 2.0, [1.0, 1.25, 1.5, 2.0], "
                   "{'is-current': <true>})], {'is-builtin': <false>})], [%1], "
                   "{'layout-mode': <uint32 %2>, 'supports-changing-layout-mode': <true>})")
        .arg(monitors)
        .arg(layout);
}

} // namespace

// Covers the choice in two halves that meet in one bool: the first test hands platformsFor a
// scripted answer to whether Mutter scales X11 windows, the second checks how mutterScalesX11
// derives that answer from the printed state. Neither needs a running desktop.
class TestWindowSystem : public QObject {
    Q_OBJECT
private slots:
    void eachDesktopGetsThePlatformThatShowsItSharp_data()
    {
        QTest::addColumn<bool>("x11");
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<bool>("sway");
        QTest::addColumn<bool>("mutterScales");
        // Platform names in order of preference, separated by semicolons; empty when there is no
        // display to use.
        QTest::addColumn<QByteArray>("platforms");
        QTest::addColumn<bool>("mutterAsked");
        QTest::newRow("no display")
            << false << false << "" << false << false << QByteArray() << false;
        QTest::newRow("an X11 session")
            << true << false << "XFCE" << false << false << QByteArray("xcb") << false;
        QTest::newRow("GNOME on X11")
            << true << false << "GNOME" << false << false << QByteArray("xcb") << false;
        // With only one window system present there is nothing to choose, so even GNOME is not
        // asked.
        QTest::newRow("Wayland without XWayland")
            << false << true << "GNOME" << false << false << QByteArray("wayland") << false;
        QTest::newRow("GNOME at a whole scale")
            << true << true << "GNOME" << false << false << QByteArray("xcb;wayland") << true;
        // Differs from the row above only in Mutter's answer, which swaps the order of the two
        // platforms.
        QTest::newRow("GNOME at a fractional scale")
            << true << true << "GNOME" << false << true << QByteArray("wayland;xcb") << true;
        // The desktop name can be a colon-separated list; GNOME as one of its entries is enough.
        QTest::newRow("Ubuntu's GNOME") << true << true << "ubuntu:GNOME" << false << false
                                        << QByteArray("xcb;wayland") << true;
        QTest::newRow("KDE Plasma")
            << true << true << "KDE" << false << false << QByteArray("wayland;xcb") << false;
        // Here the desktop name is empty and only the sway flag identifies the session.
        QTest::newRow("sway, naming no desktop")
            << true << true << "" << true << false << QByteArray("wayland;xcb") << false;
        QTest::newRow("another Wayland desktop")
            << true << true << "Hyprland" << false << false << QByteArray("wayland;xcb") << false;
    }
    void eachDesktopGetsThePlatformThatShowsItSharp()
    {
        QFETCH(bool, x11);
        QFETCH(bool, wayland);
        QFETCH(QString, desktop);
        QFETCH(bool, sway);
        QFETCH(bool, mutterScales);
        QFETCH(QByteArray, platforms);
        QFETCH(bool, mutterAsked);
        Session session;
        session.x11 = x11;
        session.wayland = wayland;
        session.desktop = desktop;
        session.sway = sway;
        // Set only if platformsFor calls the function it is given. With KDE it must stay false,
        // with GNOME on both window systems it must become true.
        bool asked = false;
        QCOMPARE(zb::desktop::platformsFor(session,
                     [&] {
                         asked = true;
                         return mutterScales;
                     }),
            platforms);
        // GNOME's compositor is asked only where its answer decides.
        QCOMPARE(asked, mutterAsked);
    }

    void mutterScalesX11WindowsOnlyInTheLogicalLayoutAtAScaleOtherThanOne_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("scaled");
        // Same scale as the logical row at 2 below, yet false: the layout mode decides as well as
        // the scale.
        QTest::newRow("physical layout at 2") << mutterState("2.0", 2) << false;
        QTest::newRow("logical layout at 1") << mutterState("1.0", 1) << false;
        QTest::newRow("logical layout at 1.5") << mutterState("1.5", 1) << true;
        QTest::newRow("logical layout at 2") << mutterState("2.0", 1) << true;
        // One scaled monitor is enough, even if it is not the first: 1.0 alone would give false,
        // the 1.25 beside it makes it true.
        QTest::newRow("logical layout, one monitor of two at 1.25")
            << mutterState("1.0 1.25", 1) << true;
        // Empty or unparsable output counts as not scaled, which on GNOME with both window systems
        // leads to xcb first.
        QTest::newRow("no answer") << QString() << false;
        QTest::newRow("an error") << "Error: GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown"
                                  << false;
    }
    void mutterScalesX11WindowsOnlyInTheLogicalLayoutAtAScaleOtherThanOne()
    {
        QFETCH(QString, state);
        QFETCH(bool, scaled);
        QCOMPARE(zb::desktop::mutterScalesX11(state), scaled);
    }
};

QTEST_GUILESS_MAIN(TestWindowSystem)
#include "tst_windowsystem.moc"

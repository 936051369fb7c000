// A player inside a copy of the game, for the tests that run the program
// as a process: it is linked into that copy beside the game's own main()
// and nowhere else. It writes what it sees to standard output, one line
// each ("shown Form3", "active Form1"), and makes the one move that
// ZECHBOLD_PLAY names through the game's widgets, as soon as the window the
// move needs is shown:
//   beenden     "Beenden" in the main window's menu
//   abbrechen   "Abbrechen" on the birth certificate
//   schliessen  the close control of the main window
//   wegsehen    opens a window of its own that takes the focus away from
//               the game
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class Player : public QObject {
public:
    explicit Player(QByteArray move)
        : m_move(std::move(move))
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWidget *>(watched);
        if (window == nullptr || !window->isWindow())
            return false;
        if (event->type() == QEvent::Show) {
            report("shown", *window);
            QTimer::singleShot(0, this, [this, shown = QPointer<QWidget>(window)] {
                if (shown)
                    play(*shown);
            });
        } else if (event->type() == QEvent::WindowActivate) {
            report("active", *window);
        }
        return false;
    }

private:
    static void report(const char *what, const QWidget &window)
    {
        if (window.objectName().isEmpty())
            return;
        std::printf("%s %s\n", what, qPrintable(window.objectName()));
        std::fflush(stdout);
    }

    void play(QWidget &window)
    {
        if (m_played)
            return;
        const QString name = window.objectName();
        if (m_move == "beenden" && name == "Form1") {
            m_played = true;
            window.findChild<QAction *>("beenden")->trigger();
        } else if (m_move == "abbrechen" && name == "Form3") {
            m_played = true;
            window.findChild<QPushButton *>("Command1")->click();
        } else if (m_move == "schliessen" && name == "Form1") {
            m_played = true;
            window.close();
        } else if (m_move == "wegsehen" && name.startsWith("Form")) {
            m_played = true;
            lookAway();
        }
    }

    void lookAway()
    {
        auto *other = new QWidget;
        other->setObjectName("Fremd");
        other->resize(200, 100);
        other->show();
        other->activateWindow();
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [other] { delete other; });
    }

    QByteArray m_move;
    bool m_played = false;
};

void joinTheGame()
{
    auto *player = new Player(qgetenv("ZECHBOLD_PLAY"));
    player->setParent(qApp);
    qApp->installEventFilter(player);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(joinTheGame)

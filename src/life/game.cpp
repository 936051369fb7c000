#include "game.h"

#include "birthtime.h"
#include "sim/pet.h"
#include "ui/form2.h"
#include "ui/form4.h"

#include <QFileInfo>

#include <memory>

namespace zb::life {

Game::Game(ui::WindowSet &windows, SaveFiles files, Clock clock)
    : m_windows(windows)
    , m_files(std::move(files))
    , m_clock(std::move(clock))
{ }

ui::Form1 *Game::mainWindow() const
{
    return m_windows.get<ui::Form1>();
}

void Game::start()
{
    ui::Form1 &form = m_windows.add(std::make_unique<ui::Form1>());
    sim::bringToLife(form);
    wireMainWindow(form);
    startUp(form);
}

void Game::wireMainWindow(ui::Form1 &form)
{
    form.speichern.onClick = [this, &form] { save(form); };
    form.beenden.onClick = [this, &form] { quit(form); };
    form.Neu.onClick = [this] { confirmRestart(); };
    form.info.onClick = [this] { ui::showInfoDialog(m_windows); };
    form.cmdNeustart.onClick = [this] { restart(Forget::NameOnly); };
}

// The load of the main window. Whatever it cannot read or apply makes a
// new pet; what it applied before that stays.
void Game::startUp(ui::Form1 &form)
{
    form.imgtot.hide();
    form.imgtot.setLeft(ui::Form1::closeUpLeft);
    form.imgtot.setTop(ui::Form1::closeUpTop);
    if (continueSavedPet(form)) {
        m_windows.show(form);
        return;
    }
    m_windows.hide(form);
    openBirthCertificate();
}

bool Game::continueSavedPet(ui::Form1 &form)
{
    const std::optional<QString> name = m_files.readName(ui::Form3::nameLength);
    if (!name)
        return false;
    form.lblName.setText(*name);

    // All six items are read before any is applied.
    const std::optional<StatusItems> items = m_files.readStatus();
    if (!items)
        return false;
    form.lblStunde.setText((*items)[0]);
    form.lblMinute.setText((*items)[1]);
    form.lblSekunde.setText((*items)[2]);

    ui::Gauge *const gauges[] = { &form.PBarPromille, &form.PBarNikotin, &form.PBarHunger };
    for (int i = 0; i < 3; ++i) {
        const std::optional<float> level = savetext::convertLevel((*items)[3 + i]);
        if (!level)
            return false;
        try {
            gauges[i]->setValue(*level);
        } catch (const ui::RangeError &) {
            return false;
        }
    }
    return true;
}

// The birth certificate's load writes the moment of its opening.
void Game::openBirthCertificate()
{
    ui::Form3 &dialog = m_windows.add(std::make_unique<ui::Form3>());
    const QDateTime now = m_clock();
    dialog.Label4.setText(birthDateText(now.date()));
    dialog.Label6.setText(birthTimeText(now.time()));
    dialog.fitMomentOfBirth();
    dialog.cmdEintragen.onClick = [this, &dialog] { birth(dialog); };
    dialog.Command1.onClick = [this] { cancelBirth(); };
    dialog.onCloseControl = [this] { cancelBirth(); };
    m_windows.show(dialog);
}

void Game::birth(ui::Form3 &dialog)
{
    ui::Form1 *form = mainWindow();
    if (!form)
        return;
    // The name file keeps Windows-1252: a name it would change is refused
    // before anything is written, rather than shown as "?" from the next
    // start on. What looks the same is the same: a letter typed as a base
    // and a combining mark is kept as the one letter.
    const QString name = dialog.txtName.text().normalized(QString::NormalizationForm_C);
    if (const auto why = SaveFiles::whyNameCannotBeKept(name)) {
        m_windows.showMessage({ ui::applicationTitle, *why, ui::Message::Icon::Warning });
        return;
    }
    const bool hadStatusFile = QFileInfo::exists(m_files.statusPath());
    if (!written(m_files.ensureStatusFile()))
        return;
    if (const WriteResult appended = m_files.appendName(name); !appended) {
        // A birth that did not happen leaves no empty status file behind.
        // The player hears of the failed append; should this cleanup fail
        // too, the empty file only asks for a birth at the next start.
        if (!hadStatusFile)
            static_cast<void>(m_files.deleteStatusFile());
        written(appended);
        return;
    }
    form->PBarPromille.setValue(2.0f);
    form->PBarNikotin.setValue(50.0f);
    form->PBarHunger.setValue(50.0f);
    form->lblName.setText(name);
    m_windows.show(*form);
    m_windows.close(ui::Form3::windowName);
}

void Game::cancelBirth()
{
    for (const QString &name :
        { ui::Form3::windowName, ui::Form2::windowName, ui::Form1::windowName })
        m_windows.close(name);
}

bool Game::save(const ui::Form1 &form)
{
    return written(
        m_files.writeStatus(form.lblStunde.text(), form.lblMinute.text(), form.lblSekunde.text(),
            form.PBarPromille.value(), form.PBarNikotin.value(), form.PBarHunger.value()));
}

// A quit whose save failed does not end the game: the pet would be lost.
void Game::quit(const ui::Form1 &form)
{
    if (save(form))
        m_windows.quit();
}

void Game::confirmRestart()
{
    if (auto *open = m_windows.get<ui::Form4>()) {
        m_windows.show(*open);
        return;
    }
    ui::Form4 &dialog = m_windows.add(std::make_unique<ui::Form4>());
    dialog.Command1.onClick = [this] { restart(Forget::StatusAndName); };
    dialog.Command2.onClick = [this] { m_windows.close(ui::Form4::windowName); };
    m_windows.show(dialog);
}

// Runs inside the click of a button whose window it closes; the window set
// discards closed windows only after the click has returned.
void Game::restart(Forget forget)
{
    if (forget == Forget::StatusAndName && !written(m_files.deleteStatusFile()))
        return;
    if (!written(m_files.deleteNameFile()))
        return;
    for (const QString &name : { ui::Form4::windowName, ui::Form3::windowName,
             ui::Form2::windowName, ui::Form1::windowName })
        m_windows.close(name);
    start();
}

bool Game::written(const WriteResult &result)
{
    if (!result)
        m_windows.showMessage({ ui::applicationTitle, result.error, ui::Message::Icon::Warning });
    return result.ok;
}

} // namespace zb::life

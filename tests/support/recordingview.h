#pragma once

#include "ui/windowset.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace zb::testing {

// Stands in for the desktop: records what the window set tells it, and
// answers every message box at once.
struct RecordingView : ui::WindowSetView {
    void windowOpened(ui::Window &window) override { log << "opened " + window.name(); }
    void windowShown(ui::Window &window, bool shown) override
    {
        log << (shown ? "shown " : "hidden ") + window.name();
    }
    void windowRaised(ui::Window &window) override { log << "raised " + window.name(); }
    void windowClosed(ui::Window &window) override { log << "closed " + window.name(); }
    void programEnded() override
    {
        ++ends;
        log << QStringLiteral("ended");
    }
    void showMessage(const ui::Message &message) override
    {
        messages.push_back(message);
        if (whileMessageShows)
            whileMessageShows();
    }

    // The entries of the log that begin with a word, without the word.
    QStringList logged(const QString &word) const
    {
        QStringList names;
        for (const QString &entry : log)
            if (entry.startsWith(word + QLatin1Char(' ')))
                names << entry.mid(word.size() + 1);
        return names;
    }

    QStringList log;
    std::vector<ui::Message> messages;
    int ends = 0;
    // Runs while a box would wait for the player.
    std::function<void()> whileMessageShows;
};

} // namespace zb::testing

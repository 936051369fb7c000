#pragma once

#include "ui/window.h"

#include <QAccessible>

// Of the accessibility room's own.
namespace zb::desktop {

// A text of the game as a screen reader reads it: what the element is
// told by, as one run in the game's language. The language is what the
// text interface is here for: Qt 6.4's bridge to AT-SPI passes on no other
// language than the one the player's locale gives the application.
class GameText : public QAccessibleTextInterface {
public:
    virtual QString toldText() const = 0;

    QString text(int startOffset, int endOffset) const override
    {
        return toldText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(toldText().size()); }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        Q_UNUSED(offset);
        *startOffset = 0;
        *endOffset = characterCount();
        return QStringLiteral("language:") + ui::textLanguage;
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        for (int at = 0; at < characterCount(); ++at) {
            if (characterRect(at).contains(point))
                return at;
        }
        return -1;
    }
    // Read only, without a cursor or a selection.
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    void scrollToSubstring(int, int) override { }
};

} // namespace zb::desktop

// The keyboard's cursor on the board: one cell, drawn as a focus mark around its tile. The first
// key shows it; arrows then move it over the tiles (up and down a column, sideways to the nearest
// tile of the next column that has any), and Space or Enter tap its tile as a finger would,
// through the touch dispatch. It stands on the bottom-left cell whenever a board opens.
#pragma once

#include "board/MahjongManager.h"
#include "engine/core/Key.h"
#include "screens/FocusMark.h"

class BoardCursor {
public:
    explicit BoardCursor(MahjongManager& board);

    // A board opened: back to the bottom-left cell.
    void reset();
    // Arrows, Space and Enter; false for other keys.
    bool handleKey(const engine::KeyEvent& key);
    // Takes the cursor off the board while a finger or the mouse is in use.
    void hide();
    bool isShown() const;

private:
    // When the cell's tile has gone (cleared, fallen, shifted), the nearest tile instead.
    void snapToTile();
    void step(engine::Key key);
    void show();

    MahjongManager& board_;
    FocusMarkPtr mark_;
    int row_ = 0, col_ = 0;
};

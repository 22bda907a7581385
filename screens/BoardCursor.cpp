// The board cursor: moving over live cells, snapping to a tile after the board changed, tapping.
#include "screens/BoardCursor.h"

#include <cstdlib>

#include "board/rules/Rules.h"
#include "screens/ButtonFocus.h"

namespace {
// Above the tiles, in the board's own space.
constexpr int MARK_DEPTH = 1;
}  // namespace

// Keeps a reference, so the board must outlive the cursor. The mark itself is made by the first
// show().
BoardCursor::BoardCursor(MahjongManager& board) : board_(board) {}

void BoardCursor::reset() {
    row_ = 0;
    col_ = 0;
    if (isShown()) show();
}

bool BoardCursor::isShown() const { return mark_ && mark_->isVisible(); }

void BoardCursor::hide() {
    if (mark_) mark_->setVisible(false);
}

// Snapping comes before everything else, so showing, stepping and tapping all start from a live
// cell as long as the board has one. Repeats of a held key move a cursor that is already shown,
// but neither bring it up nor tap.
bool BoardCursor::handleKey(const engine::KeyEvent& key) {
    const bool arrow = ButtonFocus::isArrow(key.key);
    if (!arrow && !ButtonFocus::isPress(key.key)) return false;
    snapToTile();
    if (!isShown()) {
        if (!key.repeat) show();  // the first key only shows the cursor
        return true;
    }
    if (arrow) {
        step(key.key);
        show();
        return true;
    }
    if (!key.repeat) {
        show();
        ButtonFocus::pressAt(board_.convertToWorldSpace(board_.cellCentre(row_, col_)));
    }
    return true;
}

void BoardCursor::snapToTile() {
    const rules::Board& board = board_.play.board();
    if (board.liveCellAt(row_, col_) >= 0) return;
    // The farthest two cells are kRows + kCols - 2 steps apart, so the first live cell found
    // always beats this start value.
    int best = -1, bestDistance = rules::kRows + rules::kCols;
    for (int cell = 0; cell < rules::kCells; ++cell) {
        const int row = rules::Board::rowOf(cell), col = rules::Board::colOf(cell);
        if (board.liveCellAt(row, col) < 0) continue;
        const int distance = std::abs(row - row_) + std::abs(col - col_);
        // Strictly less: of two tiles equally far away, the one with the lower cell index is kept.
        if (distance < bestDistance) bestDistance = distance, best = cell;
    }
    if (best < 0) return;  // an empty board: the cursor stays where it is
    row_ = rules::Board::rowOf(best);
    col_ = rules::Board::colOf(best);
}

void BoardCursor::step(engine::Key key) {
    const rules::Board& board = board_.play.board();
    if (key == engine::Key::Up || key == engine::Key::Down) {
        // Up adds one because row 0 is the bottom row. At an edge the row leaves the grid (-1 or
        // kRows), so this relies on liveCellAt giving a negative answer there.
        const int row = row_ + (key == engine::Key::Up ? 1 : -1);
        if (board.liveCellAt(row, col_) >= 0) row_ = row;
        return;
    }
    const int dc = key == engine::Key::Right ? 1 : -1;
    // Columns without a live tile are passed over: going Right from column 0 with column 1 empty
    // lands in column 2. If no column that way has a tile, the cursor stays.
    for (int col = col_ + dc; col >= 0 && col < rules::kCols; col += dc) {
        int nearest = -1;
        for (int row = 0; row < rules::kRows; ++row) {
            if (board.liveCellAt(row, col) < 0) continue;
            // On a tie the lower row wins: from row 2, with tiles in rows 1 and 3, row 1 is taken.
            if (nearest < 0 || std::abs(row - row_) < std::abs(nearest - row_)) nearest = row;
        }
        if (nearest < 0) continue;
        row_ = nearest;
        col_ = col;
        return;
    }
}

void BoardCursor::show() {
    if (!mark_) {
        mark_ = FocusMark::create();
        board_.addChild(mark_, MARK_DEPTH);
    }
    const engine::Size tile{board_.mahjongWidth, board_.mahjongHeight};
    // surround() draws its box from the mark's position towards the upper right, so the mark
    // stands half a tile below and left of the centre.
    mark_->setPosition(board_.cellCentre(row_, col_) -
                       engine::Vec2{tile.width / 2, tile.height / 2});
    mark_->surround(tile);
    mark_->setVisible(true);
}

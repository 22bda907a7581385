// Rule test helpers: boards drawn as text pictures, cells by (row, col), scripted random sources.
#include "tests/board/rules/rules_helpers.h"

namespace rulestest {

// Starts from 100 empty cells, written as '9', and flips the rows, since text begins at the bottom
// row. For {"113", "002"}, "002" fills indices 0 to 2 and "113" fills 10 to 12. A picture may have
// at most ten rows; columns past the tenth are ignored.
std::string textFromPicture(const Picture& picture) {
    std::string text(100, '9');
    const int rows = static_cast<int>(picture.size());
    for (int i = 0; i < rows; ++i) {
        const int row = rows - 1 - i;
        for (size_t col = 0; col < picture[i].size() && col < 10; ++col)
            if (picture[i][col] != '.') text[row * 10 + col] = picture[i][col];
    }
    return text;
}

Picture pictureFromText(const std::string& text) {
    Picture picture;
    for (int row = 9; row >= 0; --row) {
        std::string line;
        for (int col = 0; col < 10; ++col) {
            const size_t index = static_cast<size_t>(row * 10 + col);
            // A text shorter than 100 characters shows '?' for the absent cells, so a truncated
            // board stands out in a failure message.
            const char c = index < text.size() ? text[index] : '?';
            line += c == '9' ? '.' : c;
        }
        picture.push_back(line);
    }
    return picture;
}

// An invalid picture fails the test through EXPECT, and a default board is returned so that the
// caller can carry on.
rules::Board boardOf(const Picture& picture) {
    const auto board = rules::Board::fromText(textFromPicture(picture));
    EXPECT_TRUE(board.has_value()) << "the picture breaks gravity or packing";
    return board.value_or(rules::Board());
}

Picture pairAndIsolated(int isolated) {
    std::string text(100, '9');
    text[0] = text[10] = '0';
    for (int i = 0; i < isolated; ++i) {
        const int col = 1 + i / 10, row = i % 10;
        // One row up changes the sum by 1 and one column across by 2, so neighbours differ modulo
        // 4, and kind 0 never occurs. A shift moves these columns together and keeps the
        // differences.
        text[row * 10 + col] = static_cast<char>('1' + (row + 2 * col) % 4);
    }
    return pictureFromText(text);
}

void PrintTo(const Cell& c, std::ostream* os) { *os << "(" << c.row << "," << c.col << ")"; }

int cellOf(const Cell& c) { return c.row * 10 + c.col; }

// The order of the list is kept, so comparisons also check which cell comes first.
std::vector<Cell> cellsOf(const rules::CellList& cells) {
    std::vector<Cell> out;
    for (const int cell : cells) out.push_back({cell / 10, cell % 10});
    return out;
}

void PrintTo(const MoveAt& m, std::ostream* os) {
    *os << "(" << m.row << "," << m.col << " by " << m.distance << ")";
}

std::vector<MoveAt> movesOf(const rules::MoveList& moves) {
    std::vector<MoveAt> out;
    for (const rules::Move& m : moves) out.push_back({m.from / 10, m.from % 10, m.distance});
    return out;
}

int ScriptedRandom::intIn(int lo, int hi) {
    // The draw is counted even when the script has run out, so drawn() reports every request.
    const size_t i = drawn_++;
    if (i >= draws_.size()) return lo;
    const int v = draws_[i];
    EXPECT_TRUE(v >= lo && v <= hi) << "scripted draw " << v << " outside [" << lo << ", " << hi << "]";
    return v;
}

int SeededRandom::intIn(int lo, int hi) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    const auto span = static_cast<unsigned long long>(hi - lo + 1);
    // The high bits are used because the low bits of such a generator repeat after short periods.
    return lo + static_cast<int>((state_ >> 33) % span);
}

}  // namespace rulestest

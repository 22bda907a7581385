// Plays whole games with a strategy choosing every move, on the rules core or on the real game
// screen, and records each stage.
#include "tools/sim/GamePlayer.h"

#include <memory>

#include "board/rules/Score.h"
#include "tools/sim/FastRandom.h"
#include "tools/sim/ToolPolicy.h"

namespace sim {
namespace {

// The strategy's own seed for a game, well apart from its neighbours'.
uint64_t strategySeed(uint64_t seed, int index) {
    // Gives game 0 the first output of a FastRandom seeded with `seed`, game 1 the second, and so
    // on. The deals use plain seed + index, so the mixing also keeps the strategy's numbers apart
    // from them. Overflow simply wraps, as the arithmetic is unsigned.
    return FastRandom::mix(seed + FastRandom::kGolden * (static_cast<uint64_t>(index) + 1));
}

std::string moveLine(const std::string& what, int cell, const Table& table) {
    const rules::Game game = table.game();
    return what + " " + std::to_string(cell) + " -> " + table.board().text() + " score " + std::to_string(game.score) +
           " stage " + std::to_string(game.stage) + " stars " + std::to_string(game.stars);
}

}  // namespace

bool GamePlayer::playTurn(Table& table, Strategy& strategy, StageResult& stage, int* pointsGained,
                          std::string* move, std::string* error) const {
    // A copy, because the move changes the table's board while the expected size and the error
    // text need the board as it was before.
    const rules::Board board = table.board();
    const int cell = strategy.chooseGroup(board);
    if (cell < 0) {
        *error = "the board takes touches but has no group: " + board.text();
        return false;
    }
    // The policy sees the group already chosen and may prefer a tool to it. If the table refuses
    // that tool, control falls through and the group is cleared instead, so a successful turn
    // raises exactly one of the three counters.
    if (settings_.tools) {
        const rules::Game game = table.game();
        const ToolChoice tool = ToolPolicy::choose(board, cell, game.score, game.target(), game.stars);
        if (tool.kind == ToolChoice::Kind::Dice && table.dice()) {
            ++stage.dice;
            *pointsGained = 0;
            if (move) *move = moveLine("dice", -1, table);
            return true;
        }
        if (tool.kind == ToolChoice::Kind::Hammer && table.hammerAt(tool.cell)) {
            // The removed tile scores as a group of one.
            ++stage.hammers;
            *pointsGained = rules::points(1);
            if (move) *move = moveLine("hammer", tool.cell, table);
            return true;
        }
    }
    // Measured on the copied board before the tap. If the table clears another number, the rules
    // and the table disagree, and the game ends as failed rather than recording wrong points.
    const int expected = static_cast<int>(board.group(cell).size());
    const int cleared = table.clearGroupAt(cell);
    if (cleared != expected) {
        *error = "the table cleared " + std::to_string(cleared) + " tiles where the group has " +
                 std::to_string(expected) + " on " + board.text();
        return false;
    }
    ++stage.moves;
    *pointsGained = rules::points(cleared);
    if (move) *move = moveLine("clear", cell, table);
    return true;
}

GameResult GamePlayer::play(int index, std::vector<std::string>* moves) const {
    GameResult result;
    result.index = index;
    // Both kinds of table get the same deal seed for a given index.
    const uint64_t dealSeed = settings_.seed + static_cast<uint64_t>(index);
    const std::unique_ptr<Table> table = settings_.faithful ? makeScreenTable(dealSeed) : makeCoreTable(dealSeed);
    const std::unique_ptr<Strategy> strategy = makeStrategy(settings_.strategy, strategySeed(settings_.seed, index));
    table->startNewGame(settings_.tools ? settings_.stars : 0);

    StageResult stage;
    stage.stage = 1;
    int stageStartScore = 0;
    while (true) {
        const Table::Wait wait = table->waitForTurn();
        if (wait == Table::Wait::Lost) {
            result.end = GameResult::End::Lost;
            break;
        }
        if (wait == Table::Wait::Stuck) {
            result.end = GameResult::End::Failed;
            result.error = "the board stayed busy in stage " + std::to_string(stage.stage);
            break;
        }
        // Read before the turn, so that whatever the score gains beyond the move's own points can
        // be told apart as the bonus.
        const int scoreBefore = table->game().score;
        int gained = 0;
        std::string move;
        if (!playTurn(*table, *strategy, stage, &gained, moves ? &move : nullptr, &result.error)) {
            result.end = GameResult::End::Failed;
            break;
        }
        if (moves) moves->push_back(move);
        const rules::Game game = table->game();
        // A stage has ended when the game can't continue or its stage number has moved on.
        if (game.canContinue && game.stage == stage.stage) continue;  // the stage goes on

        stage.passed = game.canContinue;
        // If the stage began at 1000, the score was 3000 before the last move, that move made 180
        // and the score is now 5180, the bonus is 2000 and the stage's points are 2180.
        stage.bonus = game.score - scoreBefore - gained;
        stage.points = game.score - stage.bonus - stageStartScore;
        stage.tilesLeft = table->tilesLeft();
        result.stages.push_back(stage);
        if (!stage.passed) continue;  // on to the continue dialog
        // Tested only after a passed stage, so losing the limit stage still ends as Lost. With
        // stageLimit 0, or one above kMostStages, kMostStages is what stops the game.
        if ((settings_.stageLimit > 0 && stage.stage >= settings_.stageLimit) || stage.stage >= kMostStages) {
            result.end = GameResult::End::StageLimit;
            break;
        }
        stage = StageResult{};
        stage.stage = game.stage;
        // Includes the bonus just paid, which keeps it out of the next stage's points.
        stageStartScore = game.score;
    }
    result.finalScore = table->game().score;
    return result;
}

}  // namespace sim

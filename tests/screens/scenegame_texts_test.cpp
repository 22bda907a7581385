// Every text of the game screen as a player sees it at the design size, in each language: inside
// the picture it sits on, readable against what is drawn behind it (tiles included), in the script
// of its language, and the notices clear of the board and the header.
#include <string>
#include <vector>

#include "animation/AnimationController.h"
#include "app_run_helpers.h"
#include "chinese_scripts_helpers.h"
#include "engine/core/Store.h"
#include "frontend_helpers.h"
#include "legibility_helpers.h"
#include "platform/GameKeys.h"
#include "screens/SceneGame.h"
#include "tests/screens/scenegame_helpers.h"

namespace {

using namespace frontend_test;
using scenegame_test::boardFromRows;

engine::Store& store() { return engine::Store::shared(); }

const char* const kLanguageStr[] = {"EN", "CN", "TW"};

bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
           a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

class GameTextsOnScreenTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        engine::Director::shared().setFrameSize(750.f, 1334.f);  // one pixel a design unit
    }
    // The game screen in a language, on a stored board, with a score and stars of the largest
    // sizes a game shows.
    SceneGame& open(int language, const std::string& board, int stars, bool newStage = false) {
        engine::Director::shared().reset();
        freshStore();
        store().setInt(keys::LANGUAGE_INT, language);
        store().setString(keys::LANGUAGE_STR, kLanguageStr[language]);
        store().setBool(keys::CAN_CONTINUE, true);
        store().setInt(keys::CURRENT_STAGE, 1);
        store().setInt(keys::CURRENT_SCORE, 0);
        store().setInt(keys::STAR_NUM, stars);
        store().setString(keys::MAHJONG, board);
        runScene(SceneGame::createScene(newStage));
        screen = find<SceneGame>();
        return *screen;
    }
    void look(int language, const std::string& what) {
        const std::string screenName = "language " + std::to_string(language) + " " + what;
        const auto reading = legibility::read(engine::Director::shared().getRunningScene());
        for (const auto& problem : reading.problems)
            problems.push_back(screenName + ": " + problem);
        for (const auto& text : reading.texts) seen.push_back({language, screenName, text});
    }
    // A notice must not cover the board, the score plaque or the buttons where the layout puts
    // them (the armed hammer's pulse swells past its box for a moment, over transparent corners).
    void expectClearOfTheBoard(const engine::LabelPtr& notice, const std::string& what) {
        ASSERT_NE(notice, nullptr) << what;
        const engine::Rect box = worldBox(*notice);
        for (const char* name :
             {"boardFrame", "bgBoard", "btnDice", "btnHammer", "btnPause", "starPanel"}) {
            auto node = screen->rootNode->findChild(name);
            ASSERT_NE(node, nullptr) << name;
            const float scaleX = node->getScaleX(), scaleY = node->getScaleY();
            node->setScale(1.f);
            EXPECT_FALSE(overlap(box, worldBox(*node)))
                << what << " \"" << notice->getString() << "\" covers " << name;
            node->setScale(scaleX, scaleY);
        }
    }
    void visitEveryMoment(int language) {
        const auto at = [&](const std::string& what) { look(language, what); };

        open(language, boardFromRows(scenegame_test::kPlayRows), 99'999, true);
        step(1.2);  // the stage and target slid in and hold in the middle
        at("stage opening");

        open(language, boardFromRows(scenegame_test::kPlayRows), 99'999);
        at("board");
        screen->pressCell(0, 4);  // a group of three: framed, with its points
        step(0.3);
        at("points preview");
        expectClearOfTheBoard(screen->mahjongManager->animController->clearLabel, "points preview");

        // Each tool with stars enough and without: its notice, grown in, over the felt.
        const struct {
            int stars;
            const char* button;
            const char* what;
            engine::LabelPtr SceneGame::*notice;
        } tools[] = {
            {99'999, "btnDice", "dice notice", &SceneGame::diceTipLabel},
            {99'999, "btnHammer", "hammer notice", &SceneGame::hammerTipLabel},
            {0, "btnDice", "dice price", &SceneGame::priceTipLabel},
            {0, "btnHammer", "hammer price", &SceneGame::priceTipLabel},
        };
        for (const auto& tool : tools) {
            open(language, boardFromRows(scenegame_test::kCrowdedRows), tool.stars);
            press(tool.button);
            step(0.5);
            at(tool.what);
            expectClearOfTheBoard((*screen).*tool.notice, tool.what);
        }

        // The only move is the pair in the bottom-left corner: clearing it ends the stage with 98
        // tiles under the stage-end texts.
        open(language, losingBoard(), 0);
        screen->pressCell(0, 0);
        screen->pressCell(0, 0);
        step(2.6);  // the bonus tally over the tiles
        at("stage end");
        step(2.0);  // the left-over tiles' sparks are gone
        at("stage end, tally done");
        step(5.6);
        at("continue dialog");
        press("btnClose");
        step(0.3);
        at("exit dialog");
    }

    struct Seen {
        int language;
        std::string screen, text;
    };
    std::shared_ptr<SceneGame> screen;
    std::vector<std::string> problems;
    std::vector<Seen> seen;
};

TEST_F(GameTextsOnScreenTest, EveryTextFitsItsPanelReadsWellAndIsInTheScriptOfItsLanguage) {
    for (int language : {0, 1, 2}) visitEveryMoment(language);
    EXPECT_EQ(problems, std::vector<std::string>{});

    const auto wasSeen = [&](int language, const std::string& part) {
        for (const auto& s : seen)
            if (s.language == language && s.text.find(part) != std::string::npos) return true;
        return false;
    };
    // What the moments above must have shown: the checks looked at these.
    for (const auto& [language, part] :
         std::vector<std::pair<int, std::string>>{{0, "Stage : 1"},
                                                  {0, "3 Pop"},
                                                  {0, "DICE tool"},
                                                  {0, "HAMMER will"},
                                                  {0, "DICE costs 3"},
                                                  {0, "HAMMER costs 1"},
                                                  {0, "Bonus"},
                                                  {0, "Remain"},
                                                  {0, "Target missed"},
                                                  {2, "關卡：1"},
                                                  {2, "連消"},
                                                  {2, "獎勵分數"},
                                                  {2, "剩餘麻將"},
                                                  {2, "星星不足"}}) {
        EXPECT_TRUE(wasSeen(language, part)) << "language " << language << " never showed " << part;
    }
    for (const auto& s : seen) {
        if (s.language == 2) {
            EXPECT_EQ(chinese_scripts::simplifiedOnly(s.text), "") << s.screen << ": " << s.text;
        }
        if (s.language == 1) {
            EXPECT_EQ(chinese_scripts::traditionalForms(s.text), "") << s.screen << ": " << s.text;
        }
    }
}

}  // namespace

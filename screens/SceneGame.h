// The game screen: layout, score/stage/target/star labels, the board service, board touches and
// keys, the dice, hammer and pause buttons, and the continue and exit dialogs.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "board/Mahjong.h"
#include "board/MahjongManager.h"
#include "engine/core/Button.h"
#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/core/Touch.h"
#include "screens/BoardCursor.h"
#include "screens/ButtonFocus.h"

class SceneGame;
using SceneGamePtr = std::shared_ptr<SceneGame>;

class SceneGame : public engine::Layer {
public:
    // Builds the pause screen's scene; wired at start-up so the game screen does not depend on it.
    using PauseSceneFactory = std::function<engine::ScenePtr()>;
    static void setPauseSceneFactory(PauseSceneFactory factory);

    // A new scene holding one game screen; isNewStage true plays the stage opening, false shows
    // the stored board at once.
    static engine::ScenePtr createScene(bool isNewStage);
    static SceneGamePtr create(bool isNewStage);

    explicit SceneGame(bool isNewStage);
    ~SceneGame() override;

    // Consumes the pending hand-off code once the screen has finished entering.
    void onEnterTransitionDidFinish() override;
    // Lays the screen out for the new frame.
    void onFrameSizeChanged() override;

    static void setLabelIntString(const engine::LabelPtr& label, int value);

    // The board touch: true when the touch was taken (the board accepted it).
    bool onTouchBegan(const engine::Touch& touch);
    // Keys: the board cursor, or the focus on an open dialog; Escape goes back (closes the top
    // dialog, else opens the pause screen); D and H press the dice and the hammer. Every press is
    // a finger's, at the button's or the tile's centre.
    bool onKey(const engine::KeyEvent& key);
    // A press on the board cell (row, col), as a touch on it makes: off the board or on an empty
    // cell it is a press off the tiles. True when the board accepted it.
    bool pressCell(int row, int col);

    void btnPauseCall();
    void btnDiceCall();
    void btnHammerCall();
    void btnRetryCall();
    void btnLayerContinueCloseCall();
    void btnLayerExitOkCall();
    void btnLayerExitCloseCall();

    // A paid continue: when the stars suffice, replays the lost stage from its start with the
    // score it began with; otherwise nothing changes.
    void retryGame();

    engine::NodePtr rootNode;
    engine::NodePtr layerContinue;
    engine::NodePtr layerExit;
    engine::NodePtr textOver;
    engine::Size visibleSize;
    engine::LabelPtr starLabel;
    std::string languageStr;
    std::string nodeName;
    MahjongManagerPtr mahjongManager;
    int clickCount = 0;
    engine::ButtonPtr btnHammer;
    bool isHammerMode = false;
    MahjongPtr hammerMahjong;
    engine::LabelPtr hammerTipLabel;
    engine::LabelPtr diceTipLabel;
    // The price of a tool pressed with too few stars; null when none.
    engine::LabelPtr priceTipLabel;
    float starLabelLeftLimit = 0.f;  // where the star count may begin

private:
    // Node lookups: the language-suffixed name built in nodeName, or the plain one; a missing node
    // is logged once, by name.
    engine::NodePtr takeNode(const engine::NodePtr& parent, const std::string& name);
    engine::NodePtr takeLocalized(const engine::NodePtr& parent, const std::string& baseName);
    void bindButton(const engine::NodePtr& node, void (SceneGame::*handler)());
    engine::LabelPtr addIntLabel(int value, float fontSize, const engine::Vec2& anchor,
                                 const engine::NodePtr& placeNode, const engine::Vec2& offset);
    void buildTouchListener();
    void buildKeyListener();
    void goBack();
    void layOut();
    // Where notices stand: centred high on the screen.
    engine::Vec2 noticePosition() const;

    // A press on the board at a cell (-1 off the tiles), from a touch or a key.
    bool pressBoard(int cell);
    // The hammer's demonstration, notice and pulse end once it has hit a tile.
    void endHammerBlow();
    // clickCount and isHammerMode as the rules hold them.
    void takeInputState();
    void armHammer();
    void disarmHammer();
    void removeDiceTip();
    void removeHammerTip();
    // A notice label of this screen: a text of the language filled with its value, in the
    // language's font, centred high on the screen, growing in.
    engine::LabelPtr createNotice(const char* text, int value);
    // The player's stars in starLabel, drawn smaller when a long count would reach the plate's
    // star.
    void showStars(int stars);
    // The tool's price in a notice, and the star count flashing.
    void showTooFewStars(const char* text, int price);
    void handleEnterCode();

    // The buttons keys press.
    engine::NodePtr btnPause, btnDice, btnRetry, btnContinueClose, btnExitOk, btnExitClose;
    ButtonFocus dialogFocus;
    std::unique_ptr<BoardCursor> cursor;
};

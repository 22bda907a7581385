// The main menu: language choice, high score, the player's stars, new game / continue, video
// reward, settings, and the daily bonus and video reward panels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "screens/ButtonFocus.h"

class LayerDailyBonus;
class LayerVideoFinish;
class SceneMain;
using SceneMainPtr = std::shared_ptr<SceneMain>;

class SceneMain : public engine::Layer {
public:
    // What the host's region number selects.
    struct Language {
        int languageInt;
        const char* languageStr;
        const char* highScoreFormat;
        const char* fontName;
    };
    static Language languageForRegion(int region);

    // A new scene holding a new menu layer.
    static engine::ScenePtr createScene();
    // The menu layer, built; null when the build fails.
    static SceneMainPtr create();
    // Lets the game's return to the menu build this screen.
    static void registerFactories();

    bool init();
    void onEnterTransitionDidFinish() override;
    // Lays the menu and its panels out for the new frame.
    void onFrameSizeChanged() override;

    void btnStartCall();
    void btnContinueCall();
    void btnVideoCall();
    void btnSetCall();
    void btnRankCall();
    void btnShareCall();
    void btnSureCall();
    void btnNotSureCall();
    // The panel that asks before the player leaves the game: OK ends it, close stays.
    void btnQuitCall();
    void btnNotQuitCall();
    // Keys: the focus on the menu's buttons or on the panel on top; Escape goes back (closes the
    // top panel, else asks before leaving).
    bool onKey(const engine::KeyEvent& key);
    // Resets the stored game to stage 1 and opens the game screen on a new board.
    void startNewGame();

    engine::NodePtr rootNode;
    engine::NodePtr layerNewSure;
    engine::NodePtr layerQuitSure;
    engine::Size visibleSize;
    std::shared_ptr<LayerDailyBonus> layerDailyBonus;
    std::shared_ptr<LayerVideoFinish> layerVideoFinish;
    std::string languageStr;
    std::string nodeName;
    // The player's stars on the plate "starPanel", set from the store whenever they change here.
    engine::LabelPtr starLabel;

private:
    // Language choice, stored for every other screen; returns the high-score text and its font.
    void initLanguage(std::string& highScoreText, std::string& fontName);
    void initHighScoreLabel(const std::string& text, const std::string& fontName);
    void initButtons();
    void initContinueState();
    void initStarLabel();
    void initPanels();
    void showStars();
    void handleEnterCode();
    void buildKeyListener();
    void goBack();
    // The buttons the focus takes first, the topmost panel's first.
    std::vector<engine::NodePtr> preferredButtons() const;
    // `base` followed by the language code.
    const std::string& localName(const char* base);

    engine::NodePtr btnContinue;
    float starLabelLeftLimit = 0.f;  // where the star count may begin
    ButtonFocus focus;
};

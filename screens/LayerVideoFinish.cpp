// The video reward panel: a message with the number of stars and a star picture over its OK button.
#include "screens/LayerVideoFinish.h"

#include "board/GameStore.h"
#include "board/rules/Rules.h"
#include "engine/core/Button.h"
#include "engine/core/Label.h"
#include "engine/core/Layout.h"
#include "engine/core/Sprite.h"
#include "platform/GameTexts.h"
#include "screens/FrontendCommon.h"

namespace {
// Builds its message and star in code, because the text depends on the language and on the reward
// amount, and hangs them in the layout around the OK button. create runs initLayer once; after
// that setVisibility and btnOkCall just toggle the finished panel.
constexpr float MESSAGE_FONT_SIZE = 50.f;
constexpr float MESSAGE_RAISE = 150.f;
constexpr engine::Color4B MESSAGE_COLOR{97, 53, 21, 255};
constexpr float STAR_SCALE = 0.8f;
constexpr float STAR_GAP = 50.f;
constexpr float STAR_RAISE = 5.f;
}  // namespace

LayerVideoFinishPtr LayerVideoFinish::create() {
    auto layer = std::make_shared<LayerVideoFinish>();
    layer->initLayer();
    return layer;
}

void LayerVideoFinish::initLayer() {
    language = GameStore::language();
    rootNode = engine::Layout::load("SceneMain/LayerVideoFinish.csb");
    fontName = frontend::fontForLanguage(language);

    const std::string message =
        GameTexts::format(GameTexts::forLanguage(language).videoReward, rules::kVideoRewardStars);

    setVisible(false);

    auto bgBar = frontend::findNode(rootNode, "bgBar");
    auto btnOk = frontend::findNode<engine::Button>(bgBar, "btnOk");
    if (btnOk) btnOk->addClickEventListener([this] { btnOkCall(); });

    auto label = engine::Label::create(message, fontName, MESSAGE_FONT_SIZE);
    // A missing button leaves a default position as the base, so the text is still created.
    const engine::Vec2 okPosition = btnOk ? btnOk->getPosition() : engine::Vec2{};
    label->setPosition(okPosition.x, okPosition.y + MESSAGE_RAISE);
    label->setTextColor(MESSAGE_COLOR);

    auto star = engine::Sprite::create("ScenePause/LayerStore/Public/star0.png");
    star->setScale(STAR_SCALE);
    // Placed from the measured label, so it follows the text's length: a label 400 wide puts the
    // star 200 + 50 = 250 to the right of the label's position.
    star->setPosition(label->getPositionX() + label->getContentSize().width / 2 + STAR_GAP,
                      label->getPositionY() + STAR_RAISE);

    addChild(rootNode);
    // The label's position was taken from the OK button, so both nodes must share the button's
    // parent, bgBar; rootNode stands in when that is missing.
    engine::Node* panel = bgBar ? bgBar.get() : rootNode.get();
    panel->addChild(label);
    panel->addChild(star);
}

void LayerVideoFinish::setVisibility(bool visible) { setVisible(visible); }

void LayerVideoFinish::btnOkCall() { setVisible(false); }

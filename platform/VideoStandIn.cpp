// The desktop's rewarded video: a full-screen panel over the running screen that counts down and
// then delivers the reward, or is skipped and earns nothing.
#include "platform/VideoStandIn.h"

#include <algorithm>
#include <string>

#include "engine/core/Button.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Log.h"
#include "engine/core/Sprite.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"
#include "platform/GameTexts.h"
#include "platform/VideoReward.h"

namespace {

// Covers the running scene with a panel that counts down and closes itself in one of two ways.
// showOverRunningScene creates and builds it, and build sets one timer for each second. The last
// tick calls finish, which posts the removal and the reward; a click or key calls skip, which
// stops the timers and posts the removal alone. The child nodes are kept as fields because layOut
// places them again when the frame size changes, so build must create them before layOut runs.
constexpr const char* BACKDROP_PICTURE = "loading.png";  // dimmed, it plays the video's part
constexpr const char* TOUCH_PICTURE = "space.png";       // transparent, for the skip button's area
constexpr engine::Color3B DIMMED{40, 40, 40};
constexpr engine::Color4B TEXT_COLOUR{255, 240, 200, 255};

std::string tickKey(int second) { return "videoTick" + std::to_string(second); }

// Scales a picture node so that it covers a box of the given size.
void scaleToCover(engine::Node& node, const engine::Size& box) {
    // The larger ratio wins, so the picture keeps its shape and may overhang: 100x200 in a box of
    // 300x400 has ratios 3 and 2, and is scaled by 3 to 300x600. An empty size is left alone, as
    // it would divide by zero.
    const engine::Size& size = node.getContentSize();
    if (size.width <= 0.f || size.height <= 0.f) return;
    node.setScale(std::max(box.width / size.width, box.height / size.height));
}

// Scales each axis on its own, so the node matches the box exactly but may lose its proportions.
// That does no harm to the transparent picture of the skip button.
void scaleToFill(engine::Node& node, const engine::Size& box) {
    const engine::Size& size = node.getContentSize();
    if (size.width <= 0.f || size.height <= 0.f) return;
    node.setScale(box.width / size.width, box.height / size.height);
}

}  // namespace

std::shared_ptr<VideoStandIn> VideoStandIn::showOverRunningScene() {
    engine::ScenePtr scene = engine::Director::shared().getRunningScene();
    // The child's name marks a video as already showing, so a second request adds no second panel,
    // countdown or reward.
    if (!scene || scene->getChildByName(NAME)) return nullptr;
    auto standIn = std::make_shared<VideoStandIn>();
    // Building is a separate step after make_shared because it calls shared_from_this, which has
    // no owner to return while the constructor runs.
    standIn->build();
    scene->addChild(standIn, Z_ORDER, NAME);
    engine::logInfo("host: showing a rewarded video (%d s)", SECONDS);
    return standIn;
}

void VideoStandIn::build() {
    // In the player's language, as the menu below it.
    const int language =
        engine::Store::shared().getInt(keys::LANGUAGE_INT, keys::LANGUAGE_INT_DEFAULT);
    const GameTexts& texts = GameTexts::forLanguage(language);
    const char* font = GameTexts::fontFor(language);

    backdrop_ = engine::Sprite::create(BACKDROP_PICTURE);
    backdrop_->setAnchorPoint({0.5f, 0.5f});
    backdrop_->setColor(DIMMED);
    addChild(backdrop_);

    auto title = engine::Label::create(texts.videoTitle, font, 56.f);
    title->setAnchorPoint({0.5f, 0.5f});
    title->setTextColor(TEXT_COLOUR);
    title_ = title;
    addChild(title_);

    countdown_ = engine::Label::create(std::to_string(SECONDS), font, 96.f);
    countdown_->setAnchorPoint({0.5f, 0.5f});
    countdown_->setTextColor(TEXT_COLOUR);
    addChild(countdown_);

    auto skipButton = engine::Button::create(TOUCH_PICTURE);
    skipButton->setName(SKIP_BUTTON_NAME);
    skipButton->setAnchorPoint({0.5f, 0.5f});
    scaleToFill(*skipButton, {260.f, 110.f});
    // The button and the key listener belong to the panel; a strong pointer in their callbacks
    // would make a cycle that keeps the panel alive.
    std::weak_ptr<VideoStandIn> weakSelf =
        std::static_pointer_cast<VideoStandIn>(shared_from_this());
    skipButton->addClickEventListener([weakSelf] {
        if (auto self = weakSelf.lock()) self->skip();
    });
    skipButton_ = skipButton;
    addChild(skipButton_);

    auto skipText = engine::Label::create(texts.videoSkip, font, 48.f);
    skipText->setAnchorPoint({0.5f, 0.5f});
    skipText->setTextColor(TEXT_COLOUR);
    skipText_ = skipText;
    addChild(skipText_);
    layOut();

    // The running screen below gets no touch while the video plays, and no key: Escape, Space
    // or Enter skip the video.
    auto shield = std::make_shared<engine::TouchListener>();
    shield->onBegan = [](const engine::Touch&) { return true; };
    shield->swallow = true;
    setTouchListener(shield);
    auto keys = std::make_shared<engine::KeyListener>();
    keys->onKey = [weakSelf](const engine::KeyEvent& key) {
        const bool skips = key.key == engine::Key::Escape || key.key == engine::Key::Space ||
                           key.key == engine::Key::Enter;
        // A key held down since before the panel opened sends repeats, and these must not skip the
        // video.
        if (auto self = weakSelf.lock(); self && skips && !key.repeat) self->skip();
        return true;
    };
    setKeyListener(keys);

    // The label already shows SECONDS, so the tick after one second shows SECONDS - 1 and the one
    // at SECONDS shows 0 and ends the video.
    for (int second = 1; second <= SECONDS; ++second)
        scheduleOnce([this, second] { tick(SECONDS - second); }, static_cast<float>(second),
                     tickKey(second));
}

void VideoStandIn::onFrameSizeChanged() {
    engine::Node::onFrameSizeChanged();
    layOut();
}

void VideoStandIn::layOut() {
    const engine::Size visible = engine::Director::shared().getVisibleSize();
    setContentSize(visible);
    const float midX = visible.width / 2.f;
    backdrop_->setPosition(midX, visible.height / 2.f);
    // The backdrop is sized by the frame rectangle, while the positions come from the visible
    // size.
    scaleToCover(*backdrop_, engine::Director::shared().getFrameRect().size);
    title_->setPosition(midX, visible.height * 0.62f);
    countdown_->setPosition(midX, visible.height * 0.5f);
    skipButton_->setPosition(midX, visible.height * 0.25f);
    // The text is a child of the panel and not of the button, so it has to be given the button's
    // position.
    skipText_->setPosition(skipButton_->getPosition());
}

void VideoStandIn::tick(int secondsLeft) {
    countdown_->setString(std::to_string(secondsLeft));
    if (secondsLeft == 0) finish();
}

// Both endings close at the start of the next step, outside the timer or touch that caused them.
void VideoStandIn::finish() {
    // Hides the panel at once, since its removal waits for the posted call.
    setVisible(false);
    // The strong pointer keeps the panel alive until the posted call has run, even after the scene
    // lets go of it.
    auto self = shared_from_this();
    engine::Director::shared().post([self] {
        // Removal comes first, because the reward notifies the running scene again, and by then
        // the panel and its name should be gone from it.
        self->removeFromParent();
        VideoReward::deliver();
    });
}

void VideoStandIn::skip() {
    // Without this, a tick that falls due before the posted removal could still reach 0 and
    // deliver the reward.
    unscheduleAll();
    setVisible(false);
    engine::logInfo("host: rewarded video skipped, no reward");
    auto self = shared_from_this();
    engine::Director::shared().post([self] { self->removeFromParent(); });
}

// The daily bonus: asks the time service for the date, offers the next reward of the cycle on a
// new day, and stores every claim at once.
#include "screens/LayerDailyBonus.h"

#include <ctime>

#include "board/GameStore.h"
#include "engine/core/Actions.h"
#include "engine/core/Button.h"
#include "engine/core/Director.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Sprite.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"
#include "platform/IOSAdrHelper.h"
#include "platform/NetTime.h"
#include "screens/FrontendCommon.h"

namespace {
// In the space of the day's "_select" node, to which refreshUI() adds the mark.
const engine::Vec2 CHECK_MARK_POSITION{120.f, 190.f};
// The check mark lands on a claimed day like a stamp.
constexpr float STAMP_START_SCALE = 1.8f;
constexpr float STAMP_SECONDS = 0.2f;
constexpr float EARNED_FONT_SIZE = 64.f;
constexpr engine::Color4B EARNED_COLOR{150, 30, 30, 255};  // lacquer red on the paper
constexpr const char* EARNED_STAR = "ScenePause/LayerStore/Public/star0.png";
constexpr float EARNED_STAR_SCALE = 0.8f;
constexpr float EARNED_STAR_GAP = 12.f;

std::string earnedText(int stars) { return "+" + std::to_string(stars); }
}  // namespace

// Setup runs after make_shared because sendRequest() uses weak_from_this(), which yields a live
// owner only once a shared pointer holds the layer.
LayerDailyBonusPtr LayerDailyBonus::create() {
    auto layer = std::make_shared<LayerDailyBonus>();
    layer->layerDailyBonusInit();
    return layer;
}

// Any code other than 1 or 2 gets the EN layout.
std::string LayerDailyBonus::layoutFileFor(int language) {
    switch (language) {
        case 1: return "LayerDailyBonus/CN/LayerDailyBonus.csb";
        case 2: return "LayerDailyBonus/TW/LayerDailyBonus.csb";
        default: return "LayerDailyBonus/EN/LayerDailyBonus.csb";
    }
}

// Shifts both times by the same offset and compares whole day numbers. With an offset of 28800,
// times 57599 and 57600 become 86399 and 86400, which are days 0 and 1, so the dates differ.
bool LayerDailyBonus::isOtherDate(int32_t first, int32_t second, int32_t utcOffset) {
    constexpr int64_t DAY_SECONDS = 86400;
    const auto dayNumber = [&](int32_t time) {
        // Widened before adding, so a time near the 32-bit limit cannot overflow.
        const int64_t local = int64_t{time} + utcOffset;
        // Rounds down for negative times too. Plain division would turn -1 into day 0 and merge it
        // with the day after; here it gives -(86400 / 86400) = -1.
        return local >= 0 ? local / DAY_SECONDS : -((-local + DAY_SECONDS - 1) / DAY_SECONDS);
    };
    return dayNumber(first) != dayNumber(second);
}

// The offset is the one in force at the given time, so daylight saving is taken as of that moment,
// not as of now.
int32_t LayerDailyBonus::deviceUtcOffset(int32_t at) {
    const std::time_t time = at;
    std::tm local{};
    // localtime_r keeps the zone it first read; the device's zone may have changed since.
    tzset();
    localtime_r(&time, &local);
    return static_cast<int32_t>(local.tm_gmtoff);
}

// The offset saved with an earlier claim wins over the device's current one, so changing the
// device's zone between claims does not move midnight. A saved value out of range is ignored, and
// the next claim replaces it.
int32_t LayerDailyBonus::dayZoneOffset(int32_t at) {
    auto& store = engine::Store::shared();
    if (store.has(keys::DAILY_UTC_OFFSET)) {
        const int32_t stored = store.getInt(keys::DAILY_UTC_OFFSET, 0);
        if (stored >= -MAX_UTC_OFFSET && stored <= MAX_UTC_OFFSET) return stored;
    }
    return deviceUtcOffset(at);
}

// The order matters: the layout is loaded first, then the day nodes are looked up in it, and
// refreshUI() works on those lists. The panel starts hidden, and only an accepted answer from the
// time service that falls on a new day shows it.
void LayerDailyBonus::layerDailyBonusInit() {
    const int language = GameStore::language();
    rootNode = engine::Layout::load(layoutFileFor(language));
    // Decode the check mark now, so the marks of refreshUI need no loading.
    engine::Resources::shared().imageSize(CHECK_MARK);

    if (auto btnGet = frontend::findNode<engine::Button>(rootNode, "btnGet"))
        btnGet->addClickEventListener([this] { btnGetCall(); });
    getSprDay();
    getSprDaySelect();
    refreshUI();

    addChild(rootNode);
    rootNode->setVisible(false);

    if (isNetworkEnabled()) sendRequest();
}

// A missing node leaves a null in its slot, so the index always equals the day. Users of the lists
// must test for null.
std::vector<engine::NodePtr> LayerDailyBonus::collectDays(const char* suffix) {
    std::vector<engine::NodePtr> days;
    for (int day = 0; day < DAYS; ++day)
        days.push_back(frontend::findNode(rootNode, "day" + std::to_string(day) + suffix));
    return days;
}

void LayerDailyBonus::getSprDay() { sprDays = collectDays(""); }

void LayerDailyBonus::getSprDaySelect() { sprDaySelects = collectDays("_select"); }

// Redraws the row from the store alone. With a count of 2 and today's reward unclaimed, days 0 and
// 1 show their selected picture with a check mark, day 2 shows it without one, and later days look
// plain.
void LayerDailyBonus::refreshUI() {
    auto& store = engine::Store::shared();
    const int got = store.getInt(keys::DAILY_GOT_DAY, 0);
    for (int day = 0; day < DAYS; ++day) {
        if (sprDays[day]) sprDays[day]->setVisible(false);
        if (sprDaySelects[day]) sprDaySelects[day]->setVisible(false);
    }
    for (int day = 0; day < DAYS; ++day) {
        const auto& select = sprDaySelects[day];
        // Removes the marks of the previous refresh, which would otherwise pile up.
        if (select) select->removeAllChildren();
        if (day < got) {
            if (!select) continue;
            select->setVisible(true);
            auto mark = engine::Sprite::create(CHECK_MARK);
            mark->setPosition(CHECK_MARK_POSITION);
            select->addChild(mark);
        } else if (sprDays[day]) {
            sprDays[day]->setVisible(true);
        }
    }
    // After the last day of a cycle the count equals DAYS, so the range must be checked before it
    // is used as an index.
    if (!store.getBool(keys::DAILY_IS_GOT_TODAY, false) && got >= 0 && got < DAYS) {
        if (sprDays[got]) sprDays[got]->setVisible(false);
        if (sprDaySelects[got]) sprDaySelects[got]->setVisible(true);
    }
}

bool LayerDailyBonus::isNetworkEnabled() { return IOSAdrHelper::isNetworkEnabled(); }

void LayerDailyBonus::sendRequest() {
    // The owner is this layer: a completion arriving after the menu is gone is dropped.
    NetTime::request(weak_from_this(),
                     [this](const engine::HttpResponse& response) { onHttpRequestCompleted(response); });
}

void LayerDailyBonus::onHttpRequestCompleted(const engine::HttpResponse& response) {
    if (!response.succeeded) {
        engine::logWarning("response failed = %s", response.error.c_str());
        return;
    }
    const int32_t nettime = NetTime::parseBody(response.body);
    engine::logDebug("nettime = %d", nettime);
    if (nettime == 0) return;
    // A time that cannot be real would pay now and then lock the bonus until it passes.
    if (const char* why = NetTime::whyNotReal(nettime, std::time(nullptr))) {
        engine::logWarning("nettime refused: %s", why);
        return;
    }
    auto& store = engine::Store::shared();
    // Stored before going on, because afterRequestCompleted() and btnGetCall() read the time from
    // the store.
    store.setInt(keys::DAILY_NETTIME, nettime);
    store.flush();
    afterRequestCompleted();
}

void LayerDailyBonus::afterRequestCompleted() {
    auto& store = engine::Store::shared();
    const int32_t now = store.getInt(keys::DAILY_NETTIME, 0);
    const int32_t last = store.getInt(keys::DAILY_LAST_NETTIME, 0);
    // A time no later than that of the last claim offers nothing, so going back in time cannot
    // open a new day. Before any claim the last time is 0.
    if (now <= last) return;
    if (!isOtherDate(now, last, dayZoneOffset(now))) return;
    // A full cycle starts over only here, on a new day, so the completed row keeps its marks until
    // then.
    if (store.getInt(keys::DAILY_GOT_DAY, 0) > DAYS - 1) store.setInt(keys::DAILY_GOT_DAY, 0);
    store.setBool(keys::DAILY_IS_GOT_TODAY, false);
    store.flush();
    // Comes after the store is updated, since refreshUI() reads the count and the flag from there.
    refreshUI();
    rootNode->setVisible(true);
}

void LayerDailyBonus::close() { rootNode->setVisible(false); }

void LayerDailyBonus::btnGetCall() {
    auto& store = engine::Store::shared();
    // Today's reward is already taken, so a press only closes the panel and pays nothing.
    if (store.getBool(keys::DAILY_IS_GOT_TODAY, false)) {
        rootNode->setVisible(false);
        return;
    }
    const engine::Store::FlushGroup claim;  // the day and its stars reach the disk together
    int day = store.getInt(keys::DAILY_GOT_DAY, 0);
    if (day > DAYS - 1 || day < 0) day = 0;  // a new cycle; a damaged count starts one too
    // The count is one ahead of the reward's index: a stored count of 2 pays dayRewards[2] and
    // becomes 3.
    store.setInt(keys::DAILY_GOT_DAY, day + 1);
    const int32_t nettime = store.getInt(keys::DAILY_NETTIME, 0);
    // The next new day is measured from the service's time, not from the device's clock.
    store.setInt(keys::DAILY_LAST_NETTIME, nettime);
    // The first claim fixes the device's offset; later claims write the same valid value back.
    store.setInt(keys::DAILY_UTC_OFFSET, dayZoneOffset(nettime));
    store.setBool(keys::DAILY_IS_GOT_TODAY, true);
    store.flush();
    GameStore::addStars(dayRewards[day]);
    if (onStarsChanged) onStarsChanged();
    showEarned(day);
}

// Must run after the claim is stored, so that refreshUI() already draws this day with its check
// mark.
void LayerDailyBonus::showEarned(int day) {
    refreshUI();
    // refreshUI() has just emptied this node and added the mark, so the last child is the mark.
    if (const auto& select = sprDaySelects[day]; select && !select->getChildren().empty()) {
        const auto& mark = select->getChildren().back();
        mark->setScale(STAMP_START_SCALE);
        mark->runAction(engine::act::scaleTo(STAMP_SECONDS, 1.f));
    }

    auto btnGet = rootNode->findChild("btnGet");
    const engine::Size panel = rootNode->getContentSize();
    const engine::Vec2 at =
        btnGet ? btnGet->getPosition() : engine::Vec2{panel.width / 2, panel.height / 2};
    // The label takes the button's place until closeAfterClaim() brings the button back.
    if (btnGet) btnGet->setVisible(false);
    if (earnedLabel) earnedLabel->removeFromParent();
    earnedLabel = engine::Label::create(
        earnedText(0), frontend::fontForLanguage(GameStore::language()), EARNED_FONT_SIZE);
    earnedLabel->setTextColor(EARNED_COLOR);
    // Anchored at its right edge, the text grows to the left as digits are added. The star is
    // placed from the label's width, so it stays put in the panel.
    earnedLabel->setAnchorPoint({1.f, 0.5f});
    earnedLabel->setPosition(at.x, at.y);
    auto star = engine::Sprite::create(EARNED_STAR);
    star->setScale(EARNED_STAR_SCALE);
    star->setAnchorPoint({0.f, 0.5f});
    star->setPosition(earnedLabel->getContentSize().width + EARNED_STAR_GAP,
                      earnedLabel->getContentSize().height / 2);
    earnedLabel->addChild(star);
    rootNode->addChild(earnedLabel);

    // Count up to the reward, one star a step, then hold until the panel closes.
    const int stars = dayRewards[day];
    std::vector<engine::ActionPtr> count;
    // Each step waits an equal share, so any reward takes EARNED_COUNT_SECONDS to count: with 10
    // stars a step is a tenth of it. With 0 stars the loop is skipped and nothing is divided by
    // zero.
    for (int k = 1; k <= stars; ++k) {
        count.push_back(engine::act::wait(EARNED_COUNT_SECONDS / static_cast<float>(stars)));
        // Raw pointers, because the label owns this action: a shared pointer to the label in here
        // would make it keep itself alive.
        count.push_back(engine::act::call([label = earnedLabel.get(), star = star.get(), k] {
            label->setString(earnedText(k));
            star->setPositionX(label->getContentSize().width + EARNED_STAR_GAP);
        }));
    }
    // Waits out the remainder, so counting and holding together last EARNED_SHOW_SECONDS.
    count.push_back(engine::act::wait(EARNED_SHOW_SECONDS - EARNED_COUNT_SECONDS));
    count.push_back(engine::act::call([this] { closeAfterClaim(); }));
    earnedLabel->runAction(engine::act::sequence(std::move(count)));
}

// Runs as the last step of the label's own sequence. The button is made visible again inside the
// hidden panel, ready for the next offer.
void LayerDailyBonus::closeAfterClaim() {
    rootNode->setVisible(false);
    if (auto btnGet = rootNode->findChild("btnGet")) btnGet->setVisible(true);
    // Removed at the start of the next step, outside the action that asks for it.
    auto label = std::move(earnedLabel);
    // The captured copy keeps the label alive until the posted call runs. The member is already
    // null by then, so a later claim starts with a fresh label.
    engine::Director::shared().post([label] { label->removeFromParent(); });
}

// The daily bonus panel of the main menu: seven rewards claimed once per network-time day.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Http.h"
#include "engine/core/Label.h"
#include "engine/core/Layer.h"

class LayerDailyBonus;
using LayerDailyBonusPtr = std::shared_ptr<LayerDailyBonus>;

class LayerDailyBonus : public engine::Layer {
public:
    static constexpr int DAYS = 7;
    static constexpr const char* CHECK_MARK = "LayerDailyBonus/Public/daydice.png";
    // After a claim the panel shows the stars earned, counted up in place of the claim button,
    // then closes.
    static constexpr float EARNED_COUNT_SECONDS = 0.5f;
    static constexpr float EARNED_SHOW_SECONDS = 1.2f;

    // A hidden panel that asks the time service (when the host has network) whether a new day
    // has begun since the last claim, and shows itself if so.
    static LayerDailyBonusPtr create();

    // The panel layout of a language code; codes other than 1 and 2 mean English.
    static std::string layoutFileFor(int language);
    // Zones lie within 18 hours of UTC; a stored offset beyond is damaged.
    static constexpr int32_t MAX_UTC_OFFSET = 18 * 3600;

    // True when two times fall on different calendar dates in the zone `utcOffset` seconds east
    // of UTC.
    static bool isOtherDate(int32_t first, int32_t second, int32_t utcOffset);
    // Seconds east of UTC of the device's zone (the TZ setting, read afresh) at that time.
    static int32_t deviceUtcOffset(int32_t at);
    // The zone the days are counted in: the one stored with the claims, else the device's at
    // `at`. Days follow one zone, so moving the device's zone never makes a new day.
    static int32_t dayZoneOffset(int32_t at);

    void layerDailyBonusInit();
    void btnGetCall();
    // Hides the panel without a claim (the player went back): the day stays claimable.
    void close();
    void getSprDay();
    void getSprDaySelect();
    void refreshUI();
    bool isNetworkEnabled();
    void sendRequest();
    void onHttpRequestCompleted(const engine::HttpResponse& response);
    void afterRequestCompleted();

    engine::NodePtr rootNode;
    std::vector<engine::NodePtr> sprDays;
    std::vector<engine::NodePtr> sprDaySelects;
    std::array<int, DAYS> dayRewards{2, 3, 5, 6, 8, 9, 12};
    // Called once a claim's stars are stored, so the screen can show the new count.
    std::function<void()> onStarsChanged;
    // The count of the stars just earned while it is shown; null otherwise.
    engine::LabelPtr earnedLabel;

private:
    void showEarned(int day);
    void closeAfterClaim();
    // The children "<prefix>0<suffix>" .. "<prefix>6<suffix>" of the layout, in day order.
    std::vector<engine::NodePtr> collectDays(const char* suffix);
};

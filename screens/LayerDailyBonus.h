// The daily bonus panel of the main menu: seven rewards claimed once per network-time day.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Http.h"
#include "engine/core/Layer.h"

class LayerDailyBonus;
using LayerDailyBonusPtr = std::shared_ptr<LayerDailyBonus>;

class LayerDailyBonus : public engine::Layer {
public:
    static constexpr int DAYS = 7;
    static constexpr const char* CHECK_MARK = "LayerDailyBonus/Public/daydice.png";

    // A hidden panel that asks the time service (when the host has network) whether a new day
    // has begun since the last claim, and shows itself if so.
    static LayerDailyBonusPtr create();

    // The panel layout of a language code; codes other than 1 and 2 mean English.
    static std::string layoutFileFor(int language);
    // True when two times fall on different local calendar dates (the TZ setting decides).
    static bool isOtherLocalDate(int32_t first, int32_t second);

    void layerDailyBonusInit();
    void btnGetCall();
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

private:
    // The children "<prefix>0<suffix>" .. "<prefix>6<suffix>" of the layout, in day order.
    std::vector<engine::NodePtr> collectDays(const char* suffix);
};

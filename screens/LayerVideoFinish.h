// The panel that confirms the stars earned by a rewarded video on the main menu.
#pragma once

#include <memory>
#include <string>

#include "board/rules/Rules.h"
#include "engine/core/Layer.h"

class LayerVideoFinish;
using LayerVideoFinishPtr = std::shared_ptr<LayerVideoFinish>;

class LayerVideoFinish : public engine::Layer {
public:
    // Stars a watched video earns; the message shows the same number.
    static constexpr int VIDEO_REWARD_STARS = rules::kVideoRewardStars;

    // A hidden panel built for the stored language.
    static LayerVideoFinishPtr create();

    void initLayer();
    void setVisibility(bool visible);
    void btnOkCall();

    int language = 0;
    engine::NodePtr rootNode;
    std::string fontName = "FZJZJT.ttf";
};

// The panel that confirms the stars earned by a rewarded video on the main menu.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Layer.h"

class LayerVideoFinish;
using LayerVideoFinishPtr = std::shared_ptr<LayerVideoFinish>;

class LayerVideoFinish : public engine::Layer {
public:
    // A hidden panel built for the stored language.
    static LayerVideoFinishPtr create();

    void initLayer();
    void setVisibility(bool visible);
    void btnOkCall();

    int language = 0;
    engine::NodePtr rootNode;
    std::string fontName = "FZJZJT.ttf";
};

// The instructions panel of the pause screen: a layout in the player's language with one OK button.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Layer.h"

class LayerTip;
using LayerTipPtr = std::shared_ptr<LayerTip>;

class LayerTip : public engine::Layer {
public:
    // A hidden panel built for the stored language.
    static LayerTipPtr create();

    // The instructions layout of a language code; codes other than 1 and 2 mean English.
    static std::string layoutFileFor(int language);

    void initLayer();
    void setVisibility(bool visible);
    void btnOkCall();

    engine::NodePtr rootNode;
};

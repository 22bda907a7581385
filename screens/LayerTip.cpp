// The instructions panel: loads the language's layout, starts hidden, OK hides it again.
#include "screens/LayerTip.h"

#include "board/GameStore.h"
#include "engine/core/Button.h"
#include "engine/core/Layout.h"
#include "screens/FrontendCommon.h"

// Keeps the player's choice of text to the moment of building: create makes the layer, and
// initLayer reads the stored language, loads the layout through layoutFileFor and wires the
// button. A built panel does not follow a later change of language. Afterwards setVisibility and
// btnOkCall just switch the same nodes on and off.
LayerTipPtr LayerTip::create() {
    auto layer = std::make_shared<LayerTip>();
    layer->initLayer();
    return layer;
}

std::string LayerTip::layoutFileFor(int language) {
    switch (language) {
        case 1: return "ScenePause/LayerTip/CN/LayerTip.csb";
        case 2: return "ScenePause/LayerTip/TW/LayerTip.csb";
        default: return "ScenePause/LayerTip/EN/LayerTip.csb";
    }
}

void LayerTip::initLayer() {
    const int language = GameStore::language();
    rootNode = engine::Layout::load(layoutFileFor(language));
    setVisible(false);
    addChild(rootNode);

    auto background = frontend::findNode(rootNode, "bg_instruction");
    // Without the button the panel is still built, and setVisibility(false) can hide it.
    if (auto btnOk = frontend::findNode<engine::Button>(background, "btnOk"))
        btnOk->addClickEventListener([this] { btnOkCall(); });
}

void LayerTip::setVisibility(bool visible) { setVisible(visible); }

void LayerTip::btnOkCall() {
    frontend::playClickSound();
    setVisible(false);
}

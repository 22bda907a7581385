// Layout files: building trees with named children, timelines reaching their last frame, bad files.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core_test_helpers.h"
#include "engine/core/Button.h"
#include "engine/core/Label.h"
#include "engine/core/Layout.h"
#include "engine/core/Sprite.h"

using namespace engine;
using enginetest::CoreTest;

namespace {

// Turns JSON layouts into node trees, timelines and picture lists, and checks what a bad file
// gives instead. The fixture writes this text as panel.csb into a temporary folder that is the
// sole search path, and empties the layout cache around each test. A tree and its timeline are
// loaded separately and joined by running the timeline on the root. Tracks then find their nodes
// by name under that root, an empty name meaning the root itself. Nothing moves until play is
// called. The numbers below, such as duration 30 and loopStart 10, are the ones the tests count
// frames against.
const char* const kPanel = R"({
  "format": "lantilo-layout", "version": 1,
  "root": { "name": "root", "size": [750, 1334], "children": [
    { "type": "sprite", "name": "bg", "picture": "bg.png", "position": [375, 667], "z": -1 },
    { "name": "panel", "position": [100, 200], "scale": [2, 0.5], "visible": false, "children": [
      { "type": "button", "name": "btnOk", "normal": "ok.png", "pressed": "ok-down.png",
        "enabled": false, "anchor": [0, 1] },
      { "type": "text", "name": "title", "text": "Hi", "fontSize": 30, "textColor": [1, 2, 3, 4],
        "outline": [0, 0, 0, 255, 2], "opacity": 128, "color": [10, 20, 30], "rotation": 15 }
    ]},
    { "type": "sprite", "name": "spark", "picture": "spark1.png" }
  ]},
  "timeline": { "fps": 60, "duration": 30, "loopStart": 10, "tracks": [
    { "node": "spark", "property": "scale", "keys": [
      { "frame": 0, "value": [0.2, 0.2] }, { "frame": 30, "value": [1.4, 1.4], "ease": "quarticOut" } ] },
    { "node": "spark", "property": "picture", "keys": [
      { "frame": 0, "picture": "spark1.png" }, { "frame": 15, "picture": "spark2.png" } ] },
    { "node": "", "property": "opacity", "keys": [ { "frame": 0, "value": [0] }, { "frame": 30, "value": [200] } ] },
    { "node": "panel", "property": "visible", "keys": [ { "frame": 0, "value": [0] }, { "frame": 20, "value": [1] } ] },
    { "node": "panel", "property": "position", "keys": [
      { "frame": 0, "value": [0, 0] }, { "frame": 10, "value": [100, 50], "ease": "step" } ] }
  ]}
})";

class LayoutTest : public CoreTest {
protected:
    std::string dir;
    void SetUp() override {
        CoreTest::SetUp();
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/lantilo-layout-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        Resources::shared().setSearchPaths({dir});
        // The cache is shared by the whole process and goes by file name; without this a panel.csb
        // from an earlier test could be served.
        Layout::clearCache();
        write("panel.csb", kPanel);
    }
    void TearDown() override {
        Layout::clearCache();
        std::filesystem::remove_all(dir);
        CoreTest::TearDown();
    }
    void write(const std::string& name, const std::string& text) {
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before a load reads it. Writing an existing name replaces its content.
        std::ofstream(dir + "/" + name) << text;
    }
};

TEST_F(LayoutTest, BuildsTheTreeWithNamedChildren) {
    auto root = Layout::load("panel.csb");
    EXPECT_EQ(root->getName(), "root");
    EXPECT_EQ(root->getContentSize(), (Size{750.f, 1334.f}));
    ASSERT_EQ(root->getChildren().size(), 3u);
    EXPECT_EQ(root->getChildren().front()->getName(), "bg");  // depth -1 goes first

    auto bg = std::dynamic_pointer_cast<Sprite>(root->getChildByName("bg"));
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->getFile(), "bg.png");
    // No picture is ever written to dir; the size comes from the image info installed in
    // Resources.
    EXPECT_EQ(bg->getContentSize(), (Size{70.f, 88.f}));
    EXPECT_EQ(bg->getAnchorPoint(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(bg->getPosition(), (Vec2{375.f, 667.f}));

    auto panel = root->getChildByName("panel");
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->getScaleX(), 2.f);
    EXPECT_EQ(panel->getScaleY(), 0.5f);
    // The file gives panel no anchor: a plain node then keeps the corner, while the sprite above,
    // also without one, is centred.
    EXPECT_EQ(panel->getAnchorPoint(), (Vec2{0.f, 0.f}));

    // btnOk lies under panel, so it needs findChild, which searches the whole subtree;
    // getChildByName looks at direct children alone.
    auto ok = std::dynamic_pointer_cast<Button>(root->findChild("btnOk"));
    ASSERT_TRUE(ok);
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(ok->pressedFile(), "ok-down.png");
    EXPECT_EQ(ok->getAnchorPoint(), (Vec2{0.f, 1.f}));

    auto title = std::dynamic_pointer_cast<Label>(root->findChild("title"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->getString(), "Hi");
    // The layout names no font, so this is the default.
    EXPECT_EQ(title->getFont(), "FZJZJT.ttf");
    EXPECT_EQ(title->getFontSize(), 30.f);
    EXPECT_EQ(title->getTextColor(), (Color4B{1, 2, 3, 4}));
    EXPECT_EQ(title->getOutlineWidth(), 2);
    EXPECT_EQ(title->getOpacity(), 128);
    EXPECT_EQ(title->getColor(), (Color3B{10, 20, 30}));
    EXPECT_EQ(title->getRotation(), 15.f);

    // Each load is a fresh tree.
    auto again = Layout::load("panel.csb");
    EXPECT_NE(again->findChild("title"), title);
    EXPECT_TRUE(logs().empty());
}

TEST_F(LayoutTest, ATimelinePlayedOnceReachesItsLastFrame) {
    auto root = Layout::load("panel.csb");
    scene->addChild(root);
    auto timeline = Layout::loadTimeline("panel.csb");
    ASSERT_TRUE(timeline);
    EXPECT_EQ(timeline->duration(), 30);
    int lastFrameCalls = 0;
    int calledIn = 0;
    // frameCount() counts finished steps, so during a callback the step in progress is one more.
    timeline->setLastFrameCallFunc([&] { ++lastFrameCalls, calledIn = frameCount() + 1; });
    root->runAction(timeline);
    frames(5);
    EXPECT_FALSE(timeline->isDone());  // never played: frozen
    EXPECT_EQ(timeline->currentFrame(), 0);

    const int playedFrom = frameCount();
    timeline->play(0, false);
    auto spark = std::dynamic_pointer_cast<Sprite>(root->findChild("spark"));
    auto panel = root->findChild("panel");
    // play applies frame 0 at once, before any step has run.
    EXPECT_FLOAT_EQ(spark->getScale(), 0.2f);
    frames(9);
    EXPECT_EQ(panel->getPosition(), (Vec2{0.f, 0.f}));  // a step key holds the earlier value
    // The tenth step lands exactly on the key at frame 10, where the step ease jumps to its value.
    frames(1);
    EXPECT_EQ(panel->getPosition(), (Vec2{100.f, 50.f}));
    frames(5);
    EXPECT_EQ(timeline->currentFrame(), 15);
    EXPECT_EQ(spark->getFile(), "spark2.png");
    // The track's visible key is at frame 20, so at frame 15 the value from frame 0 still hides
    // the panel.
    EXPECT_FALSE(panel->isVisible());
    frames(5);
    EXPECT_TRUE(panel->isVisible());
    // This makes 40 frames since play, ten more than the duration, so a callback that repeated
    // after the end would show in the count.
    frames(20);
    EXPECT_EQ(lastFrameCalls, 1);
    EXPECT_EQ(calledIn, playedFrom + 30);
    EXPECT_TRUE(timeline->isDone());
    EXPECT_FLOAT_EQ(spark->getScale(), 1.4f);
    // The opacity track has an empty node name and therefore drives the root.
    EXPECT_EQ(root->getOpacity(), 200);
    EXPECT_EQ(root->getNumberOfRunningActions(), 0u);

    // The next load is a fresh action, whatever the first one did; it plays its own tree.
    auto next = Layout::loadTimeline("panel.csb");
    ASSERT_TRUE(next);
    EXPECT_NE(next, timeline);
    EXPECT_FALSE(next->isDone());
    EXPECT_EQ(next->currentFrame(), 0);
    auto other = Layout::load("panel.csb");
    scene->addChild(other);
    // The timeline acts on the tree it is run on: one step moves the new spark off 0.2 while the
    // finished one stays at 1.4.
    other->runAction(next);
    next->play(0, false);
    auto otherSpark = other->findChild("spark");
    EXPECT_FLOAT_EQ(otherSpark->getScale(), 0.2f);
    frames(1);
    EXPECT_GT(otherSpark->getScale(), 0.2f);
    EXPECT_FLOAT_EQ(spark->getScale(), 1.4f);
}

TEST_F(LayoutTest, ALoopingTimelineWrapsToItsLoopStart) {
    auto root = Layout::load("panel.csb");
    scene->addChild(root);
    auto timeline = Layout::loadTimeline("panel.csb");
    int passes = 0;
    timeline->setLastFrameCallFunc([&] { ++passes; });
    root->runAction(timeline);
    timeline->play(0, true);
    frames(30);
    EXPECT_EQ(passes, 1);
    // Frame 30 is reached and reported, then the position wraps to loopStart within the same step,
    // so 10 is what can be read afterwards.
    EXPECT_EQ(timeline->currentFrame(), 10);
    // Later passes run from 10 to 30, which is 20 frames each: three more passes bring the count
    // from 1 to 4.
    frames(20 * 3);
    EXPECT_EQ(passes, 4);
    EXPECT_FALSE(timeline->isDone());
    EXPECT_TRUE(timeline->isLooping());
}

// The list comes back sorted. spark1.png stands both on the sprite and in a timeline key but is
// listed once, and the button's two pictures are found although its panel is hidden.
TEST_F(LayoutTest, APictureListNamesEveryPictureOfItsNodesAndTimelineOnce) {
    // Sprites and buttons, hidden ones too, and the pictures a timeline switches to.
    EXPECT_EQ(
        Layout::pictures("panel.csb"),
        (std::vector<std::string>{"bg.png", "ok-down.png", "ok.png", "spark1.png", "spark2.png"}));
    write("plain.csb", R"({"root": {"children": [{"type": "text", "text": "x"}]}})");
    EXPECT_TRUE(Layout::pictures("plain.csb").empty());
    EXPECT_TRUE(logs().empty());
    // A missing file also gives an empty list, but unlike a layout without pictures it leaves a
    // log line.
    EXPECT_TRUE(Layout::pictures("nowhere.csb").empty());
    EXPECT_EQ(logs().size(), 1u);
}

TEST_F(LayoutTest, AFileWithoutTimelineHasNone) {
    write("plain.csb", R"({"root": {"children": [{"name": "only"}]}})");
    EXPECT_NE(Layout::load("plain.csb")->getChildByName("only"), nullptr);
    // A null timeline without a log line: having none is not an error, so callers must check the
    // pointer before using it.
    EXPECT_EQ(Layout::loadTimeline("plain.csb"), nullptr);
    EXPECT_TRUE(logs().empty());
}

TEST_F(LayoutTest, TheCacheServesAFileAfterItChangesOnDisk) {
    ASSERT_TRUE(Layout::preload("panel.csb"));
    // The new content is not valid JSON, so finding title afterwards proves that the file was not
    // read again.
    write("panel.csb", "broken");
    EXPECT_NE(Layout::load("panel.csb")->findChild("title"), nullptr);
    Layout::clearCache();
    // A failed load still returns a node, just an empty one, so the search can be chained without
    // a null check.
    EXPECT_EQ(Layout::load("panel.csb")->findChild("title"), nullptr);
}

// Builds a root with depth levels of children below it: nested(1) gives {"root": {"children":
// [{}]}}.
std::string nested(int depth) {
    std::string s = R"({"root": )";
    for (int i = 0; i < depth; ++i) s += R"({"children": [)";
    s += "{}";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s + "}";
}

// Builds a root with count empty children side by side: wide(2) gives {"root": {"children":
// [{},{}]}}.
std::string wide(int count) {
    std::string s = R"({"root": {"children": [)";
    for (int i = 0; i < count; ++i) s += i ? ",{}" : "{}";
    return s + "]}}";
}

TEST_F(LayoutTest, BadFilesGiveAnEmptyNodeAndOneLogLine) {
    struct Case {
        const char* name;
        std::string text;
        // Only a part of the message is matched, so its wording around that part may change.
        const char* reasonPart;
    };
    // Where a case goes wrong inside the tree, the expected part is the path to the field, such as
    // root.children[0].anchor. Nesting is refused in two ways: 70 levels of nodes break the
    // layout's own limit, while 100000 open brackets are stopped with a different message.
    const std::vector<Case> cases = {
        {"not json", "{\"root\": ", "not valid JSON"},
        {"not an object", "[1, 2]", "must be a JSON object"},
        {"no root", R"({"timeline": {"duration": 1}})", "needs a root"},
        {"unknown type", R"({"root": {"type": "video"}})", "unknown type"},
        {"wrong field type", R"({"root": {"position": "middle"}})", "root.position"},
        {"short array", R"({"root": {"children": [{"anchor": [0.5]}]}})", "root.children[0].anchor"},
        {"huge number", R"({"root": {"rotation": 1e999}})", "overflow"},
        {"opacity range", R"({"root": {"opacity": 300}})", "root.opacity"},
        {"too deep", nested(70), "deeper than"},
        {"too many nodes", wide(10001), "more than"},
        {"absurd nesting", std::string(100000, '['), "nested too deeply"},
        {"bad timeline", R"({"root": {}, "timeline": {"duration": 5, "tracks": [
             {"property": "colour", "keys": [{"frame": 0, "value": [1]}]}]}})", "unknown property"},
        {"key past the end", R"({"root": {}, "timeline": {"duration": 5, "tracks": [
             {"property": "rotation", "keys": [{"frame": 9, "value": [1]}]}]}})", "frame"},
        {"wrong format", R"({"format": "other", "root": {}})", "format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(Layout::validateText(c.text).find(c.reasonPart), std::string::npos)
            << Layout::validateText(c.text);
        write("bad.csb", c.text);
        // Every case reuses the name bad.csb, so the cache must be emptied for the new text to be
        // read.
        Layout::clearCache();
        // Taken after validateText and right before load, so the difference counts the lines of
        // that one load.
        const size_t before = logs().size();
        auto node = Layout::load("bad.csb");
        ASSERT_TRUE(node);
        EXPECT_TRUE(node->getChildren().empty());
        ASSERT_EQ(logs().size(), before + 1);
        // rfind with position 0 can match only at the start, which makes this a test for the
        // prefix.
        EXPECT_EQ(logs().back().rfind("layout bad.csb: ", 0), 0u) << logs().back();
        EXPECT_FALSE(Layout::validate("bad.csb").empty());
    }
    // An empty string means valid. 60 levels pass where 70 were refused, so the limit lies between
    // them.
    EXPECT_EQ(Layout::validateText(nested(60)), "");
    EXPECT_EQ(Layout::validateText(kPanel), "");
}

TEST_F(LayoutTest, AnUnreadablePictureIsReportedOncePerLoad) {
    class NoPictures : public ImageInfo {
    public:
        std::optional<Size> imageSize(const std::string&) override { return std::nullopt; }
    };
    Resources::shared().setImageInfo(std::make_shared<NoPictures>());
    auto root = Layout::load("panel.csb");
    // The node is still built when its picture cannot be measured; it merely has no size.
    EXPECT_EQ(root->findChild("bg")->getContentSize(), (Size{}));
    // bg, btnOk and spark each name one picture.
    ASSERT_EQ(logs().size(), 3u);
    EXPECT_EQ(logs()[0], "image bg.png: cannot be read");
}

TEST_F(LayoutTest, AMissingFileIsReported) {
    auto node = Layout::load("nowhere.csb");
    EXPECT_TRUE(node->getChildren().empty());
    // Counted before the two calls below, which get the same missing file and report it through
    // null and false.
    ASSERT_EQ(logs().size(), 1u);
    EXPECT_EQ(logs()[0], "layout nowhere.csb: file not found");
    EXPECT_EQ(Layout::loadTimeline("nowhere.csb"), nullptr);
    EXPECT_FALSE(Layout::preload("nowhere.csb"));
}

}  // namespace

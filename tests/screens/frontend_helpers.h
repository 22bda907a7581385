// Shared fixture of the menu-side screen tests: a headless engine on a virtual clock, recorded
// sound and log, an in-memory store, a desktop host and a scriptable HTTP client.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Audio.h"
#include "engine/core/Button.h"
#include "engine/core/Director.h"
#include "engine/core/Http.h"
#include "engine/core/Label.h"
#include "engine/core/Node.h"
#include "engine/core/Store.h"

namespace frontend_test {

// Keeps every request and answers it when the test says so, honouring the owner as the real client
// does: an answer whose owner is gone is dropped.
class FakeHttpClient : public engine::HttpClient {
public:
    struct Pending {
        engine::HttpRequest request;
        std::weak_ptr<void> owner;
        Callback done;
    };
    void get(const engine::HttpRequest& request, std::weak_ptr<void> owner, Callback done) override;
    int pending() const override { return static_cast<int>(pending_.size()); }

    // Answers the oldest request as a success with this body; false when none is pending.
    bool answer(const std::string& body);
    // Answers the oldest request as failed with this reason.
    bool fail(const std::string& error);
    const std::vector<engine::HttpRequest>& sent() const { return sent_; }

private:
    bool deliver(const engine::HttpResponse& response);
    std::vector<Pending> pending_;
    std::vector<engine::HttpRequest> sent_;
};

// A body of the time service's shape, the ten digits at offset 20.
std::string timeBody(long long seconds);

// The name of the button the keyboard's focus mark is shown on in the running scene; empty when it
// is shown on none.
std::string focusedButton();

class FrontendTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // The desktop host answers with this region and, with network, a time service address (one
    // the scripted client never connects to, unless given).
    void useHost(int region, bool network, const std::string& timeUrl = "http://127.0.0.1:9");
    // Fails the test at once unless every layout file is present and valid (call from SetUp).
    static void requireLayouts(std::initializer_list<const char*> files);
    // An empty store on a fresh file of its own, so flushes really reach a file.
    void freshStore();
    // What the store file holds now (what a flush has written).
    std::map<std::string, engine::Store::Value> onDisk() const;
    // One integer or boolean of the store file, `def` when the file lacks it.
    int32_t diskInt(const std::string& key, int32_t def) const;
    bool diskBool(const std::string& key, bool def) const;
    // Advances the virtual clock in frames of 1/60 s.
    void step(double seconds);
    // Runs the scene as the first one and lets it finish entering.
    void runScene(const engine::ScenePtr& scene);

    // The first node of type T in the running scene, or null.
    template <class T>
    std::shared_ptr<T> find() const {
        return findIn<T>(engine::Director::shared().getRunningScene());
    }
    template <class T>
    static std::shared_ptr<T> findIn(const engine::NodePtr& root) {
        if (!root) return nullptr;
        for (const auto& child : root->getChildren()) {
            if (auto hit = std::dynamic_pointer_cast<T>(child)) return hit;
            if (auto deeper = findIn<T>(child)) return deeper;
        }
        return nullptr;
    }
    // Every node of type T in the subtree.
    template <class T>
    static std::vector<std::shared_ptr<T>> allIn(const engine::NodePtr& root) {
        std::vector<std::shared_ptr<T>> out;
        if (!root) return out;
        for (const auto& child : root->getChildren()) {
            if (auto hit = std::dynamic_pointer_cast<T>(child)) out.push_back(hit);
            auto deeper = allIn<T>(child);
            out.insert(out.end(), deeper.begin(), deeper.end());
        }
        return out;
    }
    // The labels of the subtree whose text is exactly `text`.
    static std::vector<engine::LabelPtr> labelsWithText(const engine::NodePtr& root,
                                                        const std::string& text);

    // Clicks the visible button of that name in the subtree (the running scene by default), as a
    // finished press would; fails the test when there is none or it is disabled.
    void press(const std::string& name, engine::NodePtr root = nullptr);
    // A node's content box in world units (origin bottom-left), scale and anchor applied.
    static engine::Rect worldBox(const engine::Node& node);
    // The pixels of the frame as drawn now (the tree's changes since the last step included) inside
    // a box of world units, row by row from the top.
    struct Pixels {
        int left = 0, top = 0, width = 0;  // frame pixels, origin top-left
        std::vector<engine::Color4B> colors;
        // The world box of the pixels at these indexes of `colors`.
        engine::Rect worldBoxOf(const std::vector<size_t>& indexes) const;
    };
    static Pixels drawnPixels(const engine::Rect& box);

    // Plays of the click sound so far.
    int clicks() const;
    bool logged(const std::string& line) const;

    std::shared_ptr<engine::RecordingAudio> audio;
    std::shared_ptr<FakeHttpClient> http;
    std::vector<std::string> logLines;
    std::string dataDir;
};

}  // namespace frontend_test

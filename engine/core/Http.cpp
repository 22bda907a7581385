// The shared HTTP client (offline until the backend installs one), and the offline client.
#include "engine/core/Http.h"

#include "engine/core/Director.h"

namespace engine {

namespace {
std::shared_ptr<HttpClient>& sharedClient() {
    static std::shared_ptr<HttpClient> client = std::make_shared<OfflineHttpClient>();
    return client;
}

// True for a weak pointer that was never given an owner (as opposed to one whose owner died).
bool hasNoOwner(const std::weak_ptr<void>& owner) {
    const std::weak_ptr<void> none;
    return !owner.owner_before(none) && !none.owner_before(owner);
}
}  // namespace

HttpClient& HttpClient::shared() { return *sharedClient(); }

void HttpClient::setShared(std::shared_ptr<HttpClient> client) {
    sharedClient() = client ? std::move(client) : std::make_shared<OfflineHttpClient>();
}

void OfflineHttpClient::get(const HttpRequest& request, std::weak_ptr<void> owner, Callback done) {
    const bool ownerless = hasNoOwner(owner);
    Director::shared().post([owner = std::move(owner), ownerless, done = std::move(done),
                             tag = request.tag]() {
        auto alive = owner.lock();
        if (!alive && !ownerless) return;
        HttpResponse response;
        response.succeeded = false;
        response.error = "network unavailable";
        response.tag = tag;
        if (done) done(response);
    });
}

}  // namespace engine

// The host's network state, asked before the game sends a network request.
#pragma once

class IOSAdrHelper {
public:
    // True when a network request may be sent.
    static bool isNetworkEnabled();
};

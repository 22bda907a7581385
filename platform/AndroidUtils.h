// The host's device region: 1 simplified Chinese, 2 traditional Chinese, anything else English.
#pragma once

class AndroidUtils {
public:
    // The region number the host reports; 0 when the host cannot be reached.
    static int getRegionNum();
};

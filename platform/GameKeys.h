// Every key the game keeps in the store, with its default, and the screen hand-off codes.
#pragma once

namespace keys {

inline constexpr const char* STAR_NUM = "STAR_NUM";                        // int, 0
inline constexpr const char* CURRENT_STAGE = "currentStage";               // int, 1
inline constexpr const char* CURRENT_SCORE = "currentScore";               // int, 0
inline constexpr const char* LAST_SCORE = "LAST_SCORE";                    // int, 0
inline constexpr const char* LAST_STAGE = "LAST_STAGE";                    // int, 1
inline constexpr const char* MAX_SCORE = "MAX_SCORE";                      // int, 0
inline constexpr const char* CAN_CONTINUE = "canContinue";                 // bool, false
inline constexpr const char* MAHJONG = "mahjong";                          // text, ""
inline constexpr const char* IS_MUSIC_ON = "IS_MUSIC_ON";                  // bool, true
inline constexpr const char* IS_DOUBLE_CLICK = "IS_DOUBLE_CLICK";          // bool, true
inline constexpr const char* LANGUAGE_INT = "LANGUAGE_INT";                // int, 0
inline constexpr const char* LANGUAGE_STR = "languageStr";                 // text, "EN"
inline constexpr const char* DAILY_GOT_DAY = "LAYERDAILYBONUS_GOT_DAY";            // int, 0
inline constexpr const char* DAILY_IS_GOT_TODAY = "LAYERDAILYBONUS_IS_GOT_TODAY";  // bool, false
inline constexpr const char* DAILY_NETTIME = "LAYERDAILYBONUS_NETTIME";            // int, 0
inline constexpr const char* DAILY_LAST_NETTIME = "LAYERDAILYBONUS_LAST_NETTIME";  // int, 0
// Seconds east of UTC of the zone the daily bonus counts its days in, kept from the first claim;
// absent: the device's zone.
inline constexpr const char* DAILY_UTC_OFFSET = "LAYERDAILYBONUS_UTC_OFFSET";      // int, absent
inline constexpr const char* ON_ENTER_CODE = "ON_ENTER_CODE";                      // int, 0
inline constexpr const char* ON_ENTER_CODE_VIDEO_CALL = "ON_ENTER_CODE_VIDEO_CALL";  // int, 0

inline constexpr int STAR_NUM_DEFAULT = 0;
inline constexpr int CURRENT_STAGE_DEFAULT = 1;
inline constexpr int CURRENT_SCORE_DEFAULT = 0;
inline constexpr int LAST_SCORE_DEFAULT = 0;
inline constexpr int LAST_STAGE_DEFAULT = 1;
inline constexpr int MAX_SCORE_DEFAULT = 0;
inline constexpr bool CAN_CONTINUE_DEFAULT = false;
inline constexpr bool IS_MUSIC_ON_DEFAULT = true;
inline constexpr bool IS_DOUBLE_CLICK_DEFAULT = true;
inline constexpr int LANGUAGE_INT_DEFAULT = 0;
inline constexpr const char* LANGUAGE_STR_DEFAULT = "EN";

// Hand-off codes left in ON_ENTER_CODE for the next screen to run.
inline constexpr int CODE_NONE = 0;
inline constexpr int CODE_VIDEO_REWARD_MAIN = 3;

}  // namespace keys

"""Every text the game shows: the strings of the game code and the words of our layouts and pictures."""

import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LANGS = ("EN", "CN", "TW")

# The game's C++ sources: the texts its code shows are string literals there (platform/GameTexts.cpp
# holds them in every language).
CODE_DIRS = ("app", "screens", "animation", "board", "platform")


def code_strings(root=ROOT):
    """Every string literal of the game's C++ sources."""
    found = []
    for d in CODE_DIRS:
        for base, _, names in sorted(os.walk(os.path.join(root, d))):
            for n in sorted(names):
                if n.endswith((".cpp", ".h")):
                    with open(os.path.join(base, n), encoding="utf-8") as f:
                        found += re.findall(r'"((?:[^"\\\n]|\\.)*)"', f.read())
    return found


# Words drawn into pictures that every language shows (the splash): no Chinese, which would be in
# the wrong script for one of the two Chinese sets.
SHARED = {"title": "Lantilo", "subtitle": "MAHJONG POP"}

# Words of our own layouts and pictures, per language.
UI = {
    "EN": {
        "stage": "Stage :", "target": "Target :",
        "retry_title": "Target missed", "continue": "Spend 6 stars to play",
        "continue2": "this stage again?", "retry": "Retry", "free": "Free",
        "exit": "Leave this game and", "exit2": "go back to the menu?",
        "over": "GAME OVER", "good": "GOOD!", "cool": "COOL!", "great": "GREAT!",
        "pass": "STAGE CLEAR", "logo": "Lantilo", "logo_sub": "MAHJONG POP",
        "continue_btn": "Continue", "new_sure": "Start a new game?",
        "new_sure2": "The saved game will be lost.",
        "daily": "Daily Bonus", "day": "Day {n}", "get": "Claim",
        "tip_title": "How to Play", "ok": "OK",
        "tip": [
            "Tap a group of two or more equal tiles",
            "that touch side by side or up and down.",
            "Tap the same group again to clear it",
            "(or switch to single tap in the settings).",
            "A group of n tiles scores 5 × n × n points:",
            "big groups score much more!",
            "Tiles above fall down, empty columns close up.",
            "Reach the target score to pass the stage.",
            "Fewer than 10 tiles left earn a bonus.",
            "Dice: reshuffle all tiles for 3 stars.",
            "Hammer: smash any one tile for 1 star.",
            "Get stars from the daily bonus and videos.",
            "Keys: arrows move, Space or Enter taps,",
            "D dice, H hammer, Esc goes back.",
        ],
        "quit_sure": "Leave Lantilo?", "quit_sure2": "Your game is saved.",
    },
    "CN": {
        "stage": "关卡：", "target": "目标：",
        "retry_title": "未达到目标", "continue": "花费6个星星",
        "continue2": "重新挑战本关？", "retry": "重玩", "free": "免费",
        "exit": "确定结束本局游戏", "exit2": "并返回主菜单吗？",
        "over": "游戏结束", "good": "不错！", "cool": "真棒！", "great": "太厉害了！",
        "pass": "过关！", "logo": "麻将消消乐", "logo_sub": "LANTILO",
        "continue_btn": "继续游戏", "new_sure": "开始新游戏？",
        "new_sure2": "当前的进度将会丢失。",
        "daily": "每日奖励", "day": "第{n}天", "get": "领取",
        "tip_title": "游戏说明", "ok": "确定",
        "tip": [
            "点击两个或更多上下左右相连的",
            "相同麻将，选中这一组。",
            "再点一次同一组即可消除",
            "（也可在设置中改为单击消除）。",
            "一次消除n个得5×n×n分，",
            "一次消得越多，得分越高！",
            "上方的麻将会落下，空列向左靠拢。",
            "总分达到目标分数即可过关。",
            "剩余不到10个麻将时有奖励分。",
            "骰子：花3个星星重排所有麻将。",
            "锤子：花1个星星敲掉任意一个。",
            "每日奖励和观看视频可获得星星。",
            "键盘：方向键移动，空格或回车点击，",
            "D 骰子，H 锤子，Esc 返回。",
        ],
        "quit_sure": "退出游戏？", "quit_sure2": "游戏进度已保存。",
    },
    "TW": {
        "stage": "關卡：", "target": "目標：",
        "retry_title": "未達到目標", "continue": "花費6個星星",
        "continue2": "重新挑戰本關？", "retry": "重玩", "free": "免費",
        "exit": "確定結束本局遊戲", "exit2": "並返回主選單嗎？",
        "over": "遊戲結束", "good": "不錯！", "cool": "真棒！", "great": "太厲害了！",
        "pass": "過關！", "logo": "麻將消消樂", "logo_sub": "LANTILO",
        "continue_btn": "繼續遊戲", "new_sure": "開始新遊戲？",
        "new_sure2": "目前的進度將會遺失。",
        "daily": "每日獎勵", "day": "第{n}天", "get": "領取",
        "tip_title": "遊戲說明", "ok": "確定",
        "tip": [
            "點擊兩個或更多上下左右相連的",
            "相同麻將，選中這一組。",
            "再點一次同一組即可消除",
            "（也可在設定中改為單擊消除）。",
            "一次消除n個得5×n×n分，",
            "一次消得越多，得分越高！",
            "上方的麻將會落下，空列向左靠攏。",
            "總分達到目標分數即可過關。",
            "剩餘不到10個麻將時有獎勵分。",
            "骰子：花3個星星重排所有麻將。",
            "錘子：花1個星星敲掉任意一個。",
            "每日獎勵和觀看影片可獲得星星。",
            "鍵盤：方向鍵移動，空白鍵或Enter點擊，",
            "D 骰子，H 錘子，Esc 返回。",
        ],
        "quit_sure": "離開遊戲？", "quit_sure2": "遊戲進度已儲存。",
    },
}


def all_strings():
    """Every string above, flattened."""
    out = code_strings() + list(SHARED.values())
    for table in UI.values():
        for value in table.values():
            out.extend(value if isinstance(value, list) else [value])
    return out


def font_characters():
    """The characters the fonts must hold: printable ASCII plus every character of every text."""
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for s in all_strings():
        chars.update(s)
    return "".join(sorted(chars))

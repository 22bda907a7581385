// Java's UTF-16 strings become real UTF-8: pairs of surrogates one character, lone ones refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/JavaText.h"

namespace {

TEST(JavaText, Utf16BecomesRealUtf8) {
    const struct {
        std::u16string text;
        std::optional<std::string> utf8;
    } cases[] = {
        {u"", ""},
        {u"/data/user/0/com.talvo/files", "/data/user/0/com.talvo/files"},
        {u"caf\u00e9", "caf\xC3\xA9"},
        {u"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80"},                 // the two- and three-byte edges
        {u"\u6570\u636E", "\xE6\x95\xB0\xE6\x8D\xAE"},              // 数据
        {u"\uFFFF", "\xEF\xBF\xBF"},
        {u"lantilo \U0001F600", "lantilo \xF0\x9F\x98\x80"},        // one four-byte character
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},                       // the last code point
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},      // NUL is one zero byte, not C0 80
        {u"end \xD83D", std::nullopt},                             // a high surrogate at the end
        {u"\xD83Dx", std::nullopt},                                // a high one before no low one
        {u"\xDE00 lone low", std::nullopt},
        {u"\xD83D\xD83D\xDE00", std::nullopt},                     // two highs, then one low
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.utf8.value_or("(refused)")));
        EXPECT_EQ(JavaText::toUtf8(c.text), c.utf8);
    }
}

}  // namespace

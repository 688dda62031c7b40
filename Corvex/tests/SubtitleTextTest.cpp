// Subtitle files read as UTF-8 whatever character set they were written in, and what is not a
// readable text file refused with a reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "SubtitleText.h"
#include "zqtest/TempDir.h"

namespace {

std::string cues(const std::string& text)
{
    std::string out;
    for (int i = 0; i < 6; ++i)
        out += std::to_string(i + 1) + "\n00:00:0" + std::to_string(i) + ",000 --> 00:00:0" + std::to_string(i) +
               ",900\n" + text + "\n\n";
    return out;
}

TEST(SubtitleText, EveryCharacterSetReadsAsTheSameText)
{
    const std::string chinese = cues("这是一行中文字幕，我们用它来检查字符集的识别与转换是否正确。今天天气很好，我们一起去公园散步吧。");
    const std::string traditional = cues("這是一行中文字幕，我們用它來檢查字元集的識別與轉換是否正確。今天天氣很好，我們一起去公園散步吧。");
    const std::string japanese = cues("これは日本語の字幕です。文字コードの判定と変換が正しく行われるかを確かめます。今日はいい天気ですね。");
    struct Case {
        const char* charset;
        std::string text;
        const char* bom;
    };
    const Case cases[] = {
        {"UTF-8", chinese, ""},
        {"UTF-8", chinese, "\xEF\xBB\xBF"},
        {"UTF-16LE", chinese, "\xFF\xFE"},
        {"UTF-16BE", japanese, "\xFE\xFF"},
        {"GBK", chinese, ""},
        {"GB18030", chinese, ""},
        {"BIG5", traditional, ""},
        {"SHIFT_JIS", japanese, ""},
    };
    zqtest::TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.charset) + (*c.bom ? " with a byte-order mark" : ""));
        const std::string utf8 = dir.write("in" + std::to_string(n) + ".txt", c.text);
        const std::string file = (dir / ("out" + std::to_string(n++) + ".srt")).string();
        const std::string bom = c.bom;
        std::string command = "printf '";
        for (unsigned char b : bom) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\%03o", b);
            command += esc;
        }
        command += "' > '" + file + "' && iconv -f UTF-8 -t " + c.charset + " '" + utf8 + "' >> '" + file + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        Corvex::SubtitleText read = Corvex::readSubtitleText(file);
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.utf8, c.text) << "read as " << read.charset;
    }
}

TEST(SubtitleText, WhatIsNotATextFileIsRefused)
{
    zqtest::TempDir dir;
    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary.push_back(char(i * 131 % 256));
    std::string controls(2000, '\x01');
    const std::string cases[] = {
        dir.str(),
        dir.write("empty.srt", ""),
        dir.write("binary.srt", binary),
        dir.write("controls.srt", controls),
        (dir / "missing.srt").string(),
    };
    for (const std::string& file : cases) {
        Corvex::SubtitleText read = Corvex::readSubtitleText(file);
        EXPECT_FALSE(read.ok) << file;
        EXPECT_FALSE(read.error.empty()) << file;
        EXPECT_TRUE(read.utf8.empty()) << file;
    }
}

}  // namespace

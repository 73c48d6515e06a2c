/*
 * Checks the EffectBase text helpers through a ProbeEffect. formatFloat fits a value into eight
 * characters by truncating it, and leaves the text alone outside its range. The decibel, hertz and
 * millisecond helpers build on it, and formatInteger pads its output. Each float helper runs
 * through formatted(), which hands it a pre-filled buffer so that any text left unwritten shows as
 * '#'.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "frame/EffectExt.h"
#include "tests/frame/ProbeEffect.h"

namespace zelta {
namespace {

// Fills all 32 bytes with '#' and ends them at index 31, so a helper that writes nothing yields
// exactly 31 '#', while one that writes ends its own text earlier. The sample rate is set first
// because the hertz and millisecond helpers depend on it.
std::string formatted(void (EffectBase::*helper)(float, char*), float value, float sampleRate = 44100.0f) {
    testing::ProbeEffect effect;
    effect.setSampleRate(sampleRate);
    char text[32];
    std::memset(text, '#', sizeof text);
    text[31] = '\0';
    (effect.*helper)(value, text);
    return text;
}

struct FloatCase {
    float input;
    const char* text;
};

TEST(FormatFloat, TruncatesToEightCharacters) {
    // Digits are cut, not rounded: 0.7f is stored a little below 0.7, so it shows as 0.699999.
    // Each value keeps as many fraction digits as fit, e.g. 123.456f has three integer digits, a
    // point and four decimals, eight characters in all.
    const FloatCase cases[] = {
        {0.0f, "0.000000"},      {0.5f, "0.500000"},     {0.25f, "0.250000"},   {0.7f, "0.699999"},
        {0.65f, "0.649999"},     {0.8f, "0.800000"},     {1.0f, "1.000000"},    {1.23f, "1.230000"},
        {123.456f, "123.4560"},  {1000.0f, "1000.000"},  {44100.0f, "44100.00"}, {9999999.0f, "9999999."},
        {0.0000001f, "0.000000"}, {-0.5f, "-0.50000"},   {-123.25f, "-123.250"}, {-999999.0f, "-999999."},
        // The widest values: every integer digit, no room left for the point.
        {1234567.5f, "1234567."}, {10000000.0f, "10000000"}, {12345678.0f, "12345678"},
        {16777217.0f, "16777216"}, {99999992.0f, "99999992"}, {-99999.5f, "-99999.5"},
        {-1000000.0f, "-1000000"}, {-1234567.0f, "-1234567"}, {-9999999.0f, "-9999999"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatted(&EffectBase::formatFloat, c.input), c.text) << c.input;
}

// Across the whole range, in every width of integer part: the text fills the
// eight characters and reads back as the value cut after its last shown digit.
TEST(FormatFloat, ReadsBackAsTheValueTruncatedToItsLastDigit) {
    for (const float magnitude : {0.5f, 1.0f, 9.75f, 10.0f, 99.9f, 100.0f, 999.5f, 1000.0f, 9999.9f, 10000.0f,
                                  99999.9f, 100000.0f, 999999.5f, 1000000.0f, 9999999.0f, 10000000.0f, 54321098.0f,
                                  99999992.0f}) {
        for (const float value : {magnitude, -magnitude}) {
            if (value < -9999999.0f) continue;  // outside the range: nothing is written
            const std::string text = formatted(&EffectBase::formatFloat, value);
            EXPECT_EQ(text.size(), 8u) << value << " -> " << text;
            const auto point = text.find('.');
            // A text without a point shows whole units, so its last digit is worth 1; otherwise
            // each fraction digit divides it by ten, e.g. 999.5f gives "999.5000" and a last digit
            // of 0.0001.
            const int fractionDigits = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
            const double lastDigit = std::pow(10.0, -fractionDigits);
            // Cutting toward zero means the shown magnitude may only fall short of the true one,
            // and by less than one unit of its last digit.
            const double shortfall = std::fabs(static_cast<double>(value)) - std::fabs(std::stod(text));
            EXPECT_GE(shortfall, 0.0) << value << " -> " << text;
            EXPECT_LT(shortfall, lastDigit) << value << " -> " << text;
        }
    }
}

TEST(FormatFloat, LeavesTextUntouchedOutsideItsRange) {
    const std::string untouched(31, '#');
    // 99999999.0f rounds to 100000000 as a float, nine digits; -10000000 needs nine characters
    // with its sign.
    EXPECT_EQ(formatted(&EffectBase::formatFloat, 99999999.0f), untouched);
    EXPECT_EQ(formatted(&EffectBase::formatFloat, -10000000.0f), untouched);
    EXPECT_EQ(formatted(&EffectBase::formatFloat, std::numeric_limits<float>::quiet_NaN()), untouched);
    EXPECT_EQ(formatted(&EffectBase::formatFloat, std::numeric_limits<float>::infinity()), untouched);
}

TEST(FormatHelpers, DecibelsHertzMilliseconds) {
    EXPECT_EQ(formatted(&EffectBase::formatDecibels, 0.0f), "  -oo   ");
    EXPECT_EQ(formatted(&EffectBase::formatDecibels, -1.0f), "  -oo   ");
    EXPECT_EQ(formatted(&EffectBase::formatDecibels, 1.0f), "0.000000");
    // 20 * log10(0.5) is about -6.0206, cut to eight characters.
    EXPECT_EQ(formatted(&EffectBase::formatDecibels, 0.5f), "-6.02059");
    // The value is taken as a period in samples: 44100 / 100 = 441 Hz.
    EXPECT_EQ(formatted(&EffectBase::formatHertz, 100.0f), "441.0000");
    EXPECT_EQ(formatted(&EffectBase::formatHertz, 0.0f), "0.000000");
    // A period of 0.001f samples (a little over 0.001) is just under 44.1 MHz.
    EXPECT_EQ(formatted(&EffectBase::formatHertz, 0.001f), "44099996");
    EXPECT_EQ(formatted(&EffectBase::formatMilliseconds, 44100.0f), "1000.000");
    // Without a sample rate the quotient is infinite and nothing is written.
    EXPECT_EQ(formatted(&EffectBase::formatMilliseconds, 44100.0f, 0.0f), std::string(31, '#'));
}

TEST(FormatHelpers, Integers) {
    testing::ProbeEffect effect;
    // Seven characters or fewer are right-aligned in seven; eight digits fill eight, and 100000000
    // gives a fixed marker instead.
    const std::pair<int32_t, const char*> cases[] = {
        {42, "     42"}, {-5, "     -5"}, {99999999, "99999999"}, {100000000, " Huge!  "}, {0, "      0"}};
    for (const auto& [value, text] : cases) {
        char buffer[16];
        effect.formatInteger(value, buffer);
        EXPECT_STREQ(buffer, text) << value;
    }
    char buffer[16];
    effect.formatInteger(-123456789, buffer);
    EXPECT_EQ(std::strlen(buffer), 8u);  // cut after eight characters, never longer
}

}  // namespace
}  // namespace zelta

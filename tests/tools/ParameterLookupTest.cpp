/*
 * Checks that a --set argument, once split by parseSetting, is matched to a parameter index by
 * findParameter, either as a number or as a name compared after trimming and ignoring case, and
 * that each failure names its cause. Every case must parse first, so only the lookup can fail.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/render/ParameterLookup.h"

namespace zelta::render {
namespace {

// Each name is padded with spaces on both sides, so the matches below hold only if stored names
// are trimmed before they are compared.
const std::vector<std::string> kSweeperNames = {" LFO Speed  ", " Depth  ", " Frequency  ", " Mix  ", " Power  "};

struct Lookup {
    std::vector<std::string> names;
    std::string setting;  // as typed after --set
    int32_t index;        // -1: must fail
    std::string error;    // part of the failure message
};

TEST(ParameterLookup, FindsParametersByIndexOrTrimmedCaseInsensitiveName) {
    // The cases cover exact, spaced and case-changed names, the first and last index, one past the
    // end, a prefix, a name with its inner space removed and a longer name. They also cover two
    // names equal after trimming, where the first (index 0) wins, and an empty list looked up both
    // by name and by index.
    const Lookup cases[] = {
        {kSweeperNames, "Mix=0.5", 3, ""},
        {kSweeperNames, "  mix =0.5", 3, ""},
        {kSweeperNames, "LFO SPEED=0.5", 0, ""},
        {kSweeperNames, "lfo speed=0.5", 0, ""},
        {kSweeperNames, "power=1", 4, ""},
        {kSweeperNames, "0=0.5", 0, ""},
        {kSweeperNames, "4=0.5", 4, ""},
        {kSweeperNames, "5=0.5", -1, "parameter index 5 is out of range (the plug-in has 5 parameters)"},
        {kSweeperNames, "Mi=0.5", -1, "no parameter named \"Mi\" (it has: LFO Speed, Depth, Frequency, Mix, Power)"},
        {kSweeperNames, "LFOSpeed=0.5", -1, "no parameter named \"LFOSpeed\""},
        {kSweeperNames, "Mix Level=0.5", -1, "no parameter named"},
        {{" Gain  ", "gain"}, "GAIN=0.5", 0, ""},
        {{" Gain  "}, "0=0.5", 0, ""},
        {{" Gain  "}, "1=0.5", -1, "(the plug-in has 1 parameter)"},
        {{}, "Mix=0.5", -1, "(it has no parameters)"},
        {{}, "0=0.5", -1, "out of range (the plug-in has 0 parameters)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        std::string error;
        const auto setting = parseSetting(c.setting, error);
        ASSERT_TRUE(setting) << error;
        const auto index = findParameter(c.names, *setting, error);
        // A negative expected index marks a failure case; the message only has to contain the
        // expected part, not equal it.
        if (c.index >= 0) {
            ASSERT_TRUE(index) << error;
            EXPECT_EQ(*index, c.index);
        } else {
            EXPECT_FALSE(index);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace zelta::render

// The spectrograms in the README are what scripts/spectrograms.sh draws with
// this build's plug-ins: each is drawn afresh and compared pixel for pixel with
// the committed picture, so a change of sound cannot leave a stale picture.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/render/PanelSnapshot.h"

namespace zelta {
namespace {

namespace fs = std::filesystem;
using render::PanelPicture;

// An empty directory of the running test's own (a picture left over from an
// earlier run must never stand in for one this run failed to draw).
fs::path freshDirectory() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path directory = fs::path(::testing::TempDir()) / "zelta-spectrogram-tests" /
                               (std::string(test->test_suite_name()) + "." + test->name());
    fs::remove_all(directory);
    fs::create_directories(directory);
    return directory;
}

// Runs the drawing script for one plug-in; answers its exit status.
int drawSpectrogram(const std::string& pluginDir, const fs::path& outDir, const std::string& name) {
    const std::string command = "'" ZELTA_SOURCE_DIR "/scripts/spectrograms.sh' '" ZELTA_RENDER_TOOL "' '" +
                                pluginDir + "' '" + outDir.string() + "' " + name;
    return std::system(command.c_str());
}

PanelPicture readPicture(const fs::path& path) {
    PanelPicture picture;
    std::string error;
    EXPECT_TRUE(render::readPng(path.string(), picture, error)) << error;
    return picture;
}

class SpectrogramPicture : public ::testing::TestWithParam<const char*> {};

TEST_P(SpectrogramPicture, DrawnPictureMatchesTheCommittedOne) {
    const std::string name = GetParam();
    const fs::path directory = freshDirectory();
    ASSERT_EQ(drawSpectrogram(ZELTA_PLUGIN_DIR, directory, name), 0);

    const PanelPicture drawn = readPicture(directory / (name + "-spectrogram.png"));
    const PanelPicture committed =
        readPicture(fs::path(ZELTA_SOURCE_DIR) / "docs" / "spectrograms" / (name + "-spectrogram.png"));
    ASSERT_GT(drawn.width, 0);
    ASSERT_EQ(drawn.width, committed.width);
    ASSERT_EQ(drawn.height, committed.height);
    size_t differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < drawn.pixels.size(); ++i)
        if (drawn.pixels[i] != committed.pixels[i] && differing++ == 0) first = i;
    EXPECT_EQ(differing, 0u) << "first difference at " << first % static_cast<size_t>(drawn.width) << ", "
                             << first / static_cast<size_t>(drawn.width)
                             << "; if the sound changed on purpose, redraw the pictures with "
                             << "scripts/spectrograms.sh build/bin/zelta-render build/vst docs/spectrograms";
}

INSTANTIATE_TEST_SUITE_P(AllPlugins, SpectrogramPicture, ::testing::Values("Glidra", "Varnix", "Wobbel"));

// A plug-in that cannot be rendered must fail the script and leave no picture,
// rather than let the demo carry on as if it had drawn one.
TEST(SpectrogramScript, FailsWithoutPictureWhenThePluginCannotBeRendered) {
    const fs::path directory = freshDirectory();
    const fs::path noPlugins = directory / "no-plugins";
    fs::create_directories(noPlugins);
    EXPECT_NE(drawSpectrogram(noPlugins.string(), directory, "Glidra"), 0);
    EXPECT_FALSE(fs::exists(directory / "Glidra-spectrogram.png"));
}

}  // namespace
}  // namespace zelta

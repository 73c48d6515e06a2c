// What a host sees of a built plug-in library, loaded through its entry point.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "tests/support/LoadedPlugin.h"

namespace zelta {
namespace {

using testing::LoadedPlugin;
using testing::pluginPath;

// Lists the library's defined dynamic symbols by running nm and keeping the third field of each
// line. If the pipe cannot be opened the set stays empty, and the export test then fails its
// comparison.
std::set<std::string> exportedSymbols(const std::string& path) {
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return names;
    std::array<char, 512> line{};
    while (fgets(line.data(), line.size(), pipe)) {
        // The buffer sizes leave room for the terminator after each width limit in the sscanf
        // format.
        char address[64], type[8], name[400];
        if (std::sscanf(line.data(), "%63s %7s %399s", address, type, name) == 3) names.insert(name);
    }
    pclose(pipe);
    return names;
}

TEST(PluginLibrary, ExportsOnlyItsTwoEntryPoints) {
    EXPECT_EQ(exportedSymbols(pluginPath("Glidra")), (std::set<std::string>{"VSTPluginMain", "main"}));
}

TEST(PluginLibrary, BothEntryNamesBuildAnEffect) {
    std::string error;
    auto library = host::PluginLibrary::load(pluginPath("Glidra"), error);
    ASSERT_TRUE(library) << error;
    for (const char* name : {"main", "VSTPluginMain"}) {
        auto entry = reinterpret_cast<host::EntryFunction>(library->symbol(name));
        ASSERT_NE(entry, nullptr) << name;
        auto effect = host::HostedEffect::create(entry, error);
        ASSERT_TRUE(effect) << error;
        EXPECT_EQ(effect->effectName(), "Zelta Sweeper");
    }
}

// The third argument is the host version. At 0 the entry point returns no record, so create
// returns null.
TEST(PluginLibrary, VersionZeroHostGetsNoRecord) {
    std::string error;
    auto library = host::PluginLibrary::load(pluginPath("Glidra"), error);
    ASSERT_TRUE(library) << error;
    EXPECT_EQ(host::HostedEffect::create(library->entry(), error, 0), nullptr);
}

// Reads the record's raw bytes at fixed offsets, as a host that knows only the layout would.
// memcpy avoids unaligned reads, and the pointer offsets (120 then 128) follow a layout with
// 8-byte pointers.
TEST(PluginLibrary, RecordFieldsAsAHostReadsThem) {
    LoadedPlugin glidra("Glidra");
    const AEffect* r = glidra->record();
    const auto* bytes = reinterpret_cast<const unsigned char*>(r);
    auto int32At = [&](std::size_t offset) {
        int32_t v;
        std::memcpy(&v, bytes + offset, 4);
        return v;
    };
    auto pointerAt = [&](std::size_t offset) {
        void* p;
        std::memcpy(&p, bytes + offset, sizeof p);
        return p;
    };
    EXPECT_EQ(int32At(0), 0x56737450);
    EXPECT_EQ(int32At(40), 1);    // numPrograms
    EXPECT_EQ(int32At(44), 5);    // numParams
    EXPECT_EQ(int32At(48), 2);    // numInputs
    EXPECT_EQ(int32At(52), 2);    // numOutputs
    EXPECT_EQ(int32At(56), 0x19); // has editor, can mono, can replace
    EXPECT_EQ(int32At(112), fourCharCode("ZLsw"));
    EXPECT_EQ(int32At(116), 1);   // version
    EXPECT_NE(pointerAt(96), nullptr);  // object
    EXPECT_EQ(pointerAt(8), reinterpret_cast<void*>(r->dispatcher));
    EXPECT_EQ(pointerAt(120), reinterpret_cast<void*>(r->processReplacing));
    EXPECT_EQ(pointerAt(128), nullptr);
    float ioRatio;
    // The float field at offset 92 is also read by memcpy, for the same reason.
    std::memcpy(&ioRatio, bytes + 92, 4);
    EXPECT_EQ(ioRatio, 1.0f);
}

TEST(PluginLibrary, InstancesAreIndependent) {
    LoadedPlugin first("Glidra");
    LoadedPlugin second("Glidra");
    ASSERT_NE(first->record(), second->record());
    first->setParameter(3, 0.25f);
    EXPECT_EQ(first->getParameter(3), 0.25f);
    // 0.7 is the second instance's untouched value, which shows that parameters are not shared
    // between instances.
    EXPECT_EQ(second->getParameter(3), 0.7f);

    std::array<float, 256> in{}, out{};
    // A square wave of ±0.5 with a 50-sample period. Both channels share one input buffer and one
    // output buffer.
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = (i % 50 < 25) ? 0.5f : -0.5f;
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {out.data(), out.data()};
    // Closing the first instance must not stop the second one from processing.
    first->close();
    second->processReplacing(inputs, outputs, 256);
    EXPECT_NE(out[100], 0.0f);
    EXPECT_EQ(second->effectName(), "Zelta Sweeper");
}

TEST(PluginLibrary, MissingFilesAndNonPluginsAreRefused) {
    std::string error;
    EXPECT_EQ(host::PluginLibrary::load("/nonexistent/Nothing.so", error), nullptr);
    EXPECT_NE(error.find("no such file"), std::string::npos);
    error.clear();
    // A file that exists but is not a library fails with a different message from a missing file.
    EXPECT_EQ(host::PluginLibrary::load(ZELTA_SOURCE_DIR "/CMakeLists.txt", error), nullptr);
    EXPECT_NE(error.find("cannot load"), std::string::npos);
}

}  // namespace
}  // namespace zelta

#include "tools/render/RenderSession.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "host/PluginHost.h"
#include "tools/render/AudioFile.h"
#include "tools/render/OutputFile.h"
#include "tools/render/ParameterLookup.h"
#include "tools/render/PanelSnapshot.h"
#include "tools/render/PluginInfo.h"
#include "tools/render/ProgressBar.h"
#include "tools/render/Renderer.h"
#include "tools/render/TestSignal.h"

namespace zelta::render {
namespace {

int fail(std::ostream& err, const std::string& message) {
    err << "zelta-render: " << message << '\n';
    return kExitFailure;
}

// A mistake in the command line, even one only the loaded plug-in reveals
// (a parameter or program it does not have).
int refuse(std::ostream& err, const std::string& message) {
    err << "zelta-render: " << message << '\n';
    return kExitUsage;
}

// Why no output may be written as the command line asks, or empty. Checked
// before anything is written: writing the picture over the input, or the
// audio over the plug-in's own code while it runs, would destroy a file the
// user did not mean to touch. Links count, so files are compared by what
// they are, not by how they are named.
std::string overlappingFiles(const RenderOptions& options) {
    struct Named {
        const std::string& path;
        const char* role;
    };
    const Named outputs[] = {{options.outputPath, "the output"}, {options.snapshotPath, "the panel picture"}};
    const Named inputs[] = {{options.inputPath, "the input"}, {options.pluginPath, "the plug-in"}};
    for (const Named& output : outputs) {
        if (output.path.empty()) continue;
        const FileIdentity written = identifyFile(output.path);
        for (const Named& input : inputs) {
            // A missing input is reported as missing, later.
            const FileIdentity read = input.path.empty() ? FileIdentity{} : identifyFile(input.path);
            if (read.exists && isSameFile(written, read))
                return std::string(output.role) + " would overwrite " + input.role + " " + input.path;
        }
    }
    if (!options.outputPath.empty() && !options.snapshotPath.empty() &&
        isSameFile(identifyFile(options.outputPath), identifyFile(options.snapshotPath)))
        return "the panel picture and the output are the same file " + options.snapshotPath;
    return {};
}

std::string channelWord(int32_t channels) { return channels == 1 ? "mono" : "stereo"; }

}  // namespace

int runCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   bool showProgress) {
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    if (!parsed.ok()) {
        err << "zelta-render: " << parsed.error << '\n';
        return kExitUsage;
    }
    if (parsed.options.help) {
        out << usageText();
        return kExitOk;
    }
    return runRender(parsed.options, out, err, showProgress);
}

int runRender(const RenderOptions& options, std::ostream& out, std::ostream& err, bool showProgress) {
    std::string error;

    // The input first: a wrong file name should not cost a plug-in start-up.
    std::unique_ptr<SoundFileReader> reader;
    std::optional<AudioBuffer> testSignal;
    std::unique_ptr<AudioSource> bufferSource;
    AudioSource* source = nullptr;
    if (!options.inputPath.empty()) {
        reader = SoundFileReader::open(options.inputPath, error);
        if (!reader) return fail(err, error);
        const std::string problem = checkRenderable(reader->format());
        if (!problem.empty()) return fail(err, "cannot render " + options.inputPath + ": " + problem);
        source = reader.get();
    } else if (!options.outputPath.empty()) {
        testSignal = makeTestSignal();
        bufferSource = std::make_unique<BufferSource>(*testSignal);
        source = bufferSource.get();
    }
    if (const std::string overlap = overlappingFiles(options); !overlap.empty()) return refuse(err, overlap);

    // Declared before the effect, so the instance is closed before its code
    // is unloaded.
    const auto library = host::PluginLibrary::load(options.pluginPath, error);
    if (!library) return fail(err, error);
    auto effect = host::HostedEffect::create(library->entry(), error);
    if (!effect) return fail(err, options.pluginPath + ": " + error);
    effect->recordCalls = false;

    const int32_t sampleRate = source ? source->format().sampleRate : kTestSignalRate;
    prepareEffect(*effect, sampleRate, options.blockSize);

    // Program names are read before any --set: a plug-in that only answers
    // them for the selected program gets switched through its bank, which
    // may load that program's values.
    std::vector<ProgramEntry> programs;
    if (options.info) programs = listPrograms(*effect);

    if (options.program) {
        const int32_t count = effect->numPrograms();
        if (*options.program >= count)
            return refuse(err, "program " + std::to_string(*options.program) + " is out of range (the plug-in has " +
                                 std::to_string(count) + (count == 1 ? " program)" : " programs)"));
        effect->setProgram(*options.program);
    }
    if (!options.settings.empty()) {
        const std::vector<std::string> names = parameterNames(*effect);
        for (const ParameterSetting& setting : options.settings) {
            const auto index = findParameter(names, setting, error);
            if (!index) return refuse(err, error);
            effect->setParameter(*index, setting.value);
        }
    }

    if (options.info) {
        PluginInfo info = describePlugin(*effect, options.pluginPath);
        info.programs = std::move(programs);
        out << formatInfo(info);
    }
    if (!options.snapshotPath.empty()) {
        if (!writePanelSnapshot(*effect, options.snapshotPath, error)) return fail(err, error);
        out << "drew the panel of " << effect->effectName() << " into " << options.snapshotPath << "\n";
    }
    if (options.outputPath.empty()) return kExitOk;

    const AudioFormat& format = source->format();
    auto renderer = Renderer::create(*effect, format.channels, options.blockSize, options.accumulate, error);
    if (!renderer) return fail(err, options.pluginPath + ": " + error);
    auto writer = SoundFileWriter::create(options.outputPath, format.sampleRate, renderer->outputChannels(), error);
    if (!writer) return fail(err, error);

    ProgressBar bar(err);
    ProgressFunction progress;
    if (showProgress && static_cast<double>(format.frames) > kProgressMinSeconds * format.sampleRate)
        progress = [&bar](int64_t done, int64_t total) { bar.update(done, total); };
    const bool rendered = renderer->render(*source, *writer, progress, error);
    bar.finish();
    // A failed render leaves whatever was at the output path as it was.
    if (!rendered || !writer->close(error)) return fail(err, error);

    const int64_t frames = reader ? reader->framesRead() : format.frames;
    if (reader && frames < reader->declaredFrames())
        err << "zelta-render: warning: " << options.inputPath << " is cut short: read " << frames << " of the "
            << reader->declaredFrames() << " frames its header declares\n";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(frames) / format.sampleRate);
    out << "rendered " << (options.inputPath.empty() ? "the test signal" : options.inputPath) << " ("
        << frames << " frames, " << seconds << " s, " << channelWord(format.channels) << ", "
        << format.sampleRate << " Hz) through " << effect->effectName() << " into " << options.outputPath << " ("
        << channelWord(renderer->outputChannels()) << ", " << (renderer->usesReplacing() ? "replacing" : "accumulating")
        << ", blocks of " << options.blockSize << ")\n";
    return kExitOk;
}

}  // namespace zelta::render

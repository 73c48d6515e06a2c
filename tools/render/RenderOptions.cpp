/*
 * Turns the zelta-render arguments into a RenderOptions value or an error string, without touching
 * any file or plug-in. parseCommandLine walks the arguments once, stopping at the first error,
 * hands each --set text to parseSetting, and checks the positional files and the need for an
 * output only after every option has parsed. The number helpers convert whole texts only, so
 * trailing characters make a value invalid, while blanks around it are trimmed by the callers.
 */
#include "tools/render/RenderOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace zelta::render {
namespace {

std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Whole-text conversions: "12x" or "" are not numbers.
std::optional<int32_t> parseInteger(std::string_view text) {
    int32_t number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, status] = std::from_chars(text.data(), end, number);
    // The number must fill the whole text: "12x" stops early, "+3" and " 3" fail because
    // from_chars takes no '+' or leading blank, and 3000000000 overflows int32_t and is refused.
    if (text.empty() || status != std::errc() || stop != end) return std::nullopt;
    return number;
}

// Every number a float can be rounded to is accepted: 1e-50 is 0, 1e50 is
// infinite (and then out of the normalised range). Only the words "inf" and
// "nan" and what is not a number at all are refused.
std::optional<float> parseFloat(std::string_view text) {
    float number = 0.0f;
    const char* end = text.data() + text.size();
    const auto [stop, status] = std::from_chars(text.data(), end, number);
    if (text.empty() || stop != end) return std::nullopt;
    if (status == std::errc::result_out_of_range) {
        // from_chars reports the magnitude only as "out of range"; strtof,
        // given the same well-formed text, rounds it: to zero or to infinity.
        return std::strtof(std::string(text).c_str(), nullptr);
    }
    // Words such as inf and nan are read successfully by from_chars and are refused here by the
    // finiteness test.
    if (status != std::errc() || !std::isfinite(number)) return std::nullopt;
    return number;
}

// An index as typed: digits, with a minus sign for the negative numbers a
// user may try.
bool looksLikeIndex(std::string_view text) {
    // "-" alone or "-x" is not an index; "-3" is, and is then refused as out of range rather than
    // looked up as a name.
    if (!text.empty() && text[0] == '-') text.remove_prefix(1);
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::optional<ParameterSetting> parseSetting(const std::string& text, std::string& error) {
    // Names never contain '=', values never do either; the last one splits.
    const auto split = text.rfind('=');
    if (split == std::string::npos) {
        error = "--set needs NAME=VALUE or INDEX=VALUE, got \"" + text + "\"";
        return std::nullopt;
    }
    // Trimming makes " Mix = 0.5 " give target Mix and value 0.5; an empty value text fails
    // parseFloat below.
    const std::string_view target = trimBlanks(std::string_view(text).substr(0, split));
    const std::string_view valueText = trimBlanks(std::string_view(text).substr(split + 1));
    if (target.empty()) {
        error = "--set \"" + text + "\" names no parameter";
        return std::nullopt;
    }
    const auto value = parseFloat(valueText);
    if (!value) {
        error = "--set \"" + text + "\": \"" + std::string(valueText) + "\" is not a number";
        return std::nullopt;
    }
    // Infinity from an overflowing text such as 1e50 is refused here as outside 0..1.
    if (*value < 0.0f || *value > 1.0f) {
        error = "--set \"" + text + "\": values are normalised, from 0 to 1";
        return std::nullopt;
    }
    ParameterSetting setting;
    setting.name = std::string(target);
    // "-0" is typed as zero; the plug-in gets the plain +0.0 a host would send.
    setting.value = *value == 0.0f ? 0.0f : *value;
    // A target of digits is always an index, so "3=0.5" sets index 3 and "99999999999=1" fails
    // parseInteger and is reported out of range.
    if (looksLikeIndex(target)) {
        setting.index = parseInteger(target);
        if (!setting.index || *setting.index < 0) {
            error = "--set \"" + text + "\": parameter index " + std::string(target) + " is out of range";
            return std::nullopt;
        }
    }
    return setting;
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    RenderOptions& options = parsed.options;
    std::vector<std::string> positional;
    bool outputSeen = false;
    bool blockSeen = false;

    // The loop stops as soon as parsed.error is set, so only the first mistake is reported.
    for (std::size_t i = 0; i < arguments.size() && parsed.ok(); ++i) {
        std::string argument = arguments[i];
        // Options taking a value accept both "--name value" and "--name=value".
        std::optional<std::string> attached;
        // Only long options are split at the first '=': "--set=Mix=0.5" gives attached text
        // Mix=0.5, while "-o=x" stays whole and is reported as unknown.
        if (argument.rfind("--", 0) == 0) {
            const auto equals = argument.find('=');
            if (equals != std::string::npos) {
                attached = argument.substr(equals + 1);
                argument.resize(equals);
            }
        }
        // takeValue uses the attached text if there is one, else consumes the next argument by
        // advancing i; with nothing left it sets the error.
        const auto takeValue = [&](std::string& into) {
            if (attached) {
                into = *attached;
                return true;
            }
            if (i + 1 >= arguments.size()) {
                parsed.error = argument + " needs a value";
                return false;
            }
            into = arguments[++i];
            return true;
        };
        // Flags written with a value, e.g. "--info=yes", set the error and return false.
        const auto refuseValue = [&] {
            if (attached) parsed.error = argument + " takes no value";
            return !attached;
        };

        if (argument == "-h" || argument == "--help") {
            // Asking for help answers only that, whatever else is on the line.
            if (refuseValue()) {
                options.help = true;
                // Returning at once skips the positional checks, so --help works without a plug-in
                // path; an earlier bad argument still wins because the loop stopped first.
                return parsed;
            }
        } else if (argument == "--info") {
            if (refuseValue()) options.info = true;
        } else if (argument == "--accumulate") {
            if (refuseValue()) options.accumulate = true;
        } else if (argument == "-o" || argument == "--output") {
            // A second -o is an error even when it names the same file.
            if (outputSeen) {
                parsed.error = "the output file is given twice";
            } else if (takeValue(options.outputPath)) {
                outputSeen = true;
                if (options.outputPath.empty()) parsed.error = argument + " needs a file name";
            }
        } else if (argument == "--snapshot") {
            // snapshotPath itself records that --snapshot was seen; an empty value sets an error
            // at once, so this check never meets an empty path from an earlier one.
            if (!options.snapshotPath.empty()) {
                parsed.error = "--snapshot is given twice";
            } else if (takeValue(options.snapshotPath) && options.snapshotPath.empty()) {
                parsed.error = "--snapshot needs a file name";
            }
        } else if (argument == "--set") {
            std::string text;
            if (takeValue(text)) {
                // parseSetting writes its reason straight into parsed.error, which also ends the
                // loop.
                if (auto setting = parseSetting(text, parsed.error)) options.settings.push_back(*setting);
            }
        } else if (argument == "--program") {
            std::string text;
            if (takeValue(text)) {
                // Blanks around the number are allowed, e.g. " 2 "; the upper bound can only be
                // checked once the loaded plug-in reports its program count.
                const auto program = parseInteger(trimBlanks(text));
                if (!program || *program < 0)
                    parsed.error = "--program needs a program number (0, 1, ...), got \"" + text + "\"";
                else if (options.program)
                    parsed.error = "--program is given twice";
                else
                    options.program = *program;
            }
        } else if (argument == "--block") {
            std::string text;
            if (takeValue(text)) {
                const auto size = parseInteger(trimBlanks(text));
                // The duplicate check comes before the range check, so a second --block is
                // reported as given twice even with a bad value; --block 0 fails as outside
                // 1..65536.
                if (blockSeen)
                    parsed.error = "--block is given twice";
                else if (!size || *size < 1 || *size > kMaxBlockSize)
                    parsed.error = "--block needs a frame count from 1 to " + std::to_string(kMaxBlockSize) +
                                   ", got \"" + text + "\"";
                else
                    options.blockSize = *size;
                blockSeen = true;
            }
        } else if (argument.size() > 1 && argument[0] == '-') {
            parsed.error = "unknown option " + argument + " (see --help)";
        } else {
            // A lone "-" is not treated as an option and lands here as a file name.
            positional.push_back(argument);
        }
    }
    // Positional files are checked only when every option parsed and no help was asked.
    if (!parsed.ok() || options.help) return parsed;

    if (positional.empty()) {
        parsed.error = "no plug-in given (see --help)";
    } else if (positional.size() > 2) {
        // The first extra file is named in the message: the order is plug-in, then input.
        parsed.error = "too many files: \"" + positional[2] + "\" (one plug-in and at most one input)";
    } else {
        options.pluginPath = positional[0];
        if (positional.size() == 2) options.inputPath = positional[1];
        // An output file is required only when neither --info nor --snapshot gives the run
        // something to do.
        if (options.outputPath.empty() && !options.info && options.snapshotPath.empty())
            parsed.error = "no output file: give -o OUTPUT.wav (or --info, or --snapshot PANEL.png)";
    }
    return parsed;
}

std::string usageText() {
    // The help text restates limits checked above, such as the 1 to 65536 block range taken from
    // kMaxBlockSize, so it has to change along with them.
    return R"(Usage: zelta-render PLUGIN.so [INPUT.wav] -o OUTPUT.wav [options]
       zelta-render PLUGIN.so --info [--program N] [--set NAME=VALUE]...
       zelta-render PLUGIN.so --snapshot PANEL.png [--program N] [--set NAME=VALUE]...

Loads a plug-in library as a host does and renders an audio file through it.
Without INPUT.wav it renders a built-in 4-second stereo test signal at 44100 Hz
(a sawtooth chord, noise bursts and a drum-like pulse).

Options:
  -o, --output FILE     write the result to FILE (32-bit float WAV)
  --set NAME=VALUE      set a parameter by name (blanks around it and case do
  --set INDEX=VALUE     not matter) or by index; VALUE is normalised, 0 to 1;
                        may be repeated, applied in order after --program
  --program N           select program N before the --set values
  --block N             frames per processing call (default 512, 1 to 65536);
                        the last block is as short as the file requires
  --accumulate          use the accumulating entry into zeroed output buffers
                        even when the plug-in can replace
  --info                print what a host sees: names, identity, channels,
                        flags, parameters (after --program and --set),
                        programs; needs no output file
  --snapshot FILE.png   draw the plug-in's panel offscreen, with the parameter
                        values after --program and --set, into a PNG file
                        (plug-ins of this family); needs no output file
  -h, --help            print this help

Audio: INPUT.wav is any file libsndfile reads, mono or stereo, 8000 to
384000 Hz. The output has the input's sample rate and is always stereo for a
stereo plug-in, mono input included: the mono signal is fed to both plug-in
inputs and both plug-in outputs are kept, because the effects can make the
two channels differ. The output is mono only when the input is mono and the
plug-in has a single output.

Existing files are safe: each output is written to a temporary file next to
it and replaces the old file only once complete; an output that is the same
file as the input, the plug-in or the other output (also through a symbolic
or hard link) is refused before anything is written.

Exit status: 0 on success (a warning says when the input file is shorter than
its header declares), 1 when loading, reading or writing fails, 2 for a bad
command line: a malformed or unknown option, value, parameter or program, or
an output that would overwrite the input, the plug-in or the other output.
)";
}

}  // namespace zelta::render

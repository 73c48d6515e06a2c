#pragma once
// A picture of a plug-in's panel, asked for through our own snapshot request
// (no window, no display needed) and written as a PNG file.

#include <cstdint>
#include <string>
#include <vector>

#include "host/PluginHost.h"

namespace zelta::render {

struct PanelPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // rows top first, 0x00BBGGRR
};

// Asks the plug-in for its editor's size and a drawing of its panel with the
// current parameter values; false with `error` set when it has no editor or
// does not answer the request.
bool takePanelPicture(host::HostedEffect& effect, PanelPicture& picture, std::string& error);

// Writes an RGB PNG; false with `error` set when the file cannot be written.
bool writePng(const PanelPicture& picture, const std::string& path, std::string& error);
// Reads an RGB or RGBA PNG written by writePng (tests compare with stored
// reference pictures); false with `error` set otherwise.
bool readPng(const std::string& path, PanelPicture& picture, std::string& error);

bool writePanelSnapshot(host::HostedEffect& effect, const std::string& path, std::string& error);

}  // namespace zelta::render

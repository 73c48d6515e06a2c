/*
 * Captures a hosted plug-in's editor as a picture and stores it as a PNG, or reads such a PNG
 * back. takePanelPicture asks the editor for its size, then has the plug-in draw into a zeroed
 * pixel buffer through a vendor-specific dispatch. writePng encodes that buffer through an
 * OutputFile, so an existing file is replaced only by a complete picture. Pixels are 32-bit values
 * with red in the low byte, then green and blue, and readPng returns the same layout.
 */
#include "tools/render/PanelSnapshot.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "frame/EffectEditor.h"
#include "frame/PanelSnapshot.h"
#include "tools/render/OutputFile.h"

namespace zelta::render {
namespace {

// Deleter that lets early returns close the stdio stream.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// libpng would print its own words on stderr; a failure is reported once, by
// the caller, in ours.
void quietPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are dropped; errors jump back to the setjmp in writePng.
void quietPngWarning(png_structp, png_const_charp) {}

}  // namespace

bool takePanelPicture(host::HostedEffect& effect, PanelPicture& picture, std::string& error) {
    ERect* rect = nullptr;
    // Fails unless the plug-in flags an editor, answers effEditGetRect with nonzero and hands back
    // a non-null rectangle.
    if ((effect.record()->flags & effFlagsHasEditor) == 0 || effect.dispatch(effEditGetRect, 0, 0, &rect) == 0 ||
        !rect) {
        error = effect.effectName() + " has no editor to draw";
        return false;
    }
    picture.width = rect->right - rect->left;
    picture.height = rect->bottom - rect->top;
    // A rectangle from 0,0 to 400,300 gives a 400 by 300 picture; empty sizes, negative sizes and
    // sizes over 4096 in either dimension are refused before any allocation.
    if (picture.width <= 0 || picture.height <= 0 || picture.width > 4096 || picture.height > 4096) {
        error = effect.effectName() + " reports an editor size that cannot be drawn";
        return false;
    }
    picture.pixels.assign(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height), 0);
    PanelSnapshot request = makePanelSnapshot(picture.width, picture.height, picture.pixels.data());
    // Only a reply of exactly 1 counts as a drawn panel.
    if (effect.dispatch(effVendorSpecific, kPanelSnapshotRequest, 0, &request) != 1) {
        error = effect.effectName() + " cannot draw its panel offscreen (only plug-ins of this family can)";
        return false;
    }
    return true;
}

bool writePng(const PanelPicture& picture, const std::string& path, std::string& error) {
    // A file already at `path` is replaced only by a complete picture.
    const auto output = OutputFile::create(path, error);
    if (!output) return false;
    // The stream gets its own copy of the descriptor, so fclose closes only the copy and the
    // OutputFile can still sync, close and rename through its own.
    const int stream = dup(output->descriptor());
    File file(stream >= 0 ? fdopen(stream, "wb") : nullptr);
    if (!file) {
        if (stream >= 0) close(stream);
        error = "cannot write " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietPngError, quietPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "cannot write " + path + ": out of memory";
        return false;
    }
    std::vector<png_byte> row(static_cast<size_t>(picture.width) * 3);
    // quietPngError lands here; the write structures are freed and the message is taken from
    // errno.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint32_t pixel = picture.pixels[static_cast<size_t>(y) * picture.width + x];
            // Unpacks the low byte to red, the next to green and the third to blue for the RGB
            // row.
            row[3 * x] = static_cast<png_byte>(pixel & 0xFF);
            row[3 * x + 1] = static_cast<png_byte>((pixel >> 8) & 0xFF);
            row[3 * x + 2] = static_cast<png_byte>((pixel >> 16) & 0xFF);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The last bytes leave the stream's buffer only here.
    if (std::fclose(file.release()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return output->commit(error);
}

bool readPng(const std::string& path, PanelPicture& picture, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = "cannot read " + path;
        return false;
    }
    // The simplified API converts any stored format to packed 8-bit RGB, 3 bytes per pixel with no
    // row padding, which is what PNG_IMAGE_SIZE sizes.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        error = "cannot read " + path;
        return false;
    }
    // `picture` is changed only after both reads succeed.
    picture.width = static_cast<int32_t>(image.width);
    picture.height = static_cast<int32_t>(image.height);
    picture.pixels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    // Repacks each RGB triple into the layout writePng expects.
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = uint32_t{bytes[3 * i]} | (uint32_t{bytes[3 * i + 1]} << 8) | (uint32_t{bytes[3 * i + 2]} << 16);
    return true;
}

bool writePanelSnapshot(host::HostedEffect& effect, const std::string& path, std::string& error) {
    PanelPicture picture;
    // No file is created when the panel cannot be drawn.
    return takePanelPicture(effect, picture, error) && writePng(picture, path, error);
}

}  // namespace zelta::render

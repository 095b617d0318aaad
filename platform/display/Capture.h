#pragma once

#include <optional>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Image.h"
#include "platform/storage/Storage.h"

namespace platform {

class Capture {
public:
    // Renders what the node shows into a new image node, sized to its content bounds and
    // positioned (in content coordinates) where the node was. Not inserted anywhere.
    static std::shared_ptr<ImageNode> node(const std::shared_ptr<Node>& node);

    enum class Format { Png, Jpeg };
    struct SaveOptions {
        Format format = Format::Png;
        float scale = 1;                 // times the display's pixel resolution
        bool transparentBackground = false;
        int jpegQuality = 90;
        // Draw every snapshot group inside the node from its nodes now (snapshots already redraw
        // when what they show changes; this also covers pixels rewritten in place). The
        // snapshots' own pictures are left as they are.
        bool redrawSnapshots = false;
        // Content coordinates: only this part of what the node shows on screen is saved.
        std::optional<Bounds> within;
    };
    // Saves what the node shows on screen (its content bounds) to a file. False on failure,
    // with one console line.
    static bool save(const std::shared_ptr<Node>& node, const std::string& path, Directory dir,
                     const SaveOptions& options);
    // As save(), but only the drawing happens now: the pixels are copied out of the GPU without
    // waiting for it (a pixel buffer read a frame or more later; a plain read-back now where
    // that is not available), the file is encoded and written off the main thread, and
    // `onSaved` runs on the main thread later from the frame loop (always, also when nothing
    // could be drawn). What the file shows is what was drawn in this call. Returns an image node of the picture drawn, sized in
    // content units and placed in content coordinates where it showed, or null when nothing
    // could be drawn.
    static std::shared_ptr<ImageNode> saveInBackground(const std::shared_ptr<Node>& node, const std::string& path,
                                                       Directory dir, const SaveOptions& options,
                                                       std::function<void(bool saved)> onSaved);
    // Saves the last rendered frame of the whole window, letterbox bars included, at its pixel
    // size. False (with one console line) before the first frame or when the file cannot be written.
    static bool saveScreen(const std::string& path, Directory dir, Format format = Format::Png);
    // Writes straight-alpha RGBA pixels (top row first) to a file as save() does: a PNG keeps
    // the alpha channel only when some pixel is not opaque. False on failure, with one console line.
    static bool savePixels(const std::vector<std::uint8_t>& rgba, int width, int height, const std::string& path,
                           Directory dir, Format format = Format::Png);
    // The last rendered frame as RGBA bytes (straight alpha, top row first); false before the first
    // frame. For screenshot checks.
    static bool screenPixels(std::vector<std::uint8_t>& rgba, int& width, int& height);
    // Background saves read their pixels through pixel buffers unless turned off (then they
    // wait for the drawing, as save() does).
    static void setBufferedReadback(bool on);
    [[nodiscard]] static bool bufferedReadback();
};

}  // namespace platform

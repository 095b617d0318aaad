/*
 * Reads the file's natural size first, both to fill in a missing width or height and to find out
 * whether the file can be used; a failure is logged, while an empty path is skipped silently.
 */
#include "vantor/frontend/widgets/Image.h"

#include "platform/core/Runtime.h"
#include "platform/display/Image.h"

namespace vantor {

Image::Image(WidgetParams params) : Widget(std::move(params)) {
    const std::string path = text("path");
    if (path.empty()) return;
    float w = 0, h = 0;
    if (!platform::ImageNode::naturalSize(path, platform::Directory::Resource, w, h)) {
        platform::log("File error: cannot load the image \"" + path + "\"");
        return;
    }
    auto node = platform::ImageNode::create(path, number("width", w), number("height", h));
    if (node) node->name = "image-" + getID();
    _visual = node;
}

}  // namespace vantor

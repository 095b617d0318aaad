#include "platform/display/Node.h"
#include "platform/render/Renderer.h"

namespace platform {

const std::shared_ptr<Group>& Stage::root() {
    static const std::shared_ptr<Group> root = Group::create();
    return root;
}

void Stage::setClearColour(Colour c) {
    detail::setStageClearColour(c);
}

Stage::FrameStats Stage::lastFrameStats() {
    const auto& c = detail::lastFrameCounters();
    return FrameStats{c.drawCalls, c.textRasterisations, c.textureUploads, c.nodesDrawn, c.snapshotsRedrawn, c.drawn, c.imageDecodes};
}

void Stage::render() {
    detail::renderStage();
}

void Stage::setCaching(bool on) {
    detail::setRenderCaching(on);
}

bool Stage::caching() {
    return detail::renderCaching();
}

}  // namespace platform

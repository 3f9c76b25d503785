// The drawing style a host's WorkSpace asks for.
#ifndef QRSYM_API_WORKSPACE_STYLE_H
#define QRSYM_API_WORKSPACE_STYLE_H

#include "qrsym/workspace.h"
#include "render/render.h"

namespace qrsym {

inline DrawStyle WorkSpaceStyle(const WorkSpace& ws) {
    return DrawStyle{ws.nMargin, ws.nModuleSize, ws.crBackground, ws.crForeground};
}

}  // namespace qrsym

#endif

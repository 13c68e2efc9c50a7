// GL names outlive their context when a title keeps textures or lists across
// CGraphics2D::cleanup(); names restart at 1 in a new context, so a stale name would delete
// a live object of the new scene. Each name records the context generation it was made in.
#pragma once
#include <cstdint>

namespace gl_names {

// The generation of the current context; it changes each time the library ends a context.
uint32_t Generation();
void EndGeneration();

// Whether a GL internal format carries alpha, so that it is drawn in the blended pass.
bool FormatHasAlpha(int internalFormat);

}  // namespace gl_names

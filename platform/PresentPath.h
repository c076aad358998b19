// How the window shows its frames: converted and scaled on the processor into the window's surface, or
// handed to the renderer as a texture that the graphics hardware scales.
#pragma once

enum class TPresentPath { Surface, Texture };

// The environment variable that forces a path: "texture" or "surface".
inline constexpr const char* kPresentPathVariable = "ZANDOR_RT_PRESENT";

// The path the variable's value names (in any case); otherwise the texture path exactly where the
// renderer is accelerated by the graphics hardware.
TPresentPath ChoosePresentPath(const char* forced, bool hardwareRenderer);
// Whether the value names a path, so that the renderer need not be probed.
bool PresentPathForced(const char* forced);

/*
 * Builds the process's one backend on first use from the environment, and ends the process when
 * the settings are malformed or SDL cannot start. SetPresentation only stores values that
 * MakeFromEnvironment reads once, so it has no effect after the first Backend::Get.
 */
#include "platform/backend/backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/user/user.h"

namespace orv::platform {
namespace {

bool g_fullScreen = false;
uintptr_t g_previewHost = 0;


std::unique_ptr<Backend> MakeFromEnvironment() {
  const char* kind = std::getenv("ORV_BACKEND");
  const char* desktop = std::getenv("ORV_DESKTOP");
  DesktopFormat format;
  bool haveFormat = false;
  if (desktop && *desktop) {
    if (!ParseDesktopFormat(desktop, &format))
      Refuse(std::string("ORV_DESKTOP \"") + desktop + "\" is not WIDTHxHEIGHTxBITS with bits 24 or 8");
    haveFormat = true;
  }
  // Without ORV_DESKTOP headless takes the default 800x600x24, while SDL is passed null below to
  // show that no format was requested.
  if (kind && std::strcmp(kind, "headless") == 0) return MakeHeadlessBackend(format);
  if (kind && *kind && std::strcmp(kind, "sdl") != 0)
    Refuse(std::string("ORV_BACKEND \"") + kind + "\" is neither sdl nor headless");
  std::string error;
  std::unique_ptr<Backend> sdl = MakeSdlBackend(haveFormat ? &format : nullptr, g_fullScreen, g_previewHost, &error);
  if (!sdl) Refuse(error);
  return sdl;
}

}  // namespace

void Refuse(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  // Flushed by hand, since _Exit runs no destructors or exit handlers.
  std::fflush(stderr);
  std::_Exit(2);
}

Backend& Backend::Get() {
  static Backend* backend = MakeFromEnvironment().release();  // lives to the end
  return *backend;
}

void Backend::SetPresentation(bool fullScreen, uintptr_t previewHost) {
  g_fullScreen = fullScreen;
  g_previewHost = previewHost;
}

bool ParseDesktopFormat(const std::string& text, DesktopFormat* format) {
  int w, h, b;
  char tail;
  // The extra %c catches trailing text: "800x600x24" converts three fields, "800x600x24x" four and
  // is turned down. The format is written only once all checks pass.
  if (std::sscanf(text.c_str(), "%dx%dx%d%c", &w, &h, &b, &tail) != 3) return false;
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || (b != 24 && b != 8)) return false;
  format->width = w;
  format->height = h;
  format->bits = b;
  return true;
}

int ControlKeyCharacter(int vk) {
  switch (vk) {
    case VK_RETURN: case VK_ESCAPE: case VK_TAB: case VK_BACK: return vk;
    default: return 0;
  }
}

}  // namespace orv::platform

/*
 * Replays logged draw calls straight into SDL's software renderer on a 640x480 surface. Prepare
 * builds the renderer, decodes each handle's PNG into RGBA textures and turns every usable logged
 * draw into a ready Call. Run clears to black and issues those Calls in log order, and ReadPixels
 * reads back the result. Prepare must succeed before Run or ReadPixels, since it creates the
 * renderer they use.
 */
#include "bench/draw_raw.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Indexed by the platform's image handle; width and height are the decoded size and give the
// destination size of unscaled draws.
struct Texture {
  SDL_Texture* plain = nullptr;
  SDL_Texture* opaque = nullptr;  // the opaque twin, only for images with see-through pixels
  int width = 0, height = 0;
};

// One SDL call worked out in advance: geometry picks SDL_RenderGeometry over the four vertices,
// otherwise a copy into dst, taking src only when hasSrc is set.
struct Call {
  SDL_Texture* texture = nullptr;
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  Uint8 alpha = 255, r = 255, g = 255, b = 255;
  bool geometry = false;
  bool hasSrc = false;
  SDL_Rect src{};
  SDL_FRect dst{};
  double degrees = 0.0;
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  SDL_Vertex vertices[4]{};
};

// An empty file reads as a failure, since only a size above zero can succeed.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  bytes.resize(size > 0 ? static_cast<size_t>(size) : 0);
  bool ok = size > 0 && std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  std::fclose(f);
  return ok;
}

// Asks libpng for 4-byte RGBA pixels; the row stride of 0 means the rows are tightly packed.
bool Decode(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rgba, int& w, int& h) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  image.format = PNG_FORMAT_RGBA;
  rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  return true;
}

// The pitch of w*4 bytes matches the tightly packed rows that Decode writes.
SDL_Texture* Upload(SDL_Renderer* r, const std::vector<uint8_t>& rgba, int w, int h) {
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
  if (t) SDL_UpdateTexture(t, nullptr, rgba.data(), w * 4);
  return t;
}

}  // namespace

// Textures are destroyed before the renderer, and the renderer before the surface it draws into.
struct RawDrawReplay::Impl {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::vector<Texture> textures;
  std::vector<Call> calls;

  ~Impl() {
    for (Texture& t : textures) {
      if (t.plain) SDL_DestroyTexture(t.plain);
      if (t.opaque) SDL_DestroyTexture(t.opaque);
    }
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
};

RawDrawReplay::RawDrawReplay() : impl_(std::make_unique<Impl>()) {}
RawDrawReplay::~RawDrawReplay() = default;

int RawDrawReplay::CallCount() const { return static_cast<int>(impl_->calls.size()); }

bool RawDrawReplay::Prepare(const std::vector<DrawCall>& logged, const std::vector<std::string>& paths,
                            std::string& error) {
  Impl& m = *impl_;
  m.surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!m.surface) {
    error = SDL_GetError();
    return false;
  }
  m.renderer = SDL_CreateSoftwareRenderer(m.surface);
  if (!m.renderer) {
    error = SDL_GetError();
    return false;
  }
  // Slot 0 stays empty: handles start at 1, and the empty paths of unloaded or released handles
  // are skipped.
  m.textures.resize(paths.size());
  for (size_t handle = 1; handle < paths.size(); ++handle) {
    if (paths[handle].empty()) continue;
    std::vector<uint8_t> bytes, rgba;
    int w = 0, h = 0;
    if (!ReadFile(paths[handle], bytes) || !Decode(bytes, rgba, w, h)) {
      error = "cannot decode " + paths[handle];
      return false;
    }
    Texture& t = m.textures[handle];
    t.width = w;
    t.height = h;
    t.plain = Upload(m.renderer, rgba, w, h);
    bool seeThrough = false;
    // A single pixel with alpha below 255 is enough to give the image an opaque twin, made by
    // forcing every alpha byte to 255.
    for (size_t i = 3; i < rgba.size(); i += 4) seeThrough = seeThrough || rgba[i] != 255;
    if (seeThrough) {
      for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
      t.opaque = Upload(m.renderer, rgba, w, h);
    }
  }

  for (const DrawCall& d : logged) {
    // Draws naming handle 0, a negative handle, a handle past the table or an unloaded image are
    // dropped.
    if (d.image <= 0 || static_cast<size_t>(d.image) >= m.textures.size()) continue;
    const Texture& tex = m.textures[d.image];
    if (!tex.plain) continue;
    Call c;
    const bool useOpaque = d.transparent == 0 && tex.opaque != nullptr;
    c.texture = useOpaque ? tex.opaque : tex.plain;
    const Uint8 opacity = static_cast<Uint8>(std::clamp(d.blendParam, 0, 255));
    // Only draws that are neither transparent nor blended copy without blending. Opacity comes
    // from blendParam only when blendMode is 1, clamped, so 300 gives 255 and -5 gives 0.
    c.mode = d.transparent == 0 && d.blendMode == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    c.alpha = d.blendMode == 1 ? opacity : 255;
    c.r = static_cast<Uint8>(d.tintR);
    c.g = static_cast<Uint8>(d.tintG);
    c.b = static_cast<Uint8>(d.tintB);
    const float* a = d.args;
    const float w = static_cast<float>(tex.width), h = static_cast<float>(tex.height);
    if (d.op == "DrawImageInt" || d.op == "DrawImageFloat") {
      c.dst = {a[0], a[1], w, h};
    } else if (d.op == "DrawImageMirrored") {
      c.dst = {a[0], a[1], w, h};
      c.flip = SDL_FLIP_HORIZONTAL;
    } else if (d.op == "DrawImageStretchedInt") {
      // The arguments are two corners: (10,20) to (50,60) makes a 40x40 destination.
      c.dst = {a[0], a[1], a[2] - a[0], a[3] - a[1]};
    } else if (d.op == "DrawImageRotated") {
      // Centred on (a[0],a[1]) at a[2] times the image size, with a[3] in radians. A 32x16 image
      // at scale 2 drawn at (100,100) gives dst (68,84,64,32).
      const double scale = a[2];
      const float sw = static_cast<float>(tex.width * scale), sh = static_cast<float>(tex.height * scale);
      c.dst = {a[0] - sw * 0.5f, a[1] - sh * 0.5f, sw, sh};
      c.degrees = static_cast<double>(a[3]) * (180.0 / M_PI);
      c.flip = d.mirror ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
    } else if (d.op == "DrawImagePart") {
      // The wanted part is clipped to the image and dst moves by the amount cut away. For srcX -4,
      // width 20 on a 16-wide image, part is x 0 width 16; the offset is 4, or 0 when mirrored,
      // because mirroring measures from the right edge.
      const int srcX = static_cast<int>(a[2]), srcY = static_cast<int>(a[3]);
      const int pw = static_cast<int>(a[4]), ph = static_cast<int>(a[5]);
      SDL_Rect wanted{srcX, srcY, pw, ph}, whole{0, 0, tex.width, tex.height}, part;
      if (pw <= 0 || ph <= 0 || !SDL_IntersectRect(&wanted, &whole, &part)) continue;
      const float offsetX = d.mirror ? static_cast<float>((srcX + pw) - (part.x + part.w))
                                     : static_cast<float>(part.x - srcX);
      c.hasSrc = true;
      c.src = part;
      c.dst = {a[0] + offsetX, a[1] + static_cast<float>(part.y - srcY), static_cast<float>(part.w),
               static_cast<float>(part.h)};
      c.flip = d.mirror ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
    } else if (d.op == "DrawImageQuad") {
      // SDL_RenderGeometry multiplies vertex colour by the texture mods, so the tint and alpha
      // move into the vertices and the mods go back to white.
      c.geometry = true;
      c.mode = SDL_BLENDMODE_BLEND;
      const SDL_Color colour{c.r, c.g, c.b, c.alpha};
      c.alpha = 255;
      c.r = c.g = c.b = 255;
      const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (int i = 0; i < 4; ++i) c.vertices[i] = {{a[i * 2], a[i * 2 + 1]}, colour, {uv[i][0], uv[i][1]}};
    } else {
      continue;
    }
    // A width or height of zero, below zero or NaN drops a copy; the negated comparison also
    // catches NaN.
    if (!c.geometry && (!(c.dst.w > 0.0f) || !(c.dst.h > 0.0f))) continue;
    m.calls.push_back(c);
  }
  return true;
}

void RawDrawReplay::Run() {
  Impl& m = *impl_;
  // Clearing to opaque black gives every replay the same starting screen.
  SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(m.renderer, 0, 0, 0, 255);
  SDL_RenderClear(m.renderer);
  static const int indices[6] = {0, 1, 2, 0, 2, 3};
  for (const Call& c : m.calls) {
    // Textures are shared by many calls, so each call sets its own blend mode and mods again.
    SDL_SetTextureBlendMode(c.texture, c.mode);
    SDL_SetTextureAlphaMod(c.texture, c.alpha);
    SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
    if (c.geometry) {
      SDL_RenderGeometry(m.renderer, c.texture, c.vertices, 4, indices, 6);
    } else if (c.degrees == 0.0 && c.flip == SDL_FLIP_NONE) {
      SDL_RenderCopyF(m.renderer, c.texture, c.hasSrc ? &c.src : nullptr, &c.dst);
    } else {
      SDL_RenderCopyExF(m.renderer, c.texture, c.hasSrc ? &c.src : nullptr, &c.dst, c.degrees, nullptr,
                        c.flip);
    }
  }
}

// True only when SDL reports success; the pitch of 640*4 bytes matches the RGBA buffer.
bool RawDrawReplay::ReadPixels(std::vector<uint8_t>& rgba) {
  rgba.resize(640 * 480 * 4);
  return SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), 640 * 4) == 0;
}

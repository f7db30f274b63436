// Images and drawing onto the back screen.
//
// Each image is a texture of its straight-alpha RGBA pixels. An image with
// any pixel that is not fully opaque also gets an opaque twin (the same
// colours, alpha 255), used for draws with the transparency flag off, so that
// such a draw overwrites what is below even while alpha blending is selected.
#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace {

struct Image {
  bool used = false;
  SDL_Texture* texture = nullptr;
  SDL_Texture* opaque = nullptr;  // null when the image has no transparency
  int width = 0;
  int height = 0;
};

// Slot i holds image handle i + 1; released slots are handed out again.
std::vector<Image> images;

// Drawing state selected by the game.
int blendMode = 0;       // 0 plain, 1 alpha blending
int blendOpacity = 255;  // opacity of mode 1
int blendParam = 0;      // the parameter as the game passed it (for the log)
Uint8 tintR = 255, tintG = 255, tintB = 255;

// Puts a draw call into the harness's log with the state in force.
void Log(const char* op, int image, int transparent, int mirror, std::initializer_list<float> args) {
  DrawCall call;
  call.op = op;
  call.image = image;
  call.transparent = transparent;
  call.mirror = mirror;
  int i = 0;
  for (float a : args) call.args[i++] = a;
  call.blendMode = blendMode;
  call.blendParam = blendParam;
  call.tintR = tintR;
  call.tintG = tintG;
  call.tintB = tintB;
  RecordDraw(call);
}

Image* FindImage(int handle) {
  if (handle <= 0 || static_cast<size_t>(handle) > images.size()) return nullptr;
  Image& im = images[handle - 1];
  return im.used ? &im : nullptr;
}

void FreeImage(Image& im) {
  if (im.texture != nullptr) SDL_DestroyTexture(im.texture);
  if (im.opaque != nullptr) SDL_DestroyTexture(im.opaque);
  im = Image{};
}

SDL_Texture* MakeTexture(SDL_Renderer* r, const uint8_t* rgba, int w, int h) {
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
  if (t == nullptr) return nullptr;
  if (SDL_UpdateTexture(t, nullptr, rgba, w * 4) != 0) {
    SDL_DestroyTexture(t);
    return nullptr;
  }
  return t;
}

// Decodes a PNG held in memory into 8-bit straight RGBA.
bool DecodePng(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rgba, int& w, int& h) {
  if (bytes.empty()) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  image.format = PNG_FORMAT_RGBA;
  if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
    png_image_free(&image);
    return false;
  }
  rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  return true;
}

// Positions the renderer can take: finite and within ten million pixels
// (anything beyond would be far off the screen; SDL turns floats into ints).
bool Drawable(float v) { return std::isfinite(v) && std::fabs(v) <= 1.0e7f; }

// The texture of a draw and its blend settings, set explicitly every time
// (textures keep whatever the previous draw left).
SDL_Texture* PrepareTexture(Image& im, int transparent) {
  SDL_Texture* t = transparent == 0 && im.opaque != nullptr ? im.opaque : im.texture;
  SDL_BlendMode mode = transparent == 0 && blendMode == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  SDL_SetTextureBlendMode(t, mode);
  SDL_SetTextureAlphaMod(t, static_cast<Uint8>(blendMode == 1 ? blendOpacity : 255));
  SDL_SetTextureColorMod(t, tintR, tintG, tintB);
  return t;
}

// Draws the source rectangle `src` of an image (null: all of it) onto `dst`,
// turned by `degrees` clockwise about the centre of `dst`.
int Draw(int handle, int transparent, const SDL_Rect* src, const SDL_FRect& dst, double degrees,
         SDL_RendererFlip flip) {
  Image* im = FindImage(handle);
  if (im == nullptr) return -1;
  SDL_Renderer* r = backend::Renderer();
  if (r == nullptr || !backend::DrawingEnabled()) return 0;
  if (!(dst.w > 0.0f) || !(dst.h > 0.0f)) return 0;
  if (!Drawable(dst.x) || !Drawable(dst.y) || !Drawable(dst.w) || !Drawable(dst.h)) return 0;
  SDL_Texture* t = PrepareTexture(*im, transparent);
  if (degrees == 0.0 && flip == SDL_FLIP_NONE) {
    SDL_RenderCopyF(r, t, src, &dst);
  } else {
    SDL_RenderCopyExF(r, t, src, &dst, degrees, nullptr, flip);
  }
  return 0;
}

}  // namespace

namespace backend {

void ReleaseAllImages() {
  for (Image& im : images) FreeImage(im);
  images.clear();
  blendMode = 0;
  blendOpacity = 255;
  blendParam = 0;
  tintR = tintG = tintB = 255;
}

}  // namespace backend

// ---- images --------------------------------------------------------------------

int LoadImageFile(const char* path, int flags) {
  SDL_Renderer* r = backend::Renderer();
  if (r == nullptr || path == nullptr) return -1;
  std::vector<uint8_t> bytes;
  if (!backend::ReadWholeFile(path, bytes)) return -1;
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!DecodePng(bytes, rgba, w, h)) return -1;

  Image im;
  im.width = w;
  im.height = h;
  im.texture = MakeTexture(r, rgba.data(), w, h);
  if (im.texture == nullptr) return -1;
  bool seeThrough = false;
  for (size_t i = 3; i < rgba.size(); i += 4) {
    if (rgba[i] != 255) {
      seeThrough = true;
      break;
    }
  }
  if (seeThrough) {
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    im.opaque = MakeTexture(r, rgba.data(), w, h);
    if (im.opaque == nullptr) {
      FreeImage(im);
      return -1;
    }
  }
  im.used = true;
  for (size_t i = 0; i < images.size(); ++i) {
    if (!images[i].used) {
      images[i] = im;
      return static_cast<int>(i) + 1;
    }
  }
  images.push_back(im);
  return static_cast<int>(images.size());
}

int QueryImageSize(int image, int* width, int* height) {
  Image* im = FindImage(image);
  if (im == nullptr) return -1;
  if (width != nullptr) *width = im->width;
  if (height != nullptr) *height = im->height;
  return 0;
}

int ReleaseImage(int image) {
  Image* im = FindImage(image);
  if (im == nullptr) return -1;
  FreeImage(*im);
  return 0;
}

// ---- drawing state ---------------------------------------------------------------

int SelectBlendMode(int mode, int param) {
  if (mode != 0 && mode != 1) return -1;
  blendMode = mode;
  blendParam = param;
  blendOpacity = std::clamp(param, 0, 255);
  return 0;
}

int SetDrawTint(int red, int green, int blue) {
  tintR = static_cast<Uint8>(std::clamp(red, 0, 255));
  tintG = static_cast<Uint8>(std::clamp(green, 0, 255));
  tintB = static_cast<Uint8>(std::clamp(blue, 0, 255));
  return 0;
}

// ---- draws -------------------------------------------------------------------------

int DrawImageInt(int x, int y, int image, int transparent) {
  Log("DrawImageInt", image, transparent, 0, {static_cast<float>(x), static_cast<float>(y)});
  Image* im = FindImage(image);
  if (im == nullptr) return -1;
  SDL_FRect dst{static_cast<float>(x), static_cast<float>(y), static_cast<float>(im->width),
                static_cast<float>(im->height)};
  return Draw(image, transparent, nullptr, dst, 0.0, SDL_FLIP_NONE);
}

int DrawImageFloat(float x, float y, int image, int transparent) {
  Log("DrawImageFloat", image, transparent, 0, {x, y});
  Image* im = FindImage(image);
  if (im == nullptr) return -1;
  SDL_FRect dst{x, y, static_cast<float>(im->width), static_cast<float>(im->height)};
  return Draw(image, transparent, nullptr, dst, 0.0, SDL_FLIP_NONE);
}

int DrawImageMirrored(float x, float y, int image, int transparent) {
  Log("DrawImageMirrored", image, transparent, 0, {x, y});
  Image* im = FindImage(image);
  if (im == nullptr) return -1;
  SDL_FRect dst{x, y, static_cast<float>(im->width), static_cast<float>(im->height)};
  return Draw(image, transparent, nullptr, dst, 0.0, SDL_FLIP_HORIZONTAL);
}

int DrawImageStretchedInt(int x1, int y1, int x2, int y2, int image, int transparent) {
  Log("DrawImageStretchedInt", image, transparent, 0,
      {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2)});
  // A rectangle with x2 <= x1 or y2 <= y1 draws nothing.
  SDL_FRect dst{static_cast<float>(x1), static_cast<float>(y1),
                static_cast<float>(static_cast<long long>(x2) - x1),
                static_cast<float>(static_cast<long long>(y2) - y1)};
  return Draw(image, transparent, nullptr, dst, 0.0, SDL_FLIP_NONE);
}

int DrawImageRotated(float cx, float cy, double scale, double angle, int image, int transparent,
                     int mirror) {
  Log("DrawImageRotated", image, transparent, mirror,
      {cx, cy, static_cast<float>(scale), static_cast<float>(angle)});
  Image* im = FindImage(image);
  if (im == nullptr) return -1;
  const float w = static_cast<float>(im->width * scale);
  const float h = static_cast<float>(im->height * scale);
  SDL_FRect dst{cx - w * 0.5f, cy - h * 0.5f, w, h};
  // SDL turns clockwise on screen for positive degrees, as the game expects.
  double degrees = std::isfinite(angle) ? angle * (180.0 / M_PI) : 0.0;
  return Draw(image, transparent, nullptr, dst, degrees, mirror != 0 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

int DrawImagePart(float x, float y, int srcX, int srcY, int width, int height, int image,
                  int transparent, int mirror) {
  Log("DrawImagePart", image, transparent, mirror,
      {x, y, static_cast<float>(srcX), static_cast<float>(srcY), static_cast<float>(width),
       static_cast<float>(height)});
  Image* im = FindImage(image);
  if (im == nullptr) return -1;
  // Only the part inside the image is drawn, where it would have been.
  SDL_Rect wanted{srcX, srcY, width, height};
  SDL_Rect whole{0, 0, im->width, im->height};
  SDL_Rect part;
  if (width <= 0 || height <= 0 || !SDL_IntersectRect(&wanted, &whole, &part)) return 0;
  float offsetX = mirror != 0 ? static_cast<float>((static_cast<long long>(srcX) + width) - (part.x + part.w))
                              : static_cast<float>(part.x - srcX);
  SDL_FRect dst{x + offsetX, y + static_cast<float>(part.y - srcY), static_cast<float>(part.w),
                static_cast<float>(part.h)};
  return Draw(image, transparent, &part, dst, 0.0, mirror != 0 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

int DrawImageQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                  int image, int transparent) {
  Log("DrawImageQuad", image, transparent, 0, {x1, y1, x2, y2, x3, y3, x4, y4});
  Image* im = FindImage(image);
  if (im == nullptr) return -1;
  SDL_Renderer* r = backend::Renderer();
  if (r == nullptr || !backend::DrawingEnabled()) return 0;
  // The vertex colour carries the tint and the opacity (geometry ignores the
  // texture's mods); blending is on so that the vertex alpha acts. With the
  // transparency flag off the opaque twin at full opacity overwrites.
  SDL_Texture* t = transparent == 0 && im->opaque != nullptr ? im->opaque : im->texture;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureAlphaMod(t, 255);
  SDL_SetTextureColorMod(t, 255, 255, 255);
  const SDL_Color colour{tintR, tintG, tintB, static_cast<Uint8>(blendMode == 1 ? blendOpacity : 255)};
  const SDL_Vertex v[4] = {
      {{x1, y1}, colour, {0.0f, 0.0f}},
      {{x2, y2}, colour, {1.0f, 0.0f}},
      {{x3, y3}, colour, {1.0f, 1.0f}},
      {{x4, y4}, colour, {0.0f, 1.0f}},
  };
  for (const SDL_Vertex& p : v) {
    if (!Drawable(p.position.x) || !Drawable(p.position.y)) return 0;
  }
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(r, t, v, 4, indices, 6);
  return 0;
}

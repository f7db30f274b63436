// Images and drawing onto the back screen.
//
// Each image is a texture of its straight-alpha RGBA pixels. Two things keep
// the memory down without changing a drawn pixel:
// - A large picture with a wide fully transparent border (a slider bar on an
//   otherwise empty full screen) keeps only the box around its visible pixels
//   and where that box lies. Straight draws with the transparency flag on draw
//   the box at its place: the border's pixels would have left the screen
//   unchanged. Draws that turn, scale or distort the picture use the whole
//   picture, made from the file on the first such draw.
// - A draw with the transparency flag off overwrites what is below even while
//   alpha blending is selected. A picture with see-through pixels uses an
//   opaque twin for it (the same colours, alpha 255), made from the file on
//   the first such draw; most pictures are never drawn that way.
// A picture wider or taller than the renderer's largest texture (8192 or 4096
// on many graphics cards) is held as a grid of tiles each within it, and every
// draw draws each tile where its part of the picture goes; a blended turned or
// distorted draw puts the tiles together on a screen-sized texture first and
// blends that once. A picture that fits is one texture, drawn with one call as
// before.
#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/png_decode.h"

namespace {

// One texture of a picture's pixels and where its pixels lie among them.
struct Tile {
  SDL_Texture* texture;
  SDL_Rect at;
};
// A picture's pixels as textures: one tile holding them all when they fit
// the renderer's largest texture, else a grid of tiles, row by row. Empty
// when not made.
using Tiles = std::vector<Tile>;

struct Image {
  bool used = false;
  // The kept pixels: the whole picture, or only `box` of it when trimmed
  // (empty when a trimmed picture has no visible pixel at all); the tiles'
  // places are within the box.
  Tiles texture;
  Tiles whole;   // trimmed: the whole picture, once a draw needed it
  Tiles opaque;  // the opaque twin, once a draw needed it
  int width = 0;
  int height = 0;
  int tileSide = 0;  // the tests' largest texture side when it was loaded (0: the renderer's own)
  SDL_Rect box{0, 0, 0, 0};  // where the kept pixels lie in the picture
  bool trimmed = false;
  bool seeThrough = false;    // some pixel is not fully opaque
  bool rebuildFailed = false;  // the file could not be decoded again: do not keep trying
  std::string file;           // where to decode the picture again (see-through pictures only)
};

// Slot i holds image handle i + 1; released slots are handed out again.
std::vector<Image> images;

// Pictures are trimmed only where it saves this much (a 128x128 picture).
constexpr long long MinTrimSavingBytes = 64 * 1024;
bool trimmingEnabled = true;

// The largest texture side the tests let the renderer have (0: its own).
int textureSideLimit = 0;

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

void FreeTiles(const Tiles& tiles) {
  for (const Tile& tile : tiles) SDL_DestroyTexture(tile.texture);
}

void FreeImage(Image& im) {
  FreeTiles(im.texture);
  FreeTiles(im.whole);
  FreeTiles(im.opaque);
  im = Image{};
}

// A texture of the w x h pixels at `rgba`, rows `pitch` bytes apart.
SDL_Texture* MakeTexture(SDL_Renderer* r, const uint8_t* rgba, int w, int h, int pitch) {
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
  if (t == nullptr) return nullptr;
  if (SDL_UpdateTexture(t, nullptr, rgba, pitch) != 0) {
    SDL_DestroyTexture(t);
    return nullptr;
  }
  return t;
}

// The largest texture the renderer takes on each side (the software one
// reports 0: no limit), within the tests' limit.
void MaxTextureSize(SDL_Renderer* r, int limit, int& maxW, int& maxH) {
  SDL_RendererInfo info;
  maxW = maxH = INT_MAX;
  if (SDL_GetRendererInfo(r, &info) == 0) {
    if (info.max_texture_width > 0) maxW = info.max_texture_width;
    if (info.max_texture_height > 0) maxH = info.max_texture_height;
  }
  if (limit > 0) {
    maxW = std::min(maxW, limit);
    maxH = std::min(maxH, limit);
  }
}

// The w x h pixels at `rgba`, rows `pitch` bytes apart, as one texture when
// the renderer takes one that large, else as tiles of its largest size (the
// last of a row or column smaller), within `limit` on a side when above 0.
// Empty when any texture cannot be made.
Tiles MakeTiles(SDL_Renderer* r, const uint8_t* rgba, int w, int h, int pitch, int limit) {
  int maxW = 0, maxH = 0;
  MaxTextureSize(r, limit, maxW, maxH);
  Tiles tiles;
  for (int y = 0; y < h; y += maxH) {
    for (int x = 0; x < w; x += maxW) {
      const SDL_Rect at{x, y, std::min(maxW, w - x), std::min(maxH, h - y)};
      SDL_Texture* t = MakeTexture(r, rgba + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4, at.w, at.h,
                                   pitch);
      if (t == nullptr) {
        FreeTiles(tiles);
        return Tiles{};
      }
      tiles.push_back(Tile{t, at});
    }
  }
  return tiles;
}

// Reads and decodes a picture file; a file larger than MaxPictureFileBytes
// is not read. false when either fails.
bool ReadAndDecode(const char* path, Pixels& out) {
  std::vector<uint8_t> bytes;
  return backend::ReadWholeFile(path, bytes, MaxPictureFileBytes) && DecodePng(std::move(bytes), out);
}

// Decodes a see-through picture's file again for a texture it did not keep.
// false (and never tried again) when the file no longer gives the picture.
bool Redecode(Image& im, Pixels& px) {
  if (im.rebuildFailed || im.file.empty()) return false;
  if (ReadAndDecode(im.file.c_str(), px) && px.width == im.width && px.height == im.height) return true;
  im.rebuildFailed = true;
  im.file.clear();
  return false;
}

// The whole picture with its own alpha: the kept textures, or for a trimmed
// picture ones made from the file on first need. Empty when it cannot be had.
const Tiles& WholeTexture(Image& im) {
  if (!im.trimmed) return im.texture;
  if (im.whole.empty()) {
    Pixels px;
    SDL_Renderer* r = backend::Renderer();
    if (r != nullptr && Redecode(im, px)) {
      im.whole = MakeTiles(r, px.data.get(), px.width, px.height, px.width * 4, im.tileSide);
    }
  }
  return im.whole;
}

// The opaque twin of a see-through picture, made from the file on first
// need. When the file cannot give it any more, the picture with its own
// alpha stands in.
const Tiles& OpaqueTexture(Image& im) {
  if (im.opaque.empty()) {
    Pixels px;
    SDL_Renderer* r = backend::Renderer();
    if (r != nullptr && Redecode(im, px)) {
      for (size_t i = 3; i < px.size; i += 4) px.data[i] = 255;
      im.opaque = MakeTiles(r, px.data.get(), px.width, px.height, px.width * 4, im.tileSide);
    }
  }
  return !im.opaque.empty() ? im.opaque : WholeTexture(im);
}

// The textures of a draw that needs the whole picture.
const Tiles& TextureFor(Image& im, int transparent) {
  return transparent == 0 && im.seeThrough ? OpaqueTexture(im) : WholeTexture(im);
}

// Positions the renderer can take: finite and within ten million pixels
// (anything beyond would be far off the screen; SDL turns floats into ints).
bool Drawable(double v) { return std::isfinite(v) && std::fabs(v) <= 1.0e7; }

// Every edge of a drawn rectangle and every corner of a quad goes to the
// renderer on a whole pixel, rounded down: the software renderer would cut a
// position towards zero (a picture moving across 0 would stay there for two
// pixels' worth of movement) and a GPU renderer would sample the picture
// between its pixels at a half-pixel position (a column dropped, another
// doubled).
double WholePixel(double v) { return std::floor(v); }

// Where a draw puts its picture: the left and top edges and the right and
// bottom ones (exclusive), in screen pixels. Kept in double so that an edge
// worked out from whole numbers (a stretch cut to the screen) stays exact.
struct Edges {
  double left, top, right, bottom;
};

// The edges of a w x h rectangle with its top-left corner at (x, y).
Edges Box(double x, double y, double w, double h) { return Edges{x, y, x + w, y + h}; }

// The rectangle between the edges, each edge rounded down on its own: a
// picture ends where the rounding puts its right and bottom edges, so one
// stretched over the screen still covers it (rounding the width down as well
// would leave its last column a pixel short).
SDL_FRect OnWholePixels(const Edges& e) {
  const double left = WholePixel(e.left), top = WholePixel(e.top);
  return SDL_FRect{static_cast<float>(left), static_cast<float>(top), static_cast<float>(WholePixel(e.right) - left),
                   static_cast<float>(WholePixel(e.bottom) - top)};
}

// How a draw with the transparency flag `transparent` puts its pixels on
// the screen in the drawing state selected: overwriting, or blended.
SDL_BlendMode ModeFor(int transparent) {
  return transparent == 0 && blendMode == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}

// Sets the blend settings of a draw on `t`, explicitly every time (textures
// keep whatever the previous draw left).
void PrepareTexture(SDL_Texture* t, int transparent) {
  SDL_SetTextureBlendMode(t, ModeFor(transparent));
  SDL_SetTextureAlphaMod(t, static_cast<Uint8>(blendMode == 1 ? blendOpacity : 255));
  SDL_SetTextureColorMod(t, tintR, tintG, tintB);
}

void Copy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_FRect& dst, double degrees,
          SDL_RendererFlip flip) {
  if (degrees == 0.0 && flip == SDL_FLIP_NONE) {
    SDL_RenderCopyF(r, t, src, &dst);
  } else {
    SDL_RenderCopyExF(r, t, src, &dst, degrees, nullptr, flip);
  }
}

// Where the k-th of n equal steps from edge a to edge b lies: a and b
// themselves at the ends, so a tiled draw's outer edges are the whole draw's.
// Neighbouring tiles work out the edge they share alike.
double Between(double a, double b, long long k, long long n) {
  if (k == 0) return a;
  if (k == n) return b;
  return a + (b - a) * static_cast<double>(k) / static_cast<double>(n);
}

// Draws `src` (in the tiles' coordinates) of a tiled picture between the
// edges `asked`, mirrored left to right or not, unturned: each tile's share
// between the edges the whole draw gives it, each rounded down on its own, so
// neighbouring tiles meet with neither a gap nor an overlap.
void CopyTiles(SDL_Renderer* r, const Tiles& tiles, const SDL_Rect& src, const Edges& asked, SDL_RendererFlip flip,
               int transparent) {
  for (const Tile& tile : tiles) {
    SDL_Rect part;
    if (!SDL_IntersectRect(&src, &tile.at, &part)) continue;
    const long long fromLeft =
        flip == SDL_FLIP_HORIZONTAL ? (src.x + src.w) - (part.x + part.w) : static_cast<long long>(part.x) - src.x;
    const long long fromTop = static_cast<long long>(part.y) - src.y;
    const Edges share{Between(asked.left, asked.right, fromLeft, src.w),
                      Between(asked.top, asked.bottom, fromTop, src.h),
                      Between(asked.left, asked.right, fromLeft + part.w, src.w),
                      Between(asked.top, asked.bottom, fromTop + part.h, src.h)};
    const SDL_FRect dst = OnWholePixels(share);
    if (!(dst.w > 0.0f) || !(dst.h > 0.0f)) continue;
    const SDL_Rect tileSrc{part.x - tile.at.x, part.y - tile.at.y, part.w, part.h};
    PrepareTexture(tile.texture, transparent);
    Copy(r, tile.texture, &tileSrc, dst, 0.0, flip);
  }
}

// Where the points of a w x h picture go on the screen when its corners
// top-left, top-right, bottom-right and bottom-left go to `corners`, mapped
// as two triangles (0, 1, 2) and (0, 2, 3) as one texture would be, each
// point rounded down to a whole pixel. A point that pieces of a tiled draw
// share (a corner of the tile grid, or where a tile's edge crosses the
// diagonal between the triangles) is worked out by one formula of the point
// alone, whichever piece asks: neighbouring pieces meet on the very same
// pixels, with neither a crack nor a line drawn twice between them.
class QuadMapping {
 public:
  QuadMapping(int w, int h, const SDL_FPoint corners[4]) : w_(w), h_(h), corners_(corners) {}

  // Which side of the diagonal from the top-left to the bottom-right corner
  // the picture point (x, y) lies on: above 0 in the first triangle, below 0
  // in the second, 0 on the diagonal. Exact: tile corners are whole pixels.
  long long Side(int x, int y) const {
    return static_cast<long long>(x) * h_ - static_cast<long long>(y) * w_;
  }

  // The corner (x, y) of a tile, by the mapping of the triangle it lies in
  // (by the diagonal's own when it lies on it).
  SDL_FPoint Corner(int x, int y) const {
    const long long side = Side(x, y);
    if (side == 0) return OnDiagonal(static_cast<double>(x) / w_);
    const double u = static_cast<double>(x) / w_, v = static_cast<double>(y) / h_;
    const SDL_FPoint& a = corners_[0];
    const SDL_FPoint& c = corners_[2];
    // First: u runs from corner 0 to 1 and v from 1 to 2; second: u from 3
    // to 2 and v from 0 to 3.
    const SDL_FPoint& b = side > 0 ? corners_[1] : corners_[3];
    const double ux = side > 0 ? b.x - a.x : c.x - b.x, uy = side > 0 ? b.y - a.y : c.y - b.y;
    const double vx = side > 0 ? c.x - b.x : b.x - a.x, vy = side > 0 ? c.y - b.y : b.y - a.y;
    return SDL_FPoint{static_cast<float>(WholePixel(a.x + u * ux + v * vx)),
                      static_cast<float>(WholePixel(a.y + u * uy + v * vy))};
  }

  // The point of the diagonal a fraction t of the way from the top-left
  // corner to the bottom-right one (t = x / w = y / h: the same number
  // however the point was found), exactly those corners at 0 and 1.
  SDL_FPoint OnDiagonal(double t) const {
    const SDL_FPoint& a = corners_[0];
    const SDL_FPoint& c = corners_[2];
    return SDL_FPoint{static_cast<float>(WholePixel((1.0 - t) * a.x + t * c.x)),
                      static_cast<float>(WholePixel((1.0 - t) * a.y + t * c.y))};
  }

 private:
  int w_, h_;
  const SDL_FPoint* corners_;
};

// Twice the area a triangle of screen points covers (0: none, all three on
// one line).
double TwiceArea(const SDL_FPoint& p, const SDL_FPoint& q, const SDL_FPoint& r) {
  return (static_cast<double>(q.x) - p.x) * (static_cast<double>(r.y) - p.y) -
         (static_cast<double>(q.y) - p.y) * (static_cast<double>(r.x) - p.x);
}

// The triangles of a piece whose n (at most five) corners `v` were rounded
// to whole pixels on their own, as indices into `v`: a fan from the first
// corner, leaving out triangles with no area (they cover no pixel). The
// number of indices written (0: the piece covers nothing).
int FanOfPiece(const SDL_Vertex* v, int n, int indices[9]) {
  int count = 0;
  for (int i = 1; i + 1 < n; ++i) {
    if (TwiceArea(v[0].position, v[i].position, v[i + 1].position) == 0.0) continue;
    indices[count++] = 0;
    indices[count++] = i;
    indices[count++] = i + 1;
  }
  return count;
}

// The triangles of a tile's pieces, each with corners of its own: the
// software renderer takes two triangles that share two corners for a
// rectangle when their corners line up, and draws that rectangle whole.
struct TilePieces {
  SDL_Texture* texture;
  std::vector<SDL_Vertex> corners;  // three a triangle
};

// The pieces of a tiled w x h picture with its corners top-left, top-right,
// bottom-right and bottom-left at `corners`, as two triangles (0, 1, 2) and
// (0, 2, 3) as one texture would be: each tile's share of each triangle goes
// through that triangle's mapping, so the seams between tiles land where the
// picture's pixels meet. A piece's triangle that rounds to no area is left
// out (it covers no pixel). `box` becomes the screen's part of the box
// around them (empty when none).
std::vector<TilePieces> CutIntoPieces(const Tiles& tiles, int w, int h, const SDL_FPoint corners[4],
                                      SDL_Color colour, SDL_Rect& box) {
  const QuadMapping map(w, h, corners);
  std::vector<TilePieces> pieces;
  float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const Tile& tile : tiles) {
    const int x0 = tile.at.x, y0 = tile.at.y, x1 = x0 + tile.at.w, y1 = y0 + tile.at.h;
    const SDL_Point tileBox[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    TilePieces made{tile.texture, {}};
    for (const int sign : {1, -1}) {
      // The tile's rectangle cut by the diagonal: at most five corners, in
      // picture pixels and on the screen.
      SDL_Vertex v[5];
      int n = 0;
      const auto keep = [&](double x, double y, SDL_FPoint screen) {
        v[n].position = screen;
        v[n].color = colour;
        v[n].tex_coord = SDL_FPoint{static_cast<float>((x - x0) / tile.at.w), static_cast<float>((y - y0) / tile.at.h)};
        ++n;
      };
      for (int i = 0; i < 4; ++i) {
        const SDL_Point& p = tileBox[i];
        const SDL_Point& q = tileBox[(i + 1) % 4];
        const long long sp = sign * map.Side(p.x, p.y), sq = sign * map.Side(q.x, q.y);
        if (sp >= 0) keep(p.x, p.y, map.Corner(p.x, p.y));
        if ((sp > 0 && sq < 0) || (sp < 0 && sq > 0)) {
          // Where the edge crosses the diagonal: on a column line x = X at
          // X / w of the way along it, on a row line y = Y at Y / h.
          if (p.x == q.x) {
            keep(p.x, static_cast<double>(p.x) * h / w, map.OnDiagonal(static_cast<double>(p.x) / w));
          } else {
            keep(static_cast<double>(p.y) * w / h, p.y, map.OnDiagonal(static_cast<double>(p.y) / h));
          }
        }
      }
      int fan[9];
      const int count = FanOfPiece(v, n, fan);
      for (int i = 0; i < count; ++i) {
        const SDL_FPoint& at = v[fan[i]].position;
        left = std::min(left, at.x);
        top = std::min(top, at.y);
        right = std::max(right, at.x);
        bottom = std::max(bottom, at.y);
        made.corners.push_back(v[fan[i]]);
      }
    }
    if (!made.corners.empty()) pieces.push_back(std::move(made));
  }
  // The pixels whose centres the triangles may cover, within the screen.
  const float screenW = static_cast<float>(backend::ScreenWidth()), screenH = static_cast<float>(backend::ScreenHeight());
  left = std::max(left, 0.0f);
  top = std::max(top, 0.0f);
  right = std::min(right, screenW);
  bottom = std::min(bottom, screenH);
  box = left < right && top < bottom ? SDL_Rect{static_cast<int>(left), static_cast<int>(top),
                                                static_cast<int>(right - left), static_cast<int>(bottom - top)}
                                     : SDL_Rect{0, 0, 0, 0};
  return pieces;
}

// Draws the pieces, each tile's texture in the blend mode `mode` with the
// colour its corners carry.
void DrawPieces(SDL_Renderer* r, const std::vector<TilePieces>& pieces, SDL_BlendMode mode) {
  std::vector<int> order;
  for (const TilePieces& p : pieces) {
    SDL_SetTextureBlendMode(p.texture, mode);
    SDL_SetTextureAlphaMod(p.texture, 255);
    SDL_SetTextureColorMod(p.texture, 255, 255, 255);
    const int count = static_cast<int>(p.corners.size());
    while (static_cast<int>(order.size()) < count) order.push_back(static_cast<int>(order.size()));
    SDL_RenderGeometry(r, p.texture, p.corners.data(), count, order.data(), count);
  }
}

// A texture the size of the screen that the pieces of a blended tiled draw
// are put together on (made on the first such draw; null when it cannot be).
SDL_Texture* assembly = nullptr;

SDL_Texture* Assembly(SDL_Renderer* r) {
  if (assembly == nullptr) {
    assembly = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, backend::ScreenWidth(),
                                 backend::ScreenHeight());
  }
  return assembly;
}

// Draws a tiled w x h picture with its corners top-left, top-right,
// bottom-right and bottom-left at `corners` as one texture would be drawn,
// its colours times `colour` (the tint and the opacity), overwriting what
// is below (`mode` none) or blended on it. Pieces whose corners are rounded
// to whole pixels on their own may still lie a pixel over each other (where
// a tile's edge runs nearly along the diagonal, or rounding bends a piece
// in); a blended draw puts them together on a transparent screen first,
// each overwriting the other there, and blends that onto the screen once,
// so that no pixel is blended twice.
void GeometryTiles(SDL_Renderer* r, const Tiles& tiles, int w, int h, const SDL_FPoint corners[4],
                   SDL_Color colour, SDL_BlendMode mode) {
  SDL_Rect box;
  const std::vector<TilePieces> pieces = CutIntoPieces(tiles, w, h, corners, colour, box);
  if (box.w <= 0 || box.h <= 0) return;
  SDL_Texture* target = SDL_GetRenderTarget(r);
  SDL_Texture* together = mode == SDL_BLENDMODE_NONE ? nullptr : Assembly(r);
  if (together == nullptr || SDL_SetRenderTarget(r, together) != 0) {
    DrawPieces(r, pieces, mode);
    return;
  }
  Uint8 red, green, blue, alpha;
  SDL_BlendMode drawMode;
  SDL_GetRenderDrawColor(r, &red, &green, &blue, &alpha);
  SDL_GetRenderDrawBlendMode(r, &drawMode);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
  SDL_RenderFillRect(r, &box);
  DrawPieces(r, pieces, SDL_BLENDMODE_NONE);
  SDL_SetRenderTarget(r, target);
  SDL_SetRenderDrawColor(r, red, green, blue, alpha);
  SDL_SetRenderDrawBlendMode(r, drawMode);
  SDL_SetTextureBlendMode(together, mode);
  SDL_RenderCopy(r, together, &box, &box);
}

// Draws a tiled picture between the edges `dst` turned by `degrees`
// clockwise about its centre, as one texture turned so would be drawn.
void TurnTiles(SDL_Renderer* r, const Tiles& tiles, int w, int h, const SDL_FRect& dst, double degrees,
               SDL_RendererFlip flip, int transparent) {
  const double cx = dst.x + dst.w * 0.5, cy = dst.y + dst.h * 0.5;
  const double radians = degrees * (M_PI / 180.0);
  const double c = std::cos(radians), s = std::sin(radians);
  const double left = dst.x - cx, right = dst.x + dst.w - cx, top = dst.y - cy, bottom = dst.y + dst.h - cy;
  const bool mirrored = flip == SDL_FLIP_HORIZONTAL;
  const double xs[4] = {mirrored ? right : left, mirrored ? left : right, mirrored ? left : right,
                        mirrored ? right : left};
  const double ys[4] = {top, top, bottom, bottom};
  SDL_FPoint corners[4];
  for (int i = 0; i < 4; ++i) {
    corners[i] = SDL_FPoint{static_cast<float>(cx + xs[i] * c - ys[i] * s),
                            static_cast<float>(cy + xs[i] * s + ys[i] * c)};
  }
  // The vertex colour carries the tint and the opacity (geometry ignores the
  // texture's mods).
  const SDL_Color colour{tintR, tintG, tintB, static_cast<Uint8>(blendMode == 1 ? blendOpacity : 255)};
  GeometryTiles(r, tiles, w, h, corners, colour, ModeFor(transparent));
}

// Draws the source rectangle `src` of an image (null: all of it) between the
// edges `asked` put on whole pixels, turned by `degrees` clockwise about the
// centre of the rectangle drawn (turned draws take all of it).
int Draw(int handle, int transparent, const SDL_Rect* src, const Edges& asked, double degrees,
         SDL_RendererFlip flip) {
  Image* im = FindImage(handle);
  if (im == nullptr) return -1;
  SDL_Renderer* r = backend::Renderer();
  if (r == nullptr || !backend::DrawingEnabled()) return 0;
  if (!Drawable(asked.left) || !Drawable(asked.top) || !Drawable(asked.right) || !Drawable(asked.bottom)) return 0;
  const SDL_FRect dst = OnWholePixels(asked);
  if (!(dst.w > 0.0f) || !(dst.h > 0.0f)) return 0;

  const SDL_Rect whole{0, 0, im->width, im->height};
  const SDL_Rect wanted = src != nullptr ? *src : whole;
  const bool straight = degrees == 0.0 && (flip == SDL_FLIP_NONE || flip == SDL_FLIP_HORIZONTAL) &&
                        dst.w == static_cast<float>(wanted.w) && dst.h == static_cast<float>(wanted.h);
  if (!im->trimmed || (transparent == 0 && im->seeThrough) || !straight) {
    const Tiles& tiles = TextureFor(*im, transparent);
    if (tiles.empty()) return 0;
    if (tiles.size() == 1) {
      SDL_Texture* t = tiles[0].texture;
      PrepareTexture(t, transparent);
      Copy(r, t, src, dst, degrees, flip);
    } else if (degrees == 0.0) {
      CopyTiles(r, tiles, wanted, asked, flip, transparent);
    } else {
      TurnTiles(r, tiles, im->width, im->height, dst, degrees, flip, transparent);
    }
    return 0;
  }

  // A trimmed picture drawn straight with its alpha respected: only the part
  // of the wanted rectangle inside the box, where it would have been.
  SDL_Rect part;
  if (im->texture.empty() || !SDL_IntersectRect(&wanted, &im->box, &part)) return 0;
  const int shiftX = flip == SDL_FLIP_HORIZONTAL ? (wanted.x + wanted.w) - (part.x + part.w) : part.x - wanted.x;
  const int shiftY = part.y - wanted.y;
  const SDL_FRect partDst{dst.x + static_cast<float>(shiftX), dst.y + static_cast<float>(shiftY),
                          static_cast<float>(part.w), static_cast<float>(part.h)};
  const SDL_Rect partSrc{part.x - im->box.x, part.y - im->box.y, part.w, part.h};
  if (im->texture.size() == 1) {
    PrepareTexture(im->texture[0].texture, transparent);
    Copy(r, im->texture[0].texture, &partSrc, partDst, 0.0, flip);
  } else {
    CopyTiles(r, im->texture, partSrc, Box(partDst.x, partDst.y, partDst.w, partDst.h), flip, transparent);
  }
  return 0;
}

// The box around the pixels of a w x h picture with alpha above 0 (empty
// when there is none), and whether any pixel is not fully opaque.
void ScanAlpha(const Pixels& px, SDL_Rect& box, bool& seeThrough) {
  int left = px.width, right = -1, top = px.height, bottom = -1;
  seeThrough = false;
  for (int y = 0; y < px.height; ++y) {
    const uint8_t* row = px.data.get() + static_cast<size_t>(y) * px.width * 4;
    int first = -1, last = -1;
    for (int x = 0; x < px.width; ++x) {
      const uint8_t a = row[x * 4 + 3];
      if (a != 255) seeThrough = true;
      if (a != 0) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first < 0) continue;
    left = std::min(left, first);
    right = std::max(right, last);
    if (top > y) top = y;
    bottom = y;
  }
  box = right < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

namespace backend {

void ReleaseAllImages() {
  for (Image& im : images) FreeImage(im);
  images.clear();
  if (assembly != nullptr) SDL_DestroyTexture(assembly);
  assembly = nullptr;
  blendMode = 0;
  blendOpacity = 255;
  blendParam = 0;
  tintR = tintG = tintB = 255;
}

}  // namespace backend

// ---- test hooks ------------------------------------------------------------------

void SetImageTrimming(bool enabled) { trimmingEnabled = enabled; }

void SetTextureSideLimit(int pixels) { textureSideLimit = std::max(pixels, 0); }

int LargestTextureSide(int image) {
  Image* im = FindImage(image);
  if (im == nullptr) return -1;
  int longest = 0;
  for (const Tiles* tiles : {&im->texture, &im->whole, &im->opaque}) {
    for (const Tile& tile : *tiles) longest = std::max({longest, tile.at.w, tile.at.h});
  }
  return longest;
}

long long HeldImageBytes() {
  long long total = 0;
  for (const Image& im : images) {
    if (!im.used) continue;
    for (const Tiles* tiles : {&im.texture, &im.whole, &im.opaque}) {
      for (const Tile& tile : *tiles) total += 4LL * tile.at.w * tile.at.h;
    }
  }
  return total;
}

// ---- images --------------------------------------------------------------------

int LoadImageFile(const char* path, int flags) {
  SDL_Renderer* r = backend::Renderer();
  if (r == nullptr || path == nullptr) return -1;
  const std::string found = backend::ResolveDataPath(path);
  Pixels px;
  if (found.empty() || !ReadAndDecode(found.c_str(), px)) return -1;

  Image im;
  im.width = px.width;
  im.height = px.height;
  im.tileSide = textureSideLimit;
  SDL_Rect visible;
  ScanAlpha(px, visible, im.seeThrough);
  const long long saving = 4LL * (static_cast<long long>(px.width) * px.height -
                                  static_cast<long long>(visible.w) * visible.h);
  im.trimmed = trimmingEnabled && saving >= MinTrimSavingBytes;
  im.box = im.trimmed ? visible : SDL_Rect{0, 0, px.width, px.height};
  if (im.box.w > 0) {
    const uint8_t* first = px.data.get() + (static_cast<size_t>(im.box.y) * px.width + im.box.x) * 4;
    // Past the renderer's largest texture the picture is held in tiles; a
    // texture the renderer still refuses (out of memory) fails the load.
    im.texture = MakeTiles(r, first, im.box.w, im.box.h, px.width * 4, im.tileSide);
    if (im.texture.empty()) return -1;
  }
  if (im.seeThrough) {
    // Kept to make the textures that are only made when a draw needs them;
    // the full path, so a later change of the working folder does not matter.
    if (char* absolute = realpath(found.c_str(), nullptr)) {
      im.file = absolute;
      free(absolute);
    } else {
      im.file = found;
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
  return Draw(image, transparent, nullptr, Box(x, y, im->width, im->height), 0.0, SDL_FLIP_NONE);
}

int DrawImageFloat(float x, float y, int image, int transparent) {
  Log("DrawImageFloat", image, transparent, 0, {x, y});
  Image* im = FindImage(image);
  if (im == nullptr) return -1;
  return Draw(image, transparent, nullptr, Box(x, y, im->width, im->height), 0.0, SDL_FLIP_NONE);
}

int DrawImageMirrored(float x, float y, int image, int transparent) {
  Log("DrawImageMirrored", image, transparent, 0, {x, y});
  Image* im = FindImage(image);
  if (im == nullptr) return -1;
  return Draw(image, transparent, nullptr, Box(x, y, im->width, im->height), 0.0, SDL_FLIP_HORIZONTAL);
}

// A stretched draw whose rectangle is larger than this on a side is cut to
// the screen before it is scaled.
constexpr long long HugeStretch = 4096;
constexpr long long ViewW = 640, ViewH = 480;

int DrawImageStretchedInt(int x1, int y1, int x2, int y2, int image, int transparent) {
  Log("DrawImageStretchedInt", image, transparent, 0,
      {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2)});
  // A rectangle with x2 <= x1 or y2 <= y1 draws nothing.
  const long long w = static_cast<long long>(x2) - x1, h = static_cast<long long>(y2) - y1;
  Image* im = FindImage(image);
  if (im == nullptr) return -1;
  if (w > 0 && h > 0 && (w > HugeStretch || h > HugeStretch)) {
    // SDL's software renderer scales onto a temporary surface the size of
    // the whole destination: for a rectangle many screens large (an area
    // file may ask for any background size) only the part of the picture
    // that lands on the screen is drawn, scaled the same way.
    const long long vx0 = std::max<long long>(x1, 0), vx1 = std::min<long long>(x2, ViewW);
    const long long vy0 = std::max<long long>(y1, 0), vy1 = std::min<long long>(y2, ViewH);
    if (vx0 >= vx1 || vy0 >= vy1) return 0;
    const long long sx0 = (vx0 - x1) * im->width / w, sx1 = ((vx1 - x1) * im->width + w - 1) / w;
    const long long sy0 = (vy0 - y1) * im->height / h, sy1 = ((vy1 - y1) * im->height + h - 1) / h;
    SDL_Rect part{static_cast<int>(sx0), static_cast<int>(sy0), static_cast<int>(std::max(1LL, sx1 - sx0)),
                  static_cast<int>(std::max(1LL, sy1 - sy0))};
    // The part's edges where the whole stretch puts them: a product of whole
    // numbers divided once, so an edge that falls on a whole pixel is exact.
    const Edges shown{x1 + static_cast<double>(sx0 * w) / im->width, y1 + static_cast<double>(sy0 * h) / im->height,
                      x1 + static_cast<double>((sx0 + part.w) * w) / im->width,
                      y1 + static_cast<double>((sy0 + part.h) * h) / im->height};
    return Draw(image, transparent, &part, shown, 0.0, SDL_FLIP_NONE);
  }
  return Draw(image, transparent, nullptr, Edges{static_cast<double>(x1), static_cast<double>(y1),
                                                 static_cast<double>(x2), static_cast<double>(y2)},
              0.0, SDL_FLIP_NONE);
}

int DrawImageRotated(float cx, float cy, double scale, double angle, int image, int transparent,
                     int mirror) {
  Log("DrawImageRotated", image, transparent, mirror,
      {cx, cy, static_cast<float>(scale), static_cast<float>(angle)});
  Image* im = FindImage(image);
  if (im == nullptr) return -1;
  // Each edge half the scaled size from the centre, so that rounding the
  // edges keeps the drawn rectangle about the centre asked for.
  const double halfW = im->width * scale * 0.5, halfH = im->height * scale * 0.5;
  const Edges around{cx - halfW, cy - halfH, cx + halfW, cy + halfH};
  // SDL turns clockwise on screen for positive degrees, as the game expects.
  double degrees = std::isfinite(angle) ? angle * (180.0 / M_PI) : 0.0;
  return Draw(image, transparent, nullptr, around, degrees, mirror != 0 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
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
  const long long offsetX = mirror != 0 ? (static_cast<long long>(srcX) + width) - (part.x + part.w)
                                         : static_cast<long long>(part.x) - srcX;
  const Edges dst = Box(static_cast<double>(x) + static_cast<double>(offsetX),
                        static_cast<double>(y) + static_cast<double>(part.y - srcY), part.w, part.h);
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
  const SDL_Color colour{tintR, tintG, tintB, static_cast<Uint8>(blendMode == 1 ? blendOpacity : 255)};
  SDL_Vertex v[4] = {
      {{x1, y1}, colour, {0.0f, 0.0f}},
      {{x2, y2}, colour, {1.0f, 0.0f}},
      {{x3, y3}, colour, {1.0f, 1.0f}},
      {{x4, y4}, colour, {0.0f, 1.0f}},
  };
  for (SDL_Vertex& p : v) {
    if (!Drawable(p.position.x) || !Drawable(p.position.y)) return 0;
    p.position = SDL_FPoint{static_cast<float>(WholePixel(p.position.x)), static_cast<float>(WholePixel(p.position.y))};
  }
  const Tiles& tiles = TextureFor(*im, transparent);
  for (const Tile& tile : tiles) {
    SDL_SetTextureBlendMode(tile.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(tile.texture, 255);
    SDL_SetTextureColorMod(tile.texture, 255, 255, 255);
  }
  if (tiles.size() == 1) {
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r, tiles[0].texture, v, 4, indices, 6);
  } else if (v[1].position.y == v[0].position.y && v[2].position.x == v[1].position.x &&
             v[3].position.y == v[2].position.y && v[0].position.x == v[3].position.x &&
             v[1].position.x > v[0].position.x && v[3].position.y > v[0].position.y) {
    // Unmirrored on a rectangle: copied, so that at the picture's own size
    // it stays an exact copy of its pixels (always blended, as above).
    const SDL_Rect whole{0, 0, im->width, im->height};
    CopyTiles(r, tiles, whole, Edges{v[0].position.x, v[0].position.y, v[2].position.x, v[2].position.y},
              SDL_FLIP_NONE, 1);
  } else if (!tiles.empty()) {
    const SDL_FPoint corners[4] = {v[0].position, v[1].position, v[2].position, v[3].position};
    GeometryTiles(r, tiles, im->width, im->height, corners, colour, SDL_BLENDMODE_BLEND);
  }
  return 0;
}

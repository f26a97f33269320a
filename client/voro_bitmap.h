// Off-screen 32-bit pixel canvas with integer software rasterisers.
//
// The canvas keeps its own pixel memory, one uint32_t per pixel laid out as
// 0xAARRGGBB in native byte order (the layout of a cairo image surface), so
// that drawing walks rows through a plain pointer and copying to a window
// needs no conversion.
#ifndef TOVIC_VORO_BITMAP_H
#define TOVIC_VORO_BITMAP_H

#include <cstdint>

#include "voro_color.h"

typedef struct _cairo_surface cairo_surface_t;
class wxImage;
class wxDC;
class wxPoint;
class voro_font;

class voro_bitmap {
public:
    voro_bitmap();                          // 16 x 16
    voro_bitmap(int width, int height);     // sizes below 1 become 1; all zero
    explicit voro_bitmap(const wxImage& image);
    voro_bitmap(const voro_bitmap& other);  // deep copy
    voro_bitmap& operator=(const voro_bitmap& other);
    ~voro_bitmap();

    // A new size, all zero, inside the pixels already held: a window that
    // is resized keeps its memory and its surface shared with the X server.
    // 0 when they are too few or far too many (nothing changes then).
    int reshape(int width, int height);

    // Changes whenever the pixels start over (made, or reshaped): what was
    // drawn into a canvas of another generation is gone.
    unsigned long long generation() const { return made; }

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    // False when the requested size could not be had; such a canvas is a
    // single black pixel, so callers that clip against its size stay safe.
    bool IsOk() const { return granted; }

    // Raw access for drawing code that has already clipped: row y, 0 <= y < height.
    uint32_t* row(int y) {
        if (shared_busy)
            settle();
        return pixels + static_cast<long>(y) * stride;
    }
    const uint32_t* row(int y) const { return pixels + static_cast<long>(y) * stride; }
    int stride_pixels() const { return stride; }

    static uint32_t alpha_of(uint32_t p) { return p >> 24; }
    static uint32_t red_of(uint32_t p) { return (p >> 16) & 0xFF; }
    static uint32_t green_of(uint32_t p) { return (p >> 8) & 0xFF; }
    static uint32_t blue_of(uint32_t p) { return p & 0xFF; }

    void Clear(const voro_color& c);
    void DrawPixel(int x, int y, const voro_color& c);
    void DrawPixel(int x, int y, int r, int g, int b);
    void DrawLine(int x1, int y1, int x2, int y2, const voro_color& c);
    void DrawGradientLine(int x1, int y1, int x2, int y2, const voro_color& from,
                          const voro_color& to);
    void DrawPolygon(int count, wxPoint* points, int xoffset, int yoffset,
                     const voro_color& border, const voro_color& fill);
    void DrawFilledRectangle(int x1, int y1, int x2, int y2, const voro_color& c);
    void DrawXGradientRectangle(int x1, int y1, int x2, int y2, const voro_color& from,
                                const voro_color& to);
    void DrawYGradientRectangle(int x1, int y1, int x2, int y2, const voro_color& from,
                                const voro_color& to);
    void DrawFilledCircle(int cx, int cy, int radius, const voro_color& c);
    void DrawBitmap(const voro_bitmap& src, int x, int y);
    void DrawBitmapNukeAlpha(const voro_bitmap& src, int x, int y);
    void DrawTextGlyph(const voro_bitmap& glyph, int x, int y, const voro_color& fg,
                       const voro_color& bg);
    void DrawTextGlyphTransparent(const voro_bitmap& glyph, int x, int y, const voro_color& fg);
    void RenderText(voro_font* font, const char* text, int x, int y, const voro_color& fg,
                    const voro_color& bg);
    void RenderTextTransparent(voro_font* font, const char* text, int x, int y,
                               const voro_color& fg);
    // The same for a text of known length that need not be NUL-terminated
    // (stops early at a NUL). Both return the x after the last glyph, also
    // when nothing was drawn because the text starts below or right of the
    // canvas (x itself for a null text or font).
    int RenderText(voro_font* font, const char* text, int length, int x, int y,
                   const voro_color& fg, const voro_color& bg);
    int RenderTextTransparent(voro_font* font, const char* text, int length, int x, int y,
                              const voro_color& fg);
    void GetTextSize(voro_font* font, const char* text, int* width, int* height);

    // The part of a src_width x src_height picture placed at (x, y) that
    // overlaps this canvas: source and destination corner and size. Returns 0
    // when nothing overlaps (or the canvas has no pixel memory).
    struct copy_area {
        int sx, sy, dx, dy, w, h;
    };
    int clip_copy(int src_width, int src_height, int x, int y, copy_area* a) const;

    // Copies the whole canvas into the drawing context at (x, y); alpha plays no part.
    void blit(wxDC& dc, int x, int y) const;
    // The same for the part (left, top, width, height) of the canvas only,
    // as a plain copy of those pixels to the same place.
    void blit(wxDC& dc, int x, int y, int left, int top, int w, int h) const;
    // The canvas as a toolkit image (colour and alpha), e.g. for icons and tests.
    wxImage to_image() const;

private:
    void allocate(int w, int h);
    void release();
    void copy_pixels_from(const voro_bitmap& other);
    // The surface a window copy reads the pixels from.
    cairo_surface_t* source_for(cairo_surface_t* target) const;
    // Waits until the X server has read the shared pixels of the last copy:
    // only then may they change.
    void settle() const;
    void share_with(cairo_surface_t* target) const;
    // DrawPixel on wide coordinates: lines may run far outside the canvas.
    void plot(long long x, long long y, uint32_t rgb);
    // Orders the corners, then clips; 0 when nothing is left to draw.
    int clip_rect(int* x1, int* y1, int* x2, int* y2, int* left, int* top, int* right,
                  int* bottom) const;
    void fill_span_rows(int left, int right, int top, int bottom, uint32_t rgb);
    // bg null: transparent text.
    int render_text(voro_font* font, const char* text, int length, int x, int y,
                    const voro_color& fg, const voro_color* bg);

    int width = 0;
    int height = 0;
    // The size the pixel memory was made for; width and height fit in it.
    int held_width = 0;
    int held_height = 0;
    unsigned long long made = 0;
    // The pixel memory may move on the first copy to a window (below);
    // its pixels stay the same, so a const canvas may move them.
    mutable int stride = 0;
    mutable uint32_t* pixels = nullptr;
    bool granted = false;
    // Once the canvas is first copied to a window, its pixels move into an
    // image surface made for that window: on an X display with shared
    // memory the server reads them in place instead of cairo copying every
    // picture into shared memory first. Null before, and where the surface
    // could not be had.
    mutable cairo_surface_t* shared = nullptr;
    mutable bool share_tried = false;
    mutable bool shared_busy = false;  // a copy from the shared pixels may be under way
};

// Where a polygon edge's x stands after `count` rows: x with `step` added
// count times in double precision, rounded exactly as those additions one
// by one would round, in time that does not grow with count.
double step_edge_x(double x, double step, long long count);

#endif

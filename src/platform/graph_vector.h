// The vector copy of the screen (--svg): the graphics library hands every
// drawing call here as well, in absolute pixels, and at the end the copy is
// written as SVG. Internal to src/platform.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct VectorBox {
  int Left, Top, Right, Bottom;  // absolute, inclusive
};

// VectorCopyOn (platform/graph.h) is true once StartVectorCopy
// (platform/graph_internal.h) ran; every hook below is called only then.

// The whole screen was cleared: what was drawn before is gone.
void VectorClear();
void VectorLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t colour, VectorBox clip);
void VectorPixel(int64_t x, int64_t y, uint8_t colour);
// A box already cut to the screen, filled with one colour number.
void VectorFill(VectorBox box, uint8_t colour);
void VectorText(int64_t x, int64_t y, std::string_view text, int size, uint8_t colour, VectorBox clip);
// GetImage of the absolute rectangle into block.
void VectorCapture(const void* block, VectorBox rect);
// PutImage (a copy, NormalPut) of block with its top left at the absolute
// (x, y); the other operations are moving marks and stay out.
void VectorPut(const void* block, int64_t x, int64_t y);
// End points in pixels before rounding for the next VectorLine.
void VectorFineEnds(double x1, double y1, double x2, double y2);
// The next line draws nothing: its fine ends are dropped.
void VectorForgetFineEnds();
// True when the copy grew past its limit and stopped taking more: the SVG
// then holds the drawing up to that point.
bool VectorCopyCut();
// Title and view text for the SVG's metadata.
void VectorDescribe(std::string_view title, std::string_view view);
// Writes the copy as SVG: width x height pixels, colour numbers through rgb.
// The file is replaced whole, so a failure keeps the old one; false, with
// the reason in error, when it could not be written.
bool WriteVectorSvg(const std::string& path, int width, int height, const uint32_t rgb[16],
                    std::string& error);

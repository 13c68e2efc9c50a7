// The small value types of 2D geometry: vectors, colour and rectangle.
#pragma once
#include <Sparvo2D/Fixed.h>
#include <cstdint>

struct tVect2 {
  tFixed x;
  tFixed y;
};

struct tVect3 {
  tFixed x;
  tFixed y;
  tFixed z;  // depth: larger is nearer the viewer
};

struct tColor {
  uint8_t r;
  uint8_t g;
  uint8_t b;
  uint8_t a;  // 255 is opaque
};

// (x1, y1) is the corner with the smaller coordinates, (x2, y2) the larger one.
struct SPARVO2D_API tRect2 {
  tFixed x1;
  tFixed y1;
  tFixed x2;
  tFixed y2;

  // No empty marker: disjoint rectangles give x1 > x2 or y1 > y2.
  tRect2 FindIntersection(const tRect2& other) const;
  // Closed intervals: a shared edge or corner counts.
  bool HasIntersection(const tRect2& other) const;
};

SPARVO2D_API extern tVect2 VECT2_0;
SPARVO2D_API extern tVect2 VECT2_I;
SPARVO2D_API extern tVect2 VECT2_J;
SPARVO2D_API extern tVect3 VECT3_0;
SPARVO2D_API extern tVect3 VECT3_I;
SPARVO2D_API extern tVect3 VECT3_J;
SPARVO2D_API extern tVect3 VECT3_K;

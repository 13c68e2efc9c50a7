// Motion compensation from bordered reference planes: border replication, skipped-macroblock
// copies, chroma vectors, and half-pixel 8x8 prediction with optional residuals.
#pragma once

#include <cstdint>

#include "H263Decoder.h"

void FillPlaneBoundaries(unsigned char* plane, int width, int height, int stride);
void CopyRefMacroBlock(unsigned char** refPlanes, int x, int y, unsigned char* curY, unsigned char* curU,
                       unsigned char* curV, int lumaStride, int chromaStride);
int MotionCompensation(int macroblock, int x, int y, short* types, macroblockvec_t* vectors, unsigned char** refPlanes,
                       unsigned char* curY, unsigned char* curU, unsigned char* curV, short* residual, int lumaStride,
                       int chromaStride, unsigned int codedMask);

// Chroma vector components from luma ones (half pixels).
int ChromaFromLuma(int v);
int ChromaFromLumaSum(int sum);

// The 8x8 prediction family: source at the integer position of the vector, into dst, with a
// residual (stride in elements) or without one (Zb). Aligned members read words and serve
// sources whose column is a multiple of 4; all compute the same bytes.
typedef void (*AddIn8x8Fn)(const unsigned char* src, int srcStride, unsigned char* dst, int dstStride,
                           const int16_t* residual, int residualStride);
typedef void (*AddIn8x8ZbFn)(const unsigned char* src, int srcStride, unsigned char* dst, int dstStride);

void AddIn8x8PlainCopyAligned(const unsigned char*, int, unsigned char*, int, const int16_t*, int);
void AddIn8x8PlainCopyUnAligned(const unsigned char*, int, unsigned char*, int, const int16_t*, int);
void AddIn8x8HorizInterpolate(const unsigned char*, int, unsigned char*, int, const int16_t*, int);
void AddIn8x8VertInterpolateAligned(const unsigned char*, int, unsigned char*, int, const int16_t*, int);
void AddIn8x8VertInterpolateUnaligned(const unsigned char*, int, unsigned char*, int, const int16_t*, int);
void AddIn8x8DiagonalInterpolate(const unsigned char*, int, unsigned char*, int, const int16_t*, int);
void AddIn8x8PlainCopyAlignedZb(const unsigned char*, int, unsigned char*, int);
void AddIn8x8PlainCopyUnAlignedZb(const unsigned char*, int, unsigned char*, int);
void AddIn8x8HorizInterpolateAlignedZb(const unsigned char*, int, unsigned char*, int);
void AddIn8x8HorizInterpolateUnalignedZb(const unsigned char*, int, unsigned char*, int);
void AddIn8x8VertInterpolateAlignedZb(const unsigned char*, int, unsigned char*, int);
void AddIn8x8VertInterpolateUnAlignedZb(const unsigned char*, int, unsigned char*, int);
void AddIn8x8DiagonalInterpolateZb(const unsigned char*, int, unsigned char*, int);

// Predicts one 8x8 block at (bx, by) of plane `ref` with vector (vx, vy), adding the residual
// when it is not null.
void PredictBlock(const unsigned char* ref, int refStride, int bx, int by, int vx, int vy, unsigned char* dst,
                  int dstStride, const int16_t* residual, int residualStride);

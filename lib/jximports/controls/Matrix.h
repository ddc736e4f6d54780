#pragma once
// The dot-matrix fonts of the LCD panel: one glyph per character code 32 to
// 126 in code order, each glyph its rows from the top, each row its dots from
// the left, one byte per dot (1 lit, 0 unlit).
#include <array>
#include <cstdint>

constexpr int MatrixFirstCode = 32;
constexpr int MatrixLastCode = 126;
constexpr int MatrixGlyphCount = MatrixLastCode - MatrixFirstCode + 1;

extern const std::array<uint8_t, MatrixGlyphCount * 5 * 7> Char05x07;
extern const std::array<uint8_t, MatrixGlyphCount * 5 * 8> Char05x08;
extern const std::array<uint8_t, MatrixGlyphCount * 7 * 9> Char07x09;
extern const std::array<uint8_t, MatrixGlyphCount * 9 * 12> Char09x12;

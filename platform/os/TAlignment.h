#pragma once
// Horizontal alignment of a text, as fields and labels publish it.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

#pragma once
// Whether the last text a grid cell handed to its field was refused: the
// grid's model tells the user why and notes it here, so the grid can keep
// the cell's editor open with the text.
void NoteCellRefused(bool Refused);
bool CellRefused();

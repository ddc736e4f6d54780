#pragma once
// File-to-file picture conversions that the exchange, order and document code
// share. Errors of file access and picture loading reach the caller as
// exceptions (EFOpenError, EFCreateError, EInvalidGraphic) that name the file;
// the Boolean results are true whenever the call returns.
#include <QString>

// Saves a bitmap file as a JPEG file with the given quality (1 to 100; values
// outside are taken as the nearest bound).
bool BitmapToJpeg(const QString& BitmapFile, const QString& JpegFile, int Quality);

// Saves a JPEG file as a bitmap file of the same size and the JPEG's depth: 24
// bits for a colour JPEG, 8 bits with a grey palette for a grey one. A file
// that holds another kind of picture raises EInvalidGraphic.
bool JpegToBitmap(const QString& JpegFile, const QString& BitmapFile);

// Writes the bitmap as a metafile under the bitmap's name with the extension
// ".emf": one bitmap record at 0,0 on a 96-dpi reference device.
void BitmapToMetafile(const QString& BitmapFile);

// Converts a JPEG into a metafile named like TargetName with the extension
// ".emf" (a target y.pdf gives y.emf), through a bitmap TargetName with the
// extension ".BMP" that is removed again, whether the metafile could be
// written or not.
bool JpegToMetafile(const QString& JpegFile, const QString& TargetName);

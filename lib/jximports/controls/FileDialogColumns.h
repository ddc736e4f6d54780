#pragma once
// The toolkit's own file dialog sizes its columns for English samples
// ("mp3Folder", "10/29/81 02:02PM") in the dialog's font: the German type
// "Verzeichnis" and a caption like "Änderungsdatum" came out cut. Every such
// dialog the program shows fits its type, size and date columns to their
// contents and captions whenever a folder's entries have been read.
class QApplication;
class QFileDialog;

void FitFileDialogColumns(QFileDialog& Dialog);

// Makes the application fit the columns of each file dialog as it is shown.
void FitFileDialogColumnsOnShow(QApplication& App);

#pragma once
// The glyph set editor of TJXButton: eight slots for the button's pictures,
// loaded, cleared, cut and dragged between slots; the set changes only when
// the dialog closes with "Anwenden".
#include "platform/imaging/TPicture.h"

#include <QDialog>
#include <QFrame>

#include <array>
#include <functional>

class QLabel;
class QMenu;
class QAction;
class QPushButton;
class TJXButtonGlyphs;

namespace DesignTime {

class TGlyphSlot : public QFrame {
    Q_OBJECT
public:
    TGlyphSlot(int Number, QWidget* Parent);
    int Number() const { return FNumber; }
    TPicture Picture;
    QString Caption = QStringLiteral("(Leer)");
    bool Empty() const { return Picture.Width() == 0 || Picture.Height() == 0; }
    void Clear();

    std::function<void(TGlyphSlot* Slot)> OnClick;
    std::function<void(TGlyphSlot* Target, TGlyphSlot* Source)> OnDrop;
    std::function<void(TGlyphSlot* Source, bool Accepted)> OnEndDrag;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    int FNumber;
    QPoint FPressed{-1, -1};
};

class TJXButtonGlyphsPropEdit : public QDialog {
    Q_OBJECT
public:
    TJXButtonGlyphsPropEdit(TJXButtonGlyphs& Glyphs, QWidget* Parent = nullptr);

    // The picture of the set each slot edits (slot 1 to 8).
    static int PictureOfSlot(int Slot);

    void FormShow();
    void ImageClick(TGlyphSlot* Slot);
    void ImageDragDrop(TGlyphSlot* Target, TGlyphSlot* Source);
    void ImageEndDrag(TGlyphSlot* Source, bool Accepted);
    // Enables the cut entries for the slot the menu opens on.
    void popMenuPopup(TGlyphSlot* Slot);
    // Runs the item with that tag (1 load, 2 clear, 10 x n + k cut).
    void popMenuClick(int Tag, TGlyphSlot* Slot);
    // Loads a file into the slot after the open dialog (ChooseFile).
    void LoadSlot(TGlyphSlot* Slot);

    TGlyphSlot* Slot(int Number) const { return FSlots[size_t(Number - 1)]; }
    // Asks for the picture file; empty when cancelled.
    std::function<QString()> ChooseFile;
    // The file dialog's filter: every picture kind the glyphs take, in any case.
    static QString Filter();

    QMenu* popMenu;
    QAction* popCut2;
    QAction* popCut3;
    QAction* popCut4;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    TJXButtonGlyphs& FGlyphs;
    std::array<TGlyphSlot*, 8> FSlots{};
    std::array<QLabel*, 8> FLabels{};
};

}  // namespace DesignTime

#pragma once
// The navigation bar's groups in Designer: headers and their entries with
// caption, hint, colour, switches and glyphs, edited on a copy of the form's
// group lines, so that "Abbrechen" leaves the bar as it was.
#include "lib/jximports/controls/Colors.h"

#include <QDialog>
#include <QImage>
#include <QJsonObject>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace DesignTime {

class TJXOutlookBarEditorForm : public QDialog {
    Q_OBJECT
public:
    explicit TJXOutlookBarEditorForm(const QStringList& GroupLines, QWidget* Parent = nullptr);

    // The groups as the bar keeps them, with what was edited.
    QStringList GroupLines() const;

    void btnGruppeClick();
    void btnEintragClick();
    void btnLoeschenClick();
    void btnOeffnenClick();
    // Selects a group (Entry -1) or one of its entries.
    void Select(int Group, int Entry = -1);

    // The colour and glyph dialogs; empty: cancelled (test seam: tests answer
    // in their place).
    std::function<std::optional<TColor>(TColor Current)> ChooseColor;
    std::function<QString()> ChooseGlyphFile;

    QTreeWidget* tvGruppen;
    QPushButton* btnGruppe;
    QPushButton* btnEintrag;
    QPushButton* btnLoeschen;
    QPushButton* btnOeffnen;
    QLineEdit* edtCaption;
    QLineEdit* edtHint;
    QLabel* shpColor;
    QPushButton* btnColor;
    QCheckBox* chkEnabled;
    QCheckBox* chkVisible;
    QCheckBox* chkAutoSize;
    QCheckBox* chkButtonLarge;
    QLabel* imgGlyphLarge;
    QPushButton* btnGlyphLarge;
    QPushButton* btnGlyphLargeClear;
    QLabel* imgGlyphSmall;
    QPushButton* btnGlyphSmall;
    QPushButton* btnGlyphSmallClear;
    QPushButton* btnOK;
    QPushButton* btnAbbrechen;

private:
    struct TGroup {
        QJsonObject Header;
        std::vector<QJsonObject> Entries;
    };
    QJsonObject* Chosen();
    bool ChosenIsHeader() const;
    void Fill();
    void ShowChosen();
    void Change(const char* Key, const QJsonValue& Value);
    void LoadGlyph(const char* Key);
    QString UniqueCaption(const QString& Stem) const;

    std::vector<TGroup> FGroups;
    int FOpen = -1;
    bool FShowing = false;
};

// What the editor starts with: the groups as they are, or a new group or a
// new entry of the open group added and chosen ("Abbrechen" adds nothing).
enum class TOutlookStart { AsTheyAre, NewGroup, NewEntry };

// The verbs: each returns true when the groups in Lines were changed.
bool EditOutlookGroups(QWidget* Parent, QStringList& Lines, TOutlookStart Start);
// Asks which group opens, offering the headers' captions.
bool ChooseOpenOutlookGroup(QWidget* Parent, QStringList& Lines);

}  // namespace DesignTime

#pragma once
// The data side of the catalogue editor's pages "Gruppen", "Befund" and
// "Patinfo-Texte": groups with their pictures and hide flags, the services
// excluded under an agreement, the finding codes, and the patient-information
// texts in the chosen language. Works on the cursors of a catalogue session
// and sets their fields and events up; create it before the session opens.
#include "catalogue/KatalogSitzung.h"

#include <QString>

#include <functional>

class TBitmap;

// The hide-list code of the groups.
constexpr int DateiGruppe = 1;

// Service texts of the exclusion list and the material defaults.
extern const QString LeistungNichtGefunden;      // "Leistung nicht gefunden!"
extern const QString LeistungsDateiGeschlossen;  // "Leistungs-Datei geschlossen !"

// The table of the patient texts for a language prefix ("" or "L1".."L9").
QString TexteTabelle(const QString& Prefix);
// The prefix of a language list item: items 1 to 9 have their own table,
// item 0 and every other item use the default one.
QString SprachPrefix(int Item);
// The character set of the entry whose name is Name ("name=charset"); 0 when none.
int SprachZeichensatz(const QStringList& Sprachen, const QString& Name);

// Saves a picture as a bitmap file and beside it a 21 by 21 copy named
// "Klein" + the file's name (Krone.bmp gives KleinKrone.bmp). Used for the
// pictures of groups and symbols.
void BildMitKleinkopieSpeichern(const TBitmap& Bild, const QString& Datei);

// The schema's fields of a table, declared on a data set of the pages.
void SchemaFelder(TDataSet& D, const char* Tabelle);
// Names a cursor and points it at a table of a database, in an order.
inline void TabelleDefinieren(TTable& T, const char* Name, const QString& Datenbank, const QString& Tabelle,
                              const QString& Ordnung = QString())
{
    T.Name = QLatin1String(Name);
    T.SetDatabaseName(Datenbank);
    T.SetTableName(Tabelle);
    if (!Ordnung.isEmpty())
        T.SetIndexFieldNames(Ordnung);
}
// The data set is being edited or inserted.
inline bool Bearbeitet(const TDataSet& D)
{
    return D.State() == dsEdit || D.State() == dsInsert;
}
// Drops what is being edited or inserted; a data set at rest stays.
inline void Abbrechen(TDataSet& D)
{
    if (Bearbeitet(D))
        D.Cancel();
}

// A post refused for a taken Counter is retried with the next free number.
void NummerNeuVergeben(TDataSet& DataSet, EDatabaseError& E, TDataAction& Action, const std::function<int()>& Naechste);

class TGruppenTexte {
public:
    explicit TGruppenTexte(TKatalogSitzung& Sitzung);
    TGruppenTexte(const TGruppenTexte&) = delete;
    TGruppenTexte& operator=(const TGruppenTexte&) = delete;

    TKatalogSitzung& S;

    // ---- Groups.
    void tblGruppeNewRecord(TDataSet& DataSet);
    void tblGruppeCalcFields(TDataSet& DataSet);
    // A hide column of the group grid was clicked ("Ausblenden" or "AlleAusblenden").
    void wwDBGrid3FieldChanged(const QString& Feld);
    // Raised while the hide flags are calculated: their change is no click.
    bool GruppeRechnet = false;
    // The group picture's field: "Bild", or "PhotoBild" for the plan screen's callers.
    QString BildFeld = QStringLiteral("Bild");
    // Loads the file into the current group's picture (written with the group).
    void DBImage2Laden(const QString& Datei);
    // Saves the current group's picture and its small copy. False without a picture.
    bool DBImage2Speichern(const QString& Datei);

    // ---- Services excluded under an agreement.
    void tblArtNotCalcFields(TDataSet& DataSet);
    void cbArtNotNummerCustomDlg();
    void cbArtNotNummerAfterUpdateField();
    void tblArtNotBeforeEdit(TDataSet& DataSet);
    void tblArtNotPostError(TDataSet& DataSet, EDatabaseError& E, TDataAction& Action);

    // ---- Findings.
    void tblBefundCalcFields(TDataSet& DataSet);
    void lcbGruppeCloseUp(int Gruppe);
    void tblBefundAfterEdit(TDataSet& DataSet);
    void tblBefundAfterInsert(TDataSet& DataSet);

    // ---- Patient-information texts.
    void tblTexteNewRecord(TDataSet& DataSet);
    void tblGruTexteNewRecord(TDataSet& DataSet);
    // The next text number: above every text of the default table and of
    // the language table edited now, so a text that exists in both keeps
    // one number and a new one collides with neither.
    int NaechsterText() const;
    // "Detail-Texte" (true) or "Gruppen-Texte" (false).
    bool DetailTexte = true;
    void btnDetailClick(bool Detail) { DetailTexte = Detail; }
    TTable& AktuelleTexte() const { return DetailTexte ? static_cast<TTable&>(S.tblTexte) : S.tblGruTexte; }
    // Switches both text views to the language of the list item; Text is the
    // item's caption. A language table that cannot be opened is reported and
    // both views go back to the default table. False then.
    bool cbPatLangChange(int Item, const QString& Text);
    // Before another language is chosen: a text being typed is stored
    // ("Ja") or dropped ("Nein"); false when the user stays with it.
    bool TexteVorSprachwechsel();
    // Loads a picture file into the current detail text's example picture;
    // a JPEG is converted through a temporary bitmap first. A picture that
    // cannot be read is reported and the text keeps its picture.
    bool BeispielbildLaden(const QString& Datei);
    // "Bild &löschen": only detail texts have an example picture.
    void SpeedButton9Click();

private:
    void FelderAnlegen();
    void EreignisseSetzen();
    bool TexteOeffnen(const QString& Tabelle);
    static void Bearbeiten(TDataSet& DataSet);
};

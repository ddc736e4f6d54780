/*
 * Carries a jumbo with chosen lines from one symbol to another, or doubles it at its own symbol.
 * Kopieren notes the source's bookmark and number, its KoTr, the mode and the symbol's picture,
 * and lets the user mark lines in a dialog that is kept. Einfuegen depends on that state: it asks
 * its questions first and then writes jumbo, picture and lines in transactions. The copy survives
 * an insert and can be inserted again until it is released or replaced. When a write fails, the
 * transactions are rolled back, the cursors are put back and the exception goes on to the caller.
 */
#include "catalogue/JumboKopie.h"

#include "catalogue/GruppenTexte.h"
#include "catalogue/KatalogSitzung.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "plan/TdlgGZSJumZeilAuswahl.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTransactionScope.h"

#include <QSet>

// Does not own the dialog: it points to the one held by a TJumboKopie, is set when Kopieren
// creates it and is cleared by Freigeben before the dialog goes.
TdlgGZSJumZeilAuswahl* dlgGZSJumZeilAuswahl = nullptr;

namespace {

bool InArbeit(const TDataSet& D)
{
    return D.Active() && (D.State() == dsEdit || D.State() == dsInsert);
}

const QString Counter = QStringLiteral("Counter");
const QString ZeilenOrdnung = QStringLiteral("Jumbo;KoTr;Liste;Nummer");

// 0 stands for no row, whether the table is closed or empty; AktuellerJumbo does the same.
int AktuellerKoTr(const TKatalogSitzung& S)
{
    return S.tblKoTr.Active() && !S.tblKoTr.IsEmpty() ? S.tblKoTr.FieldByName(Counter).AsInteger() : 0;
}

int AktuellerJumbo(const TKatalogSitzung& S)
{
    return S.tblJumbo.Active() && !S.tblJumbo.IsEmpty() ? S.tblJumbo.FieldByName(Counter).AsInteger() : 0;
}

bool OhneBild(const TDataSet& Symbol)
{
    const TField& F = Symbol.FieldByName(QStringLiteral("SymPlan"));
    return F.IsNull() || F.Value().toByteArray().isEmpty();
}

// Set for the whole insert, cleared on every way out.
class TKopieFlagge {
public:
    explicit TKopieFlagge(bool& F) : Flagge(F) { Flagge = true; }
    // Sets the flag to false whatever it held before, so two of these must not be nested on one
    // flag.
    ~TKopieFlagge() { Flagge = false; }

private:
    bool& Flagge;
};

// Pairs DisableControls with EnableControls on every way out; a missed EnableControls would leave
// the line grid without updates.
class TAnzeigeAus {
public:
    explicit TAnzeigeAus(TDataSet& D) : Daten(D) { Daten.DisableControls(); }
    ~TAnzeigeAus() { Daten.EnableControls(); }

private:
    TDataSet& Daten;
};

}  // namespace

// Copies by name, so the two sets may differ in fields and order. Fields the target lacks,
// calculated fields on either side and the names in Ohne are passed over. The target must already
// be in edit or insert.
void FelderKopieren(const TDataSet& Quelle, TDataSet& Ziel, const QStringList& Ohne)
{
    for (int i = 0; i < Quelle.FieldCount(); ++i) {
        const TField& F = Quelle.Fields(i);
        if (F.Calculated() || Ohne.contains(F.FieldName(), Qt::CaseInsensitive))
            continue;
        TField* Z = Ziel.FindField(F.FieldName());
        if (Z && !Z->Calculated())
            Z->SetValue(F.Value());
    }
}

TJumboKopie::TJumboKopie(TKatalogSitzung& Sitzung) : S(Sitzung)
{
    tblZiel.Name = QStringLiteral("tblZiel");
    // Kopieren calls ZeilenWaehlen without asking, so it must stay set. ModusWechseln may be
    // empty; Einfuegen then stays in the current mode.
    ZeilenWaehlen = [](TdlgGZSJumZeilAuswahl& Dialog, int Jumbo, int KoTr) { return Dialog.Execute(Jumbo, KoTr); };
    ModusWechseln = [this](bool P) {
        if (P)
            S.btnPraxisClick();
        else
            S.btnLaborClick();
    };
}

TJumboKopie::~TJumboKopie()
{
    // An exception must not leave a destructor, so errors while the dialog is taken down end here.
    try {
        Freigeben();
    } catch (...) {
    }
}

void TJumboKopie::Freigeben()
{
    // Compared before the dialog is deleted, and cleared only when it is this object's own, so the
    // dialog of another copy stays reachable.
    if (dlgGZSJumZeilAuswahl == Auswahl.get())
        dlgGZSJumZeilAuswahl = nullptr;
    Auswahl.reset();
    Lesezeichen.reset();
    Bild.reset();
}

bool TJumboKopie::Bereit() const
{
    return Auswahl && Lesezeichen && Auswahl->Markiert() > 0;
}

// The dialog reads the lines and services of the mode the copy is taken in;
// a dialog kept from a copy in the other mode is switched back as well.
void TJumboKopie::DialogTabellen(bool PraxisZeilen)
{
    const QString Db = PraxisZeilen ? QStringLiteral("Daruze") : QStringLiteral("VozevaRaved");
    const QString Zeilen = PraxisZeilen ? QStringLiteral("ZaGZSJumZeil.db") : QStringLiteral("GZSJUMZEIL.DB");
    const QString Leistungen = PraxisZeilen ? QStringLiteral("ZaArtikel.db") : QStringLiteral("ARTIKEL.DB");
    const auto Binden = [](TTable& T, const QString& D, const QString& Name) {
        // A cursor already on the right table stays open; after a change of mode it is closed,
        // pointed to the other table and opened again.
        if (T.Active() && T.DatabaseName() == D && T.TableName().compare(Name, Qt::CaseInsensitive) == 0)
            return;
        T.Close();
        T.SetDatabaseName(D);
        T.SetTableName(Name);
        T.Open();
    };
    Binden(Auswahl->tblJumZeil, Db, Zeilen);
    Binden(Auswahl->tblArtikel, Db, Leistungen);
}

bool TJumboKopie::Kopieren()
{
    // The old bookmark goes first: if this copy fails further down, Einfuegen finds none and does
    // nothing.
    Lesezeichen.reset();
    if (!S.tblJumbo.Active() || S.tblJumbo.IsEmpty())
        return false;
    const int Jumbo = AktuellerJumbo(S);
    TTable& Tmp = S.tblTmpJumbo;
    if (!Tmp.Active())
        Tmp.Open();
    Tmp.Refresh();
    if (!Tmp.Locate(Counter, Jumbo, 0))
        return false;
    // Taken on tblTmpJumbo and not on tblJumbo, because at the insert tblJumbo stands on the
    // target while the source is read here.
    Lesezeichen = Tmp.GetBookmark();
    JumboNummer = Jumbo;

    KoTr = AktuellerKoTr(S);
    Praxis = S.PraxisModus;
    LinkDraufsicht = S.tblJumSym.FieldByName(QStringLiteral("LinkDraufsicht")).AsInteger();
    LinkSymbol = S.tblJumSym.FieldByName(QStringLiteral("LinkSymbol")).AsInteger();
    // A symbol without a picture also clears the one from an earlier copy, which would otherwise
    // be inserted with this jumbo.
    if (OhneBild(S.tblJumSym))
        Bild.reset();
    else
        Bild = S.tblJumSym.FieldByName(QStringLiteral("SymPlan")).Value().toByteArray();

    if (Auswahl) {
        TTable& A = Auswahl->tblAuswahl;
        // Each delete moves the rest up, so the loop starts from the first row until none is left.
        // The kept dialog thus begins without the lines of the last copy.
        for (A.First(); !A.IsEmpty(); A.First())
            A.Delete();
    } else {
        Auswahl = std::make_unique<TdlgGZSJumZeilAuswahl>();
        dlgGZSJumZeilAuswahl = Auswahl.get();
    }
    DialogTabellen(Praxis);

    // Confirming without a marked line gives false but keeps the dialog; cancelling drops the
    // whole copy.
    if (ZeilenWaehlen(*Auswahl, Jumbo, KoTr))
        return Auswahl->Markiert() > 0;
    Freigeben();
    return false;
}

QString TJumboKopie::Benennen(const QString& Vorschlag) const
{
    // The input box gives the proposal back when it is cancelled.
    const QString Name = InputBox(QStringLiteral("Neuen Jumbo benennen"), QStringLiteral("Bezeichnung"), Vorschlag);
    // A box emptied by the user gives the proposal too, so the name is empty only when the
    // proposal was.
    return Name.isEmpty() ? Vorschlag : Name;
}

// A jumbo as the editor's new-jumbo button makes it (every tooth, the
// symbol's code), named by the user.
void TJumboKopie::NeuerJumbo(const QString& Name)
{
    // The flag is down for the Append alone, so the new row is set up as for the button. It is
    // raised again before the name is set, and also when the Append throws.
    S.KopieLaeuft = false;
    try {
        S.tblJumbo.Append();
    } catch (...) {
        S.KopieLaeuft = true;
        throw;
    }
    S.KopieLaeuft = true;
    S.tblJumbo.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(Name);
    S.tblJumbo.Post();
}

bool TJumboKopie::Einfuegen()
{
    if (!Auswahl || !Lesezeichen)
        return false;
    // The lines go back into the table they came from: an insert in the other
    // mode first shows the copy's mode.
    if (S.PraxisModus != Praxis && ModusWechseln)
        ModusWechseln(Praxis);

    TKopieFlagge Flagge(S.KopieLaeuft);
    TAnzeigeAus Anzeige(S.tblJumZeil);
    // Stored before the transactions begin, so the user's own changes to the jumbo survive a
    // rollback of the insert.
    if (InArbeit(S.tblJumbo))
        S.tblJumbo.Post();

    TTable& Kopie = S.tblTmpJumbo;
    Kopie.Refresh();
    if (Kopie.BookmarkValid(*Lesezeichen))
        Kopie.GotoBookmark(*Lesezeichen);
    // If the source was deleted, the cursor stands on another jumbo or on none; comparing the
    // number keeps a wrong jumbo from being copied.
    if (Kopie.IsEmpty() || Kopie.FieldByName(Counter).AsInteger() != JumboNummer) {
        MessageDlg(QStringLiteral("Der kopierte Jumbo ist nicht mehr vorhanden."), mtWarning, mbOK);
        return false;
    }
    const QString KopieName = Kopie.FieldByName(QStringLiteral("Bezeichnung")).AsString();
    const int KoTrJetzt = AktuellerKoTr(S);
    const int Ausgangsjumbo = AktuellerJumbo(S);
    // Only the same jumbo under the same KoTr is doubled into a new one. A copy of jumbo 12 with
    // KoTr 1 inserted at 12 with KoTr 1 makes a new jumbo; at 12 with KoTr 2 the lines go into
    // jumbo 12 itself.
    const bool Selbst = Ausgangsjumbo == JumboNummer && KoTrJetzt == KoTr;
    // A symbol without a jumbo gets one for the lines: there is nothing to overwrite.
    const bool HatJumbo = S.tblJumbo.Active() && !S.tblJumbo.IsEmpty();

    const QString Frage = Selbst
        ? QStringLiteral("Jumbo \"") + KopieName + QStringLiteral("\" mit ausgewählten Jumbozeilen einfügen?")
        : QStringLiteral("Ausgewählte Jumbo(zeilen) von \"") + KopieName + QStringLiteral("\" einfügen?");
    if (MessageDlg(Frage, mtConfirmation, mbYes | mbNo) != mrYes)
        return false;
    bool Ueberschreiben = false;
    QString ZielName;
    if (!Selbst && !HatJumbo) {
        ZielName = Benennen(KopieName);
    } else if (!Selbst) {
        const QString Aktuell = S.tblJumbo.FieldByName(QStringLiteral("Bezeichnung")).AsString();
        Ueberschreiben = MessageDlg(QStringLiteral("Die bestehenden Jumbozeilen von \"") + Aktuell +
                                        QStringLiteral("\" überschreiben?"),
                                    mtConfirmation, mbYes | mbNo) == mrYes;
        // A target that has a name keeps it: ZielName then stays empty and the renaming below is
        // skipped.
        if (Aktuell.isEmpty())
            ZielName = Benennen(KopieName);
    } else {
        ZielName = Benennen(KopieName);
    }

    // The chosen rows, in the selection table's order.
    QSet<qint64> Markiert;
    for (const TBookmark& B : Auswahl->MarkierteZeilen())
        Markiert.insert(B.Id);

    TTable& Symbol = S.tblJumSym;
    // Decides how a failure is undone: a symbol that was at rest is cancelled, while one already
    // in edit gets just the three old values back and keeps its other pending changes.
    const bool SymbolFrei = Symbol.State() == dsBrowse;
    const QVariant AltBild = Symbol.FieldByName(QStringLiteral("SymPlan")).Value();
    const QVariant AltDraufsicht = Symbol.FieldByName(QStringLiteral("LinkDraufsicht")).Value();
    const QVariant AltSeite = Symbol.FieldByName(QStringLiteral("LinkSymbol")).Value();
    bool BildGesetzt = false;
    int Zieljumbo = Ausgangsjumbo;

    TDatabase* JumboDb = S.tblJumbo.DatabaseObject();
    try {
        tblZiel.Close();
        tblZiel.SetDatabaseName(S.tblJumZeil.DatabaseName());
        tblZiel.SetTableName(S.tblJumZeil.TableName());
        // The order must begin with Jumbo and KoTr, because the range below is set on these two
        // fields.
        tblZiel.SetIndexFieldNames(ZeilenOrdnung);
        tblZiel.NextCounter = [this] { return S.Modul.NextJumZeilCounter(); };
        tblZiel.Open();
        TDatabase* ZeilenDb = tblZiel.DatabaseObject();

        TTransactionScope JumboTransaktion(*JumboDb);
        std::optional<TTransactionScope> ZeilenTransaktion;
        // Jumbos and lines may lie in different databases, and each then needs its own
        // transaction; in a shared one the first covers both.
        if (ZeilenDb != JumboDb)
            ZeilenTransaktion.emplace(*ZeilenDb);

        // The target's old lines.
        if (!Selbst && HatJumbo) {
            if (Ueberschreiben) {
                // Limits the deletion to the target's lines under the current KoTr; its lines
                // under another KoTr stay.
                tblZiel.SetRange({Ausgangsjumbo, KoTrJetzt}, {Ausgangsjumbo, KoTrJetzt});
                for (tblZiel.First(); !tblZiel.IsEmpty(); tblZiel.First())
                    tblZiel.Delete();
                tblZiel.CancelRange();
            } else {
                TTable& Zeilen = S.tblJumZeil;
                Zeilen.First();
                while (!Zeilen.Eof()) {
                    // When adding, only lines without a number or with an unknown service are
                    // removed. Delete already brings up the following line, so Next is called only
                    // for a line that stays.
                    if (Zeilen.FieldByName(QStringLiteral("Bezeichnung")).AsString() == LeistungNichtGefunden ||
                        Zeilen.FieldByName(QStringLiteral("Nummer")).AsString().isEmpty())
                        Zeilen.Delete();
                    else
                        Zeilen.Next();
                }
            }
        }

        // The target jumbo.
        if (Selbst) {
            S.tblJumbo.Append();
            // Counter is left out so that the new jumbo keeps its own number, and the name comes
            // from the user.
            FelderKopieren(Kopie, S.tblJumbo, {Counter, QStringLiteral("Bezeichnung")});
            S.tblJumbo.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(ZielName);
            S.tblJumbo.Post();
            Zieljumbo = AktuellerJumbo(S);
        } else if (!HatJumbo) {
            NeuerJumbo(ZielName);
            Zieljumbo = AktuellerJumbo(S);
        } else if (!ZielName.isEmpty()) {
            S.tblJumbo.Edit();
            S.tblJumbo.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(ZielName);
            S.tblJumbo.Post();
        }

        // The symbol's picture, when it has none.
        if (Bild && OhneBild(Symbol)) {
            // A symbol already in edit is not put into edit again. Its own picture is never
            // replaced, since this block runs only when it has none.
            if (Symbol.State() == dsBrowse)
                Symbol.Edit();
            Symbol.FieldByName(QStringLiteral("SymPlan")).SetValue(*Bild);
            if (Symbol.FieldByName(QStringLiteral("LinkDraufsicht")).AsInteger() != LinkDraufsicht)
                Symbol.FieldByName(QStringLiteral("LinkDraufsicht")).SetAsInteger(LinkDraufsicht);
            if (Symbol.FieldByName(QStringLiteral("LinkSymbol")).AsInteger() != LinkSymbol)
                Symbol.FieldByName(QStringLiteral("LinkSymbol")).SetAsInteger(LinkSymbol);
            BildGesetzt = true;
        }

        // The lines.
        S.tblJumbo.Edit();
        QStringList Ohne{Counter, QStringLiteral("Jumbo"), QStringLiteral("KoTrText")};
        // The doubled jumbo keeps the 0 set below for Teleskop; in the other cases the copied
        // line's value replaces it.
        if (Selbst)
            Ohne << QStringLiteral("Teleskop");
        TTable& A = Auswahl->tblAuswahl;
        for (A.First(); !A.Eof(); A.Next()) {
            if (!Markiert.contains(A.GetBookmark().Id))
                continue;
            tblZiel.Append();
            tblZiel.FieldByName(QStringLiteral("Jumbo")).SetAsInteger(Zieljumbo);
            tblZiel.FieldByName(Counter).SetAsInteger(S.Modul.NextJumZeilCounter());
            tblZiel.FieldByName(QStringLiteral("Teleskop")).SetAsInteger(0);
            FelderKopieren(A, tblZiel, Ohne);
            // Set after the copying, which has brought along the KoTr of the source.
            tblZiel.FieldByName(QStringLiteral("KoTr")).SetAsInteger(KoTrJetzt);
            tblZiel.Post();
        }
        S.tblJumbo.Post();
        if (BildGesetzt)
            Symbol.Post();

        // Both commits wait until every row is posted; an exception before them leaves the scopes
        // uncommitted.
        if (ZeilenTransaktion)
            ZeilenTransaktion->Commit();
        JumboTransaktion.Commit();
    } catch (...) {
        // The transaction is rolled back: the cursors forget what they held.
        for (TDataSet* D : {static_cast<TDataSet*>(&tblZiel), static_cast<TDataSet*>(&S.tblJumZeil),
                            static_cast<TDataSet*>(&S.tblJumbo)}) {
            // Each cursor has its own try, so trouble with one neither leaves the others in edit
            // nor hides the first exception, which is thrown again at the end.
            try {
                if (InArbeit(*D))
                    D->Cancel();
            } catch (...) {
            }
        }
        try {
            if (InArbeit(Symbol)) {
                if (SymbolFrei) {
                    Symbol.Cancel();
                } else {
                    Symbol.FieldByName(QStringLiteral("SymPlan")).SetValue(AltBild);
                    Symbol.FieldByName(QStringLiteral("LinkDraufsicht")).SetValue(AltDraufsicht);
                    Symbol.FieldByName(QStringLiteral("LinkSymbol")).SetValue(AltSeite);
                }
            }
            tblZiel.Close();
            // A jumbo appended above is gone after the rollback, so the view is read again and
            // returned to the jumbo the insert started from.
            if (S.tblJumbo.State() == dsBrowse) {
                S.tblJumbo.Refresh();
                S.tblJumbo.Locate(Counter, Ausgangsjumbo, 0);
            }
            if (S.tblJumZeil.State() == dsBrowse)
                S.tblJumZeil.Refresh();
        } catch (...) {
        }
        throw;
    }
    tblZiel.Close();
    // The picture is handed over once; later inserts of the same copy bring only the jumbo and its
    // lines.
    if (BildGesetzt)
        Bild.reset();
    if (S.tblJumbo.State() == dsBrowse && AktuellerJumbo(S) != Zieljumbo)
        S.tblJumbo.Locate(Counter, Zieljumbo, 0);
    if (S.tblJumZeil.State() == dsBrowse)
        S.tblJumZeil.Refresh();
    return true;
}

/*
 * Keeps the rules behind two editor pages: the chain of groups, choices and assignments, and the
 * findings with their pictures. The constructor links the three chained views master to detail,
 * adds their calculated fields and hangs the rules on the views' events. Editing a row puts the
 * symbol into edit state as well. Rows of the chain posted meanwhile are noted in Vorlaeufige with
 * their earlier content; saving the symbol clears that list, cancelling it writes the old rows
 * back and deletes the new ones. Deleting a group or choice takes its children along in a
 * transaction that ends with the delete.
 */
#include "catalogue/VezIrudu.h"

#include "catalogue/ExportKarte.h"
#include "catalogue/GespeicherteZeile.h"
#include "catalogue/GruppenTexte.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTransactionScope.h"
#include "platform/imaging/BmpCodec.h"
#include "platform/imaging/Graphic.h"

#include <QFile>

#include <algorithm>

namespace {

const QString Counter = QStringLiteral("Counter");
const QString Bezeichnung = QStringLiteral("Bezeichnung");
const QString Position = QStringLiteral("Position");
// Side in pixels of the square a group's picture is scaled to.
constexpr int GruppenBildSeite = 44;

// The file's picture; a file that cannot be read or decoded raises before
// anything changes.
QImage BildLesen(const QString& Datei)
{
    QFile F(Datei);
    if (!F.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Die Datei %1 kann nicht geöffnet werden.").arg(Datei));
    const TBitmap Bild = DecodeGraphic(F.readAll(), Datei);
    // Three bytes per pixel, matching the 24 bits AlsBitmap writes; an alpha channel is dropped
    // here.
    return Bild.Image().convertToFormat(QImage::Format_RGB888);
}

// The engine's plain graphic: a bitmap file image, not compressed.
QByteArray AlsBitmap(const QImage& Bild)
{
    return EncodeBmp(Bild, 24);
}

}  // namespace

// The numbers are what the table stores, so a text may be reworded but its number must stay. The
// list is static because the OnGetText handlers keep a pointer to it.
const TWertePaare& AllowedOnWerte()
{
    static const TWertePaare L{{QStringLiteral("Fehlend / Zerstört"), 0}, {QStringLiteral("Pfeiler mes."), 1},
                               {QStringLiteral("Pfeiler dist."), 2},      {QStringLiteral("Zahnstumpf"), 4},
                               {QStringLiteral("Kariös / Füllung"), 5},   {QStringLiteral("Implantate"), 6},
                               {QStringLiteral("Gesunder Einzelzahn"), 7}, {QStringLiteral("Part. Substanzdef."), 8},
                               {QStringLiteral("Ern. Teleskop"), 9}};
    return L;
}

const TWertePaare& ValidForWerte()
{
    static const TWertePaare L{{QStringLiteral("Alle Zähne"), 0},   {QStringLiteral("Frontzähne"), 1},
                               {QStringLiteral("Seitenzähne"), 2},  {QStringLiteral("Zahn 1 bis 3"), 5},
                               {QStringLiteral("Zahn 4 bis 8"), 6}, {QStringLiteral("Zahn 1 bis 7"), 3},
                               {QStringLiteral("Zahn 8"), 4}};
    return L;
}

const TWertePaare& ValidPlanWerte()
{
    static const TWertePaare L{{QStringLiteral("Regelv.+Therapie"), 0},
                               {QStringLiteral("Regelversorgung"), 1},
                               {QStringLiteral("Therapieplan"), 2}};
    return L;
}

// A number without an entry is shown as itself: 3 is not in AllowedOnWerte, so it reads "3" there,
// while 4 reads "Zahnstumpf".
QString WertText(const TWertePaare& Liste, int Wert)
{
    for (const auto& [Text, W] : Liste)
        if (W == Wert)
            return Text;
    return QString::number(Wert);
}

// Only the first dot is taken out: "1.2" with 'b' gives "12b.bmp", and "1.2.3" gives "12.3b.bmp".
QString RvBildVorschlag(const QString& Nummer, QChar Art)
{
    QString N = Nummer;
    const int Punkt = N.indexOf(QLatin1Char('.'));
    if (Punkt >= 0)
        N.remove(Punkt, 1);
    return N + Art + QStringLiteral(".bmp");
}

// Kinds other than 'r' and 'm' all end at the findings picture, so an unknown letter raises no
// error here.
QString RvBildFeld(QChar Art)
{
    if (Art == QLatin1Char('r'))
        return QStringLiteral("RVBild");
    if (Art == QLatin1Char('m'))
        return QStringLiteral("MKBild");
    return QStringLiteral("BefundBild");
}

QString NummerVorhanden(const QString& Nummer)
{
    return QStringLiteral("Die Nummer >") + Nummer + QStringLiteral("< ist bereits vorhanden !");
}

// Gives 16 field names, quadrant times ten plus tooth: for 'b' these run from 11b to 18b and then
// from 21b to 28b.
QStringList RvZahnFelder(QChar Art)
{
    QStringList L;
    for (int Quadrant = 1; Quadrant <= 2; ++Quadrant)
        for (int Zahn = 1; Zahn <= 8; ++Zahn)
            L << QString::number(Quadrant * 10 + Zahn) + Art;
    return L;
}

// The choices follow the current group and the assignments the current choice, so each lower view
// holds only the rows of the row above it; Loeschen relies on that. The session is kept by
// reference and must outlive this object.
TVezIrudu::TVezIrudu(TKatalogSitzung& Sitzung) : S(Sitzung)
{
    dsOCG.SetDataSet(&S.tblOCG);
    dsOCJ.SetDataSet(&S.tblOCJ);
    dsOCZ.SetDataSet(&S.tblOCZ);
    dsRV.SetDataSet(&S.tblRV);
    S.tblOCG.SetIndexName(QStringLiteral("ByPos"));
    S.tblOCJ.SetIndexName(QStringLiteral("ByGruppe"));
    S.tblOCJ.SetMasterSource(&dsOCG);
    S.tblOCJ.SetMasterFields(Counter);
    S.tblOCZ.SetIndexName(QStringLiteral("ByOCREF"));
    S.tblOCZ.SetMasterSource(&dsOCJ);
    S.tblOCZ.SetMasterFields(Counter);
    FelderAnlegen();
    EreignisseSetzen();
}

// The two hook slots that capture this object are emptied, not erased, so the positions of other
// entries do not shift. The posting hook captures only the session and can stay.
TVezIrudu::~TVezIrudu()
{
    // The session may outlive the page.
    S.NachSymbolPost[NachPostPlatz] = nullptr;
    S.VorSymbolAbbruch[AbbruchPlatz] = nullptr;
    // The links go before their sources do.
    for (TTable* T : {&S.tblOCZ, &S.tblOCJ}) {
        // An exception leaving a destructor would end the program, so an error is swallowed and
        // the other view still gets its turn.
        try {
            T->Close();
            T->SetMasterSource(nullptr);
        } catch (...) {
        }
    }
}

void TVezIrudu::FelderAnlegen()
{
    SchemaFelder(S.tblOCG, "GZSOCG.DB");
    SchemaFelder(S.tblOCJ, "GZSOCJ.DB");
    for (TTable* T : {&S.tblOCG, &S.tblOCJ}) {
        T->AddCalcField(QStringLiteral("Ausblenden"), ftInteger);
        T->AddCalcField(QStringLiteral("AlleAusblenden"), ftInteger);
    }
    SchemaFelder(S.tblOCZ, "GZSOCZ.DB");
    S.tblOCZ.AddCalcField(Bezeichnung, ftString, 40);
    // The field keeps its number and only its displayed text changes; a null field shows empty,
    // not the text for 0.
    for (const auto& [Feld, Liste] : {std::pair{"AllowedOn", &AllowedOnWerte()}, std::pair{"ValidFor", &ValidForWerte()},
                                      std::pair{"ValidPlan", &ValidPlanWerte()}})
        S.tblOCZ.FieldByName(QLatin1String(Feld)).OnGetText = [L = Liste](TField& F, QString& Text, bool) {
            Text = F.IsNull() ? QString() : WertText(*L, F.AsInteger());
        };

    SchemaFelder(S.tblRV, "GZSRV.DB");
    for (const char* Feld : {"BetragLabor", "BetragPraxis", "Festzuschuss"}) {
        TField& F = S.tblRV.FieldByName(QLatin1String(Feld));
        F.DisplayFormat = QStringLiteral("0,.00");
        F.EditFormat = QStringLiteral("0.00");
    }
    // The example's codes: findings in lower case, standard care in upper case.
    for (const QChar Art : {QLatin1Char('b'), QLatin1Char('r')})
        for (const QString& Feld : RvZahnFelder(Art))
            S.tblRV.FieldByName(Feld).OnSetText = [Gross = Art == QLatin1Char('r')](TField& F, const QString& Text) {
                F.SetAsString(Gross ? Text.toUpper() : Text.toLower());
            };
}

// A group's deletion nests: its BeforeDelete deletes the choices one by one, and each of those
// runs the choice's own BeforeDelete and AfterDelete. That is why groups and choices have separate
// scopes.
void TVezIrudu::EreignisseSetzen()
{
    S.tblOCG.OnNewRecord = [this](TDataSet& D) { tblOCGNewRecord(D); };
    S.tblOCJ.OnNewRecord = [this](TDataSet& D) { tblOCJNewRecord(D); };
    S.tblOCZ.OnNewRecord = [this](TDataSet& D) { tblOCZNewRecord(D); };
    S.tblOCG.BeforeDelete = [this](TDataSet& D) { tblOCGBeforeDelete(D); };
    S.tblOCJ.BeforeDelete = [this](TDataSet& D) { tblOCJBeforeDelete(D); };
    // The transaction a deletion began ends with it: committed after the
    // delete, rolled back when the delete failed.
    S.tblOCG.AfterDelete = [this](TDataSet&) {
        if (GruppeScope)
            GruppeScope->Commit();
        GruppeScope.reset();
    };
    S.tblOCJ.AfterDelete = [this](TDataSet&) {
        if (AuswahlScope)
            AuswahlScope->Commit();
        AuswahlScope.reset();
    };
    S.tblOCG.OnDeleteError = [this](TDataSet&, EDatabaseError&, TDataAction&) {
        // The choice's scope was opened inside the group's, so the inner one is ended first.
        Zuruecknehmen(AuswahlScope);
        Zuruecknehmen(GruppeScope);
    };
    S.tblOCJ.OnDeleteError = [this](TDataSet&, EDatabaseError&, TDataAction&) { Zuruecknehmen(AuswahlScope); };
    for (TTable* T : {&S.tblOCG, &S.tblOCJ}) {
        T->AfterEdit = [this](TDataSet& D) { tblOCGAfterEdit(D); };
        T->AfterInsert = [this](TDataSet& D) { tblOCGAfterEdit(D); };
        T->OnPostError = [T](TDataSet& D, EDatabaseError& E, TDataAction& A) {
            NummerNeuVergeben(D, E, A, [T] { return TCounterTable::HighestPlusOne(*T, 1); });
        };
    }
    // A changed assignment ("Für Befund", "Gültig für:", "Für Plan:") is a
    // change of the symbol as much as a new one: without the symbol in edit
    // state, closing the editor would ask nothing and drop it.
    S.tblOCZ.AfterInsert = [this](TDataSet& D) { tblOCGAfterEdit(D); };
    S.tblOCZ.AfterEdit = [this](TDataSet& D) { tblOCGAfterEdit(D); };
    // The session opens every view when the editor starts; that is no
    // change of the symbol, and the close would ask every time.
    S.tblOCZ.AfterOpen = [this](TDataSet& D) {
        if (!S.OeffnetGerade())
            tblOCGAfterEdit(D);
    };
    // A row posted by a move to another row of its grid is as much the
    // symbol's change as one posted by leaving the grid: "Nein" to the
    // symbol's question takes both back.
    for (TTable* T : {&S.tblOCG, &S.tblOCJ, &S.tblOCZ}) {
        T->BeforePost = [this, T](TDataSet&) { VorDemPosten(*T); };
        T->AfterPost = [this, T](TDataSet&) { NachDemPosten(*T); };
    }
    S.tblOCZ.OnCalcFields = [this](TDataSet& D) { tblOCZCalcFields(D); };
    S.tblOCG.OnCalcFields = [this](TDataSet& D) { tblOCGCalcFields(D); };
    S.tblOCJ.OnCalcFields = [this](TDataSet& D) { tblOCJCalcFields(D); };

    S.tblRV.AfterEdit = [this](TDataSet& D) { tblRVAfterEdit(D); };
    S.tblRV.AfterInsert = [this](TDataSet& D) { tblRVAfterEdit(D); };
    S.tblRV.OnPostError = [this](TDataSet& D, EDatabaseError& E, TDataAction& A) { tblRVPostError(D, E, A); };
    // Rows of both pages being edited are saved with the symbol; unnamed
    // ones are dropped, as leaving their grid would.
    S.NachSymbolPost.push_back([&Sitzung = S] {
        // Masters come before their details, so a group is stored before its choices and a choice
        // before its assignments.
        for (TTable* T : {&Sitzung.tblOCG, &Sitzung.tblOCJ, &Sitzung.tblOCZ})
            PostenWennGefuellt(*T, "Bezeichnung");
        PostenWennGefuellt(Sitzung.tblRV, "Nummer");
    });
    // The size before the push is the index the new entry gets: with three hooks present, this one
    // becomes number 3. The destructor needs it to find its own slot.
    NachPostPlatz = S.NachSymbolPost.size();
    // Stands behind the posting hook, because those posts still add entries through AfterPost.
    // Once the symbol is saved, none of them may be taken back by a later cancel.
    S.NachSymbolPost.push_back([this] { Vorlaeufige.clear(); });
    AbbruchPlatz = S.VorSymbolAbbruch.size();
    S.VorSymbolAbbruch.push_back([this] { VorlaeufigeZuruecknehmen(); });
}

// Acts only from browse state, so a symbol already being edited or inserted is left as it is, and
// an empty table does not get a row this way.
void TVezIrudu::SymbolBearbeiten()
{
    TTable& J = S.tblJumSym;
    if (J.Active() && J.State() == dsBrowse && !J.IsEmpty())
        J.Edit();
}

// ---------------------------------------------------------------------------
// Groups, choices, assignments

void TVezIrudu::tblOCGNewRecord(TDataSet& D)
{
    D.FieldByName(Position).SetAsInteger(0);
    D.FieldByName(Counter).SetAsInteger(TCounterTable::HighestPlusOne(S.tblOCG, 1));
}

void TVezIrudu::tblOCJNewRecord(TDataSet& D)
{
    D.FieldByName(Position).SetAsInteger(0);
    D.FieldByName(Counter).SetAsInteger(TCounterTable::HighestPlusOne(S.tblOCJ, 1));
    // Fills the group only where it is still null, and only from an existing group row; otherwise
    // the field stays null.
    if (D.FieldByName(QStringLiteral("Gruppe")).IsNull() && S.tblOCG.Active() && !S.tblOCG.IsEmpty())
        D.FieldByName(QStringLiteral("Gruppe")).SetAsInteger(S.tblOCG.FieldByName(Counter).AsInteger());
}

void TVezIrudu::tblOCZNewRecord(TDataSet& D)
{
    // 0 is an entry of all three lists, so a new assignment starts as "Fehlend / Zerstört", "Alle
    // Zähne" and "Regelv.+Therapie".
    for (const char* Feld : {"AllowedOn", "ValidFor", "ValidPlan"})
        D.FieldByName(QLatin1String(Feld)).SetAsInteger(0);
    if (D.FieldByName(QStringLiteral("OCREF")).IsNull() && S.tblOCJ.Active() && !S.tblOCJ.IsEmpty())
        D.FieldByName(QStringLiteral("OCREF")).SetAsInteger(S.tblOCJ.FieldByName(Counter).AsInteger());
}

// Runs before the owner row is deleted and leaves the scope open on success; AfterDelete commits
// it and OnDeleteError takes it back. When a child cannot be deleted, the scope is ended here and
// the error goes on, which stops the owner's deletion.
void TVezIrudu::Loeschen(std::unique_ptr<TTransactionScope>& Scope, TTable& Kinder, TTable& Owner)
{
    // A scope left by a delete that failed before is rolled back first.
    Zuruecknehmen(Scope);
    Scope = std::make_unique<TTransactionScope>(*Owner.DatabaseObject());
    try {
        if (Kinder.Active()) {
            // Moving the cursor would try to post a row still being edited, so the edit is dropped
            // first.
            if (Bearbeitet(Kinder))
                Kinder.Cancel();
            // Each delete shrinks the view, so the loop returns to the first row until none is
            // left instead of stepping on.
            for (Kinder.First(); !Kinder.IsEmpty(); Kinder.First())
                Kinder.Delete();
        }
    } catch (...) {
        Zuruecknehmen(Scope);
        throw;
    }
}

void TVezIrudu::Zuruecknehmen(std::unique_ptr<TTransactionScope>& Scope)
{
    if (!Scope)
        return;
    // Asked before the reset destroys the scope. A scope that only joined an outer transaction has
    // undone nothing yet, so refreshing is left to the one that began it.
    const bool Eigene = Scope->Began();
    Scope.reset();
    if (!Eigene)
        return;
    // Rolled back: the views show the rows again.
    for (TTable* T : {&S.tblOCG, &S.tblOCJ, &S.tblOCZ}) {
        try {
            // A view in edit state is left alone, and a failing refresh is swallowed so that it
            // cannot hide the error that led here.
            if (T->Active() && T->State() == dsBrowse)
                T->Refresh();
        } catch (...) {
        }
    }
}

void TVezIrudu::tblOCGBeforeDelete(TDataSet&)
{
    Loeschen(GruppeScope, S.tblOCJ, S.tblOCG);
}

void TVezIrudu::tblOCJBeforeDelete(TDataSet&)
{
    Loeschen(AuswahlScope, S.tblOCZ, S.tblOCJ);
}

void TVezIrudu::tblOCGAfterEdit(TDataSet&)
{
    SymbolBearbeiten();
}

void TVezIrudu::grdOCJEnter()
{
    // Posted even without a Bezeichnung, unlike on leaving the grid: the choices about to be
    // entered hang on this group's Counter, so the group has to be stored.
    if (Bearbeitet(S.tblOCG))
        VorlaeufigPosten(S.tblOCG);
}

void TVezIrudu::grdOCZEnter()
{
    if (Bearbeitet(S.tblOCJ))
        VorlaeufigPosten(S.tblOCJ);
}

void TVezIrudu::grdOCJExit()
{
    // An unnamed row stays in edit state here; the hook on saving the symbol deals with it later.
    if (Bearbeitet(S.tblOCJ) && !S.tblOCJ.FieldByName(Bezeichnung).AsString().isEmpty())
        VorlaeufigPosten(S.tblOCJ);
}

void TVezIrudu::grdOCGExit()
{
    if (Bearbeitet(S.tblOCG) && !S.tblOCG.FieldByName(Bezeichnung).AsString().isEmpty())
        VorlaeufigPosten(S.tblOCG);
}

namespace {

// Deletes the stored rows of Ansicht's table whose Feld holds Wert; each
// with its assignments when Unter names their view.
void UnterzeilenLoeschen(const TTable& Ansicht, const QString& Feld, int Wert, const TTable* Unter)
{
    // A separate table object has neither the view's master link nor its event handlers, so it
    // reaches rows of every master and starts no nested deletion scopes.
    TTable T;
    T.SetDatabaseName(Ansicht.DatabaseName());
    T.SetTableName(Ansicht.TableName());
    T.Open();
    // The numbers are collected first, because deleting during the walk would move the cursor
    // under the loop.
    QList<int> Nummern;
    for (T.First(); !T.Eof(); T.Next())
        if (T.FieldByName(Feld).AsInteger() == Wert)
            Nummern << T.FieldByName(Counter).AsInteger();
    for (int Nummer : Nummern) {
        // The assignments go before their choice. The inner call passes no further view, so the
        // recursion ends after one level.
        if (Unter)
            UnterzeilenLoeschen(*Unter, QStringLiteral("OCREF"), Nummer, nullptr);
        if (T.Locate(Counter, Nummer, 0))
            T.Delete();
    }
}

}  // namespace

// Needs no bookkeeping of its own: BeforePost and AfterPost of the view note the row for a later
// cancel.
void TVezIrudu::VorlaeufigPosten(TTable& T)
{
    T.Post();
}

// The state has to be read now, since after the post an inserted row can no longer be told from an
// edited one and the old content is overwritten. A note left by a failed post is replaced on the
// next try.
void TVezIrudu::VorDemPosten(TTable& T)
{
    const bool Neu = T.State() == dsInsert;
    PostVorher[&T] = {Neu, Neu ? std::nullopt : GespeicherteZeile(T, T.FieldByName(Counter).AsInteger())};
}

void TVezIrudu::NachDemPosten(TTable& T)
{
    const auto It = PostVorher.find(&T);
    if (It == PostVorher.end())
        return;
    const TPostVorher Vorher = std::move(It->second);
    PostVorher.erase(It);
    // A row noted before keeps what it had when the symbol's edit began.
    const int Nummer = T.FieldByName(Counter).AsInteger();
    // For example, choice 7 changed from A to B and then to C is noted once, with A. A new row
    // edited again stays noted as new, so a cancel deletes it.
    for (const TVorlaeufig& V : Vorlaeufige)
        if (V.Tabelle == &T && V.Nummer == Nummer)
            return;
    // An edited row whose stored content was not found has nothing to go back to, so it is not
    // noted.
    if (!Vorher.Neu && !Vorher.Gespeichert)
        return;
    // An empty last member marks the row as new, which means delete on cancel rather than write
    // back.
    Vorlaeufige.push_back({&T, Nummer, Vorher.Neu ? std::nullopt : Vorher.Gespeichert});
}

// Newest first: an assignment goes before its choice, a choice before its group.
void TVezIrudu::VorlaeufigeZuruecknehmen()
{
    if (Vorlaeufige.empty())
        return;
    for (TTable* T : {&S.tblOCZ, &S.tblOCJ, &S.tblOCG})
        if (T->Active() && Bearbeitet(*T))
            T->Cancel();
    // The list is emptied before the work starts, so a second cancel finds nothing to undo twice.
    const std::vector<TVorlaeufig> Liste = std::exchange(Vorlaeufige, {});
    // One transaction covers the whole list; if a step throws, Commit is not reached and no
    // half-restored chain remains.
    TTransactionScope Scope(*S.tblOCG.DatabaseObject());
    // With group 5, choice 9 and assignment 12 posted in that order, the deletions run 12, 9, 5.
    for (auto It = Liste.rbegin(); It != Liste.rend(); ++It) {
        // Opened apart from the views, so a row under a group that is not current is found too,
        // and restoring it does not note it again.
        TTable T;
        T.SetDatabaseName(It->Tabelle->DatabaseName());
        T.SetTableName(It->Tabelle->TableName());
        T.Open();
        // A row that is no longer stored, such as a new one deleted again in its grid, needs no
        // undoing.
        if (!T.Locate(Counter, It->Nummer, 0))
            continue;
        if (!It->Vorher) {
            // A new group takes its choices along, a new choice its assignments.
            if (It->Tabelle == &S.tblOCG)
                UnterzeilenLoeschen(S.tblOCJ, QStringLiteral("Gruppe"), It->Nummer, &S.tblOCZ);
            else if (It->Tabelle == &S.tblOCJ)
                UnterzeilenLoeschen(S.tblOCZ, QStringLiteral("OCREF"), It->Nummer, nullptr);
            T.Delete();
            continue;
        }
        ZeileZurueckschreiben(T, *It->Vorher);
    }
    Scope.Commit();
    for (TTable* T : {&S.tblOCG, &S.tblOCJ, &S.tblOCZ})
        if (T->Active() && T->State() == dsBrowse)
            T->Refresh();
}

void TVezIrudu::luOczJumboDropDown()
{
    // A Tag other than 0 makes tblOCZCalcFields return at once, so the grid does not search this
    // table while the list is walking through it.
    S.tblTmpJumbo.Tag = 1;
    if (S.tblTmpJumbo.Active())
        S.tblTmpJumbo.First();
}

void TVezIrudu::luOczJumboCloseUp(std::optional<int> Jumbo)
{
    // Reset before the early returns, because closing the list without a choice must let the
    // calculation run again as well.
    S.tblTmpJumbo.Tag = 0;
    TTable& Z = S.tblOCZ;
    if (!Jumbo || !Z.Active())
        return;
    QString Code;
    if (!JumboSuchen(S, *Jumbo, &Code))
        return;
    const QVariant Symbol = S.tblTmpJumbo.Lookup(Counter, *Jumbo, QStringLiteral("JumSym"));
    if (!Bearbeitet(Z))
        Z.Edit();
    Z.FieldByName(QStringLiteral("Jumbo")).SetAsInteger(*Jumbo);
    Z.FieldByName(QStringLiteral("JumboPlanung")).SetAsString(Code);
    Z.FieldByName(QStringLiteral("JumSym")).SetValue(Symbol);
    // Posted at once, which also notes the row, so cancelling the symbol brings the former jumbo
    // back.
    VorlaeufigPosten(Z);
}

void TVezIrudu::tblOCZCalcFields(TDataSet& D)
{
    if (OCRechnet || !S.tblTmpJumbo.Active() || S.tblTmpJumbo.Tag != 0)
        return;
    OCRechnet = true;
    // The destructor clears the flag even when the search throws; left set, it would stop this
    // calculation and Ausblenden for good.
    struct Ende {
        bool& R;
        ~Ende() { R = false; }
    } Fertig{OCRechnet};
    const auto Name = JumboSuchen(S, D.FieldByName(QStringLiteral("Jumbo")).AsInteger());
    D.FieldByName(Bezeichnung).SetAsString(Name ? *Name : JumboNichtGefunden);
}

// The two flags are kept apart: with no customer chosen, Ausblenden is 0 even if the row is hidden
// for everyone, and only AlleAusblenden is then 1.
void TVezIrudu::Ausblendrechnung(TDataSet& D, int Datei)
{
    const int Nummer = D.FieldByName(Counter).AsInteger();
    const QString Kunde = S.Kunde();
    D.FieldByName(QStringLiteral("Ausblenden")).SetAsInteger(!Kunde.isEmpty() && S.Ausgeblendet(Kunde, Datei, Nummer) ? 1 : 0);
    D.FieldByName(QStringLiteral("AlleAusblenden")).SetAsInteger(S.Ausgeblendet(QString(), Datei, Nummer) ? 1 : 0);
}

void TVezIrudu::tblOCGCalcFields(TDataSet& D)
{
    OCRechnet = true;
    Ausblendrechnung(D, DateiOCGruppe);
    OCRechnet = false;
}

void TVezIrudu::tblOCJCalcFields(TDataSet& D)
{
    OCRechnet = true;
    Ausblendrechnung(D, DateiOCAuswahl);
    OCRechnet = false;
}

void TVezIrudu::Ausblenden(TTable& T, int Datei, const QString& Feld)
{
    // The flag is set while the calculated fields are being written, so that such a change is not
    // taken for a click. A row still being inserted is not stored yet and cannot be hidden.
    if (OCRechnet || !T.Active() || T.IsEmpty() || T.State() == dsInsert)
        return;
    const int Nummer = T.FieldByName(Counter).AsInteger();
    if (Feld == QLatin1String("Ausblenden")) {
        if (S.AusblendenNurLesen())
            return;
        S.AusblendenUmschalten(S.Kunde(), Datei, Nummer);
    } else if (Feld == QLatin1String("AlleAusblenden")) {
        // The row for every customer: an empty Kunde.
        TTable& A = S.Modul.tblAusblend;
        if (!A.Active())
            A.Open();
        // The row's existence is the flag: found, it is deleted and the entry shows again;
        // missing, it is appended. Kunde is left unset on appending, which is what the null in
        // this search looks for.
        if (A.Locate(QStringLiteral("Kunde;Datei;Datensatz"), QVariantList{QVariant(), Datei, Nummer}, 0)) {
            A.Delete();
        } else {
            A.Append();
            A.FieldByName(QStringLiteral("Datei")).SetAsInteger(Datei);
            A.FieldByName(QStringLiteral("Datensatz")).SetAsInteger(Nummer);
            A.Post();
        }
    } else {
        return;
    }
    // The refresh recalculates both flags; it is left out while the row is being edited.
    if (T.State() == dsBrowse)
        T.Refresh();
    // The plan screen's views of the groups and choices follow the lists.
    for (TTable* M : {&S.Modul.tblOCG, &S.Modul.tblOCJ})
        if (M->Active() && M->State() == dsBrowse)
            M->Refresh();
}

void TVezIrudu::grdOCGFieldChanged(const QString& Feld)
{
    Ausblenden(S.tblOCG, DateiOCGruppe, Feld);
}

void TVezIrudu::grdOCJFieldChanged(const QString& Feld)
{
    Ausblenden(S.tblOCJ, DateiOCAuswahl, Feld);
}

void TVezIrudu::imgOCGLaden(const QString& Datei)
{
    const QImage Bild = BildLesen(Datei);
    TTable& G = S.tblOCG;
    if (!G.Active())
        return;
    if (!Bearbeitet(G))
        G.Edit();
    // The proportions are given up for the fixed square: 200 by 100 pixels become 44 by 44.
    const QImage Klein =
        Bild.scaled(GruppenBildSeite, GruppenBildSeite, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    G.FieldByName(QStringLiteral("Symbol")).SetValue(AlsBitmap(Klein));
}

// ---------------------------------------------------------------------------
// Fixed-allowance findings

void TVezIrudu::tblRVAfterEdit(TDataSet&)
{
    SymbolBearbeiten();
}

void TVezIrudu::tblRVPostError(TDataSet& D, EDatabaseError& E, TDataAction& Action)
{
    // Only a taken number is this message; any other error stays the engine's.
    if (E.Kind() != TDbErrorKind::KeyViolation)
        return;
    MessageBeep(TBeepKind::Warning);
    MessageDlg(NummerVorhanden(D.FieldByName(QStringLiteral("Nummer")).AsString()), mtWarning, mbOK);
    // Ends the post without a second message, as the user has just been told.
    Action = daAbort;
}

void TVezIrudu::DBImageLaden(QChar Art, const QString& Datei)
{
    const QImage Bild = BildLesen(Datei);
    TTable& R = S.tblRV;
    if (!R.Active())
        return;
    if (!Bearbeitet(R))
        R.Edit();
    // Each side is divided as a whole number and kept at 1 or more: 300 by 200 gives 100 by 66,
    // and a width of 2 gives 1 instead of 0.
    const QImage Drittel = Bild.scaled(std::max(1, Bild.width() / 3), std::max(1, Bild.height() / 3),
                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    R.FieldByName(RvBildFeld(Art)).SetValue(AlsBitmap(Drittel));
}

#pragma once
// The plan session: everything the plan screen works on, without a window.
// It owns the screen's cursors with their data sources, the private flags the
// plan and costing logic share, the tooth slot table, the chart it draws on
// and the view state the form shows. Every operation of the plan screen is a
// method here; the form TfrmGzs only forwards its handlers and applies the
// view state, so costing and tests run a session without any form.
//
// The process-wide pointer PlanSitzung names the session while one exists:
// code that also runs without the plan screen tests it for nullptr first.
#include "lib/kalvorutil/data/TempTbl.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "costing/PlanSummen.h"
#include "costing/Regelversorgung.h"
#include "documents/UebergabeTypen.h"
#include "plan/PlanAnzeige.h"
#include "plan/PlanBilder.h"
#include "plan/PlanDialoge.h"
#include "plan/PlanLeisten.h"
#include "plan/PlanSchema.h"
#include "plan/PlanStand.h"
#include "plan/PlanZahnkreuzEingabe.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"
#include "platform/imaging/TPicture.h"
#include "platform/os/Exception.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TZahnschemaPhoto;
class TKatalogMerker;
class TPlanKuerzelIndex;
class TfrmMain;
namespace Arbeitskopien {
class THalt;
struct TMarke;
}

// A working copy of a booking could not be made; nothing of it was written.
class EBuchungKopieren : public Exception {
public:
    using Exception::Exception;
};

// A symbol that takes a tooth's picture over (absent, cleared, above priority
// 100) shows only once the tooth is drawn again.
bool ErsetztDenZahn(int Symbol, int Prio);

// The message of a failed table open at creation.
extern const QString TabellenNichtGeoeffnet;

// Copies what a data folder lacks of the chart files and the factory
// catalogue from the program's data folder; existing files are kept.
void DatenordnerErgaenzen(const QString& DatenPfad, const QString& Vorlage);

// Every plan booking of the voucher: the stored booking and, while a station
// has the plan open or was killed with it, its working copy. Typical works
// keep their own voucher reference and are left out; none for no voucher.
QList<int> PlanBuchungenDesBelegs(int Referenz);

// One remembered placement: the plan record by its key fields, and the step
// of the user action it belongs to.
struct TUndoEintrag {
    int Schritt = 0, Buchung = 0, PlanungNr = 0, Zahn = 0, Counter = 0;
    // The entry as text: step, booking, level, tooth and counter, zero-padded
    // to 4, 7, 3, 2 and 7 digits (wider numbers keep their digits).
    QString Text() const;
};

// What the window of 3D views is given: the findings and plan levels to show
// and the presets of its print options.
struct TAnsichtVorgaben {
    int BefundBuchung = 0, BefundEbene = 0, PlanungBuchung = 0, PlanungEbene = 0;
    bool MitPatAnteil = false, MitInfoText = false;
    bool LaborKalkulationSichtbar = false, LaborKalkulation = false;
    bool PraxisKalkulationSichtbar = false, PraxisKalkulation = false;
    bool ExportAnDsWin = false;  // visible and checked together
};
class TAnsichtDialog : public TPlanDialog {
public:
    virtual void Vorbereiten(const TAnsichtVorgaben& Vorgaben) = 0;
};

// What the catalogue editor is given when the bars open it: the caption's
// laboratory suffix, the hide controls, the picture field, the rows to stand
// on (nullopt: the catalogue's cursor was at its end), the host's number and
// whether editing is restricted.
struct TSymbolEditorVorgaben {
    QString CaptionZusatz;
    bool AusblendenSichtbar = false;
    QString BildFeld;
    bool SeiteGruppen = false;
    std::optional<int> Gruppe, KoTr, Symbol;
    int Nummer = 0;
    bool Eingeschraenkt = false;
    // The tooth-cross and costing callers: the page to open by its design
    // index (-1: the first), the findings row, the translation row found by
    // an export code or placed on a record number, whether the translation
    // grid takes the focus, the page lock and the list buttons hidden.
    int Seite = -1;
    std::optional<int> Befund;
    std::optional<QString> TranslateExport;
    std::optional<int> TranslateSatz;
    bool TranslateFokus = false;
    bool SeitenSperre = false;
    bool ListenVerbergen = false;
};
class TSymbolEditorDialog : public TPlanDialog {
public:
    virtual void Vorbereiten(const TSymbolEditorVorgaben& Vorgaben) = 0;
    // After the show: the jumbo of the editor's current translation row.
    virtual std::optional<int> JumboCounterRef() const { return std::nullopt; }
};

// What the per-tooth planning dialog is given by the tooth menu: its
// practice controls, the filter of its plan table (empty: none) and its
// caption. Its modal result is mrOk when it changed the plan.
struct TZahnPlanungVorgaben {
    bool PraxisSichtbar = false;
    QString Filter;
    QString Caption;
    // The details panel (Panel1) shown, as the whole-plan calculation view has it.
    bool DetailsZeigen = false;
};
class TZahnPlanungDialog : public TPlanDialog {
public:
    virtual void Vorbereiten(const TZahnPlanungVorgaben& Vorgaben) = 0;
    virtual void FilterAus() = 0;
    // The window's own modal result of the last show (2: "&Übernehmen" or the close box).
    virtual int LetztesErgebnis() const { return 0; }
};

class TPlanSitzung {
public:
    // Chart: the form's chart, or nullptr for a chart of the session's own,
    // never shown. The cursors are set up, nothing is opened.
    explicit TPlanSitzung(TZahnschemaPhoto* Chart = nullptr);
    virtual ~TPlanSitzung();
    TPlanSitzung(const TPlanSitzung&) = delete;
    TPlanSitzung& operator=(const TPlanSitzung&) = delete;

    // The export codes of the shown booking's plan records, read a level at a
    // time for KuerzelAufZahn; made before the cursors so that it outlives
    // them (closing tblPlanSuch1 lets it go of the file).
    std::unique_ptr<TPlanKuerzelIndex> KuerzelIndex;
    // The catalogue answers of the costing walk under way; none outside one
    // (set by TKatalogMerkerZeit).
    TKatalogMerker* KatalogMerker = nullptr;

    // ---- Cursors (all on the data engine; temporary ones in "DuzozeZevu").
    // Booking.
    TTable tblBuchung, tblBuchSuch, tblBuchZus, tblNeueBuchZus, tblTypisch;
    // Plan records.
    TTable tblPlanung, tblPlanSuch, tblPlanSuch1, tblPlanungOK, tblPlanungUK, tblTypPlanung;
    // Optional positions.
    TTable tblPlanWahl, tblTmpPlanWahl, tblPlanWahlSuch, tblTypPlanWahl, tblZaPlanWahl;
    // Catalogue views.
    TTable tblJumSym, tblJumbo, tblTmpJumbo, tblTmpJumZeil, tblSuchJumbo, tblZKSuchJumbo, tblJumSymZK, tblGruSuch,
        tblGrNot, tblSymbole, tblMaske, tblSpanne, tblJumboRef, tblBEMAREF, tblArtNot, tblExport, tblBefund;
    // Tooth cross and translation.
    TTable tblZahnkreuz, tblZKSuch, tblZahnkreuzVL, tblBefundZK, tblTranslate;
    // Material, legend, lines.
    TTable tblGzsMaterial, tblMaterialSuch, tblLegende, tblLegendeSuch, tblGZSbZeilen, tblGzsZaZeilen, tblPZeilen,
        tblPNeueZeilen;
    // Pictures.
    TTable tblPhoto1, tblPhoto2, tblPhoto3, tblPhoto4, tblTPhoto, tblPhotoSuch, tblTypPhoto1, tblBilder,
        tblSuchBilder;
    // Header and subsidy.
    TTable tblPRV, tblRV, tblKassAnt, tblPraxis, tblKassen, tblZaGZSKoTr, tblAdressen, tblPatient, tblBehandler;
    // Temporary.
    TTempTable tblTPos, TtblSummen, tblTZaPos, tblTLabor;

    TDataSource dsBuchung, dsTypisch, dsPlanung, dsPlanungOK, dsPlanungUK, dsjumSym, dsJumbo, dsTmpJumbo,
        dsTmpJumZeil, dsJumSymZK, dsMaske, dsZahnkreuz, dsBefundZK, dsTranslate, dsGzsZaZeilen, dsPhoto1, dsPhoto2,
        dsPhoto3, dsPhoto4, dstypPhoto1, dsKasseAnt, dsPraxis, dsKassen, dsZaGzsKoTr, dsTPos, dsSummen, dsTZaPos;

    // Field components other parts name.
    TField& tblBuchungKundenNr() const;
    TField& tblBuchungLaborTyp() const;
    TField& tblBuchungLaborNr() const;

    // Every data set above, by component name, in declaration order.
    const std::vector<TDataSet*>& DataSets() const { return AlleDataSets; }
    // test seam: a data set by its component name.
    TDataSet* FindDataSet(const QString& Name) const;

    // ---- Private state shared by the plan and costing logic.
    std::array<int, 34> ZahnFolge{};
    // The screen writes the plan itself (a booking being opened, a save, the
    // positions kept at "&Neu"): the header boxes take no click meanwhile,
    // and a booking is not opened a second time from within the first.
    bool InternesSchreiben = false;
    // A save is running: a failure of one of its steps goes to the save,
    // which tells it, instead of being shown by the step.
    bool SpeichernLaeuft = false;
    // The user answered "Nein" to saving at the close: the host drops the
    // working copy, and the close writes nothing more into it.
    bool BeimSchliessenVerworfen = false;
    bool SummenVeraltet = false;
    bool ArbeitsartNeu = false;
    bool SchrittweiseUebernahme = false;
    bool ErsteAktivierungErledigt = false;
    TPlanSeite LetzteSeite = TPlanSeite::tshZahnschemaPhoto;
    bool TabellenreparaturAngefordert = false;
    bool UebergabeAktiv = false;
    bool UebergabeImportAusstehend = false;
    bool ModusDsWin = false, ModusDios = false, ModusPlanungImp = false;
    QString UebergabeImportDatei, UebergabeExportDatei;
    double MwStSatz = 0;
    bool ProthetikFreistellen = false;
    bool GeschiebeAusblenden = false;
    std::unique_ptr<QStringList> DruckGrafikBuchungen;
    std::unique_ptr<QStringList> DruckAnsichtBuchungen;
    bool VideoLaeuft = false;
    bool UebergabeLaeuft = false;
    bool KlientModus = false;
    // Shared with placement, costing and print.
    bool BefundGeaendert = false;
    // Runs Auffrischen, which puts the shown booking on screen (a level
    // switch, the laboratory, the sums, the tooth cross for a print) and edits
    // the booking on its way. What it writes follows from the stored plan:
    // the booking is posted and the findings mark is left as it was, so the
    // standard care is not redone for a finding nobody changed.
    void OhneAenderungsMarke(const std::function<void()>& Auffrischen);
    int DefektVorgabe = 0;
    QString ExportVorgabe;
    bool PositionenBehalten = false;
    bool ZaPosFensterZeigen = false;
    double RatenLaufzeit = 0;
    double RatenBetrag = 0;
    bool PraxisDruckDirekt = false;
    // A number the catalogue-editor commands hand on to the editor.
    int EditorNummer = 0;
    // Help file for the help service.
    QString HilfeDatei;

    TPlanAnzeige Anzeige;
    TDialogFabrik Dialoge;
    // The chart the session draws on; tests may put another adapter here.
    std::unique_ptr<TPlanSchema> Schema;
    TZahnschemaPhoto& ZahnSchemaPhoto() const { return *Chart; }

    // ---- Lifecycle.
    // The creation steps that are the session's; raises with
    // TabellenNichtGeoeffnet after a warning beep when a table fails to open.
    void Erstellen();
    // The first activation's body, run once when the screen is enabled and the
    // host's parameter table is open.
    void FormActivate();
    void ErsteAktivierung();
    void FormDeactivate();
    void PageControl1Changing();
    void PageControl1Change(TPlanSeite NeueSeite);
    void btnOKClick();
    void btnCancelClick();
    void btnCloseClick();
    bool FormCloseQuery();
    // Whether saving would store something other than the stored plan: the
    // working copy's rows, with what the screen holds unwritten, against
    // those noted when the copy was made; and the voucher's shade, notes and
    // appointments, which wait for the save, against the voucher as stored.
    bool PlanUngespeichert();
    // The rows that differ ("-" noted, "+" now); for the question and tests.
    QStringList PlanUnterschiede();
    // Notes the plan as it is now as the stored one (the copy was just made).
    void StandMerken();
    // The plan shown goes without a question (the user answered it, or it
    // was deleted): nothing to compare until the next copy is made.
    void OhneFrageVerwerfen();
    // Closes as the form's close does; Fensterzustand and bounds are the form's.
    void FormClose(int Fensterzustand, int Left, int Top, int Width, int Height);
    void FormDestroy();
    void ZahnFolgeFuellen();
    // The size class of the form: the controls under the chart and the plan
    // grids beside or under it.
    void GroesseAnpassen(int Breite, int Hoehe, int Daneben = 0);
    TPlanSeite StartSeiteSetzen();
    QString HilfeDateiName() const;

    // ---- Status bar.
    void StatuszeileSetzen(const QString& Text);
    bool SendenMoeglich() const;
    void HinweisAnzeigen(const QString& Hinweis);
    void puStatusUserLoginClick();
    void puStatusUserLogoutClick();
    // "Benutzer &anmelden" shown (else "Benutzer &abmelden").
    bool AnmeldenSichtbar() const;

    // ---- Handlers bound to the cursors.
    // Puts the booking into edit for a write the screen makes itself (a
    // redraw, the sums, the tooth cross's level): no change of the user's.
    void BuchungSelbstBearbeiten();
    void tblKassenNewRecord(TDataSet& DataSet);
    void tshZahnschemaPhotoEnter() {}
    void cbPraxisExit() {}
    void cbPraxisChange() {}
    void tblJumboCalcFields(TDataSet& DataSet);
    void tblTmpJumboCalcFields(TDataSet& DataSet);
    void tblTmpJumZeilCalcFields(TDataSet& DataSet);

    // ---- Operations of this part.
    // Deletes the legend rows of a booking: of one level, or of all.
    void LegendeLoeschen(int Buchung, int PlanungNr, bool AlleEbenen);
    void cmInfoClick();
    // Lets pending events run without user input, so no command starts inside another.
    virtual void NachrichtenVerarbeiten();

    // ---- Operations other parts fill (empty or a stand-in until then).
    // The booking the screen shows: a working copy of the given booking, or
    // a new one when it is 0 or gone. Returns the number shown. A failed copy
    // leaves nothing behind, shows why and raises EBuchungKopieren.
    virtual int BuchungOeffnen(int BuchungsNr, const QString& Kunde, const QString& Patient, const QString& PatNummer,
                               const QString& Arbeitsart, int BelegReferenz, int KassePreis, int PrivatPreis,
                               double MwSt);
    // Copies the booking tblBuchung stands on, in one transaction, under the
    // next free number (NeueNummer: the number it was given as a start, the
    // number it took on return). False, with KopierFehler set and nothing
    // written, when the copy failed. The note of the leftover copy names the
    // new booking as the copy; with AlsGespeicherterStand the new booking
    // holds the stored plan and the booking shown is the copy.
    virtual bool BuchungKopieren(int& NeueNummer, bool TypischBehalten, bool AlsGespeicherterStand = false);
    virtual bool BuchungLoeschen(int Buchung, bool TabellenOeffnen, bool FestzuschussLoeschen);
    virtual void PraxisZeilenSpeichern();
    virtual void tblBuchungNewRecord(TDataSet& DataSet);
    virtual void tblBuchungPostError(TDataSet& DataSet, EDatabaseError& E, TDataAction& Action);
    virtual void tblPlanungBeforeDelete(TDataSet& DataSet);
    QString KopierFehler;
    bool KopieBelegt = false;  // the copy failed on another station's lock
    // A new booking reserved inside a caller's transaction: its leftover
    // rows in the other tables go once that transaction has committed.
    void AusstehendeResteEntfernen();
    int ResteAusstehend = 0;
    // The plan's state is noted once the leftovers above are removed.
    bool StandAusstehend = false;
    // The working copy shown, or a new plan nobody saved yet (Buchung 0), is
    // marked in the shared data while the session works on it, and the
    // session holds the mark (Arbeitskopien). The voucher and every row other
    // stations read name the stored plan only, so a session that ends
    // without saving or discarding (killed, power lost) leaves a mark nobody
    // holds, and whichever station meets it first removes its copy.
    std::unique_ptr<Arbeitskopien::THalt> KopieHalt;
    // Marks the copy (after its commit) in place of the one marked before.
    // A mark that cannot be written is no reason to refuse the copy: the
    // copy stays hidden from every plan search as no voucher names it.
    void ArbeitskopieMerken(int Kopie, int Buchung);
    // Inside the caller's transaction: a new plan is marked with its voucher.
    void NeuePlanungMerken(int Buchung);
    // The copy is gone (saved, dropped): its mark goes too.
    void ArbeitskopieVergessen();
    // The copy could not be removed: the hold ends, the mark stays for the
    // next station that meets it.
    void ArbeitskopieLoslassen();
    // The start: every copy nobody holds any more is removed, and bookings
    // noted as left over.
    void VerlasseneArbeitskopieVerwerfen();
    // Every copy whose session is dead goes, with what it set aside put back;
    // a new plan nobody saved goes with its voucher. Never raises.
    void VerlasseneArbeitskopienEntfernen();
    // The copy of a mark nobody holds: true when it is gone and the mark may go.
    bool VerlasseneKopieEntfernen(const Arbeitskopien::TMarke& Marke);
    // A booking that stopped being the plan but could not be deleted (another
    // station held it) is noted apart from the working copy, so later notes
    // keep it; the next start removes it once no voucher names it, and no
    // plan is listed twice.
    void UebrigeBuchungMerken(int Buchung, int Beleg);
    void UebrigeBuchungenEntfernen();
    // Called inside the copy's transaction after each table; tests raise here.
    std::function<void(const QString& Tabelle)> KopierSchritt;
    // The supplement record of the level shown.
    virtual void BuchZusSpeichern() { BuchZusSpeichern(AktuelleEbene()); }
    // Stores the level's values of the booking and voucher as its supplement
    // record; a refused post shows the engine's error and changes nothing else.
    virtual void BuchZusSpeichern(int Ebene);
    virtual void BuchZusLaden(int Ebene);
    // Leaving a level: its supplement record is stored, unless the level
    // holds no plan record and its values are still those it was shown with
    // (a level only looked at keeps no record of its own).
    void EbeneVerlassen(int Ebene);
    // A level a print or a window only visits: the booking stands on it with
    // its values; nothing of the level left is stored (see TEbenenBesuch).
    void EbeneBesuchen(int Ebene);
    // How many visits (TEbenenBesuch) are running: inside one, the level the
    // booking stands on is itself only visited.
    int EbenenBesuche = 0;
    // The level shown and its values, noted once a level was chosen and loaded.
    void EbeneGezeigtMerken();
    // The values of the level shown as its supplement record takes them.
    QStringList EbenenWerte();
    // The booking and level shown are those noted, with the values they were
    // shown with; the practice fee counts only MitHonorar.
    bool EbeneWieGezeigt(bool MitHonorar);
    // The level holds no plan record and shows the values it was shown with.
    bool EbeneNurAngesehen(int Ebene);
    struct TEbeneGezeigt {
        int Buchung = 0;
        int Ebene = -1;
        QStringList Werte;
    } EbeneGezeigt;
    virtual void PlanungNrListeAktualisieren();
    virtual void cbPlanungNrDropDown();
    virtual void cbPlanungNrCloseUp();
    void VezIruduBeenden();
    virtual void KopfbereichAnpassen();
    virtual void LaborListeFuellen();
    virtual void LaborAnzeigen();
    virtual void LaborWechseln(const QString& Labor);
    virtual void luLaborCloseUp();
    virtual void btnLaborBearbeitenClick();
    // The treating dentist chosen in luBehandler goes into the booking.
    void luBehandlerCloseUp(const QString& Nummer);
    // Reopens the catalogue after its database was switched; false on any error.
    virtual bool KatalogTabellenOeffnen(bool DialogNeu);
    // The per-tooth planning dialog while one exists; it reads the catalogue
    // of the folder it was made on.
    std::unique_ptr<TPlanDialog> ZahnPlanungDialog;
    // The optional rows of the level anew for the kinds the booking wants.
    virtual void PlanWahlSetzen();
    virtual void GruppenLeistePhotoFuellen();
    // The group of the photo group bar's button at Index (its Counter), while
    // the bar shows the groups; the group cursor stays where it was.
    std::optional<int> GruppeAufKnopf(int Index);
    // The group button a right-click on the bar was on (-1: none); the
    // catalogue editor opened from its menu starts on that group.
    int GruppeUnterMaus = -1;
    // The chart picture as a BMP file image, for the supplement's first step.
    virtual QByteArray SchemaBild();
    // The practice switch at the last header arrangement, per booking: a
    // typed fee is cleared only when the switch went from on to off.
    int KopfBuchung = -1;
    bool KopfPraxis = false;
    bool KopfPraxisBekannt = false;
    // The plan grids and the automatic statutory reference for the level shown.
    void PlanGitterSetzen();
    // ---- Placing planning items (the current choice of the catalogue module
    // on a tooth or a jaw of the current level).
    // A tooth or jaw click of a chart, and each tooth of a dragged span.
    virtual void ZahnSchemaZahnClick(QObject* Sender, int Zahn, TShiftState Shift);
    virtual void ZahnSchemaPhotoMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void ZahnSchemaMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    // Places the current symbol and jumbo; true when it counts as placed
    // (also when the identical record was there already).
    virtual bool PlanungSetzen(int Zahn);
    // The placement rules; Anzahl comes back 1 when an overwrite removed a
    // splint, else 0.
    bool PlanungPruefen(int Zahn, int Planung, int Gruppe, int Jumbo, int& Anzahl, bool Primaerteil);
    bool ZahnErlaubt(int Zahn);
    // Clears the private-telescope mark of a jaw that keeps at most four teeth.
    void TeleskopPrivatZuruecksetzen(int Kiefer);
    // Deletes the plan of the current level, or of every level. Always true.
    virtual bool PlanungLeeren(bool AlleStufen);
    void cmPlanungLeerenClick();
    // Lets the user pick among the current symbol's visible jumbos.
    virtual void JumboWaehlen();
    // A click on a tooth or a jaw while VezIrudu is on: the current one-click
    // entry goes on the gap, its anchors and neighbours, or the free teeth.
    virtual void VezIruduPlatzieren(QObject* Sender, int Zahn);
    // Tooth neighbours with the gap closures of this booking skipped.
    int NaechsterZahn(int Zahn);
    int VorigerZahn(int Zahn);
    // Plan-record look-ups of the costing.
    bool KuerzelAufZahn(int Ebene, int Zahn, const QString& Kuerzel, bool Nur);
    bool ExportKuerzelSuchen(int Symbol);
    int ZaehneImKiefer(int Kiefer, bool OhneGruppen);
    // Placement state.
    bool JumboGewaehlt = false;
    int ZugStartZahn = 0, ZugEndZahn = 0;
    int PopupZahn = 0;
    bool UebergabePlanGeaendert = false;
    // A plan import from the hand-over file is running: clearing keeps the materials.
    bool PlanungImportLaeuft = false;
    // Undo: the step the next entries join, and whether they join the last one.
    int UndoSchritt = 0;
    bool UndoVerbinden = false;
    virtual void LeistenVorbereiten();
    virtual void BefundLeistenFuellen();
    virtual void LeistenZuruecksetzen();
    virtual void ErlaubteZaehneSetzen();
    // ---- Chart redraw: the level's plan in passes by symbol kind, with the
    // findings underneath when the option is on. A redraw asked for while
    // one runs follows it once.
    virtual void ZahnschemaNeuZeichnen();
    // A finding of the group on the tooth is hidden by the level's plan.
    bool BefundVerdeckt(int Buchung, int PlanungNr, int Zahn, int Gruppe);
    // Draws the symbol through the current mask row's picture on MaskenNr;
    // false when the catalogue has no picture of the symbol for that tooth.
    virtual bool MaskenSymbolZeichnen(int Zahn, int MaskenNr, int JumSymb);
    virtual void ZahnschemataInitialisieren();
    void GeplantenKieferZeigen();
    virtual void btnOberkieferClick();
    virtual void btnUnterKieferClick();
    void cmBefundaufPlanunganzeigenClick();
    // The window of 3D views ("&3D", "&3D-Ansichten anzeigen").
    virtual void btn3DClick();
    // ---- Undo: the entries of the records placed, oldest first, at most 200.
    std::vector<TUndoEintrag> UndoListe;
    virtual void UndoMerken(bool Verbinden);
    virtual void UndoLeeren();
    // Deletes the records of the newest step; true when any was deleted.
    bool LetztePlanungZurueck();
    void cmLastPlanUndoClick();
    virtual void btnUndoClick() { cmLastPlanUndoClick(); }
    virtual void LaborPositionenBerechnen();
    // ---- Costing run and sums (tSu.DB); the screen's amounts, the subsidy,
    // the patient's share and the instalment.
    virtual void SummenBerechnen();
    virtual void btnSummeClick();
    virtual void PraxisSummenBerechnen();
    virtual void FestzuschussBerechnen();
    double RateBerechnen(double Betrag);
    virtual void LaufzeitenFuellen();
    virtual void TtblSummenCalcFields(TDataSet& DataSet);
    virtual void tblPRVCalcFields(TDataSet& DataSet);
    void luLaufzeitCloseUp(int Laufzeit);
    void btnKreditClick();
    void cbKasseCloseUp(bool Geaendert);
    void cbKasseAfterUpdateField();
    // The share and point-value combos: their lists, a choice and a typed share.
    void AuswahlListenFuellen();
    void cbKasseAuswahl(const QString& Text);
    void cbPraxisAuswahl(const QString& Text);
    void cbKasseEingabe(const QString& Text);
    // The voucher lines rebuilt from the level's positions, and the
    // laboratory amounts of the voucher totals.
    virtual void BelegZeilenBauen();
    virtual TBelegBrutto BelegSummenBerechnen();
    bool SummenLaufen = false;  // a costing run is under way
    // The span ends of a hand-over, the take-over offer and the engine run
    // (see the standard-care block below).
    virtual void SpannenEndenSetzen(int Ebene);
    virtual void RegelversorgungUebernehmen();
    // The fixed-subsidy rows of the voucher; with Uebernahme also the standard care on level 1.
    virtual void RegelversorgungErstellen(bool Uebernahme);
    // ---- HKP tooth cross (plan/PlanZahnkreuz.cpp): the rebuild of the
    // booking's cross row from its plan records, also without the form.
    virtual void tshZahnkreuzEnter();
    virtual void tshZahnkreuzExit();
    virtual void tblZahnkreuzCalcFields(TDataSet& DataSet);
    virtual void tblBefundZKCalcFields(TDataSet& DataSet);
    virtual void tblJumSymZKCalcFields(TDataSet& DataSet);
    virtual void tblJumSymZKFilterRecord(TDataSet& DataSet, bool& Accept);
    // Oberkiefer: the sender was btnZKUK, the upper jaw is shown; else the lower.
    void btnZKKieferClick(bool Oberkiefer);
    // The practice codes of the cross row computed; leaves the row in edit.
    void ZahnkreuzPraxisKuerzel();
    // True when the symbol list's current row is drawn in red: its first
    // jumbo may not be placed on the tooth of the planning cell entered last.
    bool grdPlanungenCalcCellColors();
    // The booking's HKP parameters ("&HKP-Param.", "HKP-Parameter &bearbeiten").
    virtual void btnHKPParamClick();
    int ZahnkreuzPlanungNr = 1;
    // The booking's level at the start of the last rebuild; -1 before the first.
    int PlanungNrVorZahnkreuz = -1;
    // Puts the booking back on Ebene after a print or send run built the
    // cross, with the cross's remembered level as it was before the run.
    void ZahnkreuzEbeneZurueck(int Ebene, int VorZahnkreuz);
    // Moves the booking to another level as the cross does: the level left
    // keeps its values in its supplement record, the level entered brings its own.
    void EbeneMitZusatzSetzen(int Ebene);
    // The tooth of the planning cell entered last (1, -1 a jaw, 0 none).
    int ZahnkreuzZahn = 0;
    bool ZahnkreuzKieferGesetzt = false;
    bool ZahnkreuzBefundEingabe = false;
    // 0 the user types; 1 the program writes a cell (the cells' change
    // handlers do nothing); 2 a rebuild or list take-over runs (the practice
    // codes are not computed either).
    int ZahnkreuzSchreibModus = 0;
    // ---- Code entry in the tooth cross (plan/PlanZahnkreuzEingabe.cpp). A
    // cell is named by its control name (edZK111 ...); what it stands for
    // comes from the field it is bound to with the jaw shown. Text: what the
    // cell shows; ListeAktiv: the focus went to one of the two pick lists.
    TZKBedeutung ZKZelle(const QString& Zelle) const;
    void edZK111Enter(const QString& Zelle);
    void edZK111Change(const QString& Zelle, const QString& Text);
    TTastenErgebnis edZK111KeyDown(const QString& Zelle, int Key, const QString& Text);
    void edZK111Exit(const QString& Zelle, bool ListeAktiv = false);
    void edZK111MouseDown() {}
    void edZK11BEnter(const QString& Zelle);
    void edZK11BChange(const QString& Zelle, const QString& Text);
    TTastenErgebnis edZK11BKeyDown(const QString& Zelle, int Key, TShiftState Shift, const QString& Text);
    // A typed letter A to Z becomes its small letter.
    static QChar edZK18BKeyPress(QChar Key);
    void edZK18BMouseUp(const QString& Zelle);
    void edZK11BExit(const QString& Zelle);
    void grdPlanungenEnter();
    void grdPlanungenExit();
    void grdPlanungenDblClick();
    TTastenErgebnis grdPlanungenKeyDown(int Key);
    void grdPlanungenKeyPress() {}
    void grdBefundEnter();
    void grdBefundExit();
    void grdBefundDblClick();
    TTastenErgebnis grdBefundKeyDown(int Key);
    // Komponente: the cell or tooth-number text the menu opens on.
    void puZahnkreuzPopup(const QString& Komponente);
    void puZKNeuaufbau() { tshZahnkreuzEnter(); }
    // Zelle: the cell whose exit deletes; empty for the menu's component.
    void puZKZahnSymboleLoeschenClick(const QString& Zelle = {});
    void puZKSymboleLoeschenClick();
    void puZKZahnLoeschenClick();
    void puZKZahnkreuzLoeschenClick();
    void cmZKPlanungClick();
    void cmZKBefundClick();
    // Places the symbol the symbol list stands on on a tooth or jaw of the
    // booking's level through the bars' choice; the catalogue's group and
    // symbol tables stand as before on every path.
    virtual bool ZKPlanungSetzen(int Zahn);
    // The last planning cell and the last findings cell entered, and the
    // component the menu opened on.
    QString ZKPlanungsZelle, ZKBefundZelle, ZKPopupKomponente;
    // The cell entered last with what it and its laboratory field held then.
    QString ZKAlteZelle, ZKAlterWert, ZKAlterLaborWert;
    // Whether the cell in focus was typed into, stepped through its list or
    // filled from a list since it was entered. The cross row stands in edit
    // after every rebuild and placement, so the row's state cannot tell.
    bool ZKGetippt = false;
    bool ZKBefundAusListe = false;  // the findings list filled the cell that gets the focus next
    // The index on the photo group bar of a group, -1 when it is not there;
    // the index among the shown symbols of the catalogue's current symbol.
    int GruppenKnopf(int Gruppe);
    int SichtbarerSymbolKnopf();
    virtual void tblTranslateCalcFields(TDataSet& DataSet);
    virtual void tblPlanungCalcFields(TDataSet& DataSet);
    virtual void tblTZaPosBeforeOpen(TDataSet& DataSet);
    virtual void tblTZaPosNewRecord(TDataSet& DataSet);
    virtual void tblTZaPosCalcFields(TDataSet& DataSet);
    virtual void tblTypischBeforeDelete(TDataSet&) {}
    virtual void btnNeuePlanungClick();
    virtual void btnPlanungSuchenClick() { btnPlanungSuchenClick(true); }
    virtual void PatientendatenZeigen();
    virtual void luArbeitsartCustomDlg() { luArbeitsartCustomDlg(TArbeitsartAufruf::tshWahlleistungen); }
    virtual void TypischeArbeitAnbieten();
    // Reads the hand-over file UebergabeImportDatei into the booking
    // (documents/PlanungImport does the work). A missing or foreign file is
    // refused before anything changes; other failures raise.
    virtual TImportErgebnis PlanungImportieren();
    // Writes the answer file UebergabeExportDatei (documents/PlanungExport).
    virtual void PlanungExportieren();
    // The import button: the hand-over file again (documents/HostUebergabe).
    virtual void btnImportClick();
    // Hands one laboratory line to the practice system's laboratory import
    // (documents/LaborImport); only within a DS-WIN hand-over.
    virtual void LaborleistungUebergeben(const QString& Nummer, const QString& Text, const QString& Eigenlabor,
                                         double Preis, bool Material, int Gruppe, int PreisGruppe);
    virtual void btnDruckenClick() { btnDruckenClick(false); }
    // SenderSenden: the send choice calls it with its send button.
    virtual void btnDruckenClick(bool SenderSenden);
    // The receive button: a container from the mail folders into the plan
    // (documents/AuftragEmpfang).
    virtual void btnEmpfangenClick();
    // The order file and its container (documents/Auftrag): the writer's
    // result is false when no container could be made.
    virtual bool AuftragSchreiben(const QString& IniDatei, QStringList& Anhaenge);
    virtual void AuftragLesen(const QString& IniDatei);
    // The order values the send dialogs leave for the order writer: the
    // voucher kind (4 cost inquiry, 8 laboratory order), the recall contacts
    // and the factoring partner; the write consumes the last three.
    int PendingVoucherKind = 0;
    QString PendingRecallHandy, PendingRecallEMail;
    int PendingFactoringPartner = 0;
    // The send button: the send choice and its run (documents/VersandAblauf).
    virtual void btnSendenClick();
    // The patient information (or, on the tooth-cross page, the tooth cross)
    // mailed in mail mode, else handed to the archive module.
    virtual void PatInfoSenden(bool MailModus);
    // The archive module: the tooth cross or the pictures (documents/ArchivModul).
    virtual void btnBrimmetClick();
    // Its patient look-up, which the form registers as PatStammHolen.
    void ArchivPatStammHolen();
    // The archive button disabled, with its reason as hint, while the module cannot be reached.
    void ArchivModulKnopfPruefen();
    virtual void btnOnlineClick();
    virtual void btnRGTESTClick();
    virtual void btnHilfeClick();
    // The billing boxes as the booking has them.
    virtual void chbLaborClick();
    virtual void BilderNeuLaden();
    // Frees the price mirror (plan/PlanPreisspiegel.cpp).
    virtual void PreisspiegelSchliessen();
    virtual void DruckGrafikLoeschen(int Buchung);

    // ---- Plan-screen commands and options (plan/PlanKommandos.cpp).
    // Posts a booking in edit or insert state and puts it back into edit.
    void BuchungNachbuchen();
    // Display options of the tooth menu; each redraws the chart.
    void cmProthetikfreistellenClick();
    void cmPrOhneZKClick();
    void cmNurPrimaerClick();
    void cmGeschiebeausblendenClick();
    void cmHintergrundfarbeClick();
    void chbRenderedClick(bool Checked);
    // The whole plan in the per-tooth planning dialog ("Kalkulation").
    void btnAbrechnungClick();
    void puZKAbrechnungClick() { btnAbrechnungClick(); }
    void cmGesamtePlanungLoeschenClick();
    // The help menu and its commands. btnHilfeClick decides the items;
    // HilfeMenuePunkt is where the form pops it up (right edge), in the
    // toolbar's coordinates, from the help button's rectangle there.
    THilfeMenue puHilfe;
    static QPoint HilfeMenuePunkt(const QRect& btnHilfe) { return QPoint(btnHilfe.x() + btnHilfe.width(), btnHilfe.y() + btnHilfe.height()); }
    void cmHilfeClick();
    void cmDateireparaturClick();
    void cmJumboUpdateAssistentClick();
    void cmPatinfoImportClick();
    void cmNotizenClick();
    void cmPruefAssiClick();
    void cmPosListeClick();
    // The online dialog's top left corner on the screen: its top right corner
    // 4 pixels right of and above the tab sheet's top right corner (Blatt:
    // the tab sheet "Planung" on the screen).
    static QPoint OnlineDialogPunkt(const QRect& Blatt, int DialogBreite);
    // The tab sheet "Planung" on the screen (the form keeps it current).
    QRect PlanungsBlattBildschirm;
    // ---- The standard-care test run (plan/PlanTestlauf.cpp): started and
    // stopped by btnRGTEST; MaxDurchlaeufe ends it by itself.
    void RGTestLauf(int MaxDurchlaeufe = 10000);
    void TestSymbolWaehlen(const QString& Gruppe, const QString& Symbol);
    // Lets pending events run with user input, so STOP and Escape reach the run.
    virtual void NachrichtenMitEingabeVerarbeiten();

    // ---- Group, symbol and findings bars, allowed teeth, tooth menu and keys.
    // The photo tab's bars; the form puts them on its button bars.
    TLeiste tbGruppePhoto, tbJumboPhoto, tbBefund1{{}, true, 130, 28}, tbBefund2{{}, true, 130, 28};
    // The group bar shows only its first button ("Zurück").
    bool sbxGruppeEingeklappt = false;
    // The group chosen on the photo group bar, -1 while it shows every group.
    int& GewaehlteGruppe = Anzeige.GewaehlteGruppePhoto;
    // The tooth or jaw the tooth cross is placing on, else 0.
    int ZKPlanungsZahn = 0;
    TZahnMenue puZahn;
    // Sender: a press on the bar (false: the tooth cross selects without rebuilding).
    void tbGruppePhotoButtonClick(bool Sender, int Index);
    void tbJumboPhotoButtonClick(bool Sender, int Index);
    // Leiste: 1 or 2.
    void tbBefundButtonClick(int Leiste, int Index);
    void BefundSymbolFolgen();
    void EbeneGewaehlt(int Ebene);
    void SymbolLeistePhotoFuellen();
    void SichtbaresSymbolWaehlen(int Index);
    // Jaw clicks of the chart for the current symbol.
    void KieferRegelSetzen();
    // The model dialog for the symbol -4 or -7 and what follows its OK.
    virtual void ModelleWaehlen(int Symbol);
    void cmToolsBearbeitenClick();
    void cmGruppeBearbeitenClick();
    bool KatalogEditorZeigen(bool Gruppen, std::optional<int> Gruppe = std::nullopt);
    TTastenErgebnis FormKeyDown(int Key, TShiftState Shift, TFokusArt Fokus);
    void puZahnPopup();
    // The point, in the form's coordinates, the tooth menu opens at for btnBearbeiten.
    QPoint btnBearbeitenClick(const QPoint& SchemaMitte);
    virtual void cmPlanungAufZahnAnzeigenClick();
    void tblPlanungOKCalcFields(TDataSet& DataSet);
    void tblPlanungUKCalcFields(TDataSet& DataSet);
    void dsPlanungDataChange();
    // A typed letter a to z becomes its capital.
    static QChar edZK111KeyPress(QChar Key);
    // ---- VezIrudu: the one-click bar and its findings predicates.
    friend class TVezIruduLauf;
    TLeiste tbOCGPhoto{{}, true, 114, 48};
    // VezIrudu on or off; refused, with a move to the findings level, while
    // the booking has no findings.
    void btnVezIruduClick();
    virtual void VezIruduLeisteFuellen();
    // A group button of the one-click bar; several entries open the choice
    // next to the button (its rectangle on a screen of the size given).
    void tbOCGPhotoButtonClick(int Index, const QRect& Knopf = {}, const QSize& Bildschirm = {});
    // The teeth a VezIrudu may start on are the allowed ones.
    void VezIruduZaehneMarkieren();
    // The findings level of the booking holds a plan record.
    bool BefundVorhanden();
    bool SymbolAufZahn(int Stufe, int Zahn, bool Allein, int Symbol);
    bool GruppeAufZahn(int Stufe, int Zahn, int Gruppe) { return GruppeAufEbene(Stufe, Zahn, Gruppe); }
    bool ZahnHatBefundSymbol(int Zahn, int Symbol);
    bool ZahnHatBefundKuerzel(int Zahn, const QString& Kuerzel);
    bool ZahnMitWBefund(int Zahn);
    bool ZahnMitGruppe13(int Zahn);
    bool VezIruduLueckenZahn(int Zahn);
    bool ZahnMitPW(int Zahn) { return ZahnHatBefundKuerzel(Zahn, QStringLiteral("PW")); }
    bool ZahnMitLueckenschluss(int Zahn) { return ZahnHatBefundKuerzel(Zahn, QStringLiteral(")(")); }
    bool ZahnMitTW(int Zahn) { return ZahnHatBefundKuerzel(Zahn, QStringLiteral("tw")); }
    bool VezIruduZahnErlaubt(int Zahn);
    bool VezIruduZahnPasst(int Zahn);
    // "Q" on the findings levels: the quick findings window with the level's
    // findings; after "&Speichern" the level is rewritten from its list.
    void btnEasyClickClick();
    // One finding of the quick window on the tooth, from the jumbo table's
    // current jumbo; nothing when the level holds it already.
    void EasyClickBefundSchreiben(int Zahn, const QVariant& Gruppe, const QString& Kuerzel);

    // ---- Laboratory positions, export codes and legend pictures (the
    // costing's classes in costing/ do the work).
    bool GruppeVorhanden(int Buchung, int Zahn, int Art, int Gruppe);
    void SpannenZaehlen(int Zahn, int Gruppe);
    bool Gruppe2AmZahn(int Zahn, int Ebene);
    bool Gruppe2AufZahn(int Zahn, int Ebene);
    bool SpanneAufZahn(int Zahn, int Ebene);
    bool AndersartigeVersorgung();
    void ExportKuerzelSetzen();
    void SpannenKuerzelSetzen(int Zahn);
    // ---- Practice positions (the costing's class in costing/ does the
    // work); runs after the laboratory positions when the booking's practice
    // switch is on.
    virtual void PraxisPositionenBerechnen();
    // Values the current row of the practice positions and leaves it in edit.
    void PraxisPositionBewerten();
    bool AbdingungPruefen(int Zahn);
    void BrueckenSpannenText(QString& Text);
    // Per run: the bridge spans of the upper [0] and lower [1] jaw, and the
    // (jaw, group) pairs already walked without a span.
    std::array<int, 2> SpannenZaehler{};
    QList<int> SpannenOhneBruecke;
    // The in-span flag of the export codes' span pass.
    bool ExportInSpanne = false;

    // ---- Material dialog: the main-menu command starts on the private side
    // for a private cost bearer, the tooth menu's on the statutory side; both
    // show it modally for the booking's level and then recalculate.
    void cmMaterialbearbeitenClick();
    void cmMaterialClick();

    // ---- New plan, open plan, patient take-over and typical works.
    // Who asks for a kind of work: the field's button, the tab
    // "Wahlleistungen", or another caller (the cost inquiry).
    enum class TArbeitsartAufruf { luArbeitsart, tshWahlleistungen, Sonstige };
    void luArbeitsartCustomDlg(TArbeitsartAufruf Aufruf);
    // With a sender the plan search picks the plan; without one the voucher
    // the host's second voucher view stands on is opened.
    void btnPlanungSuchenClick(bool MitSender);
    void edPatientenNameChange();
    void edPatientenNameCustomDlg();
    // The archive module's patient look-up; nothing happens while none is set.
    std::function<void()> PatStammHolen;
    virtual void TypischeArbeitUebernehmen();
    virtual void TypischePlanungUebernehmen();
    void btnTypischAddClick();
    // Neighbours filled by their own parts; stand-ins until then.
    // A cost bearer chosen by the user.
    virtual void luKoTrCloseUp();
    virtual void luKoTrPraxisCloseUp();
    virtual void ImgZSClick();
    // A press on the group bar's first button.
    virtual void tbGruppePhotoErsterClick() { tbGruppePhotoButtonClick(true, 0); }
    virtual void BildLaden(int Slot);
    virtual void SchemaSymbolHinzufuegen(int /*Zahn*/, int /*Planung*/) {}

    // ---- Linked standard-care items and optional positions after a placement.
    // The standard-care jumbos the catalogue links to the placed jumbo, as
    // level-1 records on the tooth (they join the placement's undo step).
    virtual void ReferenzJumbosEinfuegen(int Zahn);
    // The optional positions of the placed jumbo on the teeth Von to Bis:
    // taken over from another tooth, set by the booking's switches, or chosen
    // in the per-tooth planning dialog, as the setting PlanFunAest says.
    virtual void ZusatzleistungenWaehlen(int VonZahn, int BisZahn, int Jumbo);
    // Adds or removes the optional rows of the selected kinds for every plan
    // record of the level; filled by the costing's header switches.
    virtual bool PlanWahlSetzen(bool Funktion, bool Aesthetik, bool Wahl, bool Entfernen, bool NurPraxis);
    // Called inside PlanWahlSetzen's transaction after each table; tests raise here.
    std::function<void(const QString& Tabelle)> PlanWahlSchritt;

    // ---- Header switches (costing/KopfSchalter and costing/OptionalePositionen
    // do the work). The check boxes are bound to the booking's flags; a box
    // handler gets the state the box of the active tab now shows.
    virtual void FunAestUebernehmen(int Art);
    void KostentraegerPrivatSetzen(bool Privat);
    void luKoTrDropDown();
    void luKoTrPraxisDropDown();
    void luKasseCloseUp(const QString& Nummer);
    void luKasseDropDown();
    void cbBonusCloseUp(const QString& Eintrag);
    void chbFunktionClick(bool Zustand);
    void chbAestClick(bool Zustand);
    void chbWahlPosClick(bool Zustand);
    void chbLaborClick(bool Labor, bool Praxis);
    void btnAnythingPhotoClick();
    void luPreisCloseUp(int Preisgruppe);
    bool cbPraxisNotInList(const QString& Text);
    void edPraxisAfterUpdateField();
    void btnFestkostenClick();
    // The elective box's handler is running.
    bool WahlPosLaeuft = false;

    // ---- Standard-care engine (costing/Regelversorgung does the work).
    // The state of the engine's current run.
    TRVLauf RVLauf;
    // The laboratory and practice cost bearers the last practice-system
    // hand-over import took from the booking; 0 when nothing was imported.
    int ImportKoTr = 0, ImportKoTrPraxis = 0;
    // The private ones beside them.
    int ImportKoTrPrivat = 0, ImportKoTrPraxisPrivat = 0;
    // The last hand-over import placed standard-care or therapy-plan records.
    bool StandardCareImported = false, TherapyPlanImported = false;
    // One code of a hand-over file for one tooth (key: two digits for a
    // finding, three for a planning), translated and placed.
    void KuerzelUebersetzen(const QString& Schluessel, const QString& Kuerzel, TKuerzelArt Art);
    bool ImportWahlVorhanden(const QString& Kuerzel, int Zahn);
    // Panel1's width on the screen, beside Anzeige.Panel1Bildschirm (the form keeps it current).
    int Panel1Breite = 0;
    // Registers the engine's two choice windows (the form calls it).
    void RVDialogeRegistrieren();
    void BrueckenBefundAngleichen();
    void FestzuschussZeileSetzen(const QString& Klasse, const QString& Text, int Zahn, double Q, double Max);
    bool ZahnFehlt(int Zahn);
    bool LueckeGeschlossen(int Zahn);
    int FehlendeZaehneZaehlen(int Von, int Bis);
    bool AlleZaehneFehlen(int Von, int Bis);
    int FreiendLaenge(int Weisheitszahn, int Bis);
    bool BefundUmfangPruefen();
    void InterimAbfragen();
    void RVKuerzelUebersetzen(int Zahn, const QString& Kuerzel);
    bool UebersetzungImKieferVorhanden(const QString& Kuerzel, int Zahn);
    // An earlier choice of a code in the tooth's jaw on a level: the first
    // record (in the order given) whose export code Passt, on a tooth of that
    // jaw. True when a translation row names its jumbo (the translation
    // cursor is left on it) and the record's group asks once per jaw.
    bool WahlImKieferVorhanden(int Ebene, const QString& Ordnung, int Zahn,
                               const std::function<bool(const QString& Export)>& Passt);
    // The interim and removable-denture rules of a run (figures before the
    // pass, and the pass itself).
    virtual void ProthetikRegelnAnwenden();
    void ModellgussBedarfErmitteln();
    int VersorgungsartErmitteln(int Zahn);
    void KlammernSetzen(int Zahn);
    bool HalteelementVorhanden(int Zahn);
    void KlammerGegenseiteSetzen();
    bool MetallbasisAbfragen(int Zahn);
    // True when the tooth holds no record on the level but those of the
    // groups 7 and 14; with Erneuerung also records of renewal codes.
    bool ZahnBefundFrei(int Ebene, int Zahn, bool Erneuerung);

    // ---- Picture slots and the video tab. Slot k (1 to 4) of level L holds
    // picture number L * 10 + k; the handlers take the slot their sender
    // belongs to.
    std::array<TPicture, 4> ImgBild;  // the slots' pictures
    TPicture imgVollbild;
    bool VollbildVorne = false;  // pnlVollbild in front of pnlBilder
    // The tags of the "Kamera" buttons: 1 continues a capture series.
    std::array<int, 4> KameraTag{};
    TDateiDialogDaten od, sd;
    void Bild1Laden() { BildLaden(1); }
    void Bild2Laden() { BildLaden(2); }
    void Bild3Laden() { BildLaden(3); }
    void Bild4Laden() { BildLaden(4); }
    // True when at least one picture file of the booking was found.
    bool BilderInDatenbankLaden();
    void BilderAusDatenbankEntfernen();
    void PhotoVerweiseLoeschen(int Buchung, int BildNr);
    void InitOpenDialog();
    void BtnBild1234TwainClick(int Slot);
    void BtnBild1234OpenClick(int Slot);
    void BtnBild1234SaveClick(int Slot);
    void BtnBild1234DeleteClick(int Slot);
    void BtnBild1234ZoomClick(int Slot);
    void ImgBild1234DblClick(int Slot);
    void imgVollbildClick();
    // The picture file of a number of the booking shown.
    QString BildDateiName(int BildNr) const;
    // Picture files already reported as unreadable.
    QSet<QString> UnlesbareBilder;
    // Video tab: the player (the form puts the real one here, tests a
    // double), the title picture, the timer and the position bar.
    std::unique_ptr<TVideoSpieler> MediaPlayer1;
    QImage TextImage;
    bool TextImageSichtbar = false;
    bool ZeitUhrAktiv = false;
    int ZeitUhrIntervall = 2000;
    int TrackBar1Position = 1, TrackBar1Min = 1, TrackBar1Max = 100;
    QSize VideoScreenGroesse{532, 436};
    void VidSpeedButton1Click(int Tag);
    void ZeitUhrTimer();
    void MediaPlayer1Notify();
    void MediaPlayer1Click(TMPBtnType Knopf);
    void VideoSeiteVerlassen();
    void VideoScreenResize(int Breite, int Hoehe);
    void TrackBar1Change(int Position);
    void VideoTitelZeichnen(const QString& Text);

    // ---- Calculation prints and the HKP form.
    virtual void PraxisKalkulationDrucken(int Kopien);
    virtual void LaborKalkulationDrucken(int Kopien);
    // Mehrkosten, Privat, Kasse, Alternativ: the heading of the document.
    virtual void LaborKalkulationArchivieren(const QString& Selektion, bool Mehrkosten, bool Privat, bool Kasse,
                                             bool Alternativ);
    double LaborSummeOhneMwst = 0;  // the VAT-free articles of the last laboratory fill
    // The pages of the document archive (documents/ArchivSeiten): the last
    // document's pages 1 to 9 removed; every page moved between folders,
    // false when a page stayed behind.
    void QuensilSeitenLoeschen();
    bool EmfDateienVerschieben(const QString& Quelle, const QString& Ziel);
    virtual bool RegelversorgungPruefen();
    virtual void ZahnkreuzPlanungEintragen();
    virtual void HKPDrucken();
    // ---- Print choice, plan comparison and the forms printed beside the HKP.
    virtual void PlanVergleichZeigen();
    virtual void AnkaufanfrageDrucken();
    virtual void EinverstaendnisDrucken();
    // The modal result of the last print or send choice.
    int DruckAuswahlErgebnis = 0;
    // The patient-information run after the choice (SenderSenden: started by
    // the send choice); nothing runs while none is set.
    std::function<void(bool SenderSenden)> PatientenInfoLauf;

    // The tables the destroy closes, in its order.
    std::vector<TDataSet*> SchliessReihenfolge();
    int AktuelleEbene() const;
    int GezeigteBuchung() const;

protected:
    // The host window, for the voucher and the parameter records.
    TfrmMain& Host() const;
    // The host's right check (which logs in first).
    virtual bool RechtPruefen(const QString& Recht, bool Melden);

private:
    void SetUpTables();
    void SetUpCalculatedFields();
    void ConnectEvents();
    void Register(TDataSet& DataSet);
    void DeclareTableFields(TTable& Table);
    void TabellenOeffnen();
    void LaborSchritt();
    void BehandlerZeileAnordnen();
    void KommandoGeaendert();
    void StarterOeffnen(TPlanSeite Seite);
    void ParameterOeffnen();
    void GewoehnlicheSeite(TPlanSeite Seite);
    void Speichern();
    bool GezeigteBuchungGespeichert();
    void VerloreneBuchungNeuLaden(int Buchung);
    void EbeneWechseln(int Ebene);
    bool SchliessenErlaubt();
    void VoucherSchreiben(int Gespeichert);
    int GespeichertenStandKopieren();
    TPlanStand GespeicherterStand;
    TPlanPuffer StandPuffer();
    QList<TStandFelder> GespeichertePraxiszeilen();
    void TermineSpeichern();
    void AufrufModiBeenden();
    void AusblendenBerechnen(TDataSet& DataSet);
    // Tooth cross steps.
    void ZahnkreuzFelderAnlegen();
    void ZahnkreuzEbeneWaehlen();
    void ZahnkreuzZeileLeeren();
    void ZahnkreuzPlanungenEintragen();
    void ZahnkreuzBefundeEintragen();
    void PraxisZeilenLaden(int Buchung);

    // Picture slots: the picture of a capture or import registered for slot k.
    void BildRegistrieren(int Slot, int N, const QString& Neu);
    int AlteBildNr(int Slot) const;
    bool BildNrBenutzt(int BildNr) const;
    // Redraw steps.
    void EinmalZeichnen();
    // A plan record as the redraw draws it, with its symbol's row; read once
    // per redraw, so that the passes neither walk the table again nor look
    // the symbol up for every record.
    struct TZeichenSymbol {
        bool Da = false;
        int Link = 0, DrawAs = 0, DefektSymbol = 0, Prio = 0;
        bool Primaerteil = false, Fram = false;
        QSet<int> MaskenZaehne;  // teeth with a mask row of the symbol's picture
    };
    struct TZeichenSatz {
        int Zahn = 0, Gruppe = 0, Defekt = 0;
        QVariant Jumbo;
        std::shared_ptr<const TZeichenSymbol> Symbol;
    };
    QList<TZeichenSatz> ZeichenSaetzeLesen();
    std::shared_ptr<TZeichenSymbol> ZeichenSymbol();  // of tblJumSym's current row
    void Durchgang(const QList<TZeichenSatz>& Saetze, int Art, bool Markiert, bool NurUnverdeckt);
    // Draws one record of the redraw with its symbol, and asks the step question.
    void PlanungZeichnen(const TZeichenSatz& Satz, bool Markiert);
    void KieferZeigen(bool Unterkiefer);
    bool Zeichnet = false;
    bool NochmalZeichnen = false;
    QList<int> Ersetzt;  // teeth whose picture a symbol replaced in this redraw
    // Placement steps.
    int SymbolWert(const char* Feld) const;
    int JumboWert(const char* Feld) const;
    void KieferPlatzieren(int Kiefer);
    void EinzelnPlatzieren(int Zahn);
    bool ZahnHatPlanung(int Ebene, int Zahn);
    bool SymbolAufEbene(int Ebene, int Zahn, int Symbol);
    bool GruppeAufEbene(int Ebene, int Zahn, int Gruppe);
    int KleinsteGruppe(int Ebene, int Zahn);
    void SymbolMitMaskeZeichnen(int Zahn, int Symbol, int Defekt);
    void ZahnNeuZeichnen(int Zahn);
    void PrivatZeilenAnbieten(int Jumbo);
    void SpannenEndeAnfuegen(int Zahn, int Anzahl);
    bool Lueckenschluss(int Zahn);
    void Aendern();

    std::vector<TDataSet*> AlleDataSets;
    std::unique_ptr<TZahnschemaPhoto> EigenesSchema;
    TZahnschemaPhoto* Chart = nullptr;
    bool FieldsDeclared = false;
    int PageControlTag = 0;
};

// A print or send run builds the tooth cross, which moves a findings level
// to level 1: whichever way the run ends, cancel or failure included, the
// screen returns to the level the user stood on.
class TZahnkreuzEbeneBewahren {
public:
    explicit TZahnkreuzEbeneBewahren(TPlanSitzung& Z)
        : Sitzung(Z), Ebene(Z.AktuelleEbene()), VorZahnkreuz(Z.PlanungNrVorZahnkreuz),
          Gehalten(Z.Anzeige.cbPlanungNrGehalten)
    {
        if (Gehalten < 0)
            Z.Anzeige.cbPlanungNrGehalten = Ebene;
    }
    ~TZahnkreuzEbeneBewahren();
    TZahnkreuzEbeneBewahren(const TZahnkreuzEbeneBewahren&) = delete;
    TZahnkreuzEbeneBewahren& operator=(const TZahnkreuzEbeneBewahren&) = delete;

private:
    TPlanSitzung& Sitzung;
    int Ebene;
    int VorZahnkreuz;
    int Gehalten;
};

// A print or a window that shows other levels of the plan and comes back.
// While it runs, the level shown keeps its values in its supplement record,
// and the levels it visits are loaded but never stored; at its end the level
// shown comes back with its values, and a record written only for the visit
// (a level only looked at keeps none) goes again. Nothing of it is a change.
class TEbenenBesuch {
public:
    explicit TEbenenBesuch(TPlanSitzung& Z);
    ~TEbenenBesuch();
    TEbenenBesuch(const TEbenenBesuch&) = delete;
    TEbenenBesuch& operator=(const TEbenenBesuch&) = delete;

private:
    TPlanSitzung& Sitzung;
    int Ebene;
    bool NurHierGeschrieben = false;
};

// The plan session while one exists, else nullptr.
extern TPlanSitzung* PlanSitzung;
// True while the plan screen is the active window.
extern bool ChartActive;

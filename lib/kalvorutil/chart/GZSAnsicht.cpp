/*
 * Composes a picture of a dental plan inside a scroll area: the base picture is copied into the
 * image, the symbols of the teeth are painted over it in priority order, and a face overlay may
 * follow. SetActive has to come before drawing, because it loads the pictures and opens tblSeiten,
 * where the symbols are looked up; on an inactive view AddSymbol returns without drawing.
 * ZeigePlanung opens its own cursors for the plan records. Basis is kept apart from the shown
 * image, so a new plan can start again from the bare view.
 */
#include "lib/kalvorutil/chart/GZSAnsicht.h"

#include "lib/jximports/controls/JXImage.h"
#include "lib/kalvorutil/chart/JXLeadTools.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/chart/ZipBlob.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TField.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/os/FileNames.h"

#include <QPainter>

#include <algorithm>

namespace {

const QString Planungstabelle = QStringLiteral("GZSPlanung.db");
const QString Symboltabelle = QStringLiteral("GZSJumSym.db");

// The tooth whose side-view pictures a tooth uses: the left half of each jaw
// borrows those of the right half.
int SeitenBildZahn(int Zahn)
{
    return BildZahnVon(Zahn);
}

// Returns a copy in which pixels of Farbe have alpha 0. The comparison forces the pixel's alpha to
// ff, so Farbe must be given with alpha ff too, or nothing matches.
QImage MitDurchsichtigerFarbe(const QImage& Bild, QRgb Farbe)
{
    // ARGB32 gives the picture an alpha channel and makes a scan line readable as QRgb values.
    QImage Ergebnis = Bild.convertToFormat(QImage::Format_ARGB32);
    for (int Y = 0; Y < Ergebnis.height(); ++Y) {
        auto* Zeile = reinterpret_cast<QRgb*>(Ergebnis.scanLine(Y));
        for (int X = 0; X < Ergebnis.width(); ++X)
            if ((Zeile[X] | 0xff000000) == Farbe)
                Zeile[X] = 0;
    }
    return Ergebnis;
}

// Closes a cursor when the call that opened it ends, also by an exception.
struct Schliesser {
    TTable& Table;
    ~Schliesser()
    {
        // An exception that left a destructor while another one is being handled would end the
        // program, so a failing Close is swallowed.
        try {
            Table.Close();
        } catch (...) {
        }
    }
};

}  // namespace

QString AnsichtCode(TAnsicht Ansicht)
{
    switch (Ansicht) {
    case gaFront:
        return QStringLiteral("F");
    case gaRechts:
    case gaLinks:
        return QStringLiteral("R");
    default:
        return QString();
    }
}

// Teeth later in the list are painted over earlier ones. The front view runs 18 down to 11, then
// 28 to 21, 38 to 31 and 48 to 41; the right view alternates the jaws as 11, 41, 12, 42 and so on
// up to 18, 48.
std::vector<int> ZahnReihenfolge(TAnsicht Ansicht)
{
    std::vector<int> Folge;
    switch (Ansicht) {
    case gaFront:
        for (int Quadrant : {1, 2, 3, 4})
            for (int Z = 8; Z >= 1; --Z)
                Folge.push_back(Quadrant * 10 + Z);
        break;
    case gaRechts:
        for (int Z = 1; Z <= 8; ++Z)
            Folge.insert(Folge.end(), {10 + Z, 40 + Z});
        break;
    case gaLinks:
        for (int Z = 1; Z <= 8; ++Z)
            Folge.insert(Folge.end(), {20 + Z, 30 + Z});
        break;
    default:
        break;
    }
    return Folge;
}

// The two cursors of one ZeigePlanung call: plan records and planning
// symbols. Each tooth and level costs one ranged read of the plan records.
struct TGZSAnsicht::Planungsleser {
    TTable Planung, JumSym;
    // Declared after the tables, so these are destroyed first and close cursors that still exist.
    // They also act when the constructor fails half way: if JumSym cannot be opened, Planung is
    // closed again.
    Schliesser PlanungZu{Planung}, JumSymZu{JumSym};

    explicit Planungsleser(TSession& Session) : Planung(&Session), JumSym(&Session)
    {
        Planung.SetDatabaseName(QStringLiteral("Daruze"));
        Planung.SetTableName(Planungstabelle);
        // The range in Eintraege gives values for the first three of these fields, so their order
        // here and there must agree.
        Planung.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr;Zahn;Planung;Jumbo"));
        JumSym.SetDatabaseName(QStringLiteral("VozevaRaved"));
        JumSym.SetTableName(Symboltabelle);
        JumSym.SetIndexFieldNames(QStringLiteral("Counter"));
        Planung.Open();
        JumSym.Open();
    }

    // The Planung values of the records (Buchung, PlanungNr, Zahn).
    std::vector<int> Eintraege(int Buchung, int PlanungNr, int Zahn)
    {
        std::vector<int> Werte;
        Planung.SetRange({Buchung, PlanungNr, Zahn}, {Buchung, PlanungNr, Zahn});
        for (Planung.First(); !Planung.Eof(); Planung.Next())
            Werte.push_back(Planung.FieldByName(QStringLiteral("Planung")).AsInteger());
        Planung.CancelRange();
        return Werte;
    }
};

// The session is held by reference and must outlive the view. Session is declared before tblSeiten
// in the class, so it is already bound when the table takes its address.
TGZSAnsicht::TGZSAnsicht(QWidget* Parent, TSession* S)
    : QScrollArea(Parent), Session(S ? *S : TSession::Default()), Bild(new TJXImage),
      tblSeiten(std::make_unique<TTable>(&Session))
{
    setWidgetResizable(false);
    // The scroll area takes ownership of the image here, which is why the destructor does not
    // delete Bild.
    setWidget(Bild);
    Bild->SetAutoSize(true);
    Bild->OnClick = [this](QObject*) { Click(); };
    Bild->OnDblClick = [this](QObject*) { DblClick(); };
    Bild->OnMouseUp = [this](QObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
        MouseUp(Button, Shift, X, Y);
    };
    resize(353, 361);
}

TGZSAnsicht::~TGZSAnsicht()
{
    try {
        tblSeiten->Close();
    } catch (...) {
    }
}

void TGZSAnsicht::SetzeAnsicht(TAnsicht Value)
{
    if (Value == FAnsicht)
        return;
    FAnsicht = Value;
    LadeAnsicht();
}

// A null result means that the view's pictures come from files in the data path. ZeigePlanung also
// uses it to tell whether the view has a face overlay.
const TBitmap* TGZSAnsicht::Kieferbild() const
{
    switch (FAnsicht) {
    case gaOK:
        return &OKBild;
    case gaUK:
        return &UKBild;
    case gaOKFrei:
        return &OKFreiBild;
    case gaUKFrei:
        return &UKFreiBild;
    default:
        return nullptr;
    }
}

void TGZSAnsicht::LadeBild(const QString& Pfad, const QString& Name, TBitmap& Ziel) const
{
    const QString Datei = JoinPath(Pfad, Name);
    QString Gefunden;
    // The loader of a missing file raises the file error naming it.
    Ziel.LoadFromFile(FindFileNoCase(Datei, Gefunden) ? Gefunden : Datei);
}

void TGZSAnsicht::LadeAnsicht()
{
    if (const TBitmap* Kiefer = Kieferbild()) {
        // A jaw view shows the picture its caller assigned; without one the
        // view has nothing to show.
        if (Kiefer->Empty())
            throw EZahnSchemaError(ZahnSchemaText::AnsichtNichtGesetzt());
        Basis = *Kiefer;
    } else {
        const QString Pfad = GetDataPath();
        const bool Seite = FAnsicht != gaFront;
        // Both files are loaded into locals and taken over together, so a failure on the second
        // leaves Basis and Gesicht as they were.
        TBitmap NeueBasis, NeuesGesicht;
        LadeBild(Pfad, Seite ? QStringLiteral("gzsSeite.bmp") : QStringLiteral("gzsFront.bmp"), NeueBasis);
        LadeBild(Pfad, Seite ? QStringLiteral("gzsSeiteFace.bmp") : QStringLiteral("gzsFrontFace.bmp"), NeuesGesicht);
        // One pair of side pictures serves both sides; the left view shows it as stored and the
        // right view mirrored.
        if (FAnsicht == gaRechts) {
            ReverseBitmap(NeueBasis);
            ReverseBitmap(NeuesGesicht);
        }
        Basis = NeueBasis;
        Gesicht = NeuesGesicht;
    }
    SetBitmap(Basis);
}

void TGZSAnsicht::Loaded()
{
    // Loading must be cleared first, or SetActive would just remember the request again.
    Loading = false;
    if (StreamedActive)
        SetActive(true);
}

bool TGZSAnsicht::GetActive() const
{
    return tblSeiten->Active();
}

void TGZSAnsicht::SetActive(bool Value)
{
    if (Loading) {
        StreamedActive = StreamedActive || Value;
        return;
    }
    if (!Value) {
        tblSeiten->Close();
        Bild->update();
        return;
    }
    if (DataBaseName.isEmpty() || TableName.isEmpty())
        throw EZahnSchemaError(ZahnSchemaText::DatenbankParameterFehlen());
    // The pictures are loaded and the table's existence is checked before the cursor is touched,
    // so a failure up to there leaves tblSeiten as it was.
    LadeAnsicht();
    if (!Session.OpenDatabase(DataBaseName).TableExists(TableName))
        throw EZahnSchemaError(ZahnSchemaText::NichtGefunden(JoinPath(GetDataPath(), TableName)));
    tblSeiten->Close();
    tblSeiten->SetDatabaseName(DataBaseName);
    tblSeiten->SetTableName(TableName);
    // AddSymbol passes its key values in this order. ZeichneZahn searches with the first two
    // fields alone.
    tblSeiten->SetIndexFieldNames(QStringLiteral("JumSym;Zahn;Ansicht"));
    tblSeiten->Open();
}

void TGZSAnsicht::InitAll()
{
    tblSeiten->SetFilter(QString());
    tblSeiten->SetFiltered(false);
}

// Gives direct access to the pixels of the shown picture. Code that paints through it has to be
// followed by BildGeaendert, so that the image learns of the change.
QImage& TGZSAnsicht::Leinwand()
{
    return Bild->Picture().Bitmap();
}

void TGZSAnsicht::BildGeaendert()
{
    Bild->Picture().Changed();
}

TBitmap TGZSAnsicht::GetBitmap() const
{
    return Bild->Picture().GetBitmap();
}

void TGZSAnsicht::SetBitmap(const TBitmap& Value)
{
    Bild->Picture().SetBitmap(Value);
}

// Finds the record for the symbol, the tooth whose pictures are borrowed and the view code,
// unpacks its picture and paints it at the top edge. An inactive table, a missing canvas or record
// and an empty picture each end the call quietly.
void TGZSAnsicht::AddSymbol(int Zahn, int LinkSymbol)
{
    const int BildZahn = SeitenBildZahn(Zahn);
    const QString Code = AnsichtCode(FAnsicht);
    if (!tblSeiten->Active() || Leinwand().isNull())
        return;
    // An empty view code is stored as an empty field.
    if (!tblSeiten->FindKey({LinkSymbol, BildZahn, Code.isEmpty() ? QVariant() : QVariant(Code)}))
        return;
    auto& Feld = static_cast<TBlobField&>(tblSeiten->FieldByName(QStringLiteral("Symbol")));
    if (Feld.IsNull() || Feld.Bytes().isEmpty())
        return;
    TBitmap Symbol;
    UnzipBlobToBitmap(Symbol, Feld, true);
    if (Symbol.Empty())
        return;
    const bool Links = IstGespiegelt(Zahn);
    const bool Rechts = !Links;
    int X = 0;
    // Symbols sit at the left edge except for mirrored teeth in the front view and unmirrored
    // teeth in the right view. On a canvas 350 wide, a symbol 120 wide then starts at X = 230.
    if ((FAnsicht == gaFront && Links) || (FAnsicht == gaRechts && Rechts))
        X = Leinwand().width() - Symbol.Width();
    if (Links)
        ReverseBitmap(Symbol);
    Symbol.Transparent = true;
    {
        // The enclosing block ends the painter before BildGeaendert reports the change.
        QPainter P(&Leinwand());
        P.drawImage(QPoint(X, 0), Symbol.ImageForDrawing());
    }
    BildGeaendert();
}

void TGZSAnsicht::ZeigePlanung(int Buchung, int PlanungNr)
{
    // The cursors are opened before anything is painted, so a table that cannot be opened leaves
    // the shown picture alone.
    Planungsleser Leser(Session);
    if (Leinwand().isNull())
        SetBitmap(Basis);
    // Painting the base again covers the symbols of an earlier call. The canvas is tested a second
    // time because Basis itself is empty until a view has been loaded.
    if (!Leinwand().isNull()) {
        QPainter P(&Leinwand());
        P.drawImage(QPoint(0, 0), Basis.Image());
    }
    for (int Zahn : ZahnReihenfolge(FAnsicht))
        ZeichneZahn(Leser, Buchung, PlanungNr, Zahn);
    // The face goes on last and lies over the symbols. Jaw views are left out, since Gesicht may
    // still hold the overlay of an earlier view.
    if (FaceMask && Kieferbild() == nullptr)
        ZeichneGesicht();
    BildGeaendert();
}

// Draws one tooth from two record lists: level 0 as the finding, if BefundAufPlan is set, and
// level PlanungNr as the plan. The plan comes second, so its symbols lie over those of the
// finding.
void TGZSAnsicht::ZeichneZahn(Planungsleser& Leser, int Buchung, int PlanungNr, int Zahn)
{
    const std::vector<int> Befund = BefundAufPlan ? Leser.Eintraege(Buchung, 0, Zahn) : std::vector<int>();
    const std::vector<int> Plan = Leser.Eintraege(Buchung, PlanungNr, Zahn);
    const auto Fehlt = [](const std::vector<int>& Werte) { return std::ranges::find(Werte, -2) != Werte.end(); };
    const auto NatuerlicherZahn = [&] {
        // An entry of -2 in the plan suppresses symbol -1, and so does one in the finding while
        // BefundAufPlan is set. With a finding of {-2} and a plan of {5}, neither pass draws it.
        if (!Fehlt(Plan) && !(BefundAufPlan && Fehlt(Befund)))
            AddSymbol(Zahn, -1);
    };
    const auto Sammle = [&](const std::vector<int>& Werte) {
        QStringList Schluessel;
        for (int Planung : Werte) {
            // An entry without a planning symbol, or without a side-view record for this tooth, is
            // skipped and the rest are still drawn.
            if (!Leser.JumSym.FindKey({Planung}))
                continue;
            const int LinkSymbol = Leser.JumSym.FieldByName(QStringLiteral("LinkSymbol")).AsInteger();
            // The view code is left out of this search, which serves to read the priority.
            // AddSymbol looks for the record of the shown view and draws nothing if there is none.
            if (!tblSeiten->Active() || !tblSeiten->FindKey({LinkSymbol, SeitenBildZahn(Zahn)}))
                continue;
            const int Prio = tblSeiten->FieldByName(QStringLiteral("Prio")).AsInteger();
            // Zero padding makes text order equal number order for values from 0 to 99999:
            // priority 3 with symbol 120 becomes "0000300120".
            Schluessel << QString::asprintf("%5.5d%5.5d", Prio, LinkSymbol);
        }
        return Schluessel;
    };

    bool Gezeichnet = false;
    if (BefundAufPlan && !Befund.empty()) {
        NatuerlicherZahn();
        ZeichneSchluessel(Zahn, Sammle(Befund));
        Gezeichnet = true;
    }
    if (!Plan.empty()) {
        NatuerlicherZahn();
        ZeichneSchluessel(Zahn, Sammle(Plan));
    } else if (!Gezeichnet) {
        // Reached when neither list has drawn the tooth; Gezeichnet keeps symbol -1 from covering
        // a finding that has no plan.
        AddSymbol(Zahn, -1);
    }
}

void TGZSAnsicht::ZeichneSchluessel(int Zahn, QStringList Schluessel)
{
    // The priority leads the key, so sorting the text orders by priority.
    Schluessel.sort();
    for (const QString& S : Schluessel) {
        bool Ok = false;
        // Skips the five priority digits and takes the rest, so "0000300120" yields 120. Higher
        // priorities are painted later and end up on top; equal ones follow the symbol number.
        const int LinkSymbol = S.mid(5, 11).toInt(&Ok);
        if (Ok)
            AddSymbol(Zahn, LinkSymbol);
    }
}

void TGZSAnsicht::ZeichneGesicht()
{
    if (Gesicht.Empty() || Leinwand().isNull())
        return;
    QPainter P(&Leinwand());
    // Where the overlay has the colour FaceTransparent, the teeth and symbols below stay visible.
    P.drawImage(QPoint(0, 0), MitDurchsichtigerFarbe(Gesicht.Image(), FaceTransparent));
}

QString TGZSAnsicht::GetDataPath() const
{
    return ChartDatenPfad(Session, DataBaseName, true);
}

QString TGZSAnsicht::GetAlias(const QString& Alias) const
{
    return ChartAliasPfad(Session, Alias, true);
}

void TGZSAnsicht::Click()
{
    if (OnClick)
        OnClick(this);
}

void TGZSAnsicht::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TGZSAnsicht::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TGZSAnsicht::Resize()
{
    if (OnResize)
        OnResize(this);
}

void TGZSAnsicht::resizeEvent(QResizeEvent* Event)
{
    // The scroll area adjusts itself first, so an OnResize handler sees the new layout.
    QScrollArea::resizeEvent(Event);
    Resize();
}

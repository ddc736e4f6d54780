/*
 * Checks how pictures of teeth are mirrored, stored, shown and edited, from plain rules up to the
 * catalogue window and the chart graphics editor. The fixture opens the real window on
 * demonstration data; tests act through page handlers or mouse and key events, then compare what
 * an image shows with what a freshly opened table holds. File dialogs and the external picture
 * program are replaced by hooks, a child process plays a second station, and Python reads stored
 * files independently. Two rules recur: one side of each jaw is stored and the other shown
 * mirrored, and a symbol may borrow another symbol's pictures.
 */
#include "catalogue/KatalogRahmen.h"
#include "catalogue/SymbolBilder.h"
#include "catalogue/SymbolSeiten.h"
#include "catalogue/TfrmGzsGrafik.h"
#include "catalogue/TfrmSymbole.h"

#include "core/TGzsDB.h"
#include "lib/jximports/controls/JXImage.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/kalvorutil/chart/GzsLayout.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/chart/ZipBlob.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "lib/kalvorutil/data/_DBNavigator.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TField.h"
#include "platform/engine/TTable.h"
#include "platform/os/FileNames.h"
#include "platform/os/Process.h"
#include "tests/programsupport/PlanFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MsgScript.h"
#include "tests/support/Python.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

// Another station writing the top-view pictures: holds a write transaction
// on GZSSYMBOLE.DB until the parent closes its input.
QUORBEL_CHILD_ENTRY(GrafikSchreibtAnders)
{
    // The child process has a session and a database object of its own; the first argument is the
    // data folder it shares with the parent.
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(QStringLiteral("Daruze"));
    Db.SetDirectory(Args.value(0));
    Db.Open();
    TTable T(&Session);
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("GZSSYMBOLE.DB"));
    T.Open();
    Db.StartTransaction();
    T.Append();
    T.FieldByName(QStringLiteral("JumSym")).SetAsInteger(9999);
    T.FieldByName(QStringLiteral("Zahn")).SetAsInteger(11);
    T.Post();
    // Said only after the row is posted, so a parent that has read this line knows that the write
    // is under way.
    ChildSay(QStringLiteral("haelt"));
    ChildHear();
    // Rolled back, so the row for symbol 9999 does not stay in the table the parent goes on to
    // check.
    Db.Rollback();
    return 0;
}

namespace {

const QString Counter = QStringLiteral("Counter");
// The demonstration crown "K": its top-view pictures are picture 101's.
constexpr int Krone = 10, KronenBild = 101;

// An asymmetric picture: a red bar on the left, a blue dot near the top
// right, white (the see-through colour) elsewhere.
QImage Muster(int W = 24, int H = 16, QColor Balken = Qt::red)
{
    // At 24 by 16 the bar covers columns 1 to 5 and the dot sits at (21, 1). Mirrored, they move
    // to columns 18 to 22 and to (2, 1), so a forgotten or doubled mirroring fails the comparison.
    // The outermost pixels stay white.
    QImage I(W, H, QImage::Format_RGB888);
    I.fill(Qt::white);
    for (int Y = 2; Y < H - 2; ++Y)
        for (int X = 1; X < 6; ++X)
            I.setPixelColor(X, Y, Balken);
    I.setPixelColor(W - 3, 1, Qt::blue);
    return I;
}

// QImage compares by pixels within one format; bringing both sides to RGB32 keeps differences of
// format and alpha out of the comparison. The overloads below do the same for a bitmap and for the
// picture an image control shows.
QImage Rgb(const QImage& I)
{
    return I.convertToFormat(QImage::Format_RGB32);
}

QImage Rgb(const TBitmap& B)
{
    return Rgb(B.Image());
}

QImage Rgb(TJXImage* I)
{
    return Rgb(I->Picture().Image());
}

// A file dialog that answers from a queue and notes what it was asked.
struct DialogSkript {
    // Answers are used up from the front; once none is left, the dialog behaves as if cancelled.
    QStringList Antworten;
    QStringList Titel, Vorschlaege;
    QList<bool> MussExistieren;
    DialogSkript()
    {
        // The hook is static and points at this object, so a script must stay in place while it is
        // used, and a second one would take over the first one's calls.
        TBildDialog::TestAntwort = [this](const TBildDialog& D) {
            Titel << D.Title;
            Vorschlaege << D.FileName;
            MussExistieren << D.DateiMussExistieren;
            return Antworten.isEmpty() ? QString() : Antworten.takeFirst();
        };
    }
    // Clears the hook whichever script set it, so scripts must not overlap.
    ~DialogSkript() { TBildDialog::TestAntwort = nullptr; }
};

// Notes what would be opened and reports a start, without running a program.
struct AufzeichnenderOeffner : TShellOpener {
    QStringList Geoeffnet;
    TProcessResult Open(const QString& Ziel) override
    {
        Geoeffnet << Ziel;
        TProcessResult R;
        R.Status = TProcessStatus::Started;
        return R;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// The rules without a window

TEST(SymbolBildRegeln, StorageToothMirrorAndNames)
{
    struct Fall {
        int Zahn, Speicher;
        bool Spiegel;
    };
    // Teeth of the quadrants 1 and 4 are stored as they are; 2 and 3 use the opposite tooth,
    // mirrored. Thus 21 is kept under 11 and 38 under 48.
    for (const Fall& F : {Fall{11, 11, false}, Fall{18, 18, false}, Fall{21, 11, true}, Fall{28, 18, true},
                          Fall{31, 41, true}, Fall{38, 48, true}, Fall{41, 41, false}, Fall{48, 48, false}}) {
        SCOPED_TRACE(F.Zahn);
        EXPECT_EQ(SpeicherZahn(F.Zahn), F.Speicher);
        EXPECT_EQ(SpiegelZahn(F.Zahn), F.Spiegel);
    }
    EXPECT_EQ(ZahnAusBildName(QStringLiteral("imgZahn23")), 23);
    EXPECT_EQ(ZahnAusBildName(QStringLiteral("imgDef37")), 37);
    // A name that does not end in a tooth number gives 0.
    EXPECT_EQ(ZahnAusBildName(QStringLiteral("imgKiefer")), 0);
    EXPECT_EQ(ZahnAusBildName(QStringLiteral("imgDefSeite")), 0);
    // The suggested file name carries the storage tooth, not the clicked one: 23 becomes 13 and 35
    // becomes 45.
    EXPECT_EQ(SymbolDateiVorschlag(QStringLiteral("K"), 23), QStringLiteral("K13.bmp"));
    EXPECT_EQ(SymbolDateiVorschlag(QStringLiteral("K"), 35), QStringLiteral("K45.bmp"));
    EXPECT_EQ(DefektDateiVorschlag(32), QStringLiteral("Def42.bmp"));
}

TEST(SymbolBildRegeln, EditorToothRulesAndLayoutLabels)
{
    // The chart stands at its top for the whole upper jaw, at its bottom for the lower.
    for (int Zahn : {11, 18, 21, 28})
        EXPECT_TRUE(ChartOben(Zahn)) << Zahn;
    for (int Zahn : {31, 35, 38, 41, 48})
        EXPECT_FALSE(ChartOben(Zahn)) << Zahn;
    // One button serves a tooth and its opposite in the upper jaw, so 14 and 24 share button 14.
    // Lower teeth have none and give 0.
    EXPECT_EQ(ZahnKnopf(14), 14);
    EXPECT_EQ(ZahnKnopf(24), 14);
    EXPECT_EQ(ZahnKnopf(34), 0);
    EXPECT_EQ(ZahnKnopf(44), 0);
    // The neighbour is the same tooth across the middle of the jaw, so the rule undoes itself: 12
    // gives 22 and 22 gives 12.
    for (auto [Zahn, Spiegel] : {std::pair{12, 22}, {32, 42}, {22, 12}, {42, 32}})
        EXPECT_EQ(SpiegelNachbar(Zahn), Spiegel) << Zahn;
    // A whole jaw is named after one tooth: 11 for all upper teeth, 41 for all lower ones.
    for (auto [Zahn, Start] : {std::pair{11, 11}, {17, 11}, {26, 11}, {33, 41}, {45, 41}})
        EXPECT_EQ(KieferStartZahn(Zahn), Start) << Zahn;
    const TLayoutWerte R{10, 20, 40, 70};
    EXPECT_EQ(LayoutText(1, 14, R), QStringLiteral("MG-Rect.:10:20:40:70"));
    // A quadrant is labelled with left and top only; the 3 in "Q3" is the first digit of tooth 34.
    // The kinds 1 and 3 print all four values.
    EXPECT_EQ(LayoutText(5, 34, R), QStringLiteral("Q3-Offsets:10:20"));
    EXPECT_EQ(LayoutText(3, 14, R), QStringLiteral("Zahn-Rect.:10:20:40:70"));
}

TEST(SymbolBildRegeln, AShiftFillsTheFreedStripWithTheSeeThroughColour)
{
    const TBitmap Quelle(Muster(), pf24bit);
    const TBitmap Links = Verschoben(Quelle, 24, 16, -3, 0, Durchsichtfarbe(Quelle));
    for (int Y = 0; Y < 16; ++Y)
        for (int X = 0; X < 24; ++X) {
            // A shift of -3 moves the picture left: column 0 shows source column 3 and column 20
            // shows 23. The columns 21 to 23 have no source left and take the see-through colour.
            const QRgb Erwartet = X < 21 ? Quelle.Image().pixel(X + 3, Y) : qRgb(255, 255, 255);
            // The alpha bits are set on both sides, so only the colour is compared.
            ASSERT_EQ(Links.Image().pixel(X, Y) | 0xff000000, Erwartet | 0xff000000) << X << "," << Y;
        }
    // An underlay shows through the see-through parts only.
    TBitmap Grund(QImage(24, 16, QImage::Format_RGB888), pf24bit);
    Grund.SetImage([] {
        QImage I(24, 16, QImage::Format_RGB888);
        I.fill(Qt::green);
        I.setPixelColor(0, 15, Qt::white);  // its own see-through corner
        return I;
    }(), pf24bit);
    // The layers are listed from the bottom up: the green ground first, the pattern over it.
    const TBitmap Zusammen = Zusammengesetzt(24, 16, Durchsichtfarbe(Quelle), {{&Grund, {}}, {&Quelle, {}}});
    // Three cases: the red bar covers the ground, a white pixel of the pattern lets the green
    // through, and the corner that is see-through in both layers stays white.
    EXPECT_EQ(QColor(Zusammen.Image().pixel(3, 5)), QColor(Qt::red));
    EXPECT_EQ(QColor(Zusammen.Image().pixel(12, 8)), QColor(Qt::green));
    EXPECT_EQ(QColor(Zusammen.Image().pixel(0, 15)), QColor(Qt::white));
}

// ---------------------------------------------------------------------------
// The pages on the demonstration data

class SymbolBildTest : public PlanSessionTest {
protected:
    void SetUp() override
    {
        PlanSessionTest::SetUp();
        OpenPlanHost();
        // No pause before the question about a changed file, so the tests need not wait for it.
        // The value is static and is put back in TearDown.
        TfrmGzsGrafik::BearbeitenPauseMs = 0;
    }
    void TearDown() override
    {
        // The window goes before the base class ends the session its tables work in.
        Form.reset();
        // The opener belongs to a test, so the global pointer to it is withdrawn here.
        SetShellOpenerForTests(nullptr);
        TfrmGzsGrafik::BearbeitenPauseMs = 1000;
        PlanSessionTest::TearDown();
    }
    // The symbol is located before the page is shown, so the page loads the pictures of that
    // symbol. EXPECT is used because googletest's ASSERT cannot return from a function with a
    // result. A further call replaces the window and makes earlier references to it invalid.
    TfrmSymbole& Editor(int Symbol = Krone)
    {
        Form = std::make_unique<TfrmSymbole>();
        EXPECT_TRUE(Form->S->tblJumSym.Locate(Counter, Symbol, 0));
        EXPECT_TRUE(Form->SeiteZeigen(ksSymbole));
        return *Form;
    }
    // Needs a preceding Editor() call, since Form is empty until then.
    TSymbolSeite& Seite() { return *Form->Symbole; }
    // The navigator's "Änderungen speichern (F4)": pictures loaded on the
    // page are stored with the symbol.
    void Speichern() { Form->Navi->BtnClick(nbPost); }
    // Writes a 24-bit bitmap into the data folder and returns its path. An existing file of that
    // name is replaced, which the tests also use to play the external program's change.
    QString Datei(const QString& Name, const QImage& Bild)
    {
        const QString Pfad = QDir(DataDir()).filePath(Name);
        TBitmap(Bild, pf24bit).SaveToFile(Pfad);
        return Pfad;
    }
    // Reads through a table opened for this call, so it sees what was stored and not what the page
    // still holds. A missing picture counts as a failure.
    static TBitmap Gespeichert(const QString& Tabelle, const QVariantList& Key)
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(Tabelle);
        T.Open();
        TBitmap B;
        EXPECT_TRUE(BildLesen(T, Key, B)) << Tabelle.toStdString();
        return B;
    }
    // Counts the rows that match a filter, mostly to show that no row was written under a wrong
    // key.
    static int Zeilen(const QString& Tabelle, const QString& Filter)
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(Tabelle);
        T.Open();
        T.SetFilter(Filter);
        T.SetFiltered(true);
        return T.RecordCount();
    }
    // The chart graphics editor on the editor's current symbol and tooth, shown.
    std::unique_ptr<TfrmGzsGrafik> Grafik(int Zahn, bool Defekt = false)
    {
        (Defekt ? Form->AktDefektZahn : Form->AktZahn) = Zahn;
        // The editor takes its tooth from the catalogue window, so the tooth is set there before
        // the editor is built and prepared.
        auto G = std::make_unique<TfrmGzsGrafik>(*Form, Defekt);
        G->Vorbereiten();
        G->show();
        // Lets pending layout and scroll events run before a test reads positions.
        QApplication::processEvents();
        return G;
    }

    // The graphics editor holds on to this window, so tests that drop both release the editor
    // first.
    std::unique_ptr<TfrmSymbole> Form;
};

TEST_F(SymbolBildTest, APictureLoadedOnTooth23IsStoredMirroredUnder13)
{
    TfrmSymbole& E = Editor();
    DialogSkript D;
    const QImage Quelle = Muster();
    D.Antworten << Datei(QStringLiteral("quelle.bmp"), Quelle);
    // The double-click handler asks for a file and shows the picture; it is the following save
    // that writes it to the table.
    Seite().imgZahn11DblClick(Seite().imgZahn[23]);
    Speichern();
    EXPECT_EQ(D.Titel, QStringList({"Symbol Zahn[23]"}));
    EXPECT_EQ(D.Vorschlaege, QStringList({"K13.bmp"}));
    EXPECT_EQ(E.AktZahn, 23);
    // The key is picture 101 and tooth 13: the crown borrows its pictures, and 23 is kept under
    // its opposite tooth. What was loaded for 23 is therefore stored mirrored.
    EXPECT_EQ(Rgb(Gespeichert(QStringLiteral("GZSSYMBOLE.DB"), {KronenBild, 13})), Rgb(Quelle.mirrored(true, false)));
    // Tooth 23 shows the picture as loaded, and 13, which uses the same row, shows it mirrored.
    EXPECT_EQ(Rgb(Seite().imgZahn[23]), Rgb(Quelle));
    EXPECT_EQ(Rgb(Seite().imgZahn[13]), Rgb(Quelle.mirrored(true, false)));
    // The reload shows the same, and 23 never gets a row of its own.
    Seite().DraufsichtLaden();
    EXPECT_EQ(Rgb(Seite().imgZahn[23]), Rgb(Quelle));
    EXPECT_EQ(Rgb(Seite().imgZahn[13]), Rgb(Quelle.mirrored(true, false)));
    EXPECT_EQ(Zeilen(QStringLiteral("GZSSYMBOLE.DB"), QStringLiteral("Zahn = 23")), 0);

    // The outside oracle: the blob is a zlib stream of a BMP whose pixels
    // are the source file's, mirrored.
    const QByteArray Ausgabe = RunPython(QStringLiteral(R"PY(
import sqlite3, struct, sys, zlib
def bmp(data):
    assert data[:2] == b'BM'
    off, = struct.unpack_from('<I', data, 10)
    w, h, planes, bits = struct.unpack_from('<iiHH', data, 18)
    assert bits == 24, bits
    stride = (w * 3 + 3) & ~3
    rows = []
    for y in range(abs(h)):
        r = h - 1 - y if h > 0 else y
        line = data[off + r * stride: off + r * stride + w * 3]
        rows.append([tuple(line[x*3:x*3+3]) for x in range(w)])
    return rows
con = sqlite3.connect(sys.argv[1])
cur = con.execute('select * from data')
names = [d[0] for d in cur.description]
blob = None
for row in cur:
    rec = dict(zip(names, row))
    if rec['JumSym'] == 101 and rec['Zahn'] == 13:
        blob = rec['Symbol']
stored = bmp(zlib.decompress(blob))
source = bmp(open(sys.argv[2], 'rb').read())
print('gleich' if stored == [list(reversed(r)) for r in source] else 'verschieden')
)PY"),
                                         {QDir(DataDir()).filePath(QStringLiteral("GZSSYMBOLE.DB")),
                                          QDir(DataDir()).filePath(QStringLiteral("quelle.bmp"))});
    EXPECT_EQ(Ausgabe.trimmed(), QByteArray("gleich"));

    // A later load on 13 replaces it.
    const QImage Neu = Muster(24, 16, Qt::darkGreen);
    D.Antworten << Datei(QStringLiteral("neu.bmp"), Neu);
    Seite().imgZahn11DblClick(Seite().imgZahn[13]);
    Speichern();
    EXPECT_EQ(Rgb(Gespeichert(QStringLiteral("GZSSYMBOLE.DB"), {KronenBild, 13})), Rgb(Neu));
    // The roles are reversed now: the picture loaded on 13 is stored unchanged, and 23 shows the
    // mirrored one.
    EXPECT_EQ(Rgb(Seite().imgZahn[23]), Rgb(Neu.mirrored(true, false)));
}

TEST_F(SymbolBildTest, AReferencingSymbolWritesTheReferencedSymbolsPictures)
{
    Editor();
    DialogSkript D;
    D.Antworten << QString();  // cancelled: nothing changes
    // The picture of picture 101 is read beforehand, to show that a cancelled file choice leaves
    // it alone.
    const TBitmap Vorher = Gespeichert(QStringLiteral("GZSSYMBOLE.DB"), {KronenBild, 45});
    Seite().imgZahn11DblClick(Seite().imgZahn[45]);
    EXPECT_EQ(Rgb(Gespeichert(QStringLiteral("GZSSYMBOLE.DB"), {KronenBild, 45})), Rgb(Vorher));

    // The crown shows picture 101's teeth and writes into them.
    EXPECT_EQ(Rgb(Seite().imgZahn[45]), Rgb(Vorher));
    EXPECT_EQ(Rgb(Seite().imgZahn[35]), Rgb(Gespiegelt(Vorher)));
    D.Antworten << Datei(QStringLiteral("q.bmp"), Muster());
    Seite().imgZahn11DblClick(Seite().imgZahn[45]);
    Speichern();
    EXPECT_EQ(Rgb(Gespeichert(QStringLiteral("GZSSYMBOLE.DB"), {KronenBild, 45})), Rgb(Muster()));
    // No row appears under the crown's own counter 10; the picture went to the symbol it refers
    // to.
    EXPECT_EQ(Zeilen(QStringLiteral("GZSSYMBOLE.DB"), QStringLiteral("JumSym = 10")), 0);
    EXPECT_EQ(Rgb(Seite().imgZahn[35]), Rgb(Muster().mirrored(true, false)));
}

TEST_F(SymbolBildTest, CancellingTheSidePictureLeavesNoRowOrAsksBeforeDeleting)
{
    TfrmSymbole& E = Editor();
    DialogSkript D;
    // A side-view key without pictures.
    const int Link = 9999;
    // The symbol is pointed at a side-view key that has no pictures, so the first cancelled choice
    // has nothing to delete and must ask nothing.
    E.S->tblJumSym.Edit();
    E.S->tblJumSym.FieldByName(QStringLiteral("LinkSymbol")).SetAsInteger(Link);
    E.S->tblJumSym.Post();
    // The filter names tooth 13, although 23 is the current tooth, because side pictures follow
    // the same storage rule.
    const QString Filter = QStringLiteral("JumSym = %1 and Zahn = 13").arg(Link);
    const int Vorher = Zeilen(QStringLiteral("GZSSEISYM.DB"), Filter);
    E.AktZahn = 23;
    D.Antworten << QString();
    Seite().imgSeiteDblClick();
    EXPECT_EQ(D.Titel.last(), QStringLiteral("Seitensymbol Zahn[23]"));
    // The dialog's title was changed for this question and must be back at its general text
    // afterwards.
    EXPECT_EQ(Seite().od.Title, QStringLiteral("Symbol"));
    EXPECT_EQ(Zeilen(QStringLiteral("GZSSEISYM.DB"), Filter), Vorher);
    ExpectNothingAsked();

    // A front picture on 23 is stored mirrored under 13.
    D.Antworten << Datei(QStringLiteral("seite.bmp"), Muster());
    // There is no separate save here: unlike the top-view pictures, a side picture is in the table
    // as soon as the handler returns.
    Seite().imgSeiteDblClick();
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("GZSSEISYM.DB"));
    // The key below is given in this order: side-view key, storage tooth, view "F" for the front.
    T.SetIndexFieldNames(QStringLiteral("JumSym;Zahn;Ansicht"));
    T.Open();
    TBitmap B;
    ASSERT_TRUE(BildLesen(T, {Link, 13, QStringLiteral("F")}, B));
    EXPECT_EQ(Rgb(B), Rgb(Muster().mirrored(true, false)));
    Seite().ZeigeSeitensymbol();
    // Mirrored once for storing and once for showing, so tooth 23 gets back the picture that was
    // loaded.
    EXPECT_EQ(Rgb(Seite().imgSeite), Rgb(Muster()));

    // "No" comes first, because it leaves the picture in place for the "Yes" case to delete.
    for (const char* Antwort : {"No", "Yes"}) {
        SCOPED_TRACE(Antwort);
        D.Antworten << QString();
        // The answer is prepared before the click, since the question comes up inside the handler.
        ExpectQuestion(QLatin1String(Antwort), QStringLiteral("wirklich gelöscht werden"));
        Seite().imgSeiteDblClick();
        ExpectBeep(TBeepKind::Warning);
        EXPECT_EQ(MsgTexts().last(),
                  QStringLiteral("Sollen die Frontansicht-Symbole für den Zahn: 23\rwirklich gelöscht werden ?"));
        const bool Da = BildLesen(T, {Link, 13, QStringLiteral("F")}, B);
        EXPECT_EQ(Da, QLatin1String(Antwort) == QLatin1String("No"));
    }
}

TEST_F(SymbolBildTest, AJawSymbolStoresUnderItsOwnCounterAndShowsTheReferencedPicture)
{
    // "MBOK": drawn as a jaw, its top view borrowed from picture 601.
    constexpr int Kiefer = 111, KieferBild = 601;
    TfrmSymbole& E = Editor(Kiefer);
    // isVisibleTo is asked because the window itself is not shown; it tells whether the image
    // would appear if it were.
    EXPECT_TRUE(Seite().imgKiefer->isVisibleTo(&E));
    EXPECT_FALSE(Seite().imgZahn[11]->isVisibleTo(&E));
    const TBitmap Fremd = Gespeichert(QStringLiteral("GZSSYMBOLE.DB"), {KieferBild, 11});
    EXPECT_EQ(Rgb(Seite().imgKiefer), Rgb(Fremd));
    DialogSkript D;
    D.Antworten << Datei(QStringLiteral("kiefer.bmp"), Muster(60, 40));
    Seite().imgKieferDblClick();
    Speichern();
    // The loaded jaw is stored under the symbol's own counter 111, tooth 11. The borrowed picture
    // 601 stays as it was.
    EXPECT_EQ(Rgb(Gespeichert(QStringLiteral("GZSSYMBOLE.DB"), {Kiefer, 11})), Rgb(Muster(60, 40)));
    EXPECT_EQ(Rgb(Gespeichert(QStringLiteral("GZSSYMBOLE.DB"), {KieferBild, 11})), Rgb(Fremd));
    Seite().DraufsichtLaden();
    // After the reload the page follows the reference again and shows picture 601, not the one
    // just stored.
    EXPECT_EQ(Rgb(Seite().imgKiefer), Rgb(Fremd));
}

TEST_F(SymbolBildTest, NoOrCancelToTheReferenceQuestionKeepsTheOwnCounter)
{
    TfrmSymbole& E = Editor();
    TTable& J = E.S->tblJumSym;
    J.Edit();
    // The crown is made to refer to itself, which makes it a symbol whose own pictures would be
    // given up. The export flag is cleared so that setting it can be noticed.
    J.FieldByName(QStringLiteral("LinkDraufsicht")).SetAsInteger(Krone);
    J.FieldByName(QStringLiteral("ExportFlag")).SetAsBoolean(false);
    J.Post();
    // Each round ends with Cancel on the record, so all three answers start from the same stored
    // reference.
    for (const char* Antwort : {"No", "Cancel", "Yes"}) {
        SCOPED_TRACE(Antwort);
        Seite().luDraufsichtDropDown();
        // Only self-referencing symbols are offered: the crown now, not the bridge member.
        QList<int> Angeboten;
        for (const auto& [Text, Wert] : Seite().luDraufsicht->Werte())
            Angeboten << Wert.toInt();
        EXPECT_TRUE(Angeboten.contains(Krone));
        EXPECT_FALSE(Angeboten.contains(20));
        // The value is set by code in place of a pick from the list; closing the list then has to
        // ask about it.
        J.Edit();
        J.FieldByName(QStringLiteral("LinkDraufsicht")).SetAsInteger(KronenBild);
        ExpectQuestion(QLatin1String(Antwort), QStringLiteral("Referenzjumbos"));
        Seite().luDraufsichtCloseUp();
        const bool Ja = QLatin1String(Antwort) == QLatin1String("Yes");
        // "No" and "Cancel" both lead back to the symbol's own counter 10. With "Yes" the
        // reference 101 stays and the export flag is set.
        EXPECT_EQ(J.FieldByName(QStringLiteral("LinkDraufsicht")).AsInteger(), Ja ? KronenBild : Krone);
        EXPECT_EQ(J.FieldByName(QStringLiteral("ExportFlag")).AsBoolean(), Ja);
        // The open list was narrowed to self-referencing symbols; once closed it holds its full
        // set of values again.
        EXPECT_GT(Seite().luDraufsicht->Werte().size(), 10u);
        J.Cancel();
    }
    EXPECT_EQ(MsgTexts().first(), QStringLiteral("Wollen Sie wirklich die Grafiken dieses Referenzjumbos ändern?"));

    // "&Zurücksetzen" is offered only for a reference to another symbol.
    Seite().puDraufsichtPopup();
    // The crown refers to itself at this point, so there is nothing to reset.
    EXPECT_FALSE(Seite().miDraufsichtZurueck->isEnabled());
    J.Edit();
    J.FieldByName(QStringLiteral("LinkDraufsicht")).SetAsInteger(KronenBild);
    J.Post();
    Seite().puDraufsichtPopup();
    EXPECT_TRUE(Seite().miDraufsichtZurueck->isEnabled());
    Seite().miDraufsichtZurueckClick();
    // The reset only changes the record being edited; saving or dropping it is left to the user,
    // here to Cancel.
    EXPECT_EQ(J.State(), dsEdit);
    EXPECT_EQ(J.FieldByName(QStringLiteral("LinkDraufsicht")).AsInteger(), Krone);
    J.Cancel();
}

// The top-view list opened and closed on the crown is no choice for the
// next symbol: hiding the page later (another tab) asks nothing and leaves
// that symbol's record alone.
TEST_F(SymbolBildTest, AReferenceListClosedOnOneSymbolChangesNoOtherWhenThePageIsHidden)
{
    TfrmSymbole& E = Editor();
    E.show();
    QApplication::processEvents();
    TTable& J = E.S->tblJumSym;
    TVerweisCombo& Liste = *Seite().luDraufsicht;
    // Opened and closed with real events, because the list's opening and closing are what is
    // tested, not its handlers alone.
    QTest::mouseClick(&Liste, Qt::LeftButton);
    ASSERT_TRUE(Liste.view()->isVisible());
    QTest::keyClick(Liste.view(), Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_FALSE(Liste.view()->isVisible());
    // Messages are counted from here, so that only those caused by hiding the page matter.
    const int Vorher = int(MsgTexts().size());
    // The next symbol, without a chart picture of its own and with its top
    // view borrowed from the bridge member: it would take the member's.
    J.Next();
    // The bridge member, 20, must not be the next symbol itself, since borrowing from 20 would
    // then be a reference to itself.
    ASSERT_NE(J.FieldByName(QStringLiteral("Counter")).AsInteger(), 20);
    J.Edit();
    J.FieldByName(QStringLiteral("SymPlan")).Clear();
    J.FieldByName(QStringLiteral("LinkDraufsicht")).SetAsInteger(20);
    J.Post();
    ASSERT_TRUE(E.SeiteZeigen(ksGruppen));
    // Two rounds of events, so that work queued by the first round is done before the checks.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(MsgTexts().size(), Vorher) << MsgTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(J.State(), dsBrowse);
    EXPECT_TRUE(J.FieldByName(QStringLiteral("SymPlan")).IsNull());
}

TEST_F(SymbolBildTest, OnlyOriginalGraphicsOpenTheChartEditor)
{
    Editor();
    bool Geoeffnet = false;
    // Takes the place of showing the editor; the flag tells whether it would have been opened.
    Seite().EditorSkript = [&](QWidget&) {
        Geoeffnet = true;
        return 0;
    };
    // The crown refers to picture 101, so its graphics are not its own: Shift, Ctrl and the left
    // button bring a warning and no editor.
    Seite().imgZahn11MouseUp(Seite().imgZahn[14], mbLeft, TShiftState(ssShift) | ssCtrl);
    EXPECT_FALSE(Geoeffnet);
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(MsgTexts(), QStringList({"Es können nur Original-Grafiken (ohne Verweis) bearbeitet werden !"}));
}

// The tooth's caption above the side picture opens the side picture's file
// dialog on a double click, as the picture itself does.
TEST_F(SymbolBildTest, ADoubleClickOnTheToothCaptionOpensTheSidePicture)
{
    TfrmSymbole& E = Editor();
    E.show();
    QApplication::processEvents();
    DialogSkript D;
    D.Antworten << QString();
    E.AktZahn = 14;
    // Brings the caption and the side picture to tooth 14 before the caption is clicked.
    Seite().ZeigeSeitensymbol();
    // The file choice left empty offers to delete the tooth's pictures: keep them.
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("wirklich gelöscht"));
    QTest::mouseDClick(Seite().stAktZahn, Qt::LeftButton);
    // The title names the current tooth, which shows that the caption took the same road as the
    // picture.
    EXPECT_EQ(D.Titel, QStringList({"Seitensymbol Zahn[14]"}));
    E.hide();
}

// Without a stored defect group a defect picture has no group to belong to:
// the user is told, no file is asked for, nothing lands under group 0.
TEST_F(SymbolBildTest, ADefectPictureWithoutAGroupIsRefusedWithANote)
{
    TfrmSymbole& E = Editor();
    TTable& G = E.S->tblDefGru;
    // All groups are deleted, the first one each time, until the table is empty and no group can
    // be current.
    while (!G.IsEmpty()) {
        G.First();
        G.Delete();
    }
    ASSERT_TRUE(E.SeiteZeigen(ksDefektSymbole));
    E.show();
    QApplication::processEvents();
    TDefektSeite& S = *E.Defekte;
    // Counted beforehand, so the check does not depend on whether rows under 0 already exist.
    const int Oben = Zeilen(QStringLiteral("GZSDEFSYM.DB"), QStringLiteral("JumSym = 0"));
    const int Vorn = Zeilen(QStringLiteral("GZSDEFSEI.DB"), QStringLiteral("JumSym = 0"));
    for (TJXImage* Bild : {S.imgDef[36], S.imgDefSeite}) {
        SCOPED_TRACE(Bild->objectName().toStdString());
        DialogSkript D;
        // A file is held ready, so if the dialog did open, its title would be noted and a picture
        // could be stored.
        D.Antworten << Datei(QStringLiteral("def.bmp"), Muster());
        QTest::mouseDClick(Bild, Qt::LeftButton);
        EXPECT_TRUE(D.Titel.isEmpty());
        EXPECT_EQ(MsgTexts(), QStringList{OhneDefektGruppe});
        // Cleared in each round, so that the second picture has to produce its own message.
        TestResponder().Reset();
    }
    EXPECT_EQ(Zeilen(QStringLiteral("GZSDEFSYM.DB"), QStringLiteral("JumSym = 0")), Oben);
    EXPECT_EQ(Zeilen(QStringLiteral("GZSDEFSEI.DB"), QStringLiteral("JumSym = 0")), Vorn);
    E.hide();
}

TEST_F(SymbolBildTest, TheFirstDefectGroupIsOneAndTheDefectPageMirrors)
{
    TfrmSymbole& E = Editor();
    TTable& G = E.S->tblDefGru;
    while (!G.IsEmpty()) {
        G.First();
        G.Delete();
    }
    G.Append();
    // The number is given as soon as the row is appended, before it is posted: 1 in an empty
    // table, 2 after that.
    EXPECT_EQ(G.FieldByName(Counter).AsInteger(), 1);
    G.FieldByName(QStringLiteral("Beschreibung")).SetAsString(QStringLiteral("Karies"));
    G.Post();
    G.Append();
    EXPECT_EQ(G.FieldByName(Counter).AsInteger(), 2);
    // Only the number was of interest; the second group is dropped, and group 1 is the one used
    // below.
    G.Cancel();
    G.First();
    ASSERT_TRUE(E.SeiteZeigen(ksDefektSymbole));
    TDefektSeite& S = *E.Defekte;
    DialogSkript D;
    D.Antworten << Datei(QStringLiteral("def.bmp"), Muster());
    // Defect pictures are stored by the handler itself, with no save afterwards. Tooth 36 goes to
    // group 1, tooth 46, mirrored.
    S.imgDef18DblClick(S.imgDef[36]);
    EXPECT_EQ(D.Titel, QStringList({"Defekt-Symbol Zahn[36]"}));
    EXPECT_EQ(D.Vorschlaege, QStringList({"Def46.bmp"}));
    EXPECT_EQ(Rgb(Gespeichert(QStringLiteral("GZSDEFSYM.DB"), {1, 46})), Rgb(Muster().mirrored(true, false)));
    S.ZeigeDefektSymbole();
    EXPECT_EQ(Rgb(S.imgDef[36]), Rgb(Muster()));
    EXPECT_EQ(Rgb(S.imgDef[46]), Rgb(Muster().mirrored(true, false)));
}

// ---------------------------------------------------------------------------
// The chart graphics editor

TEST_F(SymbolBildTest, StoringOnTooth23KeepsTheStorageToothsPictureMirrored)
{
    TfrmSymbole& E = Editor();
    // The editor opens on a self-referencing symbol.
    E.S->tblJumSym.Edit();
    // With the reference to itself the crown's pictures count as its own, so the editor may open
    // and stores under 10 and not under 101.
    E.S->tblJumSym.FieldByName(QStringLiteral("LinkDraufsicht")).SetAsInteger(Krone);
    E.S->tblJumSym.Post();
    DialogSkript D;
    D.Antworten << Datei(QStringLiteral("q.bmp"), Muster());
    Seite().imgZahn11DblClick(Seite().imgZahn[23]);
    // Shift + Ctrl + left click on tooth 23 opens the editor there.
    bool Gezeigt = false;
    // Runs where the editor would wait for the user and is handed the editor window. The cast by
    // reference throws if it is any other window.
    Seite().EditorSkript = [&](QWidget& W) {
        Gezeigt = true;
        auto& G = dynamic_cast<TfrmGzsGrafik&>(W);
        QApplication::processEvents();
        EXPECT_TRUE(G.zsp->GetActive());
        EXPECT_FALSE(G.zsp->GetRendered());
        EXPECT_EQ(G.windowTitle(), QStringLiteral("Grafik für Zahn [23] bearbeiten"));
        // Tooth 23 has no button of its own; the one of its opposite tooth is down.
        EXPECT_TRUE(G.ZahnKnoepfe[13]->Down());
        // imgZahn shows the tooth as it looks: as loaded.
        EXPECT_EQ(Rgb(G.imgZahn), Rgb(Muster()));
        // Mirrors the picture as tooth 23 shows it and then stores it, so both mirrorings, the
        // user's and the storage rule's, come together.
        G.sbSpiegelnClick();
        EXPECT_EQ(Rgb(G.imgZahn), Rgb(Muster().mirrored(true, false)));
        G.sbSaveClick();
        const QString Pfad = RenderCheck::SaveForReview(RenderCheck::Render(G), QStringLiteral("TfrmGzsGrafik_Zahn23"));
        EXPECT_TRUE(QFileInfo::exists(Pfad)) << Pfad.toStdString();
        return 0;
    };
    Seite().imgZahn11MouseUp(Seite().imgZahn[23], mbLeft, TShiftState(ssShift) | ssCtrl);
    EXPECT_TRUE(Gezeigt);
    ExpectNothingAsked();
    // Stored mirrored under 13, so tooth 23 shows what the editor showed.
    EXPECT_EQ(Rgb(Gespeichert(QStringLiteral("GZSSYMBOLE.DB"), {Krone, 13})), Rgb(Muster()));
    EXPECT_EQ(Rgb(Seite().imgZahn[23]), Rgb(Muster().mirrored(true, false)));
    EXPECT_EQ(Rgb(Seite().imgZahn[13]), Rgb(Muster()));
}

TEST_F(SymbolBildTest, TheDefectEditorStoresTheDefectGroupsPicture)
{
    TfrmSymbole& E = Editor();
    E.S->tblDefGru.First();
    // The group's number is read and not assumed, because the demonstration data decide it.
    const int Gruppe = E.S->tblDefGru.FieldByName(Counter).AsInteger();
    E.AktDefektZahn = 36;
    TfrmGzsGrafikDef G(E);
    G.Vorbereiten();
    G.show();
    QApplication::processEvents();
    EXPECT_EQ(G.windowTitle(), QStringLiteral("Defekt-Grafik für Zahnschema bearbeiten für Zahn [36]"));
    // Controls for the chart layout and for the symbol overlay have no use with a defect picture
    // and must be hidden.
    for (QWidget* W : std::initializer_list<QWidget*>{G.sbSave1, G.sbFehlend, G.spTop, G.lblZsp, G.btnGesund,
                                                      G.SpeedButton2, G.wwDBGrid1, G.ZahnKnoepfe[16]})
        EXPECT_TRUE(W->isHidden());
    // Tooth 36 is in the lower jaw, so the chart does not stand at its top.
    EXPECT_FALSE(G.ChartAmAnfang);
    DialogSkript D;
    D.Antworten << Datei(QStringLiteral("d.bmp"), Muster());
    G.imgZahnDblClick();
    EXPECT_EQ(D.Titel, QStringList({"Defekt-Symbol Zahn[36]"}));
    EXPECT_EQ(D.Vorschlaege, QStringList({"Def46.bmp"}));
    // A file loaded in this editor is stored at once, under the group and tooth 46, mirrored.
    EXPECT_EQ(Rgb(Gespeichert(QStringLiteral("GZSDEFSYM.DB"), {Gruppe, 46})), Rgb(Muster().mirrored(true, false)));
    G.sbSpiegelnClick();
    G.sbSaveClick();
    // Mirrored by the user and again for storing, so the row now holds the pattern unmirrored.
    EXPECT_EQ(Rgb(Gespeichert(QStringLiteral("GZSDEFSYM.DB"), {Gruppe, 46})), Rgb(Muster()));
    // The catalogue window's defect page is brought up to date as well, without a reload by the
    // test.
    EXPECT_EQ(Rgb(E.Defekte->imgDef[36]), Rgb(Muster().mirrored(true, false)));
    G.hide();
}

TEST_F(SymbolBildTest, TheChartScrollsToTheJawOfTheTooth)
{
    Editor();
    for (auto [Zahn, Oben] : {std::pair{14, true}, {23, true}, {33, false}, {38, false}, {44, false}}) {
        SCOPED_TRACE(Zahn);
        auto G = Grafik(Zahn);
        QScrollBar* V = G->zsp->verticalScrollBar();
        // Without room to scroll, top and bottom would both be 0 and the checks below would prove
        // nothing.
        ASSERT_GT(V->maximum(), 0);
        EXPECT_EQ(G->ChartAmAnfang, Oben);
        EXPECT_EQ(V->value(), Oben ? 0 : V->maximum());
        // The first eleven characters are exactly the label "Zahn-Rect.:"; the numbers after it
        // depend on the layout.
        EXPECT_EQ(G->lblDrawAs->text().left(11), QStringLiteral("Zahn-Rect.:"));
        EXPECT_TRUE(G->lblZsp->text().startsWith(QStringLiteral("Zahnkranz Breite:")));
        // The tooth buttons of the lower jaw scroll down, the upper ones up.
        G->z18Click(45);
        EXPECT_EQ(V->value(), V->maximum());
        EXPECT_EQ(G->windowTitle(), QStringLiteral("Grafik für Zahn [45] bearbeiten"));
        G->z18Click(15);
        EXPECT_EQ(V->value(), 0);
    }
}

// Overlaying a symbol keeps the picture under it: where the symbol is
// transparent the earlier picture shows, elsewhere the symbol.
TEST_F(SymbolBildTest, TheOverlayKeepsThePictureUnderTheSymbol)
{
    Editor();
    auto G = Grafik(14);
    {
        TTable J;
        J.SetDatabaseName(QStringLiteral("Daruze"));
        J.SetTableName(QStringLiteral("GZSJUMSYM.DB"));
        J.Open();
        // Symbol 20's group is looked up in the symbol table first; the editor's list is then set
        // to that group and after that to the symbol.
        ASSERT_TRUE(G->tblGruppe.Locate(Counter, J.Lookup(Counter, 20, QStringLiteral("Gruppe")), 0));
        ASSERT_TRUE(G->tblJumSym.Locate(Counter, 20, 0));
    }
    // Alpha is added because the pictures compared below are RGB32, whose pixels read as fully
    // opaque.
    const QRgb Durchsicht = G->Quelle.TransparentColor() | 0xff000000;
    const QImage Vorher = Rgb(G->imgZahn);
    QTest::mouseClick(G->btnJS1, Qt::LeftButton);  // the symbol alone
    const QImage Symbol = Rgb(G->imgZahn);
    // Undo brings back the tooth's picture, so the overlay below starts from the same state as the
    // symbol alone did.
    QTest::mouseClick(G->sbUndo, Qt::LeftButton);
    ASSERT_EQ(Rgb(G->imgZahn), Vorher);
    QTest::mouseClick(G->btnJS, Qt::LeftButton);  // the symbol over the picture
    const QImage Ueber = Rgb(G->imgZahn);
    ASSERT_EQ(Ueber.size(), Vorher.size());
    ASSERT_EQ(Symbol.size(), Vorher.size());
    int Darunter = 0, Darueber = 0;
    for (int Y = 0; Y < Ueber.height(); ++Y)
        for (int X = 0; X < Ueber.width(); ++X) {
            // The symbol alone serves as the mask: where it has the see-through colour, the
            // earlier picture must be unchanged; elsewhere the symbol's pixel must stand.
            if (Symbol.pixel(X, Y) == Durchsicht) {
                ASSERT_EQ(Ueber.pixel(X, Y), Vorher.pixel(X, Y)) << X << "," << Y;
                // Counts the picture's own pixels that still show. Without this and the count of
                // covered ones, two blank pictures would pass.
                Darunter += Vorher.pixel(X, Y) != Durchsicht;
            } else {
                ASSERT_EQ(Ueber.pixel(X, Y), Symbol.pixel(X, Y)) << X << "," << Y;
                ++Darueber;
            }
        }
    EXPECT_GT(Darunter, 0) << "the picture shows beside the symbol";
    EXPECT_GT(Darueber, 0);
}

TEST_F(SymbolBildTest, ShiftCropUnderlayAndUndo)
{
    TfrmSymbole& E = Editor();
    auto G = Grafik(14);
    const QImage Quelle = Rgb(G->imgZahn);
    ASSERT_FALSE(Quelle.isNull());
    const QRgb Durchsicht = G->Quelle.TransparentColor() | 0xff000000;
    const int W = Quelle.width(), H = Quelle.height();
    EXPECT_EQ(G->sbWidth->value(), W);
    EXPECT_EQ(G->sbHeight->value(), H);

    // The scroll bar's middle, 100, means no shift, so 80 moves the picture 20 pixels to the left.
    G->sbh->setValue(80);
    EXPECT_EQ(G->lblx->text(), QStringLiteral("x:-20"));
    QImage Bild = Rgb(G->imgZahn);
    // Every third row and column is enough for the shifted part; in the freed strip on the right
    // each column is checked.
    for (int Y = 0; Y < H; Y += 3) {
        for (int X = 0; X < W - 20; X += 3)
            ASSERT_EQ(Bild.pixel(X, Y), Quelle.pixel(X + 20, Y)) << X << "," << Y;
        for (int X = W - 20; X < W; ++X)
            ASSERT_EQ(Bild.pixel(X, Y), Durchsicht) << X << "," << Y;
    }
    G->sbh->setValue(100);
    // Each shift is worked out from the source picture and not from the last shown one, so the
    // cut-off columns come back.
    EXPECT_EQ(Rgb(G->imgZahn), Quelle);

    G->sbWidth->setValue(W - 7);
    Bild = Rgb(G->imgZahn);
    EXPECT_EQ(Bild.size(), QSize(W - 7, H));
    // A smaller width cuts at the right edge and does not scale.
    EXPECT_EQ(Bild, Quelle.copy(0, 0, W - 7, H));
    G->sbWidth->setValue(W);

    // Undo after an overlay with the bridge member's picture.
    {
        TTable J;
        J.SetDatabaseName(QStringLiteral("Daruze"));
        J.SetTableName(QStringLiteral("GZSJUMSYM.DB"));
        J.Open();
        ASSERT_TRUE(G->tblGruppe.Locate(Counter, J.Lookup(Counter, 20, QStringLiteral("Gruppe")), 0));
        ASSERT_TRUE(G->tblJumSym.Locate(Counter, 20, 0));
    }
    ASSERT_EQ(G->tblJumSym.FieldByName(Counter).AsInteger(), 20);
    const QImage VorDemUeberlagern = Rgb(G->imgZahn);
    G->btnJSClick();
    EXPECT_NE(Rgb(G->imgZahn), VorDemUeberlagern);
    // The undo button and the second scroll bar appear with an overlay; after the undo, its button
    // is hidden again.
    EXPECT_FALSE(G->sbUndo->isHidden());
    EXPECT_FALSE(G->sbh1->isHidden());
    G->sbUndoClick();
    EXPECT_EQ(Rgb(G->imgZahn), VorDemUeberlagern);
    EXPECT_TRUE(G->sbUndo->isHidden());
    // The first editor is released before a second one is built on the same catalogue window.
    G.reset();

    // "mit Gesund unterlegen" on an empty picture shows the healthy tooth as it is.
    E.AktZahn = 14;
    auto Leer = std::make_unique<TfrmGzsGrafik>(E);
    Leer->Vorbereiten();
    Leer->show();
    Leer->z18Click(14);
    // The picture is kept in three places: the source, the working copy and the image control. All
    // are emptied, so the healthy tooth has nothing to lie under.
    Leer->Quelle = TBitmap();
    Leer->Arbeit = TBitmap();
    Leer->imgZahn->Picture().Clear();
    Leer->btnGesundClick();
    // The healthy teeth are the pictures of symbol -1, here tooth 14.
    EXPECT_EQ(Rgb(Leer->imgZahn), Rgb(Gespeichert(QStringLiteral("GZSSYMBOLE.DB"), {-1, 14})));
}

TEST_F(SymbolBildTest, AQuadrantLayoutEditChangesLeftAndTopAndIsWrittenOnlyOnSave)
{
    // "BUE" is drawn as a quadrant.
    Editor(121);
    const QString Rec = QDir(DataDir()).filePath(QStringLiteral("gzsdefault.REC"));
    QString Gefunden;
    // The name on disk may differ in upper and lower case, so the real path is looked up first.
    ASSERT_TRUE(FindFileNoCase(Rec, Gefunden));
    QFile F(Gefunden);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QByteArray Vorher = F.readAll();
    F.close();
    auto G = Grafik(34);
    const QRect Alt = G->zsp->GetQuadrantRect(34);
    EXPECT_EQ(G->lblDrawAs->text(), QStringLiteral("Q3-Offsets:%1:%2").arg(Alt.left()).arg(Alt.top()));
    // A quadrant has only its left and top to edit, so the width field is hidden.
    EXPECT_TRUE(G->spWidth->isHidden());
    G->spLeft->setValue(Alt.left() + 5);
    G->spTop->setValue(Alt.top() + 3);
    const QRect Neu = G->zsp->GetQuadrantRect(34);
    // The position moves by 5 and 3 while width and height stay the same.
    EXPECT_EQ(Neu, QRect(Alt.left() + 5, Alt.top() + 3, Alt.width(), Alt.height()));
    EXPECT_EQ(G->lblDrawAs->text(), QStringLiteral("Q3-Offsets:%1:%2").arg(Alt.left() + 5).arg(Alt.top() + 3));
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    // The chart already uses the new values, but the file must be unchanged byte for byte until
    // the save button is used.
    EXPECT_EQ(F.readAll(), Vorher);
    F.close();

    G->sbSave1Click();
    // Records are 12 bytes long, six 16-bit numbers, so 1152 bytes are 96 records.
    EXPECT_EQ(QFileInfo(Gefunden).size(), 1152);
    const int Slot = G->zsp->GetZahnIndex(34);
    // Reads the record of tooth 34's slot directly: 64 records are skipped and slots count from 1,
    // so slot 1 begins at byte 768. In the file height stands before width; the script prints them
    // the other way round to match the expected text.
    const QByteArray Satz = RunPython(QStringLiteral(R"PY(
import struct, sys
data = open(sys.argv[1], 'rb').read()
slot = int(sys.argv[2])
kind, zahn, left, top, height, width = struct.unpack_from('<6h', data, (64 + slot - 1) * 12)
print(kind, left, top, width, height)
)PY"),
                                      {Gefunden, QString::number(Slot)});
    EXPECT_EQ(Satz.trimmed(), QStringLiteral("3 %1 %2 %3 %4")
                                  .arg(Neu.left())
                                  .arg(Neu.top())
                                  .arg(Neu.width())
                                  .arg(Neu.height())
                                  .toUtf8());
}

// Layout values typed into the tooth rectangle's edits went with Esc or the
// close box without a question. They are asked about: "Abbrechen" stays
// with them, "Nein" gives the chart its stored values back, "Ja" writes the
// layout file.
TEST_F(SymbolBildTest, TypedLayoutValuesAreAskedAboutOnEscAndTheCloseBox)
{
    const QString Frage = QStringLiteral("Die Werte aus GzsDefault.Rec sind geändert");
    const QString Rec = QDir(DataDir()).filePath(QStringLiteral("gzsdefault.REC"));
    QString Gefunden;
    ASSERT_TRUE(FindFileNoCase(Rec, Gefunden));
    // Reads the layout file afresh at each call. If it cannot be opened, the result is empty.
    const auto Inhalt = [&Gefunden] {
        QFile F(Gefunden);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    };
    enum Weg { Schliessfeld, Esc };
    const struct {
        Weg W;
        const char* Antwort;
    } Faelle[] = {{Esc, "No"}, {Schliessfeld, "No"}, {Esc, "Yes"}};
    for (const auto& F : Faelle) {
        SCOPED_TRACE(std::string(F.W == Esc ? "Esc " : "Schliessfeld ") + F.Antwort);
        TestResponder().Reset();
        // Read again for each case, since an earlier "Yes" changes the file.
        const QByteArray Vorher = Inhalt();
        Editor();
        auto G = Grafik(14);
        G->activateWindow();
        QApplication::setActiveWindow(G.get());
        // Typed keys and Esc need an active window, so the test waits for that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(G.get()));
        const QRect Alt = G->zsp->GetZahnRect(14);
        G->spLeft->setFocus();
        // Selected so that the typed number replaces the old value and is not added to it.
        G->spLeft->selectAll();
        QTest::keyClicks(G->spLeft, QString::number(Alt.left() + 7));
        // The chart follows the typing at once, before anything is confirmed; this is the change
        // the question is about.
        ASSERT_EQ(G->zsp->GetZahnRect(14).left(), Alt.left() + 7);
        const auto Schliessen = [&] {
            if (F.W == Esc)
                QTest::keyClick(G->spLeft, Qt::Key_Escape);
            else
                G->close();
            QApplication::processEvents();
        };
        // Every case first answers "Abort": the window stays open with the typed value, and the
        // second attempt then gives the answer under test.
        ExpectQuestion(QStringLiteral("Abort"), Frage);
        Schliessen();
        EXPECT_TRUE(G->isVisible());
        EXPECT_EQ(G->spLeft->value(), Alt.left() + 7);
        const bool Ja = QLatin1String(F.Antwort) == QLatin1String("Yes");
        ExpectQuestion(QLatin1String(F.Antwort), Frage);
        Schliessen();
        EXPECT_FALSE(G->isVisible());
        // One question for the aborted attempt and one for the final answer; the count starts at
        // zero because the responder was reset for this case.
        EXPECT_EQ(MsgTexts().filter(Frage).size(), 2);
        if (Ja) {
            EXPECT_NE(Inhalt(), Vorher);
        } else {
            EXPECT_EQ(Inhalt(), Vorher);
            // "No" also gives the chart its stored rectangle back, not merely an unchanged file.
            EXPECT_EQ(G->zsp->GetZahnRect(14), Alt);
        }
        G.reset();
        Form.reset();
    }
}

TEST_F(SymbolBildTest, EditingExternallyOpensTheSavedFileAndTakesTheChangeOnYes)
{
    TfrmSymbole& E = Editor();
    AufzeichnenderOeffner Oeffner;
    SetShellOpenerForTests(&Oeffner);
    auto G = Grafik(14);
    DialogSkript D;
    const QString Pfad = QDir(DataDir()).filePath(QStringLiteral("K14.bmp"));
    D.Antworten << Pfad;
    G->btnBearbeitenClick();
    EXPECT_EQ(D.Titel, QStringList({"Symbol speichern Zahn[14]"}));
    // The save dialog is offered the bare name; the loading dialogs elsewhere suggest one with
    // ".bmp".
    EXPECT_EQ(D.Vorschlaege, QStringList({"K14"}));
    // When saving, the file need not exist yet. The same dialog object is used for loading, so the
    // requirement must be in force again afterwards.
    EXPECT_EQ(D.MussExistieren, QList<bool>({false}));
    EXPECT_TRUE(G->od.DateiMussExistieren);
    EXPECT_EQ(Oeffner.Geoeffnet, QStringList({Pfad}));
    // The saved file must hold exactly the picture on display before the outside change is played.
    EXPECT_EQ(Rgb(TBitmap([&] {
                  TBitmap B;
                  B.LoadFromFile(Pfad);
                  return B.Image();
              }(), pf24bit)),
              Rgb(G->imgZahn));
    // The other program changes the file; the question comes after the pause.
    Datei(QStringLiteral("K14.bmp"), Muster());
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Geänderte Grafik übernehmen ?"));
    // With the pause at 0 the question comes from the event loop. The loop ends when it has been
    // answered, or after 20 rounds if it never is.
    for (int i = 0; i < 20 && G->FrageOffen(); ++i)
        QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(Rgb(G->imgZahn), Rgb(Muster()));
    // The source is replaced too, so later shifts and crops work on the new picture.
    EXPECT_EQ(Rgb(G->Quelle), Rgb(Muster()));
    (void)E;
}

// A picture taken over from the picture program but not stored is not given
// up by the close box, Esc or another tooth without the question.
class UngespeicherteGrafikTest : public SymbolBildTest {
protected:
    const QString NichtGespeichert = QStringLiteral("Die Grafik ist noch nicht gespeichert.");
    // Opens tooth 14 and takes a changed picture over through "Grafik
    // bearbeiten", as a user does; the catalogue still holds the old one.
    std::unique_ptr<TfrmGzsGrafik> GeaendertesBild(QColor Farbe = Qt::red)
    {
        Neu = Muster(24, 16, Farbe);
        Editor();
        SetShellOpenerForTests(&Oeffner);
        auto G = Grafik(14);
        // Read before the change, as the state to which a dropped picture must lead back.
        Vorher = Rgb(Gespeichert(QStringLiteral("GZSSYMBOLE.DB"), {KronenBild, 14}));
        const QString Pfad = QDir(DataDir()).filePath(QStringLiteral("K14.bmp"));
        D.Antworten << Pfad;
        QTest::mouseClick(G->btnBearbeiten, Qt::LeftButton);
        Datei(QStringLiteral("K14.bmp"), Neu);
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Geänderte Grafik übernehmen ?"));
        for (int i = 0; i < 20 && G->FrageOffen(); ++i)
            QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(Rgb(G->imgZahn), Rgb(Neu));
        // If the new picture equalled the stored one, the tests could not tell storing from
        // dropping.
        EXPECT_NE(Rgb(G->imgZahn), Vorher);
        return G;
    }
    // Read through a freshly opened table, so a picture merely shown in the editor does not count.
    QImage Katalog14() { return Rgb(Gespeichert(QStringLiteral("GZSSYMBOLE.DB"), {KronenBild, 14})); }

    // A member and not a local variable, because the window keeps using the opener after
    // GeaendertesBild has returned.
    AufzeichnenderOeffner Oeffner;
    // In force for the whole test. A second script in a test of this class would clear the hook
    // when it ends.
    DialogSkript D;
    QImage Vorher, Neu;
};

TEST_F(UngespeicherteGrafikTest, CloseBoxAndEscAskAndJaStoresNeinDropsAbbrechenStays)
{
    enum Weg { Schliessfeld, Esc };
    // Offen and Gespeichert are the expected end state: "Yes" stores and closes, "No" closes only,
    // "Abort" does neither.
    struct Fall {
        Weg W;
        const char* Antwort;
        bool Offen, Gespeichert;
    } Faelle[] = {
        {Schliessfeld, "Yes", false, true}, {Schliessfeld, "No", false, false}, {Schliessfeld, "Abort", true, false},
        {Esc, "Yes", false, true},          {Esc, "No", false, false},          {Esc, "Abort", true, false},
    };
    // Each case takes over a picture of its own colour: a stored one would
    // otherwise match the next case's.
    const QColor Farben[] = {Qt::red, Qt::darkGreen, Qt::darkBlue, Qt::magenta, Qt::darkYellow, Qt::cyan};
    int Fragen = 0;
    for (size_t i = 0; i < std::size(Faelle); ++i) {
        const Fall& F = Faelle[i];
        SCOPED_TRACE(std::string(F.W == Esc ? "Esc " : "Schliessfeld ") + F.Antwort);
        auto G = GeaendertesBild(Farben[i]);
        ExpectQuestion(QString::fromLatin1(F.Antwort), NichtGespeichert);
        if (F.W == Esc)
            QTest::keyClick(G.get(), Qt::Key_Escape);
        else
            G->close();
        QApplication::processEvents();
        // Messages add up over the cases, so the count must rise by exactly one each time: no case
        // may pass without the question or ask it twice.
        EXPECT_EQ(MsgTexts().filter(NichtGespeichert).size(), ++Fragen);
        EXPECT_EQ(G->isVisible(), F.Offen);
        EXPECT_EQ(Katalog14(), F.Gespeichert ? Rgb(Neu) : Vorher);
        if (F.Offen) {
            EXPECT_EQ(Rgb(G->imgZahn), Rgb(Neu));
        }
        // After "Abort" the window is still open with its unsaved picture; deleting it ends the
        // case without another question.
        G.reset();
        Form.reset();
    }
}

TEST_F(UngespeicherteGrafikTest, AnotherToothAsksAndAbbrechenStaysOnTheTooth)
{
    auto G = GeaendertesBild();
    ExpectQuestion(QStringLiteral("Abort"), NichtGespeichert);
    QTest::mouseClick(G->ZahnKnoepfe[15], Qt::LeftButton);
    EXPECT_EQ(G->AktZahn(), 14);
    EXPECT_EQ(G->windowTitle(), QStringLiteral("Grafik für Zahn [14] bearbeiten"));
    // The click has already gone to button 15, so the refused change must also put the buttons
    // back to 14.
    EXPECT_TRUE(G->ZahnKnoepfe[14]->Down());
    EXPECT_FALSE(G->ZahnKnoepfe[15]->Down());
    EXPECT_EQ(Rgb(G->imgZahn), Rgb(Neu));

    // Ja stores the picture under 14 before tooth 15 is shown.
    ExpectQuestion(QStringLiteral("Yes"), NichtGespeichert);
    QTest::mouseClick(G->ZahnKnoepfe[15], Qt::LeftButton);
    EXPECT_EQ(G->AktZahn(), 15);
    // Stored under 14, the tooth the picture belongs to, although the click asked for 15.
    EXPECT_EQ(Katalog14(), Rgb(Neu));
    EXPECT_EQ(Rgb(G->imgZahn), Rgb(Gespeichert(QStringLiteral("GZSSYMBOLE.DB"), {KronenBild, 15})));

    // A mirrored picture dropped with Nein leaves 15's stored picture alone.
    const QImage Fuenfzehn = Rgb(G->imgZahn);
    // Mirroring alone is also an unsaved change and brings up the same question.
    QTest::mouseClick(G->sbSpiegeln, Qt::LeftButton);
    ASSERT_NE(Rgb(G->imgZahn), Fuenfzehn);
    ExpectQuestion(QStringLiteral("No"), NichtGespeichert);
    QTest::mouseClick(G->ZahnKnoepfe[16], Qt::LeftButton);
    EXPECT_EQ(G->AktZahn(), 16);
    EXPECT_EQ(Rgb(Gespeichert(QStringLiteral("GZSSYMBOLE.DB"), {KronenBild, 15})), Fuenfzehn);
    // One question for each of the three clicks on another tooth: "Abort", "Yes" and "No".
    EXPECT_EQ(MsgTexts().filter(NichtGespeichert).size(), 3);
}

TEST_F(UngespeicherteGrafikTest, APictureThatCannotBeStoredKeepsTheWindowOpen)
{
    auto G = GeaendertesBild();
    ChildProcess Station;
    ASSERT_TRUE(Station.Start(QStringLiteral("GrafikSchreibtAnders"), {DataDir()}));
    // Waits until the other station holds its write transaction; closing the window earlier could
    // let the write succeed.
    ASSERT_EQ(Station.ReadLine(10000), QStringLiteral("haelt"));
    ExpectQuestion(QStringLiteral("Yes"), NichtGespeichert);
    G->close();
    QApplication::processEvents();
    // The failed write is named after the question.
    ASSERT_EQ(MsgTexts().size(), 3) << MsgTexts().join("|").toStdString();
    EXPECT_TRUE(MsgTexts().last().contains(QStringLiteral("von einer anderen Station belegt")));
    // "Yes" was answered, but the picture could not be stored, so the window must stay and keep
    // it.
    EXPECT_TRUE(G->isVisible());
    EXPECT_EQ(Rgb(G->imgZahn), Rgb(Neu));
    // Ending the child's input lets it roll back and exit. The test waits for the exit, so the
    // table is free for the second attempt.
    Station.CloseInput();
    ASSERT_TRUE(Station.WaitForExit(10000));
    EXPECT_EQ(Katalog14(), Vorher);

    // Once the other station is done, Ja stores it and the window closes.
    ExpectQuestion(QStringLiteral("Yes"), NichtGespeichert);
    // The picture still counts as unsaved after the failed write, so leaving asks again and this
    // time stores it.
    QTest::keyClick(G.get(), Qt::Key_Escape);
    EXPECT_FALSE(G->isVisible());
    EXPECT_EQ(Katalog14(), Rgb(Neu));
}

TEST_F(UngespeicherteGrafikTest, NothingIsAskedForAPictureTheCatalogueHolds)
{
    Editor();
    // Shown as stored, shifted and shifted back, stored with its button,
    // loaded from a file (which stores it): none of these asks.
    {
        auto G = Grafik(14);
        // Shifted and shifted back to the middle, the picture is the stored one again, so going to
        // another tooth must not ask.
        G->sbh->setValue(90);
        G->sbh->setValue(100);
        QTest::mouseClick(G->ZahnKnoepfe[15], Qt::LeftButton);
        EXPECT_EQ(G->AktZahn(), 15);
        G->close();
        EXPECT_FALSE(G->isVisible());
    }
    {
        auto G = Grafik(14);
        QTest::mouseClick(G->sbSpiegeln, Qt::LeftButton);
        // Storing with the button ends the unsaved state; Esc then closes at once.
        QTest::mouseClick(G->sbSave, Qt::LeftButton);
        QTest::keyClick(G.get(), Qt::Key_Escape);
        EXPECT_FALSE(G->isVisible());
    }
    {
        auto G = Grafik(14);
        D.Antworten << Datei(QStringLiteral("neu.bmp"), Muster(24, 16, Qt::darkGreen));
        // In this editor a loaded file goes into the table at once, while on the catalogue page it
        // waits for the symbol's save.
        QTest::mouseDClick(G->imgZahn, Qt::LeftButton);
        ASSERT_EQ(D.Titel.size(), 1);
        EXPECT_EQ(Katalog14(), Rgb(Muster(24, 16, Qt::darkGreen)));
        G->close();
        EXPECT_FALSE(G->isVisible());
    }
    // Checked once at the end and so valid for all three blocks.
    ExpectNothingAsked();
}

// ---------------------------------------------------------------------------
// Pictures for review

TEST_F(SymbolBildTest, ThePageSymbolsWithTheDemonstrationCrown)
{
    TfrmSymbole& E = Editor();
    RenderCheck::Pin(E);
    E.show();
    QApplication::processEvents();
    const QImage Bild = RenderCheck::Render(E);
    EXPECT_EQ(Bild.size(), QSize(792, 726));
    // The crown's pictures stand on the tooth images.
    const QRect Zahn = Seite().imgZahn[14]->geometry().translated(Seite().imgZahn[14]->mapTo(&E, QPoint(0, 0))
                                                                  - Seite().imgZahn[14]->pos());
    // At least one pixel in the tooth's rectangle must differ from pure magenta.
    EXPECT_LT(RenderCheck::Count(Bild, Zahn, QColor(255, 0, 255)), Zahn.width() * Zahn.height());
    const QString Pfad = RenderCheck::SaveForReview(Bild, QStringLiteral("TfrmSymbole_Symbole"));
    EXPECT_TRUE(QFileInfo::exists(Pfad)) << Pfad.toStdString();
    E.hide();
}

TEST_F(SymbolBildTest, TheJawPictureOfAllTeethIsHalfTheChart)
{
    Editor();
    // The tooth only selects the jaw: 23 leads to the upper one, named 11, and 36 to the lower
    // one, named 41.
    for (auto [Zahn, Start] : {std::pair{23, 11}, {36, 41}}) {
        SCOPED_TRACE(Zahn);
        auto G = Grafik(Zahn);
        DialogSkript D;
        const QString Pfad = QDir(DataDir()).filePath(QStringLiteral("kiefer%1.bmp").arg(Start));
        D.Antworten << Pfad;
        G->SpeedButton2Click();
        EXPECT_EQ(D.Titel, QStringList({QStringLiteral("Kiefer-Grafik speichern Zahn[%1]").arg(Start)}));
        EXPECT_EQ(D.Vorschlaege, QStringList({QStringLiteral("K%1").arg(Start)}));
        EXPECT_EQ(D.MussExistieren, QList<bool>({false}));
        EXPECT_TRUE(G->od.DateiMussExistieren);
        TBitmap Kiefer;
        Kiefer.LoadFromFile(Pfad);
        EXPECT_EQ(Kiefer.Width(), G->zsp->GetBitmap().Width());
        // The exported jaw has the chart's full width and half its height.
        EXPECT_EQ(Kiefer.Height(), G->zsp->GetBitmap().Height() / 2);
        // Exporting must leave the chart with PrFrei off and a white background, since the window
        // goes on showing it.
        EXPECT_FALSE(G->zsp->PrFrei);
        EXPECT_EQ(G->zsp->Color, clWhite);
    }
}

// ---------------------------------------------------------------------------
// The top-view reference and pictures as the user changes them

namespace {

// "FEHL" and "LOE": the only symbols with top-view pictures of their own.
constexpr int Fehlend = -2, Loeschen = -1;

// Unlike the fixture's Gespeichert, a missing picture is an allowed answer here and gives a null
// image, which compares equal to QImage().
QImage GespeichertesBild(int Symbol, int Zahn)
{
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("GZSSYMBOLE.DB"));
    T.Open();
    TBitmap B;
    BildLesen(T, {Symbol, Zahn}, B);
    return B.Empty() ? QImage() : Rgb(B.Image());
}

}  // namespace

// One notch of the wheel or the arrow key on the closed "Draufsicht" list of
// a symbol with pictures of its own takes the open list's road: it offers
// only what the open list offers, asks before the symbol's own pictures are
// given up, and the page shows the pictures of the symbol then named.
TEST_F(SymbolBildTest, TheWheelOrAnArrowKeyOnTheClosedTopViewListTakesTheOpenListsRoad)
{
    struct Fall {
        const char* Name;
        bool Rad;
        const char* Antwort;
        int Link;
    };
    // Starting from "FEHL", one step down in the narrowed list leads to "LOE". "No" must lead back
    // to -2, "Yes" keeps -1.
    for (const Fall& F : {Fall{"wheel, No", true, "No", Fehlend}, Fall{"wheel, Yes", true, "Yes", Loeschen},
                          Fall{"Down key, Yes", false, "Yes", Loeschen}}) {
        SCOPED_TRACE(F.Name);
        TfrmSymbole& E = Editor(Fehlend);
        E.show();
        E.activateWindow();
        QApplication::setActiveWindow(&E);
        QApplication::processEvents();
        TVerweisCombo* Liste = Seite().luDraufsicht;
        // The full number of entries, to compare with after the step, since the list is narrowed
        // while the choice is made.
        const size_t Alle = Liste->Werte().size();
        ASSERT_GT(Alle, 10u);
        ExpectQuestion(QLatin1String(F.Antwort), QStringLiteral("Referenzjumbos"));
        if (F.Rad) {
            const QPointF Mitte = QRectF(Liste->rect()).center();
            // Qt counts 120 units for one notch of the wheel; the negative sign turns it towards
            // the user, to the next entry.
            QWheelEvent Rad(Mitte, Liste->mapToGlobal(Mitte), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                            Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(Liste, &Rad);
        } else {
            Liste->setFocus();
            QTest::keyClick(Liste, Qt::Key_Down);
        }
        QApplication::processEvents();
        EXPECT_EQ(MsgTexts(), QStringList{"Wollen Sie wirklich die Grafiken dieses Referenzjumbos ändern?"});
        TTable& J = E.S->tblJumSym;
        EXPECT_EQ(J.FieldByName(QStringLiteral("LinkDraufsicht")).AsInteger(), F.Link);
        EXPECT_EQ(Liste->Werte().size(), Alle);
        // One upper and one lower tooth, both from quadrants that are stored unmirrored, so the
        // page can be compared with the table directly.
        for (int Zahn : {16, 46}) {
            SCOPED_TRACE(Zahn);
            EXPECT_EQ(Rgb(Seite().imgZahn[Zahn]), GespeichertesBild(F.Link, Zahn));
        }
        // The changed reference is dropped, so every case starts from the same stored record.
        J.Cancel();
        E.hide();
        Form.reset();
        TestResponder().Reset();
    }
}

// A top-view picture loaded with a double click shows at once and waits for
// the symbol's save: "Ja" to the close question and F4 store it under the
// symbol whose pictures the page shows, "Nein" leaves the stored ones alone.
TEST_F(SymbolBildTest, ALoadedTopViewPictureWaitsForTheSymbolsSave)
{
    struct Fall {
        const char* Name;
        const char* Antwort;  // nullptr: F4
        bool Gespeichert;
    };
    for (const Fall& F : {Fall{"Abbrechen, Nein", "No", false}, Fall{"Abbrechen, Ja", "Yes", true},
                          Fall{"F4", nullptr, true}}) {
        SCOPED_TRACE(F.Name);
        TfrmSymbole& E = Editor(Fehlend);
        E.show();
        E.activateWindow();
        QApplication::setActiveWindow(&E);
        QApplication::processEvents();
        const QImage Vorher = GespeichertesBild(Fehlend, 16);
        const QImage Neu = Muster(24, 16, Qt::darkCyan);
        // The new picture must differ from the stored one, or waiting and storing would look the
        // same.
        ASSERT_NE(Vorher, Rgb(Neu));
        DialogSkript D;
        D.Antworten << Datei(QStringLiteral("neu.bmp"), Neu);
        QTest::mouseDClick(Seite().imgZahn[16], Qt::LeftButton);
        ASSERT_EQ(D.Titel, QStringList{"Symbol Zahn[16]"});
        EXPECT_EQ(Rgb(Seite().imgZahn[16]), Rgb(Neu));
        // The opposite tooth follows at once, mirrored, although nothing has been stored yet.
        EXPECT_EQ(Rgb(Seite().imgZahn[26]), Rgb(Neu.mirrored(true, false)));
        // The table still holds the old picture: the double click has changed the page alone.
        EXPECT_EQ(GespeichertesBild(Fehlend, 16), Vorher);
        if (F.Antwort) {
            ExpectQuestion(QLatin1String(F.Antwort), QStringLiteral("Bearbeitung abbrechen."));
            QTest::mouseClick(E.btnCancel, Qt::LeftButton);
            EXPECT_FALSE(E.isVisible());
        } else {
            // The key is sent to an ordinary edit field, so F4 has to work wherever the focus is
            // on the page.
            QTest::keyClick(Seite().edBeschreibung, Qt::Key_F4);
            ExpectNothingAsked();
            EXPECT_EQ(E.S->tblJumSym.State(), dsBrowse);
        }
        EXPECT_EQ(GespeichertesBild(Fehlend, 16), F.Gespeichert ? Rgb(Neu) : Vorher);
        // Tooth 26 gets no row of its own; its picture comes from 16.
        EXPECT_EQ(GespeichertesBild(Fehlend, 26), QImage());
        Form.reset();
        TestResponder().Reset();
        // Puts the stored picture back, so the next case again starts with one that differs from
        // the loaded one. If there was none before, the row is deleted.
        if (F.Gespeichert) {
            TTable T;
            T.SetDatabaseName(QStringLiteral("Daruze"));
            T.SetTableName(QStringLiteral("GZSSYMBOLE.DB"));
            T.Open();
            ASSERT_TRUE(T.FindKey({Fehlend, 16}));
            if (Vorher.isNull())
                T.Delete();
            else
                BildSpeichern(T, TBitmap(Vorher, pf24bit));
        }
    }
}

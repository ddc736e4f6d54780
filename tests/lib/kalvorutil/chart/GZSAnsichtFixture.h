#pragma once
// The planning view on a copy of the demonstration catalogue: the planning
// symbols of the factory data, given side-view keys, a side-view symbol table
// and the view pictures drawn here, and a plan table the tests fill.
#include "lib/jximports/controls/JXImage.h"
#include "lib/kalvorutil/chart/GZSAnsicht.h"
#include "lib/kalvorutil/chart/ZipBlob.h"
#include "platform/engine/TField.h"
#include "platform/os/FileNames.h"
#include "tests/platform/engine/EngineFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <map>

namespace AnsichtFarben {
inline const QColor Schluessel{255, 0, 255};  // bottom-left pixel: does not draw
inline const QColor Zahnfleisch{220, 140, 140};
inline const QColor Mund{70, 25, 25};
inline const QColor Links{30, 30, 200};       // left edge of a view picture
inline const QColor Haut{235, 200, 170};
inline const QColor Zahn{240, 235, 210};
inline const QColor ZahnKante{190, 180, 150};  // the distal quarter of a tooth
inline const QColor Gold{212, 175, 55};
inline const QColor Keramik{250, 250, 250};
inline const QColor Silber{170, 170, 190};
inline const QColor Rot{220, 0, 0};
inline const QColor Luecke{200, 110, 110};
}  // namespace AnsichtFarben

class GZSAnsichtFixture : public EngineFixture {
protected:
    static constexpr int BildBreite = 300, BildHoehe = 200;
    // Side-view symbol pictures: half the front picture, and narrower than
    // the side picture so that the right-aligned position differs from 0.
    static constexpr int FrontSymbolBreite = 150, SeitenSymbolBreite = 240;

    // Side-view keys given to the demonstration's planning symbols (the
    // findings and plan symbols the tests place), with their priority.
    struct Seitensymbol {
        int Counter;  // planning symbol
        int Link;     // its side-view key
        int Prio;
    };
    static constexpr Seitensymbol Seitensymbole[] = {
        {-2, -2, 0},    // absent
        {-1, -1, 0},    // plain tooth (Counter -1 clears, it has no picture of its own)
        {10, 101, 7},   // metal crown
        {11, 102, 7},   // veneered crown
        {20, 201, 5},   // pontic
        {30, 111, 7},   // telescope
        {36, 320, 9},   // findings: not to be kept
        {60, 401, 3},   // clasp
        {303, 102, 7},  // findings: intact crown
        {315, -2, 0},   // findings: absent
    };

    void SetUp() override
    {
        EngineFixture::SetUp();
        Pfad = Tree.DataDir();
        const QString Quelle = QStringLiteral(QUORBEL_FACTORY_DATA "/Daten");
        if (!QFileInfo::exists(Quelle))
            GTEST_SKIP() << "no factory data in " << QUORBEL_FACTORY_DATA;
        QString Gefunden;
        ASSERT_TRUE(FindFileNoCase(JoinPath(Quelle, QStringLiteral("GZSJUMSYM.DB")), Gefunden));
        ASSERT_TRUE(QFile::copy(Gefunden, JoinPath(Pfad, QFileInfo(Gefunden).fileName())));
        Katalog = std::make_unique<TDatabase>(&Session);
        Katalog->SetDatabaseName(QStringLiteral("VozevaRaved"));
        Katalog->SetDirectory(Pfad);
        Katalog->Open();
        GibSeitenschluessel();
        LegePlanungAn();
        LegeSeitensymboleAn();
        SchreibeAnsichtsbilder();
    }

    void TearDown() override
    {
        Ansicht.reset();
        Katalog.reset();
        EngineFixture::TearDown();
    }

    template <class T = TGZSAnsicht>
    T& Aktiv(TAnsicht Welche = gaFront)
    {
        auto A = std::make_unique<T>(nullptr, &Session);
        T& Ergebnis = *A;
        Ansicht = std::move(A);
        Ansicht->DataBaseName = QStringLiteral("Daruze");
        Ansicht->TableName = QStringLiteral("GZSSEISYM.DB");
        Ansicht->SetOKBitmap(Kiefer(true, true));
        Ansicht->SetUKBitmap(Kiefer(false, true));
        Ansicht->SetOKBitmapFrei(Kiefer(true, false));
        Ansicht->SetUKBitmapFrei(Kiefer(false, false));
        Ansicht->SetzeAnsicht(Welche);
        Ansicht->SetActive(true);
        return Ergebnis;
    }

    void GibSeitenschluessel()
    {
        auto T = std::make_unique<TTable>(&Session);
        T->SetDatabaseName(QStringLiteral("VozevaRaved"));
        T->SetTableName(QStringLiteral("GZSJumSym.db"));
        T->SetIndexFieldNames(QStringLiteral("Counter"));
        T->Open();
        for (const Seitensymbol& S : Seitensymbole) {
            ASSERT_TRUE(T->FindKey({S.Counter})) << S.Counter;
            T->Edit();
            T->FieldByName(QStringLiteral("LinkSymbol")).SetAsInteger(S.Link);
            T->Post();
        }
    }

    void LegePlanungAn()
    {
        TFieldDefs F;
        for (const char* N : {"Buchung", "PlanungNr", "Zahn", "Planung", "Jumbo"})
            F.Add(QString::fromLatin1(N), ftInteger, 0);
        F.Add(QStringLiteral("Counter"), ftAutoInc, 0);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Buchung;PlanungNr;Zahn;Planung;Jumbo"), ixPrimary | ixUnique);
        Db->CreateTable(QStringLiteral("GZSPlanung.db"), F, I);
    }

    void Plane(int Buchung, int PlanungNr, int Zahn, int Planung, int Jumbo = 0)
    {
        auto T = OpenTable(QStringLiteral("GZSPlanung.db"));
        T->Append();
        T->FieldByName(QStringLiteral("Buchung")).SetAsInteger(Buchung);
        T->FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(PlanungNr);
        T->FieldByName(QStringLiteral("Zahn")).SetAsInteger(Zahn);
        T->FieldByName(QStringLiteral("Planung")).SetAsInteger(Planung);
        T->FieldByName(QStringLiteral("Jumbo")).SetAsInteger(Jumbo);
        T->Post();
    }

    // The side-view table as the catalogue defines it.
    void LegeSeitensymboleAn()
    {
        TFieldDefs F;
        F.Add(QStringLiteral("Counter"), ftAutoInc, 0);
        F.Add(QStringLiteral("JumSym"), ftInteger, 0);
        F.Add(QStringLiteral("Zahn"), ftInteger, 0);
        F.Add(QStringLiteral("Ansicht"), ftString, 1);
        F.Add(QStringLiteral("Symbol"), ftBlob, 0);
        F.Add(QStringLiteral("Prio"), ftInteger, 0);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Counter"), ixPrimary | ixUnique);
        I.Add(QStringLiteral("SymZahnAnsicht."), QStringLiteral("JumSym;Zahn;Ansicht"), ixCaseInsensitive);
        Db->CreateTable(QStringLiteral("GZSSEISYM.DB"), F, I);
        auto T = OpenTable(QStringLiteral("GZSSEISYM.DB"));
        std::map<int, int> Prio;
        for (const Seitensymbol& S : Seitensymbole)
            Prio[S.Link] = S.Prio;
        Db->StartTransaction();
        for (const auto& [Link, P] : Prio)
            for (int Zahn : BildZaehne())
                for (const QString& Code : {QStringLiteral("F"), QStringLiteral("R"), QString()})
                    SeitenZeile(*T, Link, Zahn, Code, P, SymbolBild(Link, Zahn, Code));
        Db->Commit();
    }

    static std::vector<int> BildZaehne()
    {
        std::vector<int> Z;
        for (int Q : {1, 4})
            for (int N = 1; N <= 8; ++N)
                Z.push_back(Q * 10 + N);
        return Z;
    }

    static void SeitenZeile(TTable& T, int Link, int Zahn, const QString& Code, int Prio, const QImage& Bild)
    {
        T.Append();
        T.FieldByName(QStringLiteral("JumSym")).SetAsInteger(Link);
        T.FieldByName(QStringLiteral("Zahn")).SetAsInteger(Zahn);
        if (!Code.isEmpty())
            T.FieldByName(QStringLiteral("Ansicht")).SetAsString(Code);
        T.FieldByName(QStringLiteral("Prio")).SetAsInteger(Prio);
        ZipBitmapToBlob(TBitmap(Bild, pf24bit), static_cast<TBlobField&>(T.FieldByName(QStringLiteral("Symbol"))),
                        true);
        T.Post();
    }

    // Where a picture tooth stands in its symbol picture: front pictures put
    // the midline at their right edge, side pictures the front teeth right.
    static QRect ZahnRechteck(int Zahn, const QString& Code)
    {
        const int N = Zahn % 10;
        const bool Oben = Zahn < 30;
        if (Code == QLatin1String("R"))
            return QRect(SeitenSymbolBreite - N * 28, Oben ? 40 : 102, 24, 58);
        return QRect(FrontSymbolBreite - N * 18, Oben ? 40 : 102, 16, 58);
    }

    static int SymbolBreite(const QString& Code)
    {
        return Code == QLatin1String("R") ? SeitenSymbolBreite : Code.isEmpty() ? 120 : FrontSymbolBreite;
    }

    // A picture of the key colour with the symbol drawn at the tooth.
    static QImage SymbolBild(int Link, int Zahn, const QString& Code)
    {
        QImage I(SymbolBreite(Code), BildHoehe, QImage::Format_RGB32);
        I.fill(AnsichtFarben::Schluessel);
        const QRect R = Code.isEmpty() ? QRect(10 + (Zahn % 10) * 12, Zahn < 30 ? 20 : 120, 10, 40) : ZahnRechteck(Zahn, Code);
        const bool Oben = Zahn < 30;
        // The crown part lies at the biting edge, next to the middle line.
        const QRect Krone = Oben ? QRect(R.left(), R.top() + 30, R.width(), R.height() - 30)
                                 : QRect(R.left(), R.top(), R.width(), R.height() - 30);
        QPainter P(&I);
        switch (Link) {
        case -1:
            P.fillRect(R, AnsichtFarben::Zahn);
            // The distal quarter is darker, so a mirrored tooth is told apart.
            P.fillRect(QRect(R.left(), R.top(), R.width() / 4, R.height()), AnsichtFarben::ZahnKante);
            break;
        case -2:
            P.fillRect(R, AnsichtFarben::Luecke);
            break;
        case 101:
            P.fillRect(Krone, AnsichtFarben::Gold);
            break;
        case 102:
            P.fillRect(Krone, AnsichtFarben::Gold);
            P.fillRect(Krone.adjusted(2, 2, -2, -2), AnsichtFarben::Keramik);
            break;
        case 201:
            P.fillRect(R, AnsichtFarben::Gold);
            P.fillRect(Krone.adjusted(2, 2, -2, -2), AnsichtFarben::Keramik);
            break;
        case 111:
            P.fillRect(Krone, AnsichtFarben::Silber);
            break;
        case 401:
            P.fillRect(QRect(R.left(), R.center().y(), R.width(), 3), AnsichtFarben::Silber);
            break;
        default:
            P.setPen(QPen(AnsichtFarben::Rot, 2));
            P.drawLine(R.topLeft(), R.bottomRight());
            P.drawLine(R.topRight(), R.bottomLeft());
            break;
        }
        return I;
    }

    // Gums above and below a dark mouth, a blue left edge to see mirroring.
    static QImage Grundbild()
    {
        QImage I(BildBreite, BildHoehe, QImage::Format_RGB32);
        I.fill(AnsichtFarben::Mund);
        QPainter P(&I);
        P.fillRect(QRect(0, 0, BildBreite, 45), AnsichtFarben::Zahnfleisch);
        P.fillRect(QRect(0, 155, BildBreite, 45), AnsichtFarben::Zahnfleisch);
        P.fillRect(QRect(0, 0, 4, BildHoehe), AnsichtFarben::Links);
        return I;
    }
    // Skin around an open area of the overlay's transparent colour.
    static QImage Gesichtsbild(bool Seite)
    {
        QImage I(BildBreite, BildHoehe, QImage::Format_RGB32);
        I.fill(AnsichtFarben::Haut);
        QPainter P(&I);
        P.setPen(Qt::NoPen);
        P.setBrush(QColor(0, 222, 0));
        P.drawEllipse(Seite ? QRect(20, 20, 240, 160) : QRect(10, 20, 280, 160));
        P.fillRect(QRect(0, 0, 4, BildHoehe), AnsichtFarben::Links);
        return I;
    }
    // A jaw seen from above: an arch of teeth on the gum, or the gum alone.
    static TBitmap Kiefer(bool Oben, bool MitZaehnen)
    {
        QImage I(200, 200, QImage::Format_RGB32);
        I.fill(AnsichtFarben::Mund);
        QPainter P(&I);
        P.setPen(QPen(AnsichtFarben::Zahnfleisch, 30));
        P.drawArc(QRect(30, Oben ? 30 : 40, 140, 140), Oben ? 0 : 180 * 16, 180 * 16);
        if (MitZaehnen) {
            P.setPen(QPen(AnsichtFarben::Zahn, 14, Qt::DotLine));
            P.drawArc(QRect(30, Oben ? 30 : 40, 140, 140), Oben ? 0 : 180 * 16, 180 * 16);
        }
        return TBitmap(I, pf24bit);
    }

    void SchreibeAnsichtsbilder()
    {
        SchreibeBild(QStringLiteral("gzsFront.bmp"), Grundbild());
        SchreibeBild(QStringLiteral("gzsFrontFace.bmp"), Gesichtsbild(false));
        SchreibeBild(QStringLiteral("gzsSeite.bmp"), Grundbild());
        SchreibeBild(QStringLiteral("gzsSeiteFace.bmp"), Gesichtsbild(true));
    }
    void SchreibeBild(const QString& Name, const QImage& Bild)
    {
        TBitmap(Bild, pf24bit).SaveToFile(JoinPath(Pfad, Name));
    }

    QImage Gezeigt() const { return Ansicht->GetBitmap().Image().convertToFormat(QImage::Format_RGB32); }

    // Whether a cursor of this process still holds the table: an exclusive
    // open is refused while any cursor has it open.
    bool Frei(const QString& Alias, const QString& Name)
    {
        TTable T(&Session);
        T.SetDatabaseName(Alias);
        T.SetTableName(Name);
        T.Exclusive = true;
        try {
            T.Open();
        } catch (const EDatabaseError&) {
            return false;
        }
        T.Close();
        return true;
    }

    QString Pfad;
    std::unique_ptr<TDatabase> Katalog;
    std::unique_ptr<TGZSAnsicht> Ansicht;
};

// Records the symbols ZeigePlanung asks for, then draws them.
class AufzeichnendeAnsicht : public TGZSAnsicht {
public:
    using TGZSAnsicht::TGZSAnsicht;
    void AddSymbol(int Zahn, int LinkSymbol) override
    {
        Aufrufe.emplace_back(Zahn, LinkSymbol);
        TGZSAnsicht::AddSymbol(Zahn, LinkSymbol);
    }
    std::vector<std::pair<int, int>> Aufrufe;
    std::vector<std::pair<int, int>> Von(int Zahn) const
    {
        std::vector<std::pair<int, int>> Z;
        for (const auto& A : Aufrufe)
            if (A.first == Zahn)
                Z.push_back(A);
        return Z;
    }
};
